// One full repaint of a 1280 × 800 grid of formatted cells, on the offscreen platform: numbers
// under mixed codes (General, fixed decimals, thousands, percent, dates, currency), texts, fills,
// borders of several styles and wrapped text, with headings and gridlines.
//
//   BM_RepaintSteady     the same view painted again: the caches warm, as in most repaints
//   BM_RepaintScrolling  every frame a screen further down 100,000 rows: cells never seen before
//   BM_RepaintEmpty      an empty sheet, for the cost of the frame itself

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <string>

#include "core/sheet.h"
#include "core/style.h"
#include "core/workbook.h"
#include "grid/grid.h"

namespace {

using namespace cellora;

constexpr int Width = 1280;
constexpr int Height = 800;

std::vector<StyleId> makeStyles(Workbook& wb) {
    const char16_t* codes[] = {u"", u"0.00", u"#,##0", u"0%", u"m/d/yyyy", u"\"$\"#,##0.00"};
    const char16_t* fills[] = {nullptr, u"#fff2cc", nullptr, u"#ddebf7", nullptr, nullptr};
    const char16_t* borders[] = {nullptr, u"thin", nullptr, u"double", u"dashed", nullptr};
    std::vector<StyleId> out;
    for (int i = 0; i < 6; ++i) {
        StyleRecord s;
        if (codes[i][0]) s.fmt = codes[i];
        if (fills[i]) s.fill = fills[i];
        if (borders[i]) s.bb = BorderEdge{borders[i], u"#404040"};
        if (i == 3) s.bold = true;
        out.push_back(wb.styleIndex(s));
    }
    StyleRecord wrap;
    wrap.wrap = true;
    wrap.v = u"top";
    out.push_back(wb.styleIndex(wrap));
    StyleRecord boxed;
    boxed.bt = boxed.bb = boxed.bl = boxed.br = BorderEdge{u"thin", u"#000000"};
    boxed.fill = u"#e2efda";
    boxed.h = u"center";
    out.push_back(wb.styleIndex(boxed));
    return out;
}

void fill(Workbook& wb, Sheet& sheet, int32_t rows, int32_t cols) {
    const auto styles = makeStyles(wb);
    const char16_t* words[] = {
        u"North", u"South region", u"Quarterly revenue",
        u"Total", u"Widgets",      u"A note that is long enough to wrap onto a second line"};
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
            const int kind = (r * 7 + c * 3) % 8;
            CellRecord rec;
            if (kind == 6) {
                rec = CellRecord::ofValue(Value::text(words[5]), styles[6]);
            } else if (kind == 7 || c == 0) {
                rec = CellRecord::ofValue(Value::text(words[(r + c) % 5]), styles[7]);
            } else {
                const double x = kind == 4 ? 40000 + (r * 31 + c) % 3000
                                           : (r * 1237.37 + c * 17.1) / (kind == 3 ? 5000 : 1);
                rec = CellRecord::ofValue(Value::number(x), styles[static_cast<std::size_t>(kind)]);
            }
            wb.putRaw(sheet, cellKeyOf(r, c), rec);
        }
    }
    for (int32_t r = 0; r < rows; r += 3) sheet.rows.set(r, 36);  // room for wrapped lines
}

struct Scene {
    Workbook wb;
    Sheet& sheet = *wb.sheets().front();
    Grid grid;
    QImage image{Width, Height, QImage::Format_ARGB32_Premultiplied};

    explicit Scene(int32_t rows) {
        if (rows > 0) fill(wb, sheet, rows, 30);
        grid.setWorkbook(&wb);
        grid.setSheet(&sheet);
        grid.resize(Width, Height);
        grid.select(2, 2, 6, 5);
    }
    void paint() {
        QPainter p(&image);
        grid.render(p);
    }
};

void BM_RepaintSteady(benchmark::State& state) {
    Scene scene(200);
    scene.paint();
    for (auto _ : state) scene.paint();
}
BENCHMARK(BM_RepaintSteady)->Unit(benchmark::kMillisecond);

void BM_RepaintScrolling(benchmark::State& state) {
    Scene scene(100000);
    for (auto _ : state) {
        scene.grid.scrollBy(0, scene.grid.viewH());
        if (scene.sheet.scrollY >= scene.grid.maxScrollY() - 1e-9) scene.grid.scrollTo(0, 0);
        scene.paint();
    }
}
BENCHMARK(BM_RepaintScrolling)->Unit(benchmark::kMillisecond);

void BM_RepaintEmpty(benchmark::State& state) {
    Scene scene(0);
    scene.paint();
    for (auto _ : state) scene.paint();
}
BENCHMARK(BM_RepaintEmpty)->Unit(benchmark::kMillisecond);

}  // namespace
