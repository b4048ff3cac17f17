#include "workloads.h"

#include <cstdio>
#include <string>

#include "random.h"

namespace cellora::workloads {

namespace {

// 100 place names: ten prefixes by ten stems, every pair once.
// The pieces end to end. (GCC 12 warns falsely on "literal" + std::string.)
template <typename... Pieces>
std::string cat(const Pieces&... pieces) {
    std::string out;
    (out += ... += pieces);
    return out;
}

std::string region(int64_t i) {
    static constexpr std::string_view Prefix[] = {"North", "South", "East",  "West",  "Central",
                                                  "Coast", "Upper", "Lower", "Inner", "Outer"};
    static constexpr std::string_view Stem[] = {"Avon", "Brook", "Cliff", "Dale", "Fen",
                                                "Glen", "Heath", "Isle",  "Moor", "Vale"};
    return cat(Prefix[i / 10 % 10], " ", Stem[i % 10]);
}

std::string padded(std::string_view prefix, int64_t n, int width) {
    std::string digits = std::to_string(n);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return cat(prefix, digits);
}

// A pronounceable word from a number: two or three syllables.
std::string word(int64_t i) {
    static constexpr std::string_view Syllable[] = {"ka", "lo",  "mi", "ne", "ru", "sa", "te",
                                                    "vo", "bi",  "da", "fu", "go", "hi", "ja",
                                                    "pe", "qui", "ro", "su", "to", "zen"};
    std::string out(Syllable[i % 20]);
    out += Syllable[i / 20 % 20];
    if (i >= 400) out += Syllable[i / 400 % 20];
    return out;
}

// a: 100,000 rows by 10 columns. Seven of numbers (a row number, integers, amounts with two
// decimals, fractions with three, signed amounts, large integers, digits) and three of text
// drawn from 100 place names, 1,000 item names and 10 status words.
SheetBuilder buildValues(const Size& size) {
    static constexpr std::string_view Status[] = {"open",    "closed", "pending",  "shipped",
                                                  "held",    "billed", "returned", "lost",
                                                  "on hold", "draft"};
    const int64_t rows = size.quick ? 5000 : 100000;
    Random rng(0xA11CE);
    SheetBuilder b;
    for (int64_t r = 0; r < rows; ++r) {
        b.number(double(r + 1));
        b.number(double(rng.below(100000)));
        b.number(rng.cents(100000));
        b.number(double(rng.below(1000)) / 1000.0);
        b.number(double(rng.below(2000000) - 1000000) / 100.0);
        b.number(double(rng.below(1000000000)));
        b.number(double(rng.below(10)));
        b.text(region(rng.below(100)));
        b.text(padded("Item ", rng.below(1000), 4));
        b.text(Status[rng.below(10)]);
        b.endRow();
    }
    return b;
}

// b: 100,000 formulas in C over two columns of numbers: on odd rows arithmetic on the row and
// the next, on even rows a SUM over a block of two columns and five rows.
SheetBuilder buildFormulas(const Size& size) {
    const int64_t rows = size.quick ? 5000 : 100000;
    Random rng(0xB0B);
    SheetBuilder b;
    for (int64_t r = 1; r <= rows; ++r) {
        b.number(double(rng.below(1000)));
        b.number(rng.cents(100));
        const std::string n = std::to_string(r);
        if (r % 2 == 1) {
            b.formula(cat("A", n, "*B", n, "+A", std::to_string(r + 1), "/2-1"));
        } else {
            b.formula(cat("SUM(A", n, ":B", std::to_string(r + 4), ")"));
        }
        b.endRow();
    }
    return b;
}

// c: a chain of 100,000 cells down A: a number in A1, then each cell its predecessor plus one.
SheetBuilder buildChain(const Size& size) {
    const int64_t cells = size.quick ? 5000 : 100000;
    SheetBuilder b;
    b.number(0.5);
    b.endRow();
    for (int64_t r = 2; r <= cells; ++r) {
        b.formula(cat("A", std::to_string(r - 1), "+1"));
        b.endRow();
    }
    return b;
}

// d: a table of 100,000 rows (A a unique id in shuffled order, B a unique code, C one of 100
// regions, D an amount, E a digit) and 20,000 formulas in H, each with its own argument in G:
// 5,000 VLOOKUPs of ids and 5,000 INDEX/MATCHes of codes (about one key in eleven absent, so
// #N/A), then 10,000 SUMIFS of the amounts of a region whose digit is above 3.
SheetBuilder buildLookups(const Size& size) {
    const int64_t table = size.quick ? 5000 : 100000;
    const int64_t queries = size.quick ? 1000 : 20000;
    Random rng(0xD1CE);
    const std::vector<int64_t> ids = rng.permutation(table);
    const std::vector<int64_t> codes = rng.permutation(table);
    const std::string last = std::to_string(table);
    const std::string vlookupRange = cat("$A$1:$D$", last);
    const std::string amounts = cat("$D$1:$D$", last);
    const std::string codeColumn = cat("$B$1:$B$", last);
    const std::string regions = cat("$C$1:$C$", last);
    const std::string digits = cat("$E$1:$E$", last);
    SheetBuilder b;
    for (int64_t r = 0; r < std::max(table, queries); ++r) {
        if (r < table) {
            b.number(double(ids[std::size_t(r)] + 1));
            b.text(padded("C", codes[std::size_t(r)], 6));
            b.text(region(rng.below(100)));
            b.number(rng.cents(10000));
            b.number(double(rng.below(10)));
        } else {
            for (int i = 0; i < 5; ++i) b.skip();
        }
        if (r < queries) {
            b.skip();
            const std::string g = cat("G", std::to_string(r + 1));
            if (r < queries / 4) {
                b.number(double(rng.below(table * 11 / 10) + 1));
                b.formula(cat("VLOOKUP(", g, ",", vlookupRange, ",4,0)"));
            } else if (r < queries / 2) {
                b.text(padded("C", rng.below(table * 11 / 10), 6));
                b.formula(cat("INDEX(", amounts, ",MATCH(", g, ",", codeColumn, ",0))"));
            } else {
                b.text(region(rng.below(100)));
                b.formula(cat("SUMIFS(", amounts, ",", regions, ",", g, ",", digits, ",\">3\")"));
            }
        }
        b.endRow();
    }
    return b;
}

// e: 200 columns by 20,000 rows, column c of kind c mod 10: plain amounts, 0.00, #,##0,
// #,##0.00, 0.00%, the short date (built-in 14), h:mm:ss, repeated words, a currency code and
// an ISO date code of the workbook's own.
SheetBuilder buildWide(const Size& size) {
    const int64_t rows = size.wideRows > 0 ? size.wideRows : size.quick ? 1000 : 20000;
    constexpr int Cols = 200;
    Random rng(0xE1DE);
    SheetBuilder b({{2, ""},
                    {3, ""},
                    {4, ""},
                    {10, ""},
                    {14, ""},
                    {21, ""},
                    {164, "\"$\"#,##0.00"},
                    {165, "yyyy-mm-dd"}});
    constexpr int64_t FirstDate = 36526;  // 2000-01-01
    constexpr int64_t Days = 10958;       // to 2029-12-31
    for (int64_t r = 0; r < rows; ++r) {
        for (int c = 0; c < Cols; ++c) {
            switch (c % 10) {
                case 0:
                    b.number(double(rng.below(10000000) - 5000000) / 100.0);
                    break;
                case 1:
                    b.number(rng.cents(1000), 1);
                    break;
                case 2:
                    b.number(double(rng.below(10000000)), 2);
                    break;
                case 3:
                    b.number(rng.cents(1000000), 3);
                    break;
                case 4:
                    b.number(double(rng.below(10000)) / 10000.0, 4);
                    break;
                case 5:
                    b.number(double(FirstDate + rng.below(Days)), 5);
                    break;
                case 6:
                    b.number(double(rng.below(86400)) / 86400.0, 6);
                    break;
                case 7:
                    b.text(word(rng.below(500)));
                    break;
                case 8:
                    b.number(rng.cents(100000), 7);
                    break;
                default:
                    b.number(double(FirstDate + rng.below(Days)), 8);
                    break;
            }
        }
        b.endRow();
    }
    return b;
}

}  // namespace

const std::vector<Workload>& allWorkloads() {
    static const std::vector<Workload> list = {
        {'a', "a_values", "numbers and repeated text", buildValues},
        {'b', "b_formulas", "arithmetic and SUM over short ranges", buildFormulas},
        {'c', "c_chain", "a chain of cells, each its predecessor plus one", buildChain},
        {'d', "d_lookups", "VLOOKUP, INDEX/MATCH and SUMIFS over a table", buildLookups},
        {'e', "e_wide", "200 columns of mixed number formats", buildWide},
    };
    return list;
}

}  // namespace cellora::workloads
