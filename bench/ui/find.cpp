// Find and replace over large sheets, through the controller as the Find dialog runs them.
//
//   BM_FindAll        Find All over 1,000,000 cells (numbers under a format, and texts), about
//                     one in a hundred matching
//   BM_ReplaceAll     Replace All of 100,000 matches, one undo step (undone between runs, untimed)

#include <benchmark/benchmark.h>

#include <QApplication>

#include "core/workbook.h"
#include "host/host.h"
#include "shell/app.h"
#include "shell/find_dialog.h"

namespace {

using namespace cellora;

struct Scene {
    Host host{{QStringLiteral("bench")}, QString()};
    App app{host};

    // 100,000 rows of ten columns: numbers under "#,##0.00" and texts, one text in a hundred
    // holding "needle"; with `matches`, that many cells hold "needle" instead.
    explicit Scene(int64_t matches = 0) {
        auto wb = std::make_unique<Workbook>();
        Sheet& sheet = *wb->sheets().front();
        StyleRecord money;
        money.fmt = u"#,##0.00";
        const StyleId styled = wb->styleIndex(money);
        int64_t placed = 0;
        for (int32_t c = 0; c < 10; ++c) {
            for (int32_t r = 0; r < 100000; ++r) {
                CellRecord rec;
                if (placed < matches) {
                    rec = CellRecord::ofValue(Value::text(u"a needle here"));
                    ++placed;
                } else if (c % 2 == 0) {
                    rec = CellRecord::ofValue(Value::number(r * 3.25 + c), styled);
                } else {
                    rec = CellRecord::ofValue(
                        Value::text(r % 100 == 0 ? u"the needle" : u"plain words of text"));
                }
                wb->putRaw(sheet, cellKeyOf(r, c), std::move(rec));
            }
        }
        sheet.recomputeBounds();
        app.loadWorkbook(std::move(wb), 0, DocRecord{});
        app.findState.what = QStringLiteral("needle");
        app.findState.replace = QStringLiteral("pin");
    }
};

void BM_FindAll(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) benchmark::DoNotOptimize(findAllCount(scene.app));
}
BENCHMARK(BM_FindAll)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll(benchmark::State& state) {
    Scene scene(100000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(replaceAll(scene.app));
        state.PauseTiming();
        scene.app.run(QStringLiteral("undo"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond);

}  // namespace
