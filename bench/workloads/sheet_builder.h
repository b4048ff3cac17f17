#pragma once
// One sheet written twice as it is built, cell by cell in row order: as the sheet part of an
// .xlsx package and as CSV. The package is what Excel itself writes for such a sheet (every
// cell with its reference, shared strings, styles by index), except that formulas carry no
// cached value, so every program that opens it has to calculate them. The CSV holds the same
// cells as text: numbers in their shortest round-trip form, formulas as "=..." fields, no
// formats (CSV has none).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cellora::workloads {

// A number format the workbook uses: a built-in id (below 164) or a code of its own.
struct NumberFormat {
    int id = 0;
    std::string code;  // empty for a built-in id
};

class SheetBuilder {
  public:
    // The cell formats (cellXfs) are index 0, General, then one per entry of formats.
    explicit SheetBuilder(std::vector<NumberFormat> formats = {});

    // Each appends a cell in the next column of the current row; style is a cell-format index.
    void number(double value, int style = 0);
    void text(std::string_view value, int style = 0);
    void formula(std::string_view expression);  // without the leading "="
    void skip();                                // the next column stays empty
    void endRow();

    int64_t cellCount() const { return cells_; }
    int64_t formulaCount() const { return formulas_; }

    // The finished files; the builder is spent afterwards.
    std::string xlsx();
    std::string csv() { return std::move(csv_); }

  private:
    void open(char kind, int style);
    void csvField(std::string_view field);

    std::vector<NumberFormat> formats_;
    std::string sheet_;  // the sheetData rows
    std::string csv_;
    std::unordered_map<std::string, int> stringIndex_;
    std::vector<std::string_view> strings_;  // keys of stringIndex_, in order of first use
    int64_t stringRefs_ = 0;
    int64_t row_ = 0;  // 0-based row being written
    int col_ = 0;      // next column
    int maxCol_ = 0;
    bool rowOpen_ = false;
    int64_t cells_ = 0, formulas_ = 0;
};

// "A".."Z", "AA".. for a 0-based column.
std::string columnName(int col);

}  // namespace cellora::workloads
