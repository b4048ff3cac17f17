/*
 * A widget for plain text that wraps at word boundaries. The private layOut pass both measures and
 * paints, so heightForWidth, the size hints and paintEvent agree on where lines break. Each '\n'
 * starts a paragraph, which QTextLayout fills into line boxes of fixed height; widths used for
 * measuring are capped at MaxWidth.
 */
#include "shell/widgets/text_block.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "shell/widgets/ui_colors.h"

namespace cellora {

TextBlock::TextBlock(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    setFont(uiFont());
    setMaximumWidth(MaxWidth);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text_);
}

int TextBlock::layOut(int width, QPainter* painter) const {
    const QFontMetricsF metrics(font());
    // A font set in points reports pixelSize -1, so the metrics' height is used instead.
    const double pixelSize = font().pixelSize() > 0 ? font().pixelSize() : metrics.height();
    // A 12-pixel font gives 18-pixel line boxes.
    const double lineHeight = std::round(pixelSize * LineHeight);
    double y = 0;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : text_.split(u'\n')) {
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width is kept at least 1, so a zero or negative width still gives a positive
            // line width.
            line.setLineWidth(std::max(1, width));
            // The line's own height centred in the taller line box.
            line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
            y += lineHeight;
        }
        layout.endLayout();
        // A blank paragraph produces no lines but still takes one line box, so "a\n\nb" is three
        // lines high.
        if (paragraph.isEmpty() && layout.lineCount() == 0) y += lineHeight;
        // Each layout is drawn at the origin because every line's position already carries its y.
        if (painter != nullptr) layout.draw(painter, QPointF(0, 0));
    }
    return static_cast<int>(std::ceil(y));
}

int TextBlock::heightForWidth(int width) const {
    return layOut(std::min(width, MaxWidth), nullptr);
}

QSize TextBlock::sizeHint() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& paragraph : text_.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    // One spare pixel beyond the widest paragraph, capped at 420, so a longer text wraps.
    const int width = std::min(widest + 1, MaxWidth);
    return {width, heightForWidth(width)};
}

QSize TextBlock::minimumSizeHint() const {
    // The shortest the text can be: its height at the full 420-pixel width, with no minimum width.
    return {0, heightForWidth(MaxWidth)};
}

void TextBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(uiColors().text);
    layOut(width(), &p);
}

}  // namespace cellora
