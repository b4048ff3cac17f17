// Copy and paste of 100,000 cells through the system clipboard, on the offscreen platform with
// the real window and chrome. The block is 10,000 rows of ten columns: eight columns of numbers,
// one of short texts and one of formulas reading the row (=A1*2+B1), so a paste recalculates
// 10,000 formulas.
//
//   BM_CopyToSystem       the copy command: the block, its text and HTML table, onto the clipboard
//   BM_PasteInternal      the paste command with the program's own block on the clipboard: the
//                         cells, styles and shifted formulas written, then recalculated
//   BM_PasteOutsideText   the same cells as tab-separated text from another program: every field
//                         typed (numbers, texts, formulas checked by the parser), recalculated
//   BM_PasteOutsideHtml   the same as an HTML table with inline styles
//
// Each paste is undone outside the timing, so every iteration writes into empty cells.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "core/workbook.h"
#include "format/number_format.h"
#include "grid/grid.h"
#include "host/host.h"
#include "shell/app.h"
#include "shell/clipboard.h"
#include "shell/main_window.h"
#include "tools/clip_block.h"

namespace {

using namespace cellora;

constexpr int32_t Rows = 10000;
constexpr int32_t Cols = 10;

std::unique_ptr<Workbook> block() {
    auto wb = std::make_unique<Workbook>();
    Sheet& sheet = *wb->sheets().front();
    for (int32_t r = 0; r < Rows; ++r) {
        for (int32_t c = 0; c < Cols; ++c) {
            CellRecord rec;
            if (c == 8) {
                rec = CellRecord::ofValue(Value::text(u"item"));
            } else if (c == 9) {
                const std::u16string row = fromUtf8(std::to_string(r + 1));
                rec = CellRecord::ofFormula(u"A" + row + u"*2+B" + row);
            } else {
                rec = CellRecord::ofValue(Value::number(r * 1.25 + c));
            }
            wb->setCell(sheet, r, c, std::move(rec));
        }
    }
    wb->recalcAll();
    wb->clearHistory();
    return wb;
}

struct Fixture {
    Host host{{QStringLiteral("bench")}, QString()};
    App app{host};
    Fixture() {
        app.loadWorkbook(block(), 0, DocRecord{});
        app.window().show();
        QApplication::processEvents();
    }
    void select(const Rect& r) { app.grid().selectRect(r); }
};

void BM_CopyToSystem(benchmark::State& state) {
    Fixture f;
    f.select(Rect{0, 0, Rows - 1, Cols - 1});
    for (auto _ : state) copyToSystem(f.app, false);
    state.counters["textKB"] = double(QGuiApplication::clipboard()->text().size()) * 2 / 1024;
}
BENCHMARK(BM_CopyToSystem)->Unit(benchmark::kMillisecond);

// Pastes at L1 what the clipboard holds, undoing each paste outside the timing.
void pasteLoop(benchmark::State& state, Fixture& f) {
    for (auto _ : state) {
        f.select(Rect{0, 11, 0, 11});
        pasteFromSystem(f.app, PasteMode::All);
        state.PauseTiming();
        if (f.app.wb().undoLabel() != u"Paste") state.SkipWithError("nothing was pasted");
        f.app.wb().undo();
        state.ResumeTiming();
    }
}

void BM_PasteInternal(benchmark::State& state) {
    Fixture f;
    f.select(Rect{0, 0, Rows - 1, Cols - 1});
    copyToSystem(f.app, false);
    pasteLoop(state, f);
}
BENCHMARK(BM_PasteInternal)->Unit(benchmark::kMillisecond);

// The copied block's text, or its HTML, as another program would offer it.
void offerOutside(Fixture& f, bool html) {
    f.select(Rect{0, 0, Rows - 1, Cols - 1});
    const auto clip = makeClip(f.app, false);
    auto* data = new QMimeData;
    // The formulas as typed text, as a program that copies formulas would offer them.
    std::u16string text;
    for (int32_t r = 0; r < Rows; ++r) {
        for (int32_t c = 0; c < Cols; ++c) {
            const CellRecord* rec = f.app.sheet().get(r, c);
            if (c) text += u'\t';
            if (rec->hasFormula()) {
                text += u'=';
                text += rec->formula();
            } else {
                text += displayText(f.app.wb(), rec);
            }
        }
        text += u"\r\n";
    }
    data->setText(QString::fromStdU16String(text));
    if (html) data->setHtml(QString::fromStdU16String(blockHtml(f.app.wb(), *clip)));
    f.app.clip.reset();
    QGuiApplication::clipboard()->setMimeData(data);
}

void BM_PasteOutsideText(benchmark::State& state) {
    Fixture f;
    offerOutside(f, false);
    pasteLoop(state, f);
}
BENCHMARK(BM_PasteOutsideText)->Unit(benchmark::kMillisecond);

void BM_PasteOutsideHtml(benchmark::State& state) {
    Fixture f;
    offerOutside(f, true);
    pasteLoop(state, f);
}
BENCHMARK(BM_PasteOutsideHtml)->Unit(benchmark::kMillisecond);

}  // namespace
