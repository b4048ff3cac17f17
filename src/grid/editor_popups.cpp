/*
 * Implements the two floating assist panels. Both refuse focus and show without activating, so the
 * field keeps receiving keys while they are visible. Each caches its theme and content, resizes
 * itself when handed new content, and draws everything in paintEvent over the same framed
 * background. The suggestion panel stacks a scrolling list above the wrapped description of the
 * highlighted row and reports left-clicks through rowPressed; the hint panel lets mouse events
 * pass through it.
 */
#include "grid/editor_popups.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace cellora {

namespace {

constexpr int Pad = 6;
constexpr int IconWidth = 26;

QColor mutedOf(const GridTheme& theme) {
    return theme.hdrText;
}

void paintFrame(QPainter& p, const QRect& rect, const GridTheme& theme) {
    p.fillRect(rect, theme.solid);
    p.setPen(theme.hdrLine);
    p.setBrush(Qt::NoBrush);
    // Shrinking by one pixel keeps the outline's right and bottom edges inside the rect.
    p.drawRect(rect.adjusted(0, 0, -1, -1));
}

}  // namespace

// ---- Suggestions ---------------------------------------------------------------------------

SuggestionPopup::SuggestionPopup(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    hide();
}

void SuggestionPopup::setTheme(const GridTheme& theme) {
    theme_ = theme;
    update();
}

int SuggestionPopup::rowHeight() const {
    return fontMetrics().height() + 8;
}

int SuggestionPopup::listHeight() const {
    // The list grows a row at a time up to MaxListHeight; longer lists scroll instead.
    return std::min(MaxListHeight, int(items_.size()) * rowHeight());
}

QRect SuggestionPopup::descRect() const {
    return QRect(Pad, listHeight() + 4, width() - 2 * Pad, height() - listHeight() - 8);
}

void SuggestionPopup::setItems(const std::vector<Suggestion>& items, int highlighted) {
    items_ = items;
    highlighted_ = std::clamp(highlighted, 0, std::max(0, int(items_.size()) - 1));
    const QFontMetrics fm = fontMetrics();
    // Width is the largest of MinWidth, the widest label with its icon column and padding, and the
    // description's one-line width capped at DescWidth; a longer description wraps.
    int w = MinWidth;
    for (const Suggestion& s : items_)
        w = std::max(w, IconWidth + fm.horizontalAdvance(s.label) + 2 * Pad);
    const QString desc = items_.empty() ? QString() : items_[std::size_t(highlighted_)].desc;
    // A little slack: drawn text can come out a pixel wider than measured.
    w = std::max(w, std::min(DescWidth, fm.horizontalAdvance(desc) + 2 * Pad + 4));
    const int descH =
        desc.isEmpty()
            ? 0
            : fm.boundingRect(QRect(0, 0, w - 2 * Pad, 1000), Qt::TextWordWrap, desc).height() + 8;
    // Keep the highlighted row in view when the list scrolls.
    const int visible = std::max(1, MaxListHeight / rowHeight());
    if (highlighted_ < first_) first_ = highlighted_;
    if (highlighted_ >= first_ + visible) first_ = highlighted_ - visible + 1;
    first_ = std::clamp(first_, 0, std::max(0, int(items_.size()) - visible));
    resize(w, listHeight() + descH);
    update();
}

int SuggestionPopup::rowAt(QPoint pos) const {
    if (pos.y() < 0 || pos.y() >= listHeight()) return -1;
    // A point is mapped through the scroll offset; points in the description or below the last
    // item give -1.
    const int row = first_ + pos.y() / rowHeight();
    return row < int(items_.size()) ? row : -1;
}

void SuggestionPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintFrame(p, rect(), theme_);
    const int rh = rowHeight();
    p.save();
    // Clipping to the list area stops a partly visible last row from drawing over the description.
    p.setClipRect(QRect(1, 1, width() - 2, listHeight()));
    for (int i = first_; i < int(items_.size()); ++i) {
        const int y = (i - first_) * rh;
        if (y >= listHeight()) break;
        const QRect row(1, y + 1, width() - 2, rh);
        const bool on = i == highlighted_;
        if (on) p.fillRect(row, theme_.accent);
        const QColor ink = on ? theme_.solid : theme_.text;
        QFont iconFont = font();
        const Suggestion& s = items_[std::size_t(i)];
        iconFont.setItalic(s.fn);
        p.setFont(iconFont);
        // On the highlighted row the icon takes the inverted ink so it stays visible on the accent
        // fill.
        p.setPen(on ? ink : theme_.accent);
        p.drawText(QRect(row.left() + Pad, row.top(), IconWidth - Pad, rh), Qt::AlignVCenter,
                   s.fn ? QStringLiteral("ƒx") : QStringLiteral("▣"));
        p.setFont(font());
        p.setPen(ink);
        p.drawText(QRect(row.left() + IconWidth, row.top(), row.width() - IconWidth - Pad, rh),
                   Qt::AlignVCenter, s.label);
    }
    p.restore();
    if (!items_.empty()) {
        p.setPen(mutedOf(theme_));
        p.drawText(descRect(), Qt::TextWordWrap, items_[std::size_t(highlighted_)].desc);
    }
}

void SuggestionPopup::mousePressEvent(QMouseEvent* event) {
    // The press is always accepted so it does not reach widgets beneath; only a left press on a
    // row is reported.
    event->accept();
    const int row = rowAt(event->position().toPoint());
    if (row >= 0 && event->button() == Qt::LeftButton) emit rowPressed(row);
}

// ---- Argument hint -------------------------------------------------------------------------

HintPopup::HintPopup(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void HintPopup::setTheme(const GridTheme& theme) {
    theme_ = theme;
    update();
}

std::vector<std::pair<QString, bool>> HintPopup::pieces() const {
    std::vector<std::pair<QString, bool>> out;
    out.emplace_back(hint_.name + u'(', false);
    for (int i = 0; i < int(hint_.args.size()); ++i) {
        if (i > 0) out.emplace_back(QStringLiteral(", "), false);
        out.emplace_back(hint_.args[i], i == hint_.bold);
    }
    out.emplace_back(QStringLiteral(")"), false);
    return out;
}

void HintPopup::setHint(const ArgumentHint& hint) {
    hint_ = hint;
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics plain(font()), strong(bold);
    int w = 0;
    // Each piece is measured with the metrics it is painted with, so the panel fits the drawn
    // text.
    for (const auto& [text, isBold] : pieces())
        w += (isBold ? strong : plain).horizontalAdvance(text);
    resize(w + 2 * Pad, plain.height() + 8);
    update();
}

void HintPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintFrame(p, rect(), theme_);
    QFont bold = font();
    bold.setBold(true);
    int x = Pad;
    p.setPen(theme_.text);
    for (const auto& [text, isBold] : pieces()) {
        p.setFont(isBold ? bold : font());
        const int w = QFontMetrics(p.font()).horizontalAdvance(text);
        // One spare pixel of rect width keeps the last glyph from being clipped; x advances by the
        // measured width only.
        p.drawText(QRect(x, 0, w + 1, height()), Qt::AlignVCenter, text);
        x += w;
    }
}

}  // namespace cellora
