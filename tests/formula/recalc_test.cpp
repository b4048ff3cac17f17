#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "formula/dependency_graph.h"
#include "tests/formula/eval_harness.h"

using namespace cellora;
using namespace cellora::testing;

namespace {

struct Book {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    void set(const char16_t* cell, Value v) { put(wb, {cell, std::move(v)}); }
    void formula(const char16_t* cell, const char16_t* f) { put(wb, fml(cell, f)); }
    Value at(const char16_t* cell) {
        auto a = parseCellText(cell);
        return wb.getValue(s, a->r, a->c);
    }
};

}  // namespace

TEST(Recalc, DependentsInOrder) {
    Book b;
    b.set(u"A1", Value::number(1));
    b.formula(u"B1", u"A1+1");
    b.formula(u"C1", u"SUM(A1:B1)");
    EXPECT_EQ(b.at(u"C1"), Value::number(3));
    b.set(u"A1", Value::number(5));
    EXPECT_EQ(b.at(u"B1"), Value::number(6));
    EXPECT_EQ(b.at(u"C1"), Value::number(11));
}

TEST(Recalc, RangeIndexFindsDependents) {
    Book b;
    b.formula(u"C1", u"SUM(A:A)");
    b.formula(u"C2", u"SUM(A1:A100)");
    b.formula(u"C3", u"SUM(A200:B300)");
    b.set(u"A500000", Value::number(7));
    EXPECT_EQ(b.at(u"C1"), Value::number(7));
    b.set(u"A64", Value::number(2));  // band 1
    EXPECT_EQ(b.at(u"C1"), Value::number(9));
    EXPECT_EQ(b.at(u"C2"), Value::number(2));
    b.set(u"B250", Value::number(4));
    EXPECT_EQ(b.at(u"C3"), Value::number(4));
    b.set(u"C250", Value::number(4));  // outside the block's columns
    EXPECT_EQ(b.at(u"C3"), Value::number(4));

    // Tall blocks are found by column, and blocks wider than the column index by a scan.
    b.formula(u"D1", u"SUM(F:G)");
    b.formula(u"D2", u"SUM(1000:1048576)");
    b.formula(u"D3", u"SUM(F:G)*2");
    b.set(u"G700000", Value::number(5));
    EXPECT_EQ(b.at(u"D1"), Value::number(5));
    EXPECT_EQ(b.at(u"D2"), Value::number(12));  // with A500000
    EXPECT_EQ(b.at(u"D3"), Value::number(10));
    b.formula(u"D3", u"0");  // the shared block keeps its other reader
    b.set(u"G700000", Value::number(6));
    EXPECT_EQ(b.at(u"D1"), Value::number(6));
    EXPECT_EQ(b.at(u"D2"), Value::number(13));

    std::vector<GlobalKey> found;
    b.wb.graph().dependentsOf(globalKeyOf(b.s.id, cellKeyOf(10, 0)),
                              [&](GlobalKey g) { found.push_back(g); });
    std::sort(found.begin(), found.end());
    const std::vector<GlobalKey> want = {globalKeyOf(b.s.id, cellKeyOf(0, 2)),
                                         globalKeyOf(b.s.id, cellKeyOf(1, 2))};
    EXPECT_EQ(found, want);
}

TEST(Recalc, CyclesAndWhatReadsThem) {
    Book b;
    b.formula(u"A1", u"B1");
    b.formula(u"B1", u"A1");
    b.formula(u"C1", u"A1+1");
    b.formula(u"D1", u"IFERROR(A1,0)");
    b.formula(u"E1", u"E1+1");
    EXPECT_EQ(b.at(u"A1"), Value::error(ErrorCode::Circ));
    EXPECT_EQ(b.at(u"B1"), Value::error(ErrorCode::Circ));
    EXPECT_EQ(b.at(u"C1"), Value::error(ErrorCode::Circ));
    EXPECT_EQ(b.at(u"D1"), Value::number(0));
    EXPECT_EQ(b.at(u"E1"), Value::error(ErrorCode::Circ));
    b.set(u"B1", Value::number(7));  // breaking the cycle revives its members
    EXPECT_EQ(b.at(u"A1"), Value::number(7));
    EXPECT_EQ(b.at(u"C1"), Value::number(8));
    EXPECT_EQ(b.at(u"D1"), Value::number(7));
}

TEST(Recalc, LongChainsDoNotExhaustTheStack) {
    Book b;
    constexpr int N = 100000;
    // Written bottom-up, so the ordering walk has to descend the whole chain at once.
    for (int r = N - 1; r >= 1; --r) {
        std::u16string f = cellText(r - 1, 0);
        f += u"+1";
        b.wb.putRaw(b.s, cellKeyOf(r, 0), CellRecord::ofFormula(f));
    }
    b.wb.putRaw(b.s, cellKeyOf(0, 0), CellRecord::ofValue(Value::number(1)));
    b.wb.recalcAll();
    EXPECT_EQ(b.wb.getValue(b.s, N - 1, 0), Value::number(N));
    b.wb.setValue(b.s, 0, 0, Value::number(10));
    EXPECT_EQ(b.wb.getValue(b.s, N - 1, 0), Value::number(N + 9));
}

TEST(Recalc, VolatileCellsRecalculateOnEveryPass) {
    Book b;
    b.formula(u"A1", u"RAND()");
    const Value first = b.at(u"A1");
    b.set(u"Z9", Value::number(1));  // an unrelated edit
    EXPECT_NE(b.at(u"A1"), first);
    b.wb.setName(u"Noise", u"RAND()");
    b.formula(u"B1", u"Noise*0+1");
    b.formula(u"C1", u"B1");
    EXPECT_EQ(b.at(u"C1"), Value::number(1));
}

TEST(Recalc, ManualMode) {
    Book b;
    b.set(u"A1", Value::number(1));
    b.formula(u"B1", u"A1+1");
    b.wb.setAutoCalc(false);
    b.set(u"A1", Value::number(5));
    EXPECT_EQ(b.at(u"B1"), Value::number(2));
    b.formula(u"C1", u"A1*3");
    EXPECT_TRUE(b.at(u"C1").isBlank());
    b.wb.recalcAll();  // Calculate Now
    EXPECT_EQ(b.at(u"B1"), Value::number(6));
    EXPECT_EQ(b.at(u"C1"), Value::number(15));
    b.set(u"A1", Value::number(0));
    b.wb.setAutoCalc(true);
    EXPECT_EQ(b.at(u"B1"), Value::number(1));
}

TEST(Recalc, NamesAreFollowedToDepthEight) {
    Book b;
    b.set(u"B1", Value::number(1));
    b.wb.setName(u"Rate", u"Sheet1!$B$1");
    b.formula(u"C1", u"Rate*2");
    b.set(u"B1", Value::number(4));
    EXPECT_EQ(b.at(u"C1"), Value::number(8));

    // Step1 -> Step2 -> ... -> Step9 -> $D$1 is followed; one more step is not.
    for (int i = 1; i <= 9; ++i) {
        std::u16string next = i < 9 ? u"Step" + asciiToU16(std::to_string(i + 1)) : u"Sheet1!$D$1";
        b.wb.setName(u"Step" + asciiToU16(std::to_string(i)), next);
    }
    for (int i = 1; i <= 10; ++i) {
        std::u16string next = i < 10 ? u"Jump" + asciiToU16(std::to_string(i + 1)) : u"Sheet1!$E$1";
        b.wb.setName(u"Jump" + asciiToU16(std::to_string(i)), next);
    }
    b.formula(u"F1", u"Step1");
    b.formula(u"G1", u"Jump1");
    b.set(u"D1", Value::number(3));
    b.set(u"E1", Value::number(3));
    EXPECT_EQ(b.at(u"F1"), Value::number(3));
    EXPECT_EQ(b.at(u"G1"), Value::number(0));  // not a precedent: waits for a full recalculation
    b.wb.recalcAll();
    EXPECT_EQ(b.at(u"G1"), Value::number(3));
}

TEST(Recalc, UnparsableFormulasShowNameError) {
    Book b;
    b.wb.putRaw(b.s, cellKeyOf(0, 0), CellRecord::ofFormula(u"1+"));
    b.wb.recalcAll();
    EXPECT_EQ(b.at(u"A1"), Value::error(ErrorCode::Name));
}

TEST(Recalc, ReplacingAFormulaDropsItsOldPrecedents) {
    Book b;
    b.formula(u"B1", u"A1*2");
    b.formula(u"B1", u"C1*2");
    b.set(u"A1", Value::number(5));
    EXPECT_EQ(b.at(u"B1"), Value::number(0));
    b.set(u"C1", Value::number(5));
    EXPECT_EQ(b.at(u"B1"), Value::number(10));
    b.set(u"B1", Value::number(1));  // a constant now
    b.set(u"C1", Value::number(6));
    EXPECT_EQ(b.at(u"B1"), Value::number(1));
}

// After a full pass the order of evaluation is kept, and edits of constants are recalculated
// through it: formulas read through single cells, through blocks of formulas and across sheets,
// and cycles keep showing "#CIRC!".
TEST(Recalc, EditsAfterAFullPassFollowTheKeptOrder) {
    Book b;
    b.set(u"A1", Value::number(1));
    b.formula(u"B1", u"A1+1");
    b.formula(u"B2", u"B1*2");
    b.formula(u"B3", u"B2+B1");
    b.formula(u"C1", u"SUM(B1:B3)");  // a block of formulas
    b.formula(u"C2", u"SUM(B:B)");    // a tall block of formulas
    b.formula(u"Other!A1", u"Sheet1!C1*10");
    b.formula(u"D1", u"E1+A1");  // D1 and E1 read each other
    b.formula(u"E1", u"D1");
    b.formula(u"F1", u"IFERROR(D1,-1)");
    b.wb.recalcAll();

    b.set(u"A1", Value::number(2));
    EXPECT_EQ(b.at(u"B3"), Value::number(9));
    EXPECT_EQ(b.at(u"C1"), Value::number(18));
    EXPECT_EQ(b.at(u"C2"), Value::number(18));
    const Sheet& other = *b.wb.sheetByName(u"Other");
    EXPECT_EQ(b.wb.getValue(other, 0, 0), Value::number(180));
    EXPECT_EQ(b.at(u"D1"), Value::error(ErrorCode::Circ));
    EXPECT_EQ(b.at(u"E1"), Value::error(ErrorCode::Circ));
    EXPECT_EQ(b.at(u"F1"), Value::number(-1));

    // A changed formula drops the kept order: the new reading of B2 counts at once and later.
    b.formula(u"B2", u"A1*100");
    EXPECT_EQ(b.at(u"C1"), Value::number(406));
    b.set(u"A1", Value::number(3));
    EXPECT_EQ(b.at(u"B3"), Value::number(304));
    EXPECT_EQ(b.at(u"C2"), Value::number(608));
    EXPECT_EQ(b.wb.getValue(other, 0, 0), Value::number(6080));
}

// An edit that dirties most formulas after a formula change orders them all and keeps that
// order for the next edit.
TEST(Recalc, LargeEditsAfterAFormulaChange) {
    Book b;
    constexpr int N = 6000;
    b.wb.putRaw(b.s, cellKeyOf(0, 0), CellRecord::ofValue(Value::number(1)));
    for (int r = 1; r < N; ++r) {
        std::u16string f = cellText(r - 1, 0);
        f += u"+1";
        b.wb.putRaw(b.s, cellKeyOf(r, 0), CellRecord::ofFormula(f));
    }
    b.wb.recalcAll();
    b.formula(u"B1", u"A6000*2");  // the kept order is dropped
    EXPECT_EQ(b.at(u"B1"), Value::number(2 * N));
    for (double head : {10.0, 20.0}) {
        b.wb.setValue(b.s, 0, 0, Value::number(head));
        EXPECT_EQ(b.wb.getValue(b.s, N - 1, 0), Value::number(head + N - 1));
        EXPECT_EQ(b.at(u"B1"), Value::number(2 * (head + N - 1)));
    }
}

// A cell read by one formula keeps that reader in the index entry itself; readers that come
// and go must leave exactly the remaining ones notified, whichever of them goes first.
TEST(Recalc, ReadersOfOneCellComeAndGo) {
    Book b;
    b.formula(u"B1", u"A1+1");
    b.formula(u"C1", u"A1*2");   // a second reader
    b.formula(u"D1", u"A1+A1");  // a third, reading the cell twice
    b.set(u"A1", Value::number(1));
    EXPECT_EQ(b.at(u"B1"), Value::number(2));
    EXPECT_EQ(b.at(u"C1"), Value::number(2));
    EXPECT_EQ(b.at(u"D1"), Value::number(2));

    b.set(u"B1", Value::number(0));  // the first reader leaves
    b.set(u"D1", Value::number(0));  // and the third: C1 is the only one left
    b.set(u"A1", Value::number(5));
    EXPECT_EQ(b.at(u"C1"), Value::number(10));

    b.set(u"C1", Value::number(0));  // no reader left
    b.formula(u"D1", u"A1-1");       // one again
    b.set(u"A1", Value::number(9));
    EXPECT_EQ(b.at(u"D1"), Value::number(8));
    EXPECT_EQ(b.at(u"B1"), Value::number(0));
    EXPECT_EQ(b.at(u"C1"), Value::number(0));

    // Many readers, found again by a rebuild of the index, then all but the last of them gone.
    constexpr int N = 200;
    for (int r = 1; r < N; ++r) {
        b.wb.putRaw(b.s, cellKeyOf(r, 4),
                    CellRecord::ofFormula(u"A1*" + asciiToU16(std::to_string(r))));
    }
    b.formula(u"F1", u"A1+A1");
    b.wb.rebuildDeps();
    b.wb.recalcAll();
    b.set(u"A1", Value::number(2));
    EXPECT_EQ(b.wb.getValue(b.s, N - 1, 4), Value::number(2 * (N - 1)));
    EXPECT_EQ(b.at(u"D1"), Value::number(1));
    EXPECT_EQ(b.at(u"F1"), Value::number(4));
    b.set(u"F1", Value::number(0));
    for (int r = 1; r < N - 1; ++r) b.wb.setValue(b.s, r, 4, Value::number(0));
    b.set(u"D1", Value::number(0));
    b.set(u"A1", Value::number(3));
    EXPECT_EQ(b.wb.getValue(b.s, N - 1, 4), Value::number(3 * (N - 1)));
    EXPECT_EQ(b.wb.getValue(b.s, 1, 4), Value::number(0));
}

// A set of ids lives inline, then in a list, then in a table, and shrinks back as ids leave;
// each step is checked against a reference set, duplicates and absent ids included. Ids known
// to be new go in half the time through insertAbsent, across every change of form.
TEST(IdSet, AgreesWithAReferenceSetAsItGrowsAndShrinks) {
    IdSet set;
    std::set<uint32_t> model;
    std::mt19937 rng(11);
    auto contents = [&] {
        std::vector<uint32_t> ids;
        set.forEach([&](uint32_t x) { ids.push_back(x); });
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    for (uint32_t target : {2u, 3u, 1u, 64u, 65u, 300u, 40u, 2u, 0u, 120u, 0u}) {
        const uint32_t range = 2 * std::max(target, 4u);
        for (int step = 0; step < 600 || model.size() != target; ++step) {
            uint32_t x = rng() % range;
            if (model.size() < target || (model.size() == target && rng() % 2)) {
                if (!model.contains(x) && rng() % 2) {
                    set.insertAbsent(x);
                } else {
                    set.insert(x);
                }
                model.insert(x);
            } else {
                // Half the time an id the set holds, else one it most likely does not.
                if (!model.empty() && rng() % 2) {
                    x = *std::next(model.begin(), rng() % model.size());
                }
                set.erase(x);
                model.erase(x);
            }
            ASSERT_EQ(set.size(), model.size()) << "target " << target << ", step " << step;
            if (step % 5 == 0) {
                ASSERT_EQ(contents(), std::vector<uint32_t>(model.begin(), model.end()))
                    << "target " << target << ", step " << step;
            }
        }
        EXPECT_EQ(contents(), std::vector<uint32_t>(model.begin(), model.end())) << target;
        IdSet moved = std::move(set);
        EXPECT_EQ(moved.size(), model.size());
        set = std::move(moved);
    }
    EXPECT_TRUE(set.empty());
}
