// Formatting commands over large selections, through the controller as the ribbon runs them.
//
//   BM_BoldWholeColumn  bold on a whole column of 1,000,000 filled rows (its undo, which gives
//                       every iteration the same workbook, is not timed)
//   BM_UndoBold         the undo of that step

#include <benchmark/benchmark.h>

#include <QApplication>

#include "core/workbook.h"
#include "grid/grid.h"
#include "host/host.h"
#include "shell/app.h"

namespace {

using namespace cellora;

struct Scene {
    Host host{{QStringLiteral("bench")}, QString()};
    App app{host};
    Scene();
};

Scene::Scene() {
    auto wb = std::make_unique<Workbook>();
    Sheet& sheet = *wb->sheets().front();
    for (int32_t r = 0; r < 1000000; ++r)
        wb->putRaw(sheet, cellKeyOf(r, 0), CellRecord::ofValue(Value::number(r)));
    sheet.recomputeBounds();
    app.loadWorkbook(std::move(wb), 0, DocRecord{});
    app.grid().selectCols(0, 0);
}

void BM_BoldWholeColumn(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.app.run(QStringLiteral("bold"));
        state.PauseTiming();
        scene.app.run(QStringLiteral("undo"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BoldWholeColumn)->Unit(benchmark::kMillisecond);

void BM_UndoBold(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.app.run(QStringLiteral("bold"));
        state.ResumeTiming();
        scene.app.run(QStringLiteral("undo"));
    }
}
BENCHMARK(BM_UndoBold)->Unit(benchmark::kMillisecond);

}  // namespace
