// What an animated background costs: the whole program on the offscreen platform, a 1280 × 800
// window with a few hundred cells of text and numbers, each animation at the "balanced" quality
// (30 frames a second, surface at 0.67 of the window) for three seconds of the event loop. The
// figure is the process's processor time (user and system, every thread, from getrusage) over
// the wall time: the share of one core the window costs while it animates.
//
//   BM_Animation/N    the N-th animation of the Motion page, full window, see-through sheet
//   BM_StillLook      a decorated look without animation (gradient and texture): no frames
//   BM_HiddenWindow   an animated look in a minimised window: no frames
//   BM_WindowRecomposition  the window repainted 30 times a second over a still wallpaper
//   BM_FrameSteps     one step of each animation alone, on its surface (no window)

#include "appearance/wallpaper.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "app/startup.h"
#include "appearance/animations.h"
#include "appearance/themes.h"
#include "core/workbook.h"
#include "host/host.h"
#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/settings_store.h"

namespace {

using namespace cellora;

constexpr int RunMs = 3000;

double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void runLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The program with a look, its window shown and given a moment to settle.
struct Program {
    QTemporaryDir settings;
    bool isolated = [this] {
        useSettingsFile(settings.filePath(QStringLiteral("settings.ini")));
        // Icons and fonts from the resources, as the program has them.
        static const bool started = (setApplicationIdentity(), loadBundledFonts(), true);
        return started;
    }();
    Host host{{QStringLiteral("bench")}, QString()};
    App app{host};

    explicit Program(const Look& look) {
        for (int32_t r = 0; r < 40; ++r) {
            app.commitCell(r, 0, QStringLiteral("Region %1").arg(r));
            app.commitCell(r, 1, QString::number(r * 1234.5));
        }
        app.setLook(look);
        app.window().resize(1280, 800);
        app.window().show();
        app.window().activateWindow();
        runLoop(300);
    }
};

// Runs the loop and reports the share of one core and the frames drawn a second.
void measure(benchmark::State& state, Program& program) {
    for (auto _ : state) {
        const int framesBefore = program.app.wallpaper().framesDrawn();
        const double cpuBefore = processorSeconds();
        QElapsedTimer wall;
        wall.start();
        runLoop(RunMs);
        const double seconds = wall.nsecsElapsed() / 1e9;
        state.counters["core_percent"] = (processorSeconds() - cpuBefore) / seconds * 100;
        state.counters["frames_per_s"] =
            (program.app.wallpaper().framesDrawn() - framesBefore) / seconds;
    }
}

Look animated(int index) {
    Look look = builtinLook(QStringLiteral("midnight"));
    look.anim.id = QLatin1String(animations()[std::size_t(index)].id);
    look.anim.quality = QStringLiteral("balanced");
    look.sheetAlpha = 70;
    look.uiAlpha = 80;
    return look;
}

void BM_Animation(benchmark::State& state) {
    const int index = int(state.range(0));
    state.SetLabel(animations()[std::size_t(index)].id);
    Program program(animated(index));
    measure(state, program);
}
BENCHMARK(BM_Animation)->DenseRange(0, 9)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StillLook(benchmark::State& state) {
    Look look = builtinLook(QStringLiteral("ocean"));
    look.texture.id = QStringLiteral("dots");
    Program program(look);
    measure(state, program);
}
BENCHMARK(BM_StillLook)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HiddenWindow(benchmark::State& state) {
    Program program(animated(0));
    program.app.window().showMinimized();
    runLoop(100);
    measure(state, program);
}
BENCHMARK(BM_HiddenWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// The window's share of a frame: a still decorated look whose wallpaper is asked to repaint 30
// times a second, as an animation does, with nothing drawn on its surface.
void BM_WindowRecomposition(benchmark::State& state) {
    Look look = animated(6);
    look.anim.id = QStringLiteral("none");
    look.texture.id = QStringLiteral("dots");
    look.wall = {QStringLiteral("gradient"), QStringLiteral("#17123a"), QStringLiteral("#07061a"),
                 135, false};
    Program program(look);
    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, [&] { program.app.wallpaper().update(); });
    frames.start(1000 / 30);
    measure(state, program);
}
BENCHMARK(BM_WindowRecomposition)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FrameSteps(benchmark::State& state) {
    const int index = int(state.range(0));
    state.SetLabel(animations()[std::size_t(index)].id);
    const QSize size = surfaceSizeFor(QSize(1280, 800), QStringLiteral("balanced"));
    QImage surface(size, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    const Look look = animated(index);
    const FrameFn frame = animations()[std::size_t(index)].build(size.width(), size.height(),
                                                                 animationColors(look), 1);
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 30;
        frame(surface, t, 1.0 / 30);
    }
}
// Qt spreads large blends over its own threads: the processor time counts them all.
BENCHMARK(BM_FrameSteps)->DenseRange(0, 9)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
