/*
 * Measures, wraps, formats and draws the grid's cell text, keeping caches so that repeated frames
 * reuse earlier work. makeFont builds each font with glyph and advance tables for the first 256
 * characters, and fontFor maps a style, zoom and emphasis to a shared face keyed by first family,
 * size and weight. measure and draw read those tables directly for Latin-1 text and otherwise go
 * through Qt's metrics and a width cache that also keeps prepared static text. wrapLines caches
 * breakLines results, and display caches each cell's formatted value. Each cache is dropped whole
 * when it reaches its limit; setPointsPerPixel and clear drop them explicitly.
 */
#include "grid/grid_text.h"

#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/style.h"

namespace cellora {

namespace {

// Appended after the style's own font, so the style's family is tried first.
const QStringList& fallbackFamilies() {
    static const QStringList list{QStringLiteral("Calibri"), QStringLiteral("Carlito"),
                                  QStringLiteral("Segoe UI"), QStringLiteral("Arial"),
                                  QStringLiteral("sans-serif")};
    return list;
}

// Newline is not blank here, so trimming never removes a line break.
bool isBlankChar(QChar ch) {
    return ch.isSpace() && ch != u'\n';
}

QString trimRight(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && isBlankChar(s[n - 1])) --n;
    return s.left(n);
}

QString trimLeft(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && isBlankChar(s[i])) ++i;
    return s.mid(i);
}

bool hasBlank(const QString& s) {
    for (QChar ch : s) {
        if (isBlankChar(ch)) return true;
    }
    return false;
}

// -1 marks a non-hex character so parseColor can reject the string.
int hexDigit(char16_t ch) {
    if (ch >= u'0' && ch <= u'9') return ch - u'0';
    if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
    return -1;
}

// A word too wide for its line is cut between characters (never inside a surrogate pair): each
// overflow starts a new line, and the last part stays the current line.
QString breakWord(const QString& word, double width, std::vector<QString>& out,
                  const std::function<double(const QString&)>& measure) {
    // The first character always goes onto an empty line even when wider than `width`, so the loop
    // always advances.
    QString line;
    for (qsizetype i = 0; i < word.size();) {
        const qsizetype n = (word[i].isHighSurrogate() && i + 1 < word.size()) ? 2 : 1;
        const QString ch = word.mid(i, n);
        if (line.isEmpty() || measure(line + ch) <= width) {
            line += ch;
        } else {
            out.push_back(line);
            line = ch;
        }
        i += n;
    }
    return line;
}

}  // namespace

QColor parseColor(std::u16string_view text) {
    // Only the exact form "#RRGGBB" is read, in either letter case; anything else gives an invalid
    // QColor. "#1A2b3C" gives (26, 43, 60).
    if (text.size() != 7 || text[0] != u'#') return {};
    int v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = hexDigit(text[static_cast<std::size_t>(i) + 1]);
        if (v[i] < 0) return {};
    }
    return QColor(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
}

std::vector<QString> breakLines(const QString& text, double width,
                                const std::function<double(const QString&)>& measure) {
    std::vector<QString> out;
    // The text is cut to WrapChars before breaking, the same cut wrapLines makes for its cache
    // key.
    const QString src = text.left(GridText::WrapChars);
    for (QString hard : src.split(u'\n')) {
        // Drops the carriage return of a CRLF pair so it is neither drawn nor measured.
        if (hard.endsWith(u'\r')) hard.chop(1);
        QString cur;
        qsizetype i = 0;
        while (i < hard.size()) {
            // The next piece: a run of white space or a run of anything else.
            const bool blank = isBlankChar(hard[i]);
            qsizetype j = i;
            while (j < hard.size() && isBlankChar(hard[j]) == blank) ++j;
            const QString piece = hard.mid(i, j - i);
            i = j;
            const QString candidate = cur + piece;
            // The fit test ignores trailing blanks. With a width fitting "ab cd" but not "ab cd
            // ef", pieces "ab", " ", "cd", " " are kept; "ef" then fails, so "ab cd" is emitted
            // and "ef" starts the next line.
            if (cur.isEmpty() || measure(trimRight(candidate)) <= width) {
                cur = candidate;
            } else {
                out.push_back(trimRight(cur));
                // A blank piece that starts a line becomes empty, so wrapped lines never begin
                // with white space.
                cur = trimLeft(piece);
            }
            // Only a blank-free line can be over width here, since any other line was accepted
            // only when it fit; it is cut and its last part becomes the current line.
            if (!cur.isEmpty() && !hasBlank(cur) && measure(cur) > width) {
                cur = breakWord(cur, width, out, measure);
            }
        }
        // Every hard line yields at least one entry, even when empty.
        out.push_back(cur);
    }
    return out;
}

// ---- Fonts ---------------------------------------------------------------------------------

void GridText::setPointsPerPixel(double ptPerPx) {
    // An unchanged value keeps the caches. Otherwise every font-derived cache goes, since point
    // sizes depend on this ratio; formatted values do not, so display_ is kept.
    if (ptPerPx == ptPerPx_) return;
    ptPerPx_ = ptPerPx;
    fonts_.clear();
    faces_.clear();
    heading_.reset();
    clearWidths();
    wraps_.clear();
}

uint32_t GridText::familyId(const QString& family) {
    const auto it = families_.find(family);
    if (it != families_.end()) return it->second;
    // Ids start at 1 in first-seen order and stay fixed, since families_ is never cleared in this
    // file.
    const auto id = static_cast<uint32_t>(families_.size() + 1);
    families_.emplace(family, id);
    return id;
}

GridFont GridText::makeFont(const QStringList& families, double px, bool bold, bool italic) {
    GridFont out;
    out.font.setFamilies(families);
    out.font.setPointSizeF(px * ptPerPx_);
    out.font.setBold(bold);
    out.font.setItalic(italic);
    out.metrics = QFontMetricsF(out.font);
    out.size = px;
    // Size in 1/64 px within 40 bits, placed above the bold and italic bits, with the family id
    // from bit 42 up: 14.67 px gives llround(938.67) = 939. Only the first family enters the key.
    const auto sizeKey = static_cast<uint64_t>(std::llround(px * 64)) & 0xffffffffffULL;
    out.key = (uint64_t{familyId(families.front())} << 42) | (sizeKey << 2) |
              (uint64_t{bold} << 1) | uint64_t{italic};
    out.raw = QRawFont::fromFont(out.font);
    if (out.raw.isValid()) {
        std::array<QChar, 256> chars;
        for (int i = 0; i < 256; ++i) chars[static_cast<std::size_t>(i)] = QChar(i);
        int count = 256;
        // If any of the 256 characters has no glyph lookup, every glyph is set to 0 and
        // simpleWidth always declines this font.
        if (out.raw.glyphIndexesForChars(chars.data(), 256, out.glyphs.data(), &count) &&
            count == 256) {
            std::array<QPointF, 256> advances;
            out.raw.advancesForGlyphIndexes(out.glyphs.data(), advances.data(), 256,
                                            QRawFont::SeparateAdvances);
            for (std::size_t i = 0; i < 256; ++i) {
                out.advances[i] = static_cast<float>(advances[i].x());
                // Control characters are left to the shaper.
                if (i < 0x20 || (i >= 0x7f && i < 0xa0)) out.glyphs[i] = 0;
            }
        } else {
            out.glyphs.fill(0);
        }
    }
    return out;
}

const GridFont& GridText::face(const QStringList& families, double px, bool bold, bool italic) {
    // The font is built before the lookup because its key comes from makeFont; on a hit the new
    // one is discarded.
    GridFont font = makeFont(families, px, bold, italic);
    const uint64_t key = font.key;
    if (const auto it = faces_.find(key); it != faces_.end()) return it->second;
    return faces_.emplace(key, std::move(font)).first->second;
}

const GridFont& GridText::fontFor(uint32_t styleIndex, const StyleRecord& style, double zoom,
                                  bool addBold, bool addItalic) {
    // Style index times 1000 plus zoom percent, times 4, plus the emphasis flags: style 5 at 125%
    // with added bold gives (5000 + 125) × 4 + 2 = 20502.
    const uint64_t key =
        (uint64_t{styleIndex} * 1000 + static_cast<uint64_t>(std::lround(zoom * 100))) * 4 +
        (addBold ? 2 : 0) + (addItalic ? 1 : 0);
    if (const auto it = fonts_.find(key); it != fonts_.end()) return faces_.at(it->second);
    // Both maps are cleared together, so no fonts_ entry is left pointing at a missing face.
    if (fonts_.size() > FontLimit) {
        fonts_.clear();
        faces_.clear();
    }
    QStringList families;
    if (style.font) families << QString::fromStdU16String(*style.font);
    families << fallbackFamilies();
    const double px = style.size.value_or(11) * 4 / 3 * zoom;
    const bool bold = style.bold.value_or(false) || addBold;
    const bool italic = style.italic.value_or(false) || addItalic;
    const GridFont& font = face(families, px, bold, italic);
    fonts_.emplace(key, font.key);
    return font;
}

const GridFont& GridText::headingFont(double scale) {
    if (!heading_ || headingScale_ != scale) {
        static const QStringList families{QStringLiteral("Segoe UI"), QStringLiteral("Calibri"),
                                          QStringLiteral("Carlito"), QStringLiteral("Arial"),
                                          QStringLiteral("sans-serif")};
        // 11 pt at 4/3 and 0.95 gives about 13.93 px at scale 1; rebuilt only when the scale
        // changes.
        heading_ = makeFont(families, 4.0 / 3 * 11 * 0.95 * scale, false, false);
        headingScale_ = scale;
    }
    return *heading_;
}

// ---- Widths and prepared texts -------------------------------------------------------------

std::size_t GridText::TextKeyHash::operator()(const TextKey& k) const noexcept {
    // The text hash is seeded from the font key, so the same text in two fonts usually lands in
    // different buckets.
    return qHash(k.text, static_cast<size_t>(k.font * 0x9e3779b97f4a7c15ULL));
}

std::size_t GridText::WrapKeyHash::operator()(const WrapKey& k) const noexcept {
    return qHash(k.text,
                 static_cast<size_t>((k.font ^ (uint64_t(k.width) << 48)) * 0x9e3779b97f4a7c15ULL));
}

void GridText::clearWidths() {
    widths_.clear();
    widthChars_ = 0;
}

GridText::WidthEntry& GridText::widthEntry(const GridFont& font, const QString& text) {
    TextKey key{font.key, text};
    if (const auto it = widths_.find(key); it != widths_.end()) return it->second;
    // The cache is emptied whole when it holds WidthLimit entries or when this text would take its
    // key characters past WidthKeyChars; widthChars_ counts characters added since the last clear.
    if (widths_.size() >= WidthLimit ||
        widthChars_ + static_cast<std::size_t>(text.size()) > WidthKeyChars) {
        clearWidths();
    }
    widthChars_ += static_cast<std::size_t>(text.size());
    WidthEntry entry;
    entry.width = font.metrics.horizontalAdvance(text);
    return widths_.emplace(std::move(key), std::move(entry)).first->second;
}

namespace {

// The width of Latin-1 text from the font's tables, or nothing when a character needs the shaper.
std::optional<double> simpleWidth(const GridFont& font, const QString& text) {
    // Empty text gives 0; a character above 0xff or without a table glyph sends the caller to the
    // shaper.
    double width = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u > 0xff || font.glyphs[u] == 0) return std::nullopt;
        width += font.advances[u];
    }
    return width;
}

}  // namespace

double GridText::measure(const GridFont& font, const QString& text) {
    // The table path is not cached; long texts are measured each time; the rest go through the
    // width cache.
    if (const auto width = simpleWidth(font, text)) return *width;
    if (text.size() > UncachedLength) return font.metrics.horizontalAdvance(text);
    return widthEntry(font, text).width;
}

const QStaticText* GridText::prepared(const GridFont& font, const QString& text) {
    // A null result for long text makes draw fall back to drawText.
    if (text.size() > UncachedLength) return nullptr;
    WidthEntry& entry = widthEntry(font, text);
    if (!entry.prepared) {
        QStaticText st(text);
        st.setTextFormat(Qt::PlainText);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        st.prepare(QTransform(), font.font);
        entry.prepared = std::move(st);
    }
    return &*entry.prepared;
}

void GridText::draw(QPainter& p, const GridFont& font, const QString& text, double x,
                    double baseline) {
    // The glyph run is drawn at the baseline with positions summed from the table advances, the
    // same sum measure returns; the run buffers are members reused across calls.
    if (simpleWidth(font, text)) {
        const auto n = static_cast<std::size_t>(text.size());
        runGlyphs_.resize(n);
        runPositions_.resize(n);
        double at = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const char16_t u = text[static_cast<qsizetype>(i)].unicode();
            runGlyphs_[i] = font.glyphs[u];
            runPositions_[i] = QPointF(at, 0);
            at += font.advances[u];
        }
        run_.setRawFont(font.raw);
        run_.setRawData(runGlyphs_.data(), runPositions_.data(), static_cast<int>(n));
        p.drawGlyphRun(QPointF(x, baseline), run_);
        return;
    }
    if (const QStaticText* st = prepared(font, text)) {
        // Static text is placed by its top-left corner, so the baseline is moved up by the ascent.
        p.drawStaticText(QPointF(x, baseline - font.metrics.ascent()), *st);
    } else {
        p.drawText(QPointF(x, baseline), text);
    }
}

const std::vector<QString>& GridText::wrapLines(const GridFont& font, const QString& text,
                                                double width) {
    // Widths are rounded to whole pixels in the key, so widths within half a pixel share cached
    // lines.
    WrapKey key{font.key, static_cast<int>(std::lround(width)), text.left(WrapChars)};
    if (const auto it = wraps_.find(key); it != wraps_.end()) return it->second;
    if (wraps_.size() >= WrapLimit) wraps_.clear();
    const QFontMetricsF& fm = font.metrics;
    // Lines are measured with Qt metrics rather than the Latin-1 tables.
    auto lines =
        breakLines(key.text, width, [&fm](const QString& s) { return fm.horizontalAdvance(s); });
    return wraps_.emplace(std::move(key), std::move(lines)).first->second;
}

// ---- Formatted values ----------------------------------------------------------------------

const DisplayText& GridText::display(int32_t sheetId, CellKey key, const CellRecord& rec,
                                     std::u16string_view code) {
    // The cache is emptied whole only when full and this cell is new.
    if (display_.size() >= DisplayLimit && !display_.contains(key)) display_.clear();
    DisplayEntry& e = display_[key];
    // The stored text is reused only when sheet, style index and value all match; any change
    // reformats.
    if (e.sheetId == sheetId && e.s == rec.s && e.v == rec.v) return e.out;
    formatValue(rec.v, code, result_);
    e.sheetId = sheetId;
    e.s = rec.s;
    e.v = rec.v;
    e.out.text =
        QString::fromUtf16(result_.text.data(), static_cast<qsizetype>(result_.text.size()));
    // An empty color gives an invalid QColor, as does a string parseColor rejects.
    e.out.color = result_.color.empty() ? QColor() : parseColor(result_.color);
    e.out.isNumber = result_.isNumber;
    return e.out;
}

// Unlike setPointsPerPixel, this also drops the formatted values.
void GridText::clear() {
    fonts_.clear();
    faces_.clear();
    heading_.reset();
    clearWidths();
    wraps_.clear();
    display_.clear();
}

}  // namespace cellora
