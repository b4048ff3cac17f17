// Editing in the window, on the offscreen platform with the real controller and chrome: each
// case runs from the user's input to the repainted frame (the events it posts, the coalesced
// refresh and the paint all processed).
//
//   BM_KeyInEditor        one key typed into an open cell edit of a formula (a character, then
//                         Backspace), on a 1,000,000-cell workbook
//   BM_EnterOnReadCell    Enter commits a number into a cell that 1,000 formulas read, in a
//                         workbook of 1,000,000 cells of which 100,000 are formulas
//   BM_FillHandle100k     the fill handle of A1:A2 dragged down to row 100,002 and released: a
//                         series of 100,000 numbers, its undo step and the frame

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include "core/sheet.h"
#include "core/workbook.h"
#include "grid/cell_editor.h"
#include "grid/grid.h"
#include "grid/grid_widget.h"
#include "host/host.h"
#include "shell/app.h"
#include "shell/main_window.h"

namespace {

using namespace cellora;

// Ten columns of 100,000 rows. Columns A to I hold numbers; column J holds formulas, the first
// 1,000 of them reading K1, the others adding their row's A and B.
std::unique_ptr<Workbook> workbook(bool formulas) {
    auto wb = std::make_unique<Workbook>();
    Sheet& sheet = *wb->sheets().front();
    for (int32_t c = 0; c < 10; ++c) {
        for (int32_t r = 0; r < 100000; ++r) {
            if (c == 9 && formulas) {
                const std::string row = std::to_string(r + 1);
                const std::string f = r < 1000 ? "A" + row + "*$K$1" : "A" + row + "+B" + row;
                wb->putRaw(sheet, cellKeyOf(r, c),
                           CellRecord::ofFormula(std::u16string(f.begin(), f.end())));
            } else {
                wb->putRaw(sheet, cellKeyOf(r, c), CellRecord::ofValue(Value::number(r * 1.5 + c)));
            }
        }
    }
    wb->putRaw(sheet, cellKeyOf(0, 10), CellRecord::ofValue(Value::number(2)));
    sheet.recomputeBounds();
    if (formulas) {
        wb->rebuildDeps();
        wb->recalcAll();
    }
    return wb;
}

// Everything the input posted, and the paint it asked for.
void frame() {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
}

void key(App& app, int k, const QString& text) {
    QWindow* window = app.window().windowHandle();
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &release);
}

void mouse(QWidget& w, QEvent::Type type, QPointF pos, Qt::MouseButtons held) {
    QMouseEvent e(type, pos, w.mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

struct Window {
    Host host{{QStringLiteral("bench")}, QString()};
    App app{host};

    explicit Window(std::unique_ptr<Workbook> wb) {
        app.loadWorkbook(std::move(wb), 0, DocRecord{});
        app.window().show();
        app.gridWidget().setFocus();
        frame();
    }
};

void BM_KeyInEditor(benchmark::State& state) {
    Window w(workbook(false));
    w.app.grid().select(3, 11);
    w.app.gridWidget().beginEdit(EditMode::Edit, QStringLiteral("=SUM(A1:A100)+B2*"));
    frame();
    bool typed = false;
    for (auto _ : state) {
        if (typed) {
            key(w.app, Qt::Key_Backspace, QString());
        } else {
            key(w.app, Qt::Key_7, QStringLiteral("7"));
        }
        typed = !typed;
        frame();
    }
    if (!w.app.formulaEditing()) state.SkipWithError("the keys did not reach the editor");
}
BENCHMARK(BM_KeyInEditor)->Unit(benchmark::kMillisecond);

void BM_EnterOnReadCell(benchmark::State& state) {
    Window w(workbook(true));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.app.grid().select(0, 10);
        w.app.gridWidget().beginEdit(EditMode::Enter, QString::number(3 + n++ % 5));
        frame();
        state.ResumeTiming();
        key(w.app, Qt::Key_Return, QStringLiteral("\r"));
        frame();
    }
    const Value v = w.app.wb().getValue(w.app.sheet(), 999, 9);
    if (!v.isNumber() || v.asNumber() == 999 * 1.5 * 2) state.SkipWithError("no recalculation");
}
BENCHMARK(BM_EnterOnReadCell)->Unit(benchmark::kMillisecond);

void BM_FillHandle100k(benchmark::State& state) {
    auto wb = std::make_unique<Workbook>();
    Sheet& sheet = *wb->sheets().front();
    wb->setValue(sheet, 0, 0, Value::number(1));
    wb->setValue(sheet, 1, 0, Value::number(2));
    wb->clearHistory();
    Window w(std::move(wb));
    GridWidget& widget = w.app.gridWidget();
    Grid& g = w.app.grid();
    for (auto _ : state) {
        g.scrollTo(0, 0);
        g.select(0, 0, 1, 0);
        frame();
        const QRectF box = g.rectPx(g.range());
        mouse(widget, QEvent::MouseButtonPress, {box.right() - 1, box.bottom() - 1},
              Qt::LeftButton);
        // As the automatic scrolling would, the view reaches row 100,002 under the pointer.
        g.scrollIntoView(100001, 0);
        const QPointF target = g.cellRect(100001, 0).center();
        mouse(widget, QEvent::MouseMove, target, Qt::LeftButton);
        mouse(widget, QEvent::MouseButtonRelease, target, Qt::NoButton);
        frame();
        state.PauseTiming();
        if (w.app.wb().getValue(w.app.sheet(), 100001, 0).asNumber() != 100002)
            state.SkipWithError("the series was not filled");
        w.app.run(QStringLiteral("undo"));
        frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillHandle100k)->Unit(benchmark::kMillisecond);

}  // namespace
