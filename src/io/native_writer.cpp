// The writer of the native format. Keys come in a fixed order and optional sheet keys are left
// out when empty, so one workbook always gives the same bytes.
//
// The cells of an array formula are written as constants holding their values, and the sheet's
// "arrays" key lists each array once ({"rect", "formula"}): a reader that does not know the key
// still opens every value.

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>

#include "io/native_format.h"
#include "io/native_keys.h"
#include "io/transcode.h"

namespace cellora {

namespace {

class BookWriter {
  public:
    // The writer is bound to buffer_ here, and buffer_ is declared before out_, so the buffer is
    // already built when out_ takes it; declaring out_ first would hand the writer an
    // unconstructed buffer.
    explicit BookWriter(const Workbook& wb) : wb_(wb), out_(buffer_) {}

    // Writes the top-level keys in the fixed order v, styles, names, active, sheets. A cell's
    // style number is a position in the "styles" array, and a name's scope is a position in
    // "sheets", so both lists are written in the workbook's own order. `active` is written as
    // given, unchecked.
    std::string run(int active) {
        out_.StartObject();
        key("v");
        out_.Int(NativeVersion);
        key("styles");
        out_.StartArray();
        for (const StyleRecord& s : wb_.styles().all()) style(s);
        out_.EndArray();
        key("names");
        names();
        key("active");
        out_.Int(active);
        key("sheets");
        out_.StartArray();
        for (const Sheet* s : wb_.sheets()) sheet(*s);
        out_.EndArray();
        out_.EndObject();
        return std::string(buffer_.GetString(), buffer_.GetSize());
    }

  private:
    void key(const char* k) { out_.Key(k); }

    // scratch_ is reused for every string so a file of many short texts makes no fresh allocation
    // for each. appendUtf8 appends, so the clear is needed. The length is passed explicitly, so
    // text holding U+0000 is not cut short.
    void string(std::u16string_view s) {
        scratch_.clear();
        appendUtf8(scratch_, s);
        out_.String(scratch_.data(), static_cast<rapidjson::SizeType>(scratch_.size()));
    }

    // The shortest decimal text that reads back to the same double. Negative zero is written
    // as 0: JSON readers take "-0" for the integer 0 anyway.
    void number(double d) {
        // -0.0 compares equal to 0, so this turns it into +0.0 and leaves every other value
        // untouched.
        if (d == 0) d = 0;
        char buf[32];
        // std::to_chars with no format or precision gives the shortest round-tripping text; 0.1
        // becomes "0.1", not "0.10000000000000001". RawValue copies those bytes into the output as
        // they are, and kNumberType lets the writer place commas as for any other value.
        const auto res = std::to_chars(buf, buf + sizeof buf, d);
        out_.RawValue(buf, static_cast<std::size_t>(res.ptr - buf), rapidjson::kNumberType);
    }

    // The optional writers leave the key out entirely when the value is empty, so an unset field
    // never appears as null.
    void optionalString(const char* k, const std::optional<std::u16string>& s) {
        if (!s) return;
        key(k);
        string(*s);
    }
    void optionalBool(const char* k, const std::optional<bool>& b) {
        if (!b) return;
        key(k);
        out_.Bool(*b);
    }
    void optionalNumber(const char* k, const std::optional<double>& d) {
        if (!d) return;
        key(k);
        number(*d);
    }

    void border(const char* k, const std::optional<BorderEdge>& e) {
        if (!e) return;
        key(k);
        out_.StartObject();
        key("style");
        string(e->style);
        key("color");
        string(e->color);
        out_.EndObject();
    }

    // Only the fields a style sets are written, in this fixed order; a style that sets none is
    // written as {}.
    void style(const StyleRecord& s) {
        out_.StartObject();
        optionalString("font", s.font);
        optionalNumber("size", s.size);
        optionalBool("bold", s.bold);
        optionalBool("italic", s.italic);
        optionalBool("underline", s.underline);
        optionalBool("strike", s.strike);
        optionalString("color", s.color);
        optionalString("fill", s.fill);
        optionalString("h", s.h);
        optionalString("v", s.v);
        optionalBool("wrap", s.wrap);
        optionalNumber("indent", s.indent);
        optionalString("fmt", s.fmt);
        border("bl", s.bl);
        border("br", s.br);
        border("bt", s.bt);
        border("bb", s.bb);
        out_.EndObject();
    }

    // Each name is [name, refers] or [name, refers, sheetPosition]. The scope is stored as a sheet
    // id but written as the sheet's position: a scope id whose sheet is now third is written as 2.
    void names() {
        out_.StartArray();
        for (const NameRecord& n : wb_.names()) {
            out_.StartArray();
            string(n.name);
            string(n.refers);
            if (n.scope) {
                // A name whose sheet is gone is written workbook-wide rather than dropped.
                const Sheet* scope = wb_.sheetById(*n.scope);
                const int32_t at = scope ? wb_.sheetIndex(scope) : -1;
                if (at >= 0) out_.Int(at);
            }
            out_.EndArray();
        }
        out_.EndArray();
    }

    // arrayRect() is dereferenced unchecked; formulas reach here only through arrays_, which
    // cells() fills from cells inside an array area.
    void array(const FormulaRef& f) {
        out_.StartObject();
        key("rect");
        rect(*f->arrayRect());
        key("formula");
        string(f->text());
        out_.EndObject();
    }

    void rect(const Rect& r) {
        out_.StartObject();
        key("r1");
        out_.Int(r.r1);
        key("c1");
        out_.Int(r.c1);
        key("r2");
        out_.Int(r.r2);
        key("c2");
        out_.Int(r.c2);
        out_.EndObject();
    }

    // Every value kind maps to one JSON shape. A number that is infinite or NaN cannot be a JSON
    // number, so it is written as the #NUM! error object instead.
    void value(const Value& v) {
        switch (v.kind()) {
            case ValueKind::Blank:
                out_.Null();
                return;
            case ValueKind::Number:
                if (std::isfinite(v.asNumber())) {
                    number(v.asNumber());
                } else {
                    errorObject(ErrorCode::Num);
                }
                return;
            case ValueKind::Text:
                string(v.asText());
                return;
            case ValueKind::Logical:
                out_.Bool(v.asLogical());
                return;
            case ValueKind::Error:
                errorObject(v.asError());
                return;
        }
    }

    void errorObject(ErrorCode e) {
        out_.StartObject();
        key("e");
        string(errorText(e));
        out_.EndObject();
    }

    // Each stored cell becomes [row, col, value, formula or null, style or null]. A cell inside an
    // array area writes null for its formula, keeping only its value. Only the top-left cell
    // pushes the formula to arrays_, so a 2×2 array over B2:C3 is listed once, from B2. arrays_ is
    // reset here for each sheet.
    void cells(const Sheet& s) {
        arrays_.clear();
        out_.StartArray();
        s.cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
            out_.StartArray();
            out_.Int(r);
            out_.Int(c);
            value(rec.v);
            const Rect* array = rec.arrayAt(r, c);
            if (array) {
                if (array->r1 == r && array->c1 == c) arrays_.push_back(rec.f);
                out_.Null();
            } else if (rec.hasFormula()) {
                string(rec.formula());
            } else {
                out_.Null();
            }
            // Style 0 is written as null, so only a nonzero style number takes room in the file.
            if (rec.s != 0) {
                out_.Uint(rec.s);
            } else {
                out_.Null();
            }
            out_.EndArray();
        });
        out_.EndArray();
    }

    // Only the indexes the axis holds a size for are written, as [index, size] pairs in the order
    // sizes() gives them.
    void sizes(const AxisSizes& axis) {
        out_.StartArray();
        for (const auto& [index, size] : axis.sizes()) {
            out_.StartArray();
            out_.Int(index);
            number(size);
            out_.EndArray();
        }
        out_.EndArray();
    }

    void rule(const CfRule& r) {
        out_.StartObject();
        key("id");
        out_.Int64(r.id);
        key("rect");
        rect(r.rect);
        key("type");
        string(r.type);
        optionalString("op", r.op);
        optionalString("v1", r.v1);
        optionalString("v2", r.v2);
        optionalNumber("n", r.n);
        optionalBool("percent", r.percent);
        optionalBool("equal", r.equal);
        // stdDev is an integer, so it is written with Int rather than through number().
        if (r.stdDev) {
            key("stdDev");
            out_.Int(*r.stdDev);
        }
        // A rule's style carries only these four fields: colour, fill, bold and italic.
        if (r.style) {
            key("style");
            out_.StartObject();
            optionalString("color", r.style->color);
            optionalString("fill", r.style->fill);
            optionalBool("bold", r.style->bold);
            optionalBool("italic", r.style->italic);
            out_.EndObject();
        }
        optionalBool("stop", r.stop);
        if (r.colors) {
            key("colors");
            out_.StartArray();
            for (const auto& c : *r.colors) string(c);
            out_.EndArray();
        }
        optionalString("barColor", r.barColor);
        out_.EndObject();
    }

    void link(const HyperlinkRecord& l) {
        out_.StartObject();
        key("rect");
        rect(l.rect);
        optionalString("target", l.target);
        optionalString("location", l.location);
        optionalString("display", l.display);
        optionalString("tooltip", l.tooltip);
        out_.EndObject();
    }

    void note(const CommentRecord& n) {
        out_.StartObject();
        key("r");
        out_.Int(n.r);
        key("c");
        out_.Int(n.c);
        key("author");
        string(n.author);
        key("text");
        string(n.text);
        out_.EndObject();
    }

    void check(const ValidationRecord& v) {
        out_.StartObject();
        key("rects");
        out_.StartArray();
        for (const Rect& r : v.rects) rect(r);
        out_.EndArray();
        key("attrs");
        out_.StartObject();
        // Only the attributes the format knows: the reader drops any other, so writing them
        // would make a second save differ from the first.
        for (const auto& [name, text] : v.attrs) {
            if (!isValidationAttribute(name)) continue;
            scratch_.clear();
            appendUtf8(scratch_, name);
            // Key writes the name into the buffer at once, so string() may clear and refill
            // scratch_ right after.
            out_.Key(scratch_.data(), static_cast<rapidjson::SizeType>(scratch_.size()));
            string(text);
        }
        out_.EndObject();
        optionalString("f1", v.f1);
        optionalString("f2", v.f2);
        out_.EndObject();
    }

    // Each filtered column is written as [col, [texts]], in the order f.cols holds them.
    void filter(const FilterState& f) {
        out_.StartObject();
        key("rect");
        rect(f.rect);
        key("cols");
        out_.StartArray();
        for (const auto& [col, texts] : f.cols) {
            out_.StartArray();
            out_.Int(col);
            out_.StartArray();
            for (const auto& t : texts) string(t);
            out_.EndArray();
            out_.EndArray();
        }
        out_.EndArray();
        out_.EndObject();
    }

    // `each` is a pointer to a member function, called on this writer for every item. The key is
    // written even when `items` is empty; sheet() skips the call itself for the lists it leaves
    // out.
    template <typename T, typename Fn>
    void list(const char* k, const std::vector<T>& items, Fn&& each) {
        key(k);
        out_.StartArray();
        for (const T& item : items) (this->*each)(item);
        out_.EndArray();
    }

    // merges and cf are always written, even when empty; links, notes, checks and arrays are
    // written only when they hold something. The arrays list must come after the cells, because
    // cells() is what fills arrays_.
    void sheet(const Sheet& s) {
        out_.StartObject();
        key("name");
        string(s.name);
        key("cells");
        cells(s);
        key("cols");
        sizes(s.cols);
        key("rows");
        sizes(s.rows);
        key("defRow");
        number(s.rows.def());
        key("defCol");
        number(s.cols.def());
        list("merges", s.merges, &BookWriter::rect);
        list("cf", s.cf, &BookWriter::rule);
        if (!s.hyperlinks.empty()) list("links", s.hyperlinks, &BookWriter::link);
        if (!s.comments.empty()) list("notes", s.comments, &BookWriter::note);
        if (!s.validations.empty()) list("checks", s.validations, &BookWriter::check);
        if (!arrays_.empty()) list("arrays", arrays_, &BookWriter::array);
        // Written as [rows, cols].
        key("freeze");
        out_.StartArray();
        out_.Int(s.freezeRows);
        out_.Int(s.freezeCols);
        out_.EndArray();
        optionalString("tab", s.tabColor);
        key("grid");
        out_.Bool(s.showGrid);
        if (s.filter) {
            key("filter");
            filter(*s.filter);
        }
        // Written as [r, c, r2, c2].
        key("sel");
        out_.StartArray();
        out_.Int(s.sel.r);
        out_.Int(s.sel.c);
        out_.Int(s.sel.r2);
        out_.Int(s.sel.c2);
        out_.EndArray();
        out_.EndObject();
    }

    const Workbook& wb_;
    rapidjson::StringBuffer buffer_;
    rapidjson::Writer<rapidjson::StringBuffer> out_;
    std::string scratch_;
    std::vector<FormulaRef> arrays_;  // of the sheet being written, met in its cells
};

}  // namespace

// A fresh writer for each call, so the buffer, the scratch text and the arrays list all start out
// empty.
std::string serializeBook(const Workbook& wb, int active) {
    return BookWriter(wb).run(active);
}

}  // namespace cellora
