// Opening a workbook in the window, on the offscreen platform with the real window, chrome and
// worker thread: from the Open request to the first frame that paints the new workbook's cells.
// The file is read and calculated on the worker thread while the window keeps answering.
//
//   BM_OpenToFirstPaintedCells  the a_values workload (100,000 rows × 10 columns, 1,000,000
//                               cells of numbers and shared text) from `cellora-workloads`
//
// The file comes from CELLORA_OPEN_FILE, or bench/workloads/out/a_values.xlsx; make it with
//   build/bench/cellora-workloads --only a

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "core/workbook.h"
#include "grid/grid_widget.h"
#include "host/host.h"
#include "shell/app.h"
#include "shell/file_commands.h"
#include "shell/main_window.h"
#include "shell/settings_store.h"

namespace {

using namespace cellora;

QString workloadFile() {
    const QString given = qEnvironmentVariable("CELLORA_OPEN_FILE");
    if (!given.isEmpty()) return given;
    return QStringLiteral(CELLORA_SOURCE_DIR "/bench/workloads/out/a_values.xlsx");
}

// Notes the first paint of the grid once the opened workbook is the window's.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(App& app) : app_(app) { app.gridWidget().installEventFilter(this); }
    uint64_t waitingFor = 0;  // the serial of the workbook before the open
    QEventLoop* loop = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && app_.wb().serial() != waitingFor) {
            // After the widget's own paint: the frame is drawn once the event returns.
            QTimer::singleShot(0, this, [this] {
                if (loop) loop->quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    App& app_;
};

void BM_OpenToFirstPaintedCells(benchmark::State& state) {
    const QString file = workloadFile();
    if (!QFile::exists(file)) {
        state.SkipWithError("no workload file: run build/bench/cellora-workloads --only a");
        return;
    }
    QTemporaryDir scratch;  // the recent list goes here, not into the user's settings
    useSettingsFile(scratch.filePath(QStringLiteral("settings.ini")));
    const Host host({QStringLiteral("bench")}, scratch.filePath(QStringLiteral("data")));
    App app(host);
    app.window().show();
    QApplication::processEvents();
    PaintWatch watch(app);
    // How long the interface thread went without handling a 10 ms tick while it waited: the
    // window's responsiveness during the open.
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
    for (auto _ : state) {
        watch.waitingFor = app.wb().serial();
        QEventLoop loop;
        watch.loop = &loop;
        app.openPath(file, true);
        sinceTick.start();
        ticker.start();
        loop.exec();
        ticker.stop();
        watch.loop = nullptr;
    }
    state.counters["longest_stall_ms"] = double(longestStall);
    useSettingsFile({});
}
BENCHMARK(BM_OpenToFirstPaintedCells)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
