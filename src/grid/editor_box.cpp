/*
 * Draws the in-cell editing box and colours references in editor text. EditorBox paints an opaque
 * sheet-coloured fill with an accent border and keeps its one EditorField inset inside it as focus
 * proxy, so focusing the box focuses the field. ReferenceHighlighter holds no references: for each
 * block it rehighlights, it asks its Source for the current list, and leaves the text plain when
 * there is no Source or it returns null.
 */
#include "grid/editor_box.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <algorithm>

namespace cellora {

ReferenceHighlighter::ReferenceHighlighter(QTextDocument* document, Source source)
    : QSyntaxHighlighter(document), source_(std::move(source)) {}

void ReferenceHighlighter::highlightBlock(const QString& text) {
    const std::vector<ColouredRef>* refs = source_ ? source_() : nullptr;
    if (!refs) return;
    // Reference spans are offsets in the whole document, but setFormat takes offsets within this
    // block, so each span is clipped to the block and shifted. Example: a block at 10 of length 5
    // and a reference 8–12 give from 0 and to 2, colouring the block's first two characters.
    const qsizetype base = currentBlock().position();
    const qsizetype end = base + text.size();
    for (const ColouredRef& ref : *refs) {
        if (ref.end <= base || ref.start >= end) continue;
        const qsizetype from = std::max(ref.start, base) - base;
        const qsizetype to = std::min(ref.end, end) - base;
        setFormat(int(from), int(to - from), ref.color);
    }
}

EditorField::EditorField(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    document()->setDocumentMargin(0);
    setContentsMargins(0, 0, 0, 0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("Cell editor"));
}

void EditorField::setEditorFont(const QFont& font) {
    setFont(font);
    document()->setDefaultFont(font);
    // Tabs are four space widths of this font, so they are recomputed with every font change.
    setTabStopDistance(4 * QFontMetricsF(font).horizontalAdvance(u' '));
}

EditorBox::EditorBox(QWidget* parent) : QWidget(parent), field_(new EditorField(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusProxy(field_);
    setTheme(theme_);
    hide();
}

void EditorBox::setTheme(const GridTheme& theme) {
    theme_ = theme;
    QPalette palette = field_->palette();
    // A transparent base lets the box's own fill show through the field.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.text);
    QColor selection = theme.accent;
    selection.setAlphaF(0.3f);
    palette.setColor(QPalette::Highlight, selection);
    palette.setColor(QPalette::HighlightedText, theme.text);
    field_->setPalette(palette);
    update();
}

void EditorBox::setWrap(bool wrap) {
    field_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void EditorBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme_.solid);
    p.setPen(QPen(theme_.accent, Border));
    p.setBrush(Qt::NoBrush);
    // The pen is centred on the outline, so insetting by half its width keeps the whole border
    // inside the widget.
    p.drawRect(QRectF(rect()).adjusted(Border / 2.0, Border / 2.0, -Border / 2.0, -Border / 2.0));
}

void EditorBox::resizeEvent(QResizeEvent*) {
    // The text starts 4 pixels in from the cell's edges at the sides and 1 pixel down.
    field_->setGeometry(rect().adjusted(4, 1 + Border - 1, -4, -(1 + Border - 1)));
}

}  // namespace cellora
