/*
 * Custom-painted widgets used by the Format Cells pages: a preview of the working style, a colour
 * chooser button, fixed colour swatches, checkable toggles drawn as tabs or as buttons, and the
 * centre cell of the border pad. PreviewBox and BorderPadCell keep a reference to the form's state
 * and read it on each paint, so edits appear only after update() is called, which the form's
 * changed() does. ColorChooser opens the colour picker and passes the result on through its picked
 * callback. Swatch and ToggleButton track hover through enter and leave events and repaint when it
 * changes.
 */
#include "shell/format_cells/format_cells_widgets.h"

#include <QPainter>
#include <cmath>

#include "shell/format_cells/format_cells_state.h"
#include "shell/widgets/color_picker.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

// A missing or unparsable hex string falls back to otherwise, so a bad colour in the style cannot
// paint as invalid.
QColor colorOf(const std::optional<std::u16string>& hex, const QColor& otherwise) {
    if (!hex) return otherwise;
    const QColor c(QString::fromStdU16String(*hex));
    return c.isValid() ? c : otherwise;
}

}  // namespace

// ---- Preview -------------------------------------------------------------------------------

PreviewBox::PreviewBox(const FormatCellsState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("preview"));
    setMinimumHeight(70);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void PreviewBox::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    const StyleRecord& s = state_.working;
    QPainter p(this);
    p.fillRect(rect(), colorOf(s.fill, ui.sheet));
    p.setPen(ui.border);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont font;
    QStringList families;
    if (s.font) families << QString::fromStdU16String(*s.font);
    // The cell's own font is tried first, followed by the two fixed fallbacks.
    families << QStringLiteral("Calibri") << QStringLiteral("Carlito");
    font.setFamilies(families);
    // Points are converted to pixels at 4/3: the default 11 pt gives 14.67, which rounds to 15 px.
    // The minimum of 1 keeps a zero or negative size out of setPixelSize.
    font.setPixelSize(std::max(1, int(std::lround(s.size.value_or(11) * 4.0 / 3.0))));
    font.setBold(s.bold.value_or(false));
    font.setItalic(s.italic.value_or(false));
    font.setUnderline(s.underline.value_or(false));
    font.setStrikeOut(s.strike.value_or(false));
    p.setFont(font);
    p.setPen(colorOf(s.color, ui.text));
    p.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignCenter, state_.previewText());
}

// ---- Colour chooser ------------------------------------------------------------------------

ColorChooser::ColorChooser(const QString& noneLabel, QWidget* parent)
    : QAbstractButton(parent), noneLabel_(noneLabel) {
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [this] {
        PickColorOptions options;
        options.noneLabel = noneLabel_;
        // The pick is passed on only when picked is set. A nullopt result means the user chose the
        // none option.
        options.onPick = [this](std::optional<QString> hex) {
            if (picked) picked(std::move(hex));
        };
        pickColor(this, std::move(options));
    });
}

void ColorChooser::setColor(const QColor& color) {
    color_ = color;
    // An invalid colour gives the button the none label as its accessible name.
    setAccessibleName(color.isValid() ? color.name() : noneLabel_);
    update();
}

void ColorChooser::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    p.fillRect(rect(), underMouse() ? ui.hover : ui.chrome);
    p.setPen(ui.border);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The swatch starts at x=4 and is width-22 wide, so it ends 18 px before the right edge,
    // leaving room for the caret.
    const QRect swatch(4, 4, width() - 22, height() - 8);
    p.fillRect(swatch, color_.isValid() ? color_ : ui.sheet);
    p.setPen(ui.border);
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
    // The caret of a drop-down.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ui.text);
    // The caret is a triangle 6 px wide and 3 px tall, centred 9 px from the right edge and
    // halfway down.
    const double cx = width() - 9, cy = height() / 2.0;
    const QPointF caret[] = {{cx - 3, cy - 1.5}, {cx + 3, cy - 1.5}, {cx, cy + 1.5}};
    p.drawPolygon(caret, 3);
}

// ---- Swatch --------------------------------------------------------------------------------

Swatch::Swatch(const QString& hex, QWidget* parent) : QAbstractButton(parent), hex_(hex) {
    setObjectName(QStringLiteral("swatch") + hex);
    setAccessibleName(hex);
    setFixedSize(sizeHint());
}

void Swatch::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void Swatch::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void Swatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect inner = rect().adjusted(2, 2, -2, -2);
    p.fillRect(inner, QColor(hex_));
    // Swatch borders are part of the look of a colour grid, not of the theme.
    p.setPen(hovered_ ? uiColors().accent : QColor(0, 0, 0, 40));
    p.drawRect(inner.adjusted(0, 0, -1, -1));
}

// ---- Toggles and tabs ----------------------------------------------------------------------

ToggleButton::ToggleButton(const QString& label, Look look, QWidget* parent)
    : QAbstractButton(parent), look_(look) {
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    // NoFocus means that clicking a toggle or tab does not take keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    setFont(uiFont(12));
}

QSize ToggleButton::sizeHint() const {
    const QFontMetrics fm(uiFont(12, QFont::Bold));
    // The text is measured in bold so that a tab does not change width when it becomes checked and
    // bold. Tabs get 24 px of padding and toggles 14 px, and the height is always 26.
    return {fm.horizontalAdvance(text()) + (look_ == Look::Tab ? 24 : 14), 26};
}

void ToggleButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToggleButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToggleButton::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    const bool on = isChecked();
    QColor ink = ui.text;
    if (look_ == Look::Tab) {
        if (on) {
            // A checked tab is outlined on its top and sides but not its bottom, so it joins the
            // pane below it.
            p.fillRect(rect(), ui.panel);
            p.setPen(ui.border);
            p.drawLine(0, 0, width() - 1, 0);
            p.drawLine(0, 0, 0, height());
            p.drawLine(width() - 1, 0, width() - 1, height());
            ink = ui.accentText;
        } else if (hovered_) {
            p.fillRect(rect(), ui.hover);
        }
        p.setFont(uiFont(12, on ? QFont::Bold : QFont::Normal));
    } else {
        // A toggle is filled with the pressed colour when checked, the hover colour when hovered,
        // and the chrome colour otherwise. Its text keeps the normal text colour.
        p.fillRect(rect(), on ? ui.pressed : hovered_ ? ui.hover : ui.chrome);
        p.setPen(on ? ui.accent : ui.border);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setFont(uiFont(12));
    }
    p.setPen(ink);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- Border pad ----------------------------------------------------------------------------

BorderPadCell::BorderPadCell(const FormatCellsState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("borderPadCell"));
}

void BorderPadCell::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    const BorderState& b = state_.borders;
    QPainter p(this);
    // The 6.5 px inset puts the 1 px lines on pixel centres, so they draw sharp.
    const QRectF box = QRectF(rect()).adjusted(6.5, 6.5, -6.5, -6.5);
    p.fillRect(box, ui.sheet);
    QPen dashed(ui.muted, 1, Qt::DashLine);
    p.setPen(dashed);
    p.drawRect(box);
    QColor line(b.color);
    // An invalid colour string is drawn in the text colour.
    if (!line.isValid()) line = ui.text;
    // Line widths are 3 for "thick", 2 for "medium" and 1 for every other style. Both "dotted" and
    // "hair" are drawn as dotted lines.
    const double thick = b.style == u"thick" ? 3 : b.style == u"medium" ? 2 : 1;
    QPen solid(line, thick);
    if (b.style == u"dashed") solid.setStyle(Qt::DashLine);
    if (b.style == u"dotted" || b.style == u"hair") solid.setStyle(Qt::DotLine);
    p.setPen(solid);
    if (b.top) p.drawLine(box.topLeft(), box.topRight());
    if (b.bottom) p.drawLine(box.bottomLeft(), box.bottomRight());
    if (b.left) p.drawLine(box.topLeft(), box.bottomLeft());
    if (b.right) p.drawLine(box.topRight(), box.bottomRight());
    // A double border is drawn as a second 1 px line, 3 px inside each side that is on.
    if (b.style == u"double") {
        QPen inner(line, 1);
        p.setPen(inner);
        const QRectF in = box.adjusted(3, 3, -3, -3);
        if (b.top) p.drawLine(in.topLeft(), in.topRight());
        if (b.bottom) p.drawLine(in.bottomLeft(), in.bottomRight());
        if (b.left) p.drawLine(in.topLeft(), in.bottomLeft());
        if (b.right) p.drawLine(in.topRight(), in.bottomRight());
    }
}

}  // namespace cellora
