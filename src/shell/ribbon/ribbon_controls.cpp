/*
 * Draws and handles the custom widgets the ribbon is built from: tab buttons, large and small
 * command buttons (plain, menu, split and colour split), the combo box with its editable field,
 * the number format box and the group launcher. Each widget paints itself with QPainter in the
 * uiColors palette and keeps its own hover and press state in fields. Most report clicks through
 * callback members (onMain, onCaret, onClick, entered, escaped) that the owner assigns. The tab
 * button and launcher are QAbstractButtons, so they keep that class's own click handling. A large
 * button splits its label into lines once, when it is built, and both sizeHint and paintEvent walk
 * those same lines, so the measured width and the painted width agree. The shared helpers fillBox
 * and paintCaret give every widget the same boxes and drop-down carets.
 */
#include "shell/ribbon/ribbon_controls.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "shell/chrome_button.h"
#include "shell/ribbon/ribbon_model.h"
#include "shell/widgets/icons.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

using namespace ribbon_size;

namespace {

constexpr double LargeText = 11.5;
constexpr int LineHeight = 14;
// Width kept beside a label for an inline caret; it is added both when choosing line breaks and
// when measuring the widest line.
constexpr int CaretRoom = 10;  // room a caret takes beside a label
// A large label wider than this goes onto two lines when it has a blank to break at.
constexpr int OneLineMax = 56;

QFont largeFont() {
    return uiFont(LargeText);
}

// Small buttons' labels match the large ones', so the widest groups fit a 1280-pixel window.
QFont smallFont() {
    return uiFont(LargeText);
}

// The label in one or two lines, broken at the blank that makes the longer line shortest.
QStringList largeLines(const QString& label, bool caret) {
    const QFontMetrics fm(largeFont());
    const int extra = caret ? CaretRoom : 0;
    // A label with no blank, or one that fits in OneLineMax including any caret room, stays on a
    // single line.
    if (!label.contains(u' ') || fm.horizontalAdvance(label) + extra <= OneLineMax) return {label};
    QStringList best;
    int bestWidth = std::numeric_limits<int>::max();
    // For "Print / PDF", the break after "Print" leaves "/ PDF" and is skipped; the break after
    // "/" gives "Print /" over "PDF", which becomes the result.
    for (qsizetype i = label.indexOf(u' '); i >= 0; i = label.indexOf(u' ', i + 1)) {
        const QString a = label.left(i), b = label.mid(i + 1);
        // A line does not start with a joining sign ("Print /" over "PDF").
        if (b.startsWith(u'/') || b.startsWith(u'&')) continue;
        // The width of the longer line is the score. Caret room is counted on the second line
        // because that is where the inline caret is painted.
        const int w = std::max(fm.horizontalAdvance(a), fm.horizontalAdvance(b) + extra);
        if (w < bestWidth) {
            bestWidth = w;
            best = {a, b};
        }
    }
    return best;
}

// An invalid colour means no pen or no brush, so callers can draw an outline only or a fill only.
// The half-pixel inset puts a 1-pixel border on pixel centres.
void fillBox(QPainter& p, const QRectF& box, const QColor& fill, const QColor& border = {}) {
    const UiColors& ui = uiColors();
    p.setPen(border.isValid() ? QPen(border, 1) : QPen(Qt::NoPen));
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    const QRectF r = box.adjusted(0.5, 0.5, -0.5, -0.5);
    if (ui.radius > 0) {
        p.drawRoundedRect(r, ui.radius, ui.radius);
    } else {
        p.drawRect(r);
    }
}

}  // namespace

// A downward triangle 6 pixels wide and 3 high, centred on `centre`. save/restore keeps the
// caller's pen, brush and antialiasing unchanged.
void paintCaret(QPainter& painter, QPointF centre, const QColor& color) {
    QPainterPath path;
    path.moveTo(centre.x() - 3, centre.y() - 1.5);
    path.lineTo(centre.x() + 3, centre.y() - 1.5);
    path.lineTo(centre.x(), centre.y() + 1.5);
    path.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
    painter.restore();
}

// ---- Tabs ----------------------------------------------------------------------------------

RibbonTabButton::RibbonTabButton(const QString& label, bool file, QWidget* parent)
    : QAbstractButton(parent), file_(file) {
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(TabRow);
    setFont(uiFont(12, QFont::DemiBold));
}

void RibbonTabButton::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    update();
}

QSize RibbonTabButton::sizeHint() const {
    // Bold text is measured, so a tab does not change width when it becomes active.
    const QFontMetrics fm(uiFont(12, QFont::Bold));
    // Padding is 28 pixels for the File tab and 22 for the others.
    return {fm.horizontalAdvance(text()) + (file_ ? 28 : 22), TabRow};
}

void RibbonTabButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RibbonTabButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void RibbonTabButton::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    QColor ink = ui.text;
    if (file_) {
        // The File tab always has the accent fill, darker under the pointer, and never takes the
        // active look.
        p.fillRect(rect(), hovered_ ? ui.accentDark : ui.accent);
        ink = ui.onAccent;
    } else if (active_) {
        p.fillRect(rect(), ui.ribbon);
        p.setPen(ui.softBorder);
        // The left, right and top edges are drawn, but not the bottom, so the active tab runs into
        // the panel below in the ribbon colour.
        p.drawLine(0, 0, 0, height());
        p.drawLine(width() - 1, 0, width() - 1, height());
        p.drawLine(0, 0, width() - 1, 0);
        ink = ui.accentText;
    } else if (hovered_) {
        // The hover wash starts 3 pixels down and leaves a gap above the tab.
        p.fillRect(rect().adjusted(0, 3, 0, 0), ui.hover);
    }
    p.setPen(ink);
    p.setFont(uiFont(12, file_ || active_ ? QFont::Bold : QFont::Normal));
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- Buttons -------------------------------------------------------------------------------

RibbonButton::RibbonButton(const RibbonControl& control, QWidget* parent)
    : QWidget(parent),
      label_(control.kind == ControlKind::ColorSplit ? QString() : control.label),
      icon_(control.icon),
      large_(control.large),
      left_(control.left),
      split_(control.kind == ControlKind::Split || control.kind == ControlKind::ColorSplit),
      caret_(control.kind == ControlKind::Menu),
      colorButton_(control.kind == ControlKind::ColorSplit) {
    setObjectName(control.id);
    // A colour split button has no label_, so its name falls back to the search label or, failing
    // that, to the tip's title.
    setAccessibleName(searchLabel(control).isEmpty() ? tipOf(control).title : searchLabel(control));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // Lines are computed once here, with caret room reserved when a caret will be drawn.
    if (large_) lines_ = largeLines(label_, caret_ || split_);
    setFixedHeight(large_ ? LargeHeight : SmallHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize RibbonButton::sizeHint() const {
    if (large_) {
        const QFontMetrics fm(largeFont());
        int widest = 0;
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            const bool last = i == lines_.size() - 1;
            // The caret sits at the end of the last line only when there are two lines; with one
            // line it gets its own row below (see paintEvent).
            const bool inlineCaret = last && lines_.size() == 2 && (caret_ || split_);
            widest =
                std::max(widest, fm.horizontalAdvance(lines_[i]) + (inlineCaret ? CaretRoom : 0));
        }
        // Six pixels of padding, and never narrower than LargeMinWidth.
        return {std::max(LargeMinWidth, widest + 6), LargeHeight};
    }
    // Small width = 4 + icon + 4, then the label and its end gap, then the caret part. A labelled
    // split button, for example, adds text width + 3 + Caret.
    int w = 4 + SmallIcon + 4;
    // A label ends 4 pixels from the edge, or 3 from the caret part of a split button.
    if (!label_.isEmpty())
        w += QFontMetrics(smallFont()).horizontalAdvance(label_) + (split_ ? 3 : 4);
    if (caret_) w += CaretRoom - 2;
    if (split_) w += Caret;
    // Never narrower than it is high, so an icon-only button is at least square.
    return {std::max(SmallHeight, w), SmallHeight};
}

int RibbonButton::splitTop() const {
    // The caret part of a large split button starts right under the icon, at the same y where its
    // label lines begin, so the label belongs to the caret part.
    return 4 + LargeIcon + 3;
}

QRect RibbonButton::mainRect() const {
    if (!split_) return rect();
    if (large_) return QRect(0, 0, width(), splitTop());
    return QRect(0, 0, width() - Caret, height());
}

QRect RibbonButton::caretRect() const {
    if (!split_) return {};
    if (large_) return QRect(0, splitTop(), width(), height() - splitTop());
    return QRect(width() - Caret, 0, Caret, height());
}

RibbonButton::Part RibbonButton::partAt(QPoint pos) const {
    if (!rect().contains(pos)) return Part::None;
    return split_ && caretRect().contains(pos) ? Part::Caret : Part::Main;
}

void RibbonButton::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
}

void RibbonButton::setStrip(const QColor& color) {
    if (color == strip_) return;
    strip_ = color;
    update();
}

void RibbonButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The part under the press is remembered so the release can be checked against it.
    pressed_ = partAt(event->position().toPoint());
    update();
}

void RibbonButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const Part released = partAt(event->position().toPoint());
    const Part pressed = pressed_;
    pressed_ = Part::None;
    update();
    // An action fires only when press and release land on the same part. A drag from main to caret
    // does nothing, and releasing outside gives None.
    if (released != pressed) return;
    if (released == Part::Main && onMain) onMain();
    if (released == Part::Caret && onCaret) onCaret();
}

void RibbonButton::mouseMoveEvent(QMouseEvent* event) {
    // This is called on plain moves too, because mouse tracking is on, so the hovered part follows
    // the pointer.
    const Part part = partAt(event->position().toPoint());
    if (part != hovered_) {
        hovered_ = part;
        update();
    }
}

void RibbonButton::leaveEvent(QEvent* event) {
    hovered_ = Part::None;
    update();
    QWidget::leaveEvent(event);
}

void RibbonButton::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, ui.radius > 0);
    // Background: the pressed look of a toggle that is on, then the wash of the part under the
    // pointer (a split button outlines its other part).
    if (on_) fillBox(p, rect(), ui.pressed, ui.accent);
    if (hovered_ != Part::None || pressed_ != Part::None) {
        // A pressed part takes priority over the hovered one for both the part lit and its colour.
        const Part lit = pressed_ != Part::None ? pressed_ : hovered_;
        const QColor wash = pressed_ != Part::None ? ui.pressed : ui.hover;
        if (split_) {
            // A split button outlines its whole box and washes only the lit part, so both halves
            // stay visible.
            if (!on_) fillBox(p, rect(), QColor(), ui.border);
            fillBox(p, lit == Part::Caret ? caretRect() : mainRect(), wash);
        } else if (!on_) {
            fillBox(p, rect(), wash);
        }
    }
    // Icons and text are drawn without antialiasing, whatever the background used.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink = ui.text;
    if (large_) {
        const QRectF iconBox((width() - LargeIcon) / 2.0, 4, LargeIcon, LargeIcon);
        paintIcon(p, icon_, iconBox, LargeIcon, ink);
        p.setFont(largeFont());
        p.setPen(ink);
        const QFontMetrics fm(largeFont());
        int y = 4 + LargeIcon + 3;
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            const bool last = i == lines_.size() - 1;
            const bool inlineCaret = last && lines_.size() == 2 && (caret_ || split_);
            const int tw = fm.horizontalAdvance(lines_[i]) + (inlineCaret ? CaretRoom : 0);
            // Each line is centred on its own, with an inline caret counted in its width.
            const int x = (width() - tw) / 2;
            p.drawText(QRect(x, y, tw, LineHeight), Qt::AlignLeft | Qt::AlignVCenter, lines_[i]);
            // The caret sits 4 pixels inside the CaretRoom reserved at the end of the line.
            if (inlineCaret) paintCaret(p, QPointF(x + tw - 4, y + LineHeight / 2.0 + 0.5), ink);
            y += LineHeight;
        }
        if ((caret_ || split_) && lines_.size() < 2)
            paintCaret(p, QPointF(width() / 2.0, y + LineHeight / 2.0), ink);
        return;
    }
    const QRect main = mainRect();
    const bool labelled = !label_.isEmpty();
    // The icon sits 4 pixels from the left when a label, caret or `left` follows; otherwise it is
    // centred in the main part.
    const int iconX = labelled || left_ || caret_ ? 4 : (main.width() - SmallIcon) / 2;
    const double iconY = colorButton_ ? 2 : (height() - SmallIcon) / 2.0;
    paintIcon(p, icon_, QRectF(iconX, iconY, SmallIcon, SmallIcon), SmallIcon, ink);
    // A colour button raises its icon to y 2 and paints the last colour as a 3-pixel strip under
    // it.
    if (colorButton_ && strip_.isValid()) p.fillRect(QRectF(iconX, 18, SmallIcon, 3), strip_);
    int x = iconX + SmallIcon + 4;
    if (labelled) {
        p.setFont(smallFont());
        p.setPen(ink);
        const int tw = QFontMetrics(smallFont()).horizontalAdvance(label_);
        // One extra pixel stops the last glyph from being clipped.
        p.drawText(QRect(x, 0, tw + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, label_);
        x += tw + 4;
    }
    if (caret_) paintCaret(p, QPointF(x + 2, height() / 2.0), ink);
    if (split_) {
        const QRect c = caretRect();
        paintCaret(p, QPointF(c.center().x() + 0.5, height() / 2.0), ink);
    }
}

// ---- Combo boxes ---------------------------------------------------------------------------

void RibbonComboField::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Enter and Escape are taken only when a handler is set; otherwise the line edit handles them
    // as usual.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && entered) {
        entered();
        return;
    }
    if (key == Qt::Key_Escape && escaped) {
        escaped();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void RibbonComboField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // After the press that gave the focus has placed the caret.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) selectAll();
    });
}

RibbonCombo::RibbonCombo(int fieldWidth, QWidget* parent)
    : QWidget(parent),
      field_(new RibbonComboField(this)),
      drop_(new ChromeButton(QStringLiteral("chevron"), QString(), QSize(16, 22), this)) {
    // The field keeps the application's palette, which follows the look (fields on the sheet
    // colour, in the interface text colour).
    field_->setFixedSize(fieldWidth, 22);
    field_->setFont(smallFont());
    field_->setTextMargins(2, 0, 0, 0);
    drop_->setGlyphSize(12);
    auto* row = new QHBoxLayout(this);
    // One pixel above and below around the 22-pixel parts.
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(0);
    row->addWidget(field_);
    row->addWidget(drop_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QAbstractButton& RibbonCombo::dropButton() const noexcept {
    return *drop_;
}

// ---- Number format box ---------------------------------------------------------------------

NumberFormatBox::NumberFormatBox(QWidget* parent) : QWidget(parent) {
    setFixedSize(128, 22);
    setFocusPolicy(Qt::NoFocus);
    setFont(smallFont());
}

// An unchanged text causes no repaint. The accessible name follows the shown text.
void NumberFormatBox::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    update();
}

void NumberFormatBox::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void NumberFormatBox::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void NumberFormatBox::mouseReleaseEvent(QMouseEvent* event) {
    // Fires when a left release happens inside the box; no press is tracked.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onClick)
        onClick();
}

void NumberFormatBox::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    fillBox(p, rect(), hovered_ ? ui.hover : ui.sheet, hovered_ ? ui.accent : ui.border);
    p.setPen(ui.text);
    // 6 pixels are kept on the left and 18 on the right for the caret drawn at width − 9. A long
    // text is elided to fit.
    const QRect textBox = rect().adjusted(6, 0, -18, 0);
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text_, Qt::ElideRight, textBox.width()));
    paintCaret(p, QPointF(width() - 9, height() / 2.0), ui.text);
}

// ---- Group launcher ------------------------------------------------------------------------

GroupLauncher::GroupLauncher(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    // Every launcher gets this same accessible name.
    setAccessibleName(QStringLiteral("Format Cells"));
}

QSize GroupLauncher::sizeHint() const {
    return {Launcher, Launcher};
}

void GroupLauncher::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GroupLauncher::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void GroupLauncher::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    // The down state shows the pressed colour and takes priority over hover.
    if (hovered_ || isDown()) p.fillRect(rect(), isDown() ? ui.pressed : ui.hover);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A corner with an arrow into it: the dialog the group opens.
    QPen pen(ui.muted, 1);
    p.setPen(pen);
    // Fixed half-pixel coordinates with antialiasing give crisp 1-pixel lines, whatever Launcher
    // is set to.
    p.drawLine(QPointF(2.5, 2.5), QPointF(2.5, 9.5));
    p.drawLine(QPointF(2.5, 2.5), QPointF(9.5, 2.5));
    p.drawLine(QPointF(5, 5), QPointF(9.5, 9.5));
    p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 9.5));
    p.drawLine(QPointF(6.5, 9.5), QPointF(9.5, 9.5));
}

}  // namespace cellora
