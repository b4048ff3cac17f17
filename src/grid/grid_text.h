#pragma once
// Cell text for the grid: fonts per style, text widths with their prepared glyph layouts,
// wrapped lines and formatted values, each cache bounded and emptied whole when full.
//
// A font is described once per style and zoom; the width and wrap caches key on a compact font
// key (family, pixel size, weight, slant) so that styles sharing a font share their entries.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QStaticText>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/address.h"
#include "core/cell_record.h"
#include "format/number_format.h"

class QPainter;

namespace cellora {

struct StyleRecord;

struct GridFont {
    QFont font;
    QFontMetricsF metrics{QFont()};
    double size = 0;  // pixels at the zoom it was made for
    uint64_t key = 0;
    // Latin-1 text is laid out from these tables, one glyph per character, without shaping:
    // most cells hold digits and plain words, and shaping them costs more than drawing them.
    // A character without a glyph here (index 0) sends its text through the shaper.
    QRawFont raw;
    std::array<quint32, 256> glyphs{};
    std::array<float, 256> advances{};
};

// One piece of text placed in a cell: starting at x, on the baseline.
struct TextRun {
    QString text;
    double x = 0;
    double baseline = 0;
    double width = 0;
};

// A cell's text as it is drawn. `font` stays valid until the next font lookup.
struct CellTextLayout {
    const GridFont* font = nullptr;
    QColor color;
    std::vector<TextRun> runs;
    std::optional<QRectF> clip;
    bool underline = false;
    bool strike = false;
};

// A formatted value as the grid keeps it: fill markers are still in `text`.
struct DisplayText {
    QString text;
    QColor color;  // the format section's colour; invalid when it names none
    bool isNumber = false;
};

class GridText {
  public:
    static constexpr std::size_t FontLimit = 2000;
    static constexpr std::size_t WidthLimit = 6000;
    static constexpr std::size_t WidthKeyChars = 1000000;
    static constexpr int UncachedLength = 500;
    static constexpr std::size_t WrapLimit = 1500;
    static constexpr int WrapChars = 2000;
    static constexpr std::size_t DisplayLimit = 20000;

    // Pixels per point of the surface painted on (4/3 at 96 dots per inch): fonts are sized in
    // pixels through it. A change empties the font cache.
    void setPointsPerPixel(double ptPerPx);

    // The font of a style at a zoom; a conditional format may add weight or slant.
    const GridFont& fontFor(uint32_t styleIndex, const StyleRecord& style, double zoom,
                            bool addBold = false, bool addItalic = false);
    // The heading font: 4/3 × 11 × 0.95 × s pixels.
    const GridFont& headingFont(double scale);

    double measure(const GridFont& font, const QString& text);
    // Draws text starting at (x, baseline) in the painter's font and pen; the painter's font
    // must be `font`.
    void draw(QPainter& p, const GridFont& font, const QString& text, double x, double baseline);
    const std::vector<QString>& wrapLines(const GridFont& font, const QString& text, double width);
    // A cell's value under `code`, reused while the record's value and style are unchanged.
    const DisplayText& display(int32_t sheetId, CellKey key, const CellRecord& rec,
                               std::u16string_view code);

    void clear();
    void clearWidths();
    std::size_t fontCount() const noexcept { return fonts_.size(); }
    std::size_t widthCount() const noexcept { return widths_.size(); }
    std::size_t wrapCount() const noexcept { return wraps_.size(); }

  private:
    struct TextKey {
        uint64_t font;
        QString text;
        bool operator==(const TextKey&) const = default;
    };
    struct TextKeyHash {
        std::size_t operator()(const TextKey& k) const noexcept;
    };
    struct WidthEntry {
        double width = 0;
        std::optional<QStaticText> prepared;
    };
    struct WrapKey {
        uint64_t font;
        int width;
        QString text;
        bool operator==(const WrapKey&) const = default;
    };
    struct WrapKeyHash {
        std::size_t operator()(const WrapKey& k) const noexcept;
    };
    struct DisplayEntry {
        int32_t sheetId = -1;
        Value v;
        StyleId s = 0;
        DisplayText out;
    };

    GridFont makeFont(const QStringList& families, double px, bool bold, bool italic);
    const GridFont& face(const QStringList& families, double px, bool bold, bool italic);
    // The text laid out once by the shaper; nothing for texts too long to cache.
    const QStaticText* prepared(const GridFont& font, const QString& text);
    uint32_t familyId(const QString& family);
    WidthEntry& widthEntry(const GridFont& font, const QString& text);

    double ptPerPx_ = 0.75;
    // Style and zoom to font key, and font key to the font: styles alike share one face.
    std::unordered_map<uint64_t, uint64_t> fonts_;
    std::unordered_map<uint64_t, GridFont> faces_;
    std::optional<GridFont> heading_;
    double headingScale_ = 0;
    struct QStringHash {
        std::size_t operator()(const QString& s) const noexcept { return qHash(s); }
    };
    std::unordered_map<QString, uint32_t, QStringHash> families_;
    std::unordered_map<TextKey, WidthEntry, TextKeyHash> widths_;
    std::size_t widthChars_ = 0;
    std::unordered_map<WrapKey, std::vector<QString>, WrapKeyHash> wraps_;
    std::unordered_map<CellKey, DisplayEntry> display_;
    std::vector<quint32> runGlyphs_;
    std::vector<QPointF> runPositions_;
    QGlyphRun run_;
    FormatResult result_;
};

// Breaks text into lines no wider than `width`: hard line breaks first, then between words,
// then inside a word too long for a line. `measure` gives a text's width.
std::vector<QString> breakLines(const QString& text, double width,
                                const std::function<double(const QString&)>& measure);

// "#rrggbb" to a colour; an invalid colour for any other text.
QColor parseColor(std::u16string_view text);

}  // namespace cellora
