// Limits that hold whatever a file holds: nesting stops at the readers' limits without deep
// recursion, and a few bytes that name a great deal are refused before they fill the memory.

#include <gtest/gtest.h>

#include <string>

#include "formula/parser.h"
#include "io/file_error.h"
#include "io/native_format.h"
#include "io/xlsx_reader.h"
#include "io/xml/xml_scanner.h"
#include "xlsx_test_package.h"

using namespace cellora;
using namespace cellora::test;

namespace {

template <typename C>
std::basic_string<C> nested(std::basic_string_view<C> open, std::basic_string_view<C> inner,
                            std::basic_string_view<C> close, int levels) {
    std::basic_string<C> out;
    out.reserve((open.size() + close.size()) * static_cast<std::size_t>(levels) + inner.size());
    for (int i = 0; i < levels; ++i) out += open;
    out += inner;
    for (int i = 0; i < levels; ++i) out += close;
    return out;
}

template <typename Fn>
std::string failureOf(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no failure)";
}

}  // namespace

// Nine hundred thousand nested elements: a tree that deep would take the stack with it when it
// is destroyed. The tree stops at its depth limit; what follows the deep part is still read.
TEST(ReaderLimits, DeepXmlIsCutOffAtTheTreesDepthLimit) {
    const std::string doc =
        "<r>" + nested<char>("<a>", "deep", "</a>", 900000) + "<b>after</b></r>";
    const XmlNode root = parseXml(doc);
    std::size_t depth = 0;
    for (const XmlNode* n = &root; !n->children.empty(); n = &n->children.front()) ++depth;
    EXPECT_GE(depth, XmlTreeDepthLimit - 2);
    EXPECT_LE(depth, XmlTreeDepthLimit);
    ASSERT_NE(root.child("b"), nullptr);
    EXPECT_EQ(root.child("b")->text, "after");

    // The same in a part of a package, which still opens.
    const std::string styles = "<styleSheet xmlns=\"" + std::string(XlsxMain) + "\">" +
                               nested<char>("<numFmts>", "", "</numFmts>", 300000) +
                               "</styleSheet>";
    const auto wb =
        readXlsx(xlsxPackage("<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row>"
                             "</sheetData>",
                             {{"xl/styles.xml", styles}}));
    EXPECT_EQ(wb->sheets()[0]->get(0, 0)->v, Value::number(7));
}

TEST(ReaderLimits, DeepFormulasAndJsonStopAtTheirLimits) {
    EXPECT_EQ(failureOf([] { parseFormula(nested<char16_t>(u"(", u"1", u")", 1000000)); }),
              "Formula is nested too deeply");
    EXPECT_EQ(failureOf([] { parseFormula(std::u16string(1000000, u'-') + u"1"); }),
              "Formula is nested too deeply");
    // Under a key the reader skips, so that only the nesting can refuse it.
    const std::string json = R"({"v":1,"styles":[{}],"names":[],"later":)" +
                             nested<char>("[", "", "]", 1000000) + R"(,"sheets":[]})";
    EXPECT_EQ(failureOf([&] { deserializeBook(json); }),
              "The Cellora file is damaged: its values are nested more than 64 levels deep.");
}

// A shared formula is stored once and copied into every cell that names it: eight thousand
// characters named from twenty thousand cells would be 160 million characters of formulas,
// each parsed.
TEST(ReaderLimits, SharedFormulaCopiedPastTheBoundIsRefused) {
    const std::string formula = "LEN(\"" + std::string(8000, 'x') + "\")+B1";
    std::string rows = "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A20000\" si=\"0\">" +
                       formula + "</f></c></row>";
    for (int r = 2; r <= 20000; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><f t=\"shared\" si=\"0\"/></c></row>";
    }
    EXPECT_EQ(failureOf([&] { readXlsx(xlsxPackage("<sheetData>" + rows + "</sheetData>")); }),
              "The .xlsx file expands to too much data to open safely.");

    // Well inside the bound the same sharing opens, every copy in its place.
    std::string few =
        "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A3\" si=\"0\">B1*2</f></c></row>";
    for (int r = 2; r <= 3; ++r) {
        const std::string n = std::to_string(r);
        few += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><f t=\"shared\" si=\"0\"/></c></row>";
    }
    const auto wb = readXlsx(xlsxPackage("<sheetData>" + few + "</sheetData>"));
    ASSERT_NE(wb->sheets()[0]->get(2, 0), nullptr);
    EXPECT_EQ(wb->sheets()[0]->get(2, 0)->f->text(), u"B3*2");
}
