// The Format Cells dialog as the user fills it in: it opens on the active cell's style and the
// tab asked for, OK applies only what was changed (one undo step "Format Cells"), Cancel applies
// nothing; borders, merging and the heights of wrapped rows.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>

#include "core/style.h"
#include "shell/format_cells/format_cells_dialog.h"
#include "shell/keys.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

// Fixture that turns on showDialogs and adds helpers for opening Format Cells, pressing its
// buttons, picking list entries and reading styles back.
struct FormatFixture : AppFixture {
    FormatFixture() { showDialogs = true; }
    // Runs formatCells with the tab name, or with an empty QVariant for the default tab, and
    // returns the dialog's content as a FormatCellsForm; it returns null when no dialog opened or
    // when qobject_cast finds another type.
    FormatCellsForm* open(QVariant tab = {}) {
        app.run("formatCells", tab);
        settle();
        return dialog() ? qobject_cast<FormatCellsForm*>(dialog()->content()) : nullptr;
    }
    // Checks that the button was found and that pressing it closed the dialog, which the tests
    // expect for both OK and Cancel.
    void press(const char* label) {
        ASSERT_TRUE(dialog());
        EXPECT_TRUE(dialog()->press(QString::fromLatin1(label)));
        settle();
        EXPECT_FALSE(dialog());
    }
    QListWidget* list(const char* name) { return field<QListWidget>(name); }
    // The entry must match exactly one item, so a missing or repeated label fails here rather than
    // leaving the list unchanged.
    void choose(const char* listName, const QString& entry) {
        QListWidget* l = list(listName);
        ASSERT_TRUE(l) << listName;
        const auto found = l->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        l->setCurrentItem(found.front());
    }
    // A cell with no record passes nullopt, so empty cells read back whatever style the workbook
    // gives for no id.
    const StyleRecord& styleAt(int32_t r, int32_t c) {
        const CellRecord* cell = sheet().get(r, c);
        return wb().styleOf(cell ? std::optional<StyleId>(cell->s) : std::nullopt);
    }
    // Depth of the undo stack; tests compare it before and after a step to count the steps
    // recorded.
    std::size_t steps() { return wb().undoStack().size(); }
};

TEST(FormatCells, OpensOnTheTabAskedForWithItsFiveTabs) {
    FormatFixture f;
    // Each pass opens the dialog on one tab, checks that the tab's button is checked and its page
    // is shown, then cancels so the next open starts fresh.
    for (const char* tab : {"number", "alignment", "font", "border", "fill"}) {
        FormatCellsForm* form = f.open(QString::fromLatin1(tab));
        ASSERT_TRUE(form) << tab;
        EXPECT_EQ(f.dialog()->title(), "Format Cells");
        auto* button = f.field<QAbstractButton>(QStringLiteral("tab.") + tab);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isChecked());
        EXPECT_TRUE(f.field<QWidget>(QStringLiteral("page.") + tab)->isVisible()) << tab;
        f.press("Cancel");
    }
    // Each page's fieldsets, as titled.
    ASSERT_TRUE(f.open());
    const struct {
        const char* page;
        QStringList titles;
    } fieldsets[] = {
        {"page.number", {"Sample"}}, {"page.alignment", {"Text alignment", "Text control"}},
        {"page.font", {"Preview"}},  {"page.border", {"Line", "Presets", "Border"}},
        {"page.fill", {"Sample"}},
    };
    // The comparison uses the full ordered list, so an added, missing or reordered group box on a
    // page fails.
    for (const auto& c : fieldsets) {
        QStringList titles;
        for (QGroupBox* box : f.field<QWidget>(c.page)->findChildren<QGroupBox*>())
            titles << box->title();
        EXPECT_EQ(titles, c.titles) << c.page;
    }
    f.press("Cancel");
    // Ctrl+1 opens it on Number.
    f.key(Qt::Key_1, Qt::ControlModifier);
    f.settle();
    ASSERT_TRUE(f.dialog());
    EXPECT_TRUE(f.field<QWidget>("page.number")->isVisible());
    // For the empty A1 the category list opens on General.
    EXPECT_EQ(f.list("category")->currentItem()->text(), "General");
}

TEST(FormatCells, OkAppliesOnlyWhatChangedToEveryCellAndCancelNothing) {
    FormatFixture f;
    // B2 gets bold, a yellow fill and 0.00, and C2 gets italic and a blue fill, so the two cells
    // share none of these settings.
    f.type(1, 1, "3.5");
    f.type(1, 2, "x");
    f.grid().selectRect({1, 1, 1, 1});
    f.app.run("bold");
    f.app.run("fillColor", "#ffff00");
    f.app.run("numFmt", "0.00");
    f.grid().selectRect({1, 2, 1, 2});
    f.app.run("italic");
    f.app.run("fillColor", "#0000ff");
    f.grid().selectRect({1, 1, 1, 2});  // B2 active
    f.settle();
    const std::size_t before = f.steps();

    // Cancel after changing things applies nothing.
    ASSERT_TRUE(f.open("font"));
    // Two changes are made and then cancelled: no step is added and B2 still has no size.
    f.choose("size", "14");
    f.choose("fontStyle", "Italic");
    f.press("Cancel");
    EXPECT_EQ(f.steps(), before);
    EXPECT_FALSE(f.styleAt(1, 1).size);

    FormatCellsForm* form = f.open("font");
    ASSERT_TRUE(form);
    // The form shows the look of the active cell B2: Bold, and 11 while B2 has no size of its own.
    EXPECT_EQ(f.list("fontStyle")->currentItem()->text(), "Bold");
    EXPECT_EQ(f.list("size")->currentItem()->text(), "11");
    f.choose("size", "14");
    // The preview renders B2's 3.5 with its 0.00 code.
    EXPECT_EQ(form->state.previewText(), "3.50");
    f.press("OK");
    EXPECT_EQ(f.steps(), before + 1);
    EXPECT_EQ(f.wb().undoLabel(), u"Format Cells");
    const StyleRecord& b2 = f.styleAt(1, 1);
    EXPECT_EQ(b2.size, 14);
    EXPECT_TRUE(b2.bold.value_or(false));
    EXPECT_EQ(b2.fill, std::u16string(u"#ffff00"));
    EXPECT_EQ(b2.fmt, std::u16string(u"0.00"));
    // C2 keeps its own look; only the size came from the dialog.
    const StyleRecord& c2 = f.styleAt(1, 2);
    EXPECT_EQ(c2.size, 14);
    EXPECT_TRUE(c2.italic.value_or(false));
    EXPECT_FALSE(c2.bold);
    EXPECT_EQ(c2.fill, std::u16string(u"#0000ff"));
    EXPECT_FALSE(c2.fmt);

    // OK without touching anything records nothing.
    ASSERT_TRUE(f.open());
    f.press("OK");
    EXPECT_EQ(f.steps(), before + 1);
}

TEST(FormatCells, FirstPageSetsACodeOnlyWhenItDiffersFromTheCells) {
    FormatFixture f;
    f.type(0, 0, "5");
    // A1 holds a typed 5 and is given $#,##0, which the Number page files under Currency.
    f.app.run("numFmt", "$#,##0");
    f.settle();
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.list("category")->currentItem()->text(), "Currency");
    // OK writes the page's rebuilt currency code, CurrencyCode, because it differs from $#,##0.
    f.press("OK");
    EXPECT_EQ(f.styleAt(0, 0).fmt, CurrencyCode.toStdU16String());

    // A code the page rebuilds unchanged is no change.
    const std::size_t steps = f.steps();
    ASSERT_TRUE(f.open());
    f.press("OK");
    EXPECT_EQ(f.steps(), steps);
}

TEST(FormatCells, NumberTabListsAndSample) {
    FormatFixture f;
    FormatCellsForm* form = f.open();
    ASSERT_TRUE(form);
    f.choose("category", "Date");
    EXPECT_EQ(f.list("type")->item(0)->text(), "3/15/2023");  // an empty cell shows 45000.75
    // The first Date type is selected, and its code is the one the form reports.
    EXPECT_EQ(f.list("type")->currentRow(), 0);
    EXPECT_EQ(form->state.code(), "m/d/yyyy");
    f.choose("category", "Currency");
    f.field<QLineEdit>("decimals")->setText("0");
    // QLineEdit::setText does not emit textEdited, so the signal is sent by hand for the form to
    // read the new decimals.
    emit f.field<QLineEdit>("decimals")->textEdited("0");
    f.field<QComboBox>("symbol")->setCurrentText(QString::fromUtf8("€"));
    // Row 2 is the negative form in parentheses, seen in the second section of the code below.
    f.list("negative")->setCurrentRow(2);
    EXPECT_EQ(form->state.code(), QString::fromUtf8("\"€\"#,##0;(\"€\"#,##0)"));
    EXPECT_EQ(f.field<QLabel>("sample")->text(), QString::fromUtf8("€1,235"));
    f.choose("category", "Custom");
    // Switching to Custom carries the Currency code over into the custom field.
    EXPECT_EQ(f.field<QLineEdit>("custom")->text(), form->state.code());
    f.choose("type", "0.00%");
    EXPECT_EQ(f.field<QLineEdit>("custom")->text(), "0.00%");
    // OK stores the chosen 0.00% as A1's format.
    f.press("OK");
    EXPECT_EQ(f.styleAt(0, 0).fmt, std::u16string(u"0.00%"));
}

TEST(FormatCells, BoldItalicThenRegularRemovesBoth) {
    FormatFixture f;
    f.app.run("bold");
    f.settle();
    ASSERT_TRUE(f.open("font"));
    f.choose("fontStyle", "Bold Italic");
    f.choose("fontStyle", "Regular");
    f.press("OK");
    // EXPECT_FALSE on these optionals checks that they are unset, so Regular removes the flags
    // rather than storing false.
    EXPECT_FALSE(f.styleAt(0, 0).bold);
    EXPECT_FALSE(f.styleAt(0, 0).italic);
}

TEST(FormatCells, OutlineInThickReplacesTheInnerSides) {
    FormatFixture f;
    // B2:C3 starts with every side of every cell bordered, and then Thick and the Outline preset
    // are applied.
    f.grid().selectRect({1, 1, 2, 2});
    f.app.run("borders", "all");
    f.settle();
    ASSERT_TRUE(f.open("border"));
    f.choose("lineStyle", "Thick");
    f.field<QAbstractButton>("presetOutline")->click();
    f.press("OK");
    const BorderEdge thick{u"thick", u"#000000"};
    struct Expect {
        int r, c;
        bool top, bottom, left, right;
    };
    // Each cell of the 2x2 block keeps only its outer sides, now thick; its inner sides, which
    // "all" had set, are cleared to nullopt.
    for (const Expect& e :
         {Expect{1, 1, true, false, true, false}, Expect{1, 2, true, false, false, true},
          Expect{2, 1, false, true, true, false}, Expect{2, 2, false, true, false, true}}) {
        const StyleRecord& s = f.styleAt(e.r, e.c);
        EXPECT_EQ(s.bt, e.top ? std::optional(thick) : std::nullopt) << e.r << e.c;
        EXPECT_EQ(s.bb, e.bottom ? std::optional(thick) : std::nullopt) << e.r << e.c;
        EXPECT_EQ(s.bl, e.left ? std::optional(thick) : std::nullopt) << e.r << e.c;
        EXPECT_EQ(s.br, e.right ? std::optional(thick) : std::nullopt) << e.r << e.c;
    }
}

TEST(FormatCells, MergeBoxMergesUnmergesOrLeavesAlone) {
    FormatFixture f;
    f.grid().selectRect({1, 1, 2, 2});
    f.settle();
    ASSERT_TRUE(f.open("fill"));
    // The fill and the merge are set on two tabs of one dialog, so a single OK carries both.
    f.field<QAbstractButton>("swatch#ffc000")->click();
    f.field<QAbstractButton>("tab.alignment")->click();
    auto* merge = f.field<QCheckBox>("merge");
    EXPECT_FALSE(merge->isChecked());
    merge->setChecked(true);
    const std::size_t before = f.steps();
    f.press("OK");
    ASSERT_EQ(f.sheet().merges.size(), 1u);
    // The merge covers B2:C3, and the fill reaches C3 too, not only the merge's top-left cell.
    EXPECT_EQ(f.sheet().merges[0], (Rect{1, 1, 2, 2}));
    EXPECT_EQ(f.styleAt(2, 2).fill, std::u16string(u"#ffc000"));
    EXPECT_EQ(f.steps(), before + 1);

    // Untouched, the box leaves the merge alone.
    ASSERT_TRUE(f.open("alignment"));
    // The box opens checked over the merged range; OK without touching it keeps the one merge.
    EXPECT_TRUE(f.field<QCheckBox>("merge")->isChecked());
    f.press("OK");
    EXPECT_EQ(f.sheet().merges.size(), 1u);

    // One undo takes back both the fill and the merge.
    f.app.run("undo");
    f.settle();
    EXPECT_TRUE(f.sheet().merges.empty());
    EXPECT_FALSE(f.styleAt(2, 2).fill);

    f.app.run("redo");
    // Redo restores the fill and the merge; the range is selected again before unticking the box,
    // which unmerges it.
    f.grid().selectRect({1, 1, 2, 2});
    ASSERT_TRUE(f.open("alignment"));
    f.field<QCheckBox>("merge")->setChecked(false);
    f.press("OK");
    EXPECT_TRUE(f.sheet().merges.empty());
}

// Turning wrap on fits the rows to their text, but a height the user set stays, and one undo
// takes back the wrap and the fitted heights together.
TEST(FormatCells, WrapFitsRowsWithoutOverwritingHeightsSetByHand) {
    FormatFixture f;
    const QString longText = QStringLiteral("a long text that needs several lines in a column");
    f.type(1, 0, longText);
    f.type(2, 0, longText);
    // Row index 1 is row 2 and index 2 is row 3; plain is row 3's height before wrapping.
    f.sheet().rows.set(1, 40);  // row 2's height set by hand
    const double plain = f.sheet().rows.size(2);
    f.grid().selectRect({1, 0, 2, 0});
    f.settle();
    ASSERT_TRUE(f.open("alignment"));
    f.field<QCheckBox>("wrap")->setChecked(true);
    f.press("OK");
    EXPECT_TRUE(f.styleAt(1, 0).wrap.value_or(false));
    // The hand-set 40 survives, while row 3 grows to fit its wrapped text.
    EXPECT_EQ(f.sheet().rows.size(1), 40);
    EXPECT_GT(f.sheet().rows.size(2), plain);

    f.app.run("undo");
    f.settle();
    EXPECT_FALSE(f.styleAt(2, 0).wrap);
    // Undo also puts row 3 back to its height from before the wrap.
    EXPECT_EQ(f.sheet().rows.size(2), plain);
    EXPECT_EQ(f.sheet().rows.size(1), 40);
}

TEST(FormatCells, MergeRefusedByTheSizeGuardChangesNothing) {
    FormatFixture f;
    // 1,000 rows by 201 columns is 201,000 cells, over the 100,000-cell merge limit in the
    // message.
    f.grid().selectRect({0, 0, 999, 200});
    f.settle();
    ASSERT_TRUE(f.open("alignment"));
    f.field<QCheckBox>("wrap")->setChecked(true);
    f.field<QCheckBox>("merge")->setChecked(true);
    const std::size_t before = f.steps();
    f.press("OK");
    EXPECT_TRUE(f.messages().contains(
        "Merging is limited to 100,000 cells at a time. Select a smaller range and try again."));
    // Wrap was also ticked, yet the refusal records no step at all, so no part of the OK is
    // applied.
    EXPECT_EQ(f.steps(), before);
    EXPECT_TRUE(f.sheet().merges.empty());
}

}  // namespace
}  // namespace cellora::testing
