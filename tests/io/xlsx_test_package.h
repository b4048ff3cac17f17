/*
 * Assembles a minimal .xlsx zip in memory. It holds a workbook naming one sheet, a relationships
 * part that points rId1 at that sheet, and the sheet body. Callers pass XML fragments and get back
 * the zip bytes from ZipWriter::finish.
 */
#pragma once
// Small .xlsx packages built from XML texts, for the reader's tests.

#include <map>
#include <string>

#include "io/zip/zip_writer.h"

namespace cellora::test {

inline constexpr const char* XlsxMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

inline constexpr const char* XlsxRels =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Wraps a fragment in a worksheet root that declares the main namespace as the default and the
// relationships namespace under the prefix r.
inline std::string sheetXml(const std::string& inner) {
    return std::string("<worksheet xmlns=\"") + XlsxMain + "\" xmlns:r=\"" + XlsxRels + "\">" +
           inner + "</worksheet>";
}

// A package with one sheet "Sheet1" and the given extra parts (which may replace the defaults).
inline std::string xlsxPackage(const std::string& sheet,
                               std::map<std::string, std::string> extra = {},
                               const std::string& workbookInner = "") {
    // workbookInner goes after </sheets> and before </workbook>.
    std::map<std::string, std::string> parts = {
        {"xl/workbook.xml", std::string("<workbook xmlns=\"") + XlsxMain + "\" xmlns:r=\"" +
                                XlsxRels +
                                "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" "
                                "r:id=\"rId1\"/></sheets>" +
                                workbookInner + "</workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
         "</Relationships>"},
        {"xl/worksheets/sheet1.xml", sheetXml(sheet)},
    };
    for (auto& [k, v] : extra) parts[k] = v;
    ZipWriter w;
    for (const auto& [k, v] : parts)
        if (!v.empty()) w.add(k, v);
    return w.finish();
}

}  // namespace cellora::test
