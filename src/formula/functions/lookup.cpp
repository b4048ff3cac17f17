// Lookup and reference: the table lookups, the position finders, INDEX, CHOOSE and the
// reference measures. They share one table accessor and three searches: exact (wildcards on
// request, served by the exact-match index for long sheet lines), approximate by bisection, and
// the XMATCH-style search.
//
// Choices worth knowing:
// - A range table is read on demand, never copied, and searched no further than the sheet's
//   last used row or column.
// - A column or row index is floored before it is compared with the table, so 2.5 reads
//   column 2.
// - A table argument that is an error value (a reference to a missing sheet) is the result,
//   rather than being searched as a one-cell table.
// - LOOKUP without a result vector over a table of several rows and columns answers from the
//   last column of the found row, as lookup tables are laid out.
// - XLOOKUP checks the shape of its return array before searching, so a mismatch is reported
//   whatever the data; an empty if_not_found argument counts as not given.

#include <cmath>

#include "core/workbook.h"
#include "formula/args.h"
#include "formula/criteria.h"
#include "formula/functions/lookup_index.h"

namespace cellora {

namespace {

EvalValue fail(ErrorCode e) {
    return EvalValue::error(e);
}

Value blankAsZero(Value v) {
    return v.isBlank() ? Value::number(0) : v;
}

// A lookup table: a range read on demand, or a grid of values (an array, or one scalar).
class LookupTable {
  public:
    explicit LookupTable(const EvalValue& v) {
        if (v.isRange()) {
            range_ = v.range();
        } else {
            grid_ = rangeRows(v);
        }
    }
    bool isRange() const noexcept { return range_.has_value(); }
    const RangeValue& range() const { return *range_; }
    const ArrayValue& grid() const { return *grid_; }
    int64_t rows() const { return range_ ? range_->rows() : grid_->rows; }
    int64_t cols() const { return range_ ? range_->cols() : grid_->cols; }

    // Searches never walk past the sheet's last used row or column.
    int32_t searchRows() const {
        if (!range_) return grid_->rows;
        const int64_t used = std::max(0, range_->sheet->maxRow - range_->r1 + 1);
        return static_cast<int32_t>(std::min(range_->rows(), used));
    }
    int32_t searchCols() const {
        if (!range_) return grid_->cols;
        const int64_t used = std::max(0, range_->sheet->maxCol - range_->c1 + 1);
        return static_cast<int32_t>(std::min(range_->cols(), used));
    }

    // The value at offset (i, j); blank off the sheet or outside a grid.
    Value cell(int64_t i, int64_t j) const {
        if (range_) {
            const int64_t r = range_->r1 + i, c = range_->c1 + j;
            if (r < 0 || c < 0 || r >= MaxRows || c >= MaxCols) return Value();
            return cellValue(*range_->sheet, static_cast<int32_t>(r), static_cast<int32_t>(c));
        }
        if (i < 0 || j < 0 || i >= grid_->rows || j >= grid_->cols) return Value();
        return grid_->at(static_cast<int32_t>(i), static_cast<int32_t>(j));
    }

  private:
    std::optional<RangeValue> range_;
    ArrayRef grid_;
};

// The candidates of one search: down a column or along a row of a table.
struct Line {
    const LookupTable& table;
    bool down;
    int32_t fixed;  // the column searched down, or the row searched along
    int32_t n;

    static Line column(const LookupTable& t, int32_t j) { return {t, true, j, t.searchRows()}; }
    static Line row(const LookupTable& t, int32_t i) { return {t, false, i, t.searchCols()}; }

    Value at(int32_t i) const { return down ? table.cell(i, fixed) : table.cell(fixed, i); }
    std::optional<SheetLine> sheetLine() const {
        if (!table.isRange()) return std::nullopt;
        const RangeValue& r = table.range();
        return SheetLine{r.sheet, down ? r.r1 : r.r1 + fixed, down ? r.c1 + fixed : r.c1, n, down};
    }
};

// Calls visit(i, value) from the first candidate on (from the last when `backwards`) until it
// returns false; returns the index it stopped at.
template <typename Visit>
std::optional<int32_t> walk(const Line& line, bool backwards, Visit&& visit) {
    static const Value blank;
    if (backwards) {
        for (int32_t i = line.n - 1; i >= 0; --i) {
            if (!visit(i, line.at(i))) return i;
        }
        return std::nullopt;
    }
    if (line.down && line.table.isRange()) {
        // Down a sheet column a cursor costs a mask test per row instead of a search.
        const RangeValue& r = line.table.range();
        CellStore::ColumnCursor cursor(r.sheet->cells, r.c1 + line.fixed);
        for (int32_t i = 0; i < line.n; ++i) {
            const CellRecord* rec = cursor.get(r.r1 + i);
            if (!visit(i, rec ? rec->v : blank)) return i;
        }
        return std::nullopt;
    }
    for (int32_t i = 0; i < line.n; ++i) {
        if (!visit(i, line.at(i))) return i;
    }
    return std::nullopt;
}

// The first (or last) candidate lookup-equal to the key.
std::optional<int32_t> exactSearch(const Line& line, const Value& key, bool wildcards, bool last,
                                   const EvalContext& ctx) {
    if (key.isBlank()) return std::nullopt;  // a blank candidate never matches
    if (wildcards && key.isText() && hasWildcard(key.asText())) {
        const WildcardPattern pattern(key.asText());
        return walk(line, last, [&](int32_t, const Value& v) {
            return !(v.isText() && pattern.matches(v.asText()));
        });
    }
    const ExactKey exact(key);
    if (auto sheetLine = line.sheetLine()) {
        if (auto index = exactIndexFor(ctx.wb, *sheetLine)) {
            const int32_t pos = index->find(exact, last);
            if (pos >= 0) return pos;
            if (pos == ExactIndex::NotFound) return std::nullopt;
        }
    }
    return walk(line, last, [&](int32_t, const Value& v) { return !exact.matches(v); });
}

bool comparable(const Value& candidate, const Value& key) {
    return !candidate.isBlank() && candidate.kind() == key.kind();
}

// The last position whose value does not exceed the key (descending: is not below it), on
// sorted data. Blanks and other kinds where a probe lands fall back to a linear walk.
std::optional<int32_t> bisect(const Line& line, const Value& key, bool descending) {
    auto keeps = [&](int c) { return descending ? c >= 0 : c <= 0; };
    std::optional<int32_t> found;
    int32_t lo = 0, hi = line.n - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const Value v = line.at(mid);
        if (!comparable(v, key)) {
            found.reset();
            walk(line, false, [&](int32_t i, const Value& c) {
                if (!comparable(c, key)) return true;
                if (!keeps(compareValues(c, key))) return false;
                found = i;
                return true;
            });
            return found;
        }
        if (keeps(compareValues(v, key))) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

// XMATCH and XLOOKUP: match mode 0 exact, 2 wildcard (searched backwards for search mode -1);
// -1 the greatest below when nothing is equal, 1 the least above; searched forwards.
std::optional<int32_t> xsearch(const Line& line, const Value& key, double mode, double search,
                               const EvalContext& ctx) {
    if (mode == 0 || mode == 2) return exactSearch(line, key, mode == 2, search == -1, ctx);
    std::optional<int32_t> best;
    Value bestValue;
    const auto equal = walk(line, false, [&](int32_t i, const Value& v) {
        if (!comparable(v, key)) return true;
        const int c = compareValues(v, key);
        if (c == 0) return false;
        const bool better = !best || (mode == -1 ? compareValues(v, bestValue) > 0
                                                 : compareValues(v, bestValue) < 0);
        if (((mode == -1 && c < 0) || (mode == 1 && c > 0)) && better) {
            best = i;
            bestValue = v;
        }
        return true;
    });
    return equal ? equal : best;
}

// VLOOKUP and HLOOKUP. A range_lookup that is not a logical asks for the approximate search.
template <bool Vertical>
EvalValue tableLookup(const Value& key, const EvalValue& tableArg, double index,
                      const EvalValue* rangeLookup, const EvalContext& ctx) {
    const LookupTable table(tableArg);
    bool exact = false;
    if (rangeLookup) {
        const auto approximate = toBoolean(argValue(*rangeLookup, ctx));
        exact = approximate.ok() && !approximate.value;
    }
    const double k = std::floor(index);
    if (k < 1) return fail(ErrorCode::Value);
    if (k > (Vertical ? table.cols() : table.rows())) return fail(ErrorCode::Ref);
    const Line line = Vertical ? Line::column(table, 0) : Line::row(table, 0);
    const auto found = exact ? exactSearch(line, key, true, false, ctx) : bisect(line, key, false);
    if (!found) return fail(ErrorCode::NA);
    const auto other = static_cast<int64_t>(k) - 1;
    return blankAsZero(Vertical ? table.cell(*found, other) : table.cell(other, *found));
}

EvalValue match(const Value& key, const EvalValue& lookIn, NumberOr<1> type,
                const EvalContext& ctx) {
    const LookupTable table(lookIn);
    if (table.rows() != 1 && table.cols() != 1) return fail(ErrorCode::NA);
    const Line line = table.cols() == 1 ? Line::column(table, 0) : Line::row(table, 0);
    const auto found =
        type == 0 ? exactSearch(line, key, true, false, ctx) : bisect(line, key, type < 0);
    if (!found) return fail(ErrorCode::NA);
    return EvalValue::number(*found + 1);
}

EvalValue xmatch(const Value& key, const EvalValue& lookIn, NumberOr<0> mode, NumberOr<1> search,
                 const EvalContext& ctx) {
    const LookupTable table(lookIn);
    const Line line = table.cols() == 1 ? Line::column(table, 0) : Line::row(table, 0);
    const auto found = xsearch(line, key, mode, search, ctx);
    if (!found) return fail(ErrorCode::NA);
    return EvalValue::number(*found + 1);
}

// Row i of a table (or column j) as an array; blanks past a sheet's used area are not read.
EvalValue slice(const LookupTable& t, std::optional<int32_t> row, std::optional<int32_t> col) {
    if (t.isRange()) {
        RangeValue r = t.range();
        if (row) r.r1 = r.r2 = r.r1 + *row;
        if (col) r.c1 = r.c2 = r.c1 + *col;
        return materializeRange(r);
    }
    const ArrayValue& g = t.grid();
    auto out = std::make_shared<ArrayValue>();
    out->rows = row ? 1 : g.rows;
    out->cols = col ? 1 : g.cols;
    for (int32_t i = 0; i < out->rows; ++i) {
        for (int32_t j = 0; j < out->cols; ++j) {
            out->cells.push_back(g.at(row.value_or(i), col.value_or(j)));
        }
    }
    return ArrayRef(std::move(out));
}

// The modes are read only once the shapes fit, so a mismatch is #VALUE! whatever they hold.
EvalValue xlookup(const Value& key, const EvalValue& lookInArg, const EvalValue& resultArg,
                  Args rest, const EvalContext& ctx) {
    const LookupTable lookIn(lookInArg), result(resultArg);
    if (lookIn.rows() != 1 && lookIn.cols() != 1) return fail(ErrorCode::Value);
    const bool vertical = lookIn.cols() == 1;
    if (vertical ? result.rows() != lookIn.rows() : result.cols() != lookIn.cols()) {
        return fail(ErrorCode::Value);
    }
    return withArgs(
        rest, ctx,
        [&](const EvalValue* ifNotFound, NumberOr<0> mode, NumberOr<1> search) -> EvalValue {
            const Line line = vertical ? Line::column(lookIn, 0) : Line::row(lookIn, 0);
            const auto found = xsearch(line, key, mode, search, ctx);
            if (!found) {
                const bool given =
                    ifNotFound && !(ifNotFound->isScalar() && ifNotFound->scalar().isBlank());
                return given ? *ifNotFound : fail(ErrorCode::NA);
            }
            if (vertical) {
                if (result.cols() == 1) return blankAsZero(result.cell(*found, 0));
                return slice(result, *found, std::nullopt);
            }
            if (result.rows() == 1) return blankAsZero(result.cell(0, *found));
            return slice(result, std::nullopt, *found);
        });
}

EvalValue lookup(const Value& key, const EvalValue& vectorArg, const EvalValue* resultArg) {
    if (resultArg && resultArg->isError()) return *resultArg;
    const LookupTable vector(vectorArg);
    const bool down = vector.cols() == 1 || vector.rows() > 1;
    const auto found = bisect(down ? Line::column(vector, 0) : Line::row(vector, 0), key, false);
    if (!found) return fail(ErrorCode::NA);
    if (resultArg) {
        const LookupTable result(*resultArg);
        return blankAsZero(result.cols() == 1 ? result.cell(*found, 0) : result.cell(0, *found));
    }
    if (vector.cols() == 1) return blankAsZero(vector.cell(*found, 0));
    if (down) return blankAsZero(vector.cell(*found, vector.cols() - 1));
    return blankAsZero(vector.cell(0, *found));
}

EvalValue indexOf(const EvalValue& array, double row, std::optional<double> col) {
    const LookupTable table(array);
    const int64_t rows = table.rows(), cols = table.cols();
    double i = std::floor(row), j = std::floor(col.value_or(0));
    if (!col) {
        if (rows == 1 && cols > 1) {
            j = i;
            i = 1;
        } else {
            j = cols == 1 ? 1 : 0;
        }
    }
    if (i < 0 || j < 0 || i > rows || j > cols) return fail(ErrorCode::Ref);
    const auto ri = static_cast<int32_t>(i), cj = static_cast<int32_t>(j);
    if (table.isRange()) {
        RangeValue r = table.range();
        if (ri > 0) r.r1 = r.r2 = r.r1 + ri - 1;
        if (cj > 0) r.c1 = r.c2 = r.c1 + cj - 1;
        return r;
    }
    if (ri == 0 && cj == 0) return array;
    if (ri == 0) return slice(table, std::nullopt, cj - 1);
    if (cj == 0) return slice(table, ri - 1, std::nullopt);
    return table.cell(ri - 1, cj - 1);
}

EvalValue chooseLazy(const LazyArgs& args, const EvalContext& ctx) {
    auto k = toNumber(intersectValue(args[0], ctx));
    if (!k.ok()) return fail(*k.error);
    const double pick = std::floor(k.value);
    if (pick < 1 || pick >= static_cast<double>(args.size())) return fail(ErrorCode::Value);
    return args[static_cast<std::size_t>(pick)];
}

template <bool Rows>
EvalValue extent(const EvalValue& v) {
    if (v.isRange()) {
        const RangeValue& r = v.range();
        return EvalValue::number(static_cast<double>(Rows ? r.rows() : r.cols()));
    }
    if (v.isArray()) return EvalValue::number(Rows ? v.array().rows : v.array().cols);
    return EvalValue::number(1);
}

// ROW and COLUMN read the reference as written, not its value: only a cell or range
// reference has a position. In an array formula a range gives every row (column) it spans.
template <bool Row>
EvalValue positionLazy(const LazyArgs& args, const EvalContext& ctx) {
    if (args.size() == 0) return EvalValue::number((Row ? ctx.row : ctx.col) + 1);
    const FormulaNode& node = args.nodes()[0];
    if (node.kind != NodeKind::Ref && node.kind != NodeKind::Range) return fail(ErrorCode::Value);
    if (node.sheet() && !ctx.wb.sheetByName(node.sheet()->view())) return fail(ErrorCode::Ref);
    const RefEndpoint& b = node.kind == NodeKind::Range ? node.b() : node.a();
    const int32_t first = Row ? std::min(node.a().r, b.r) : std::min(node.a().c, b.c);
    const int32_t last = Row ? std::max(node.a().r, b.r) : std::max(node.a().c, b.c);
    if (first == last || !ctx.state || !ctx.state->arrayMode) return EvalValue::number(first + 1);
    auto out = std::make_shared<ArrayValue>();
    out->rows = Row ? last - first + 1 : 1;
    out->cols = Row ? 1 : last - first + 1;
    out->cells.reserve(static_cast<std::size_t>(last - first + 1));
    for (int32_t i = first; i <= last; ++i) out->cells.push_back(Value::number(i + 1));
    return ArrayRef(std::move(out));
}

// clang-format off
constexpr FunctionSpec Table[] = {
    // name       min max        category          volatile body                       lazy                 sig / desc
    {u"CHOOSE",   2,  Unbounded, Category::Lookup, false, nullptr,                   chooseLazy,          u"index_num, value1, [value2], ...", u"Chooses a value from a list of values."},
    {u"COLUMN",   0,  1,         Category::Lookup, false, nullptr,                   positionLazy<false>, u"[reference]", u"Returns the column number of a reference."},
    {u"COLUMNS",  1,  1,         Category::Lookup, false, typed<extent<false>>,      nullptr,             u"array", u"Returns the number of columns in a reference."},
    {u"HLOOKUP",  3,  4,         Category::Lookup, false, typed<tableLookup<false>>, nullptr,             u"lookup_value, table_array, row_index_num, [range_lookup]", u"Looks in the top row of a table and returns the value in the same column from a row you specify."},
    {u"INDEX",    2,  3,         Category::Lookup, false, typed<indexOf>,            nullptr,             u"array, row_num, [column_num]", u"Returns a value or the reference to a value from within a table or range."},
    {u"LOOKUP",   2,  3,         Category::Lookup, false, typed<lookup>,             nullptr,             u"lookup_value, lookup_vector, [result_vector]", u"Looks up a value in a vector."},
    {u"MATCH",    2,  3,         Category::Lookup, false, typed<match>,              nullptr,             u"lookup_value, lookup_array, [match_type]", u"Returns the relative position of an item in an array."},
    {u"ROW",      0,  1,         Category::Lookup, false, nullptr,                   positionLazy<true>,  u"[reference]", u"Returns the row number of a reference."},
    {u"ROWS",     1,  1,         Category::Lookup, false, typed<extent<true>>,       nullptr,             u"array", u"Returns the number of rows in a reference."},
    {u"VLOOKUP",  3,  4,         Category::Lookup, false, typed<tableLookup<true>>,  nullptr,             u"lookup_value, table_array, col_index_num, [range_lookup]", u"Looks for a value in the leftmost column of a table, and then returns a value in the same row from a column you specify."},
    {u"XLOOKUP",  3,  6,         Category::Lookup, false, typed<xlookup>,            nullptr,             u"lookup_value, lookup_array, return_array, [if_not_found], [match_mode], [search_mode]", u"Searches a range or an array and returns an item corresponding to the first match found."},
    {u"XMATCH",   2,  4,         Category::Lookup, false, typed<xmatch>,             nullptr,             u"lookup_value, lookup_array, [match_mode], [search_mode]", u"Returns the relative position of an item in an array or range."},
};
// clang-format on

}  // namespace

std::span<const FunctionSpec> lookupFunctions() {
    return Table;
}

}  // namespace cellora
