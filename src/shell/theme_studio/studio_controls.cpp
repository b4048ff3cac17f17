/*
 * Implements the widgets the Appearance panel's pages are built from. No widget stores colours or
 * fonts: every paintEvent and size hint asks uiColors() and uiFont() again, so a repaint after a
 * change of look shows the new look. The row widgets put a StudioText label beside a control and
 * re-emit the control's signal. ColorControl keeps its stored colour, swatch and text field in
 * step, whichever of them changed. FaceButton hands all of its painting to a callable supplied by
 * its owner and reports entering and leaving as a signal.
 */
#include "shell/theme_studio/studio_controls.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "appearance/colors.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

// Body, like any role without its own case, uses the look's default font. Muted is one pixel under
// the look's size but never below 11: size 13 gives 12, and 11 stays 11.
QFont fontFor(StudioText::Role role) {
    switch (role) {
        case StudioText::Role::Heading:
            return uiFont(12, QFont::DemiBold);
        case StudioText::Role::Title:
            return uiFont(15, QFont::DemiBold);
        case StudioText::Role::Muted:
            return uiFont(std::max(11, uiColors().fontSize - 1));
        case StudioText::Role::Body:
            break;
    }
    return uiFont();
}

// A button of a segmented choice: the current one in the accent, the others on the chrome.
class SegmentButton : public QAbstractButton {
  public:
    // Checkable, so a click toggles it; Segmented then checks only the clicked button.
    SegmentButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
        setText(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override {
        // The label's advance plus 10 pixels on each side, at a fixed height of 26.
        return {QFontMetrics(uiFont()).horizontalAdvance(text()) + 20, 26};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        const UiColors& ui = uiColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = std::clamp(ui.radius, 2, 7);
        p.setPen(isChecked() ? ui.accent : ui.border);
        // A checked button is filled with the accent whether hovered or not; an unchecked one gets
        // the hover colour under the pointer, otherwise the panel colour.
        p.setBrush(isChecked() ? ui.accent : underMouse() ? ui.hover : ui.panel);
        p.drawRoundedRect(box, r, r);
        p.setFont(uiFont());
        p.setPen(isChecked() ? ui.onAccent : ui.text);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    // Repaints on enter and leave because the fill depends on underMouse().
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// The swatch of a colour control: the colour in a bordered square.
class Swatch : public QAbstractButton {
  public:
    Swatch(const QString& tip, QWidget* parent) : QAbstractButton(parent) {
        setToolTip(tip);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(26, 22);
    }
    // Hex text read on each paint; whoever changes it calls update() so the new colour shows.
    QString color;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(uiColors().border);
        p.setBrush(toColor(color));
        const double r = std::clamp(uiColors().radius, 2, 7);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    }
};

}  // namespace

// ---- Texts and sections -----------------------------------------------------------------------

QVBoxLayout* pageLayout(QWidget* page) {
    // The top margin is 4 pixels; the sides and bottom use PageMargin (12).
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(PageMargin, 4, PageMargin, PageMargin);
    // Zero spacing, because each StudioSection's own top and bottom margins make the gaps between
    // sections.
    column->setSpacing(0);
    return column;
}

StudioText::StudioText(const QString& text, Role role, QWidget* parent)
    : QWidget(parent), text_(text), role_(role) {
    // Fixed vertically, so the height always comes from sizeHint, or from heightForWidth once
    // wrapping is on.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void StudioText::setText(const QString& text) {
    // The same text causes no relayout and no repaint.
    if (text == text_) return;
    text_ = text;
    // The width of unwrapped text and the height of wrapped text both depend on the text, so the
    // layout is asked to measure again.
    updateGeometry();
    update();
}

void StudioText::setWrapping(bool wrap) {
    wrap_ = wrap;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // With this flag set, layouts ask heightForWidth for the height at the width they give.
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
}

QSize StudioText::sizeHint() const {
    const QFontMetrics metrics(fontFor(role_));
    // Wrapped text has no natural width, so it asks for 200 pixels and the height its words need
    // at that width.
    if (wrap_) return {200, heightForWidth(200)};
    // Unwrapped: the exact text width and the font height, each plus 2 pixels.
    return {metrics.horizontalAdvance(text_) + 2, metrics.height() + 2};
}

QSize StudioText::minimumSizeHint() const {
    const QFontMetrics metrics(fontFor(role_));
    if (wrap_) return {40, metrics.height()};
    // Unwrapped text may be squeezed to 40 pixels, or to its own width if narrower; paintEvent
    // then elides it.
    return {std::min(sizeHint().width(), 40), metrics.height() + 2};
}

int StudioText::heightForWidth(int width) const {
    const QFontMetrics metrics(fontFor(role_));
    // Measured inside a very tall box so the height is not capped, and with a width of at least 1
    // so a zero width can still be measured. The +2 matches the padding in sizeHint.
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text_)
               .height() +
           2;
}

void StudioText::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    p.setFont(fontFor(role_));
    p.setPen(role_ == Role::Muted ? ui.muted : ui.text);
    if (wrap_) {
        // Top-aligned, so any extra height the layout gives ends up below the text.
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text_);
    } else {
        // Unwrapped text is cut with an ellipsis at the widget's width.
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(text_, Qt::ElideRight, width()));
    }
}

StudioSection::StudioSection(const QString& heading, bool first, QWidget* parent)
    : QWidget(parent), body_(new QVBoxLayout(this)), first_(first) {
    // The first section has a 4-pixel top margin and the others 14, which keeps their heading
    // clear of the line painted at their top edge.
    body_->setContentsMargins(0, first ? 4 : 14, 0, 10);
    body_->setSpacing(8);
    // The heading is the first widget in the body; add() appends controls below it in order.
    body_->addWidget(new StudioText(heading, StudioText::Role::Heading, this));
}

void StudioSection::add(QWidget* widget) {
    body_->addWidget(widget);
}

void StudioSection::paintEvent(QPaintEvent*) {
    if (first_) return;
    QPainter p(this);
    p.setPen(uiColors().softBorder);
    // The divider runs across the top edge, inside the section's own top margin.
    p.drawLine(0, 0, width(), 0);
}

// ---- Slider -----------------------------------------------------------------------------------

namespace {
// Thumb diameter in pixels; the track is inset by half of it at both ends, so the thumb stays
// inside the widget.
constexpr int ThumbSize = 14;
}

StudioSlider::StudioSlider(double minimum, double maximum, double step, double value,
                           QWidget* parent)
    : QWidget(parent), min_(minimum), max_(maximum), step_(step), value_(value) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(20);
}

void StudioSlider::setValue(double value) {
    // Clamps but neither snaps to the step nor emits moved, so a value set from code does not come
    // back as a change.
    value_ = std::clamp(value, min_, max_);
    update();
}

// Maps a pointer x to a value along a track from ThumbSize/2 to width - ThumbSize/2. On a
// 114-pixel slider from 0 to 100 the track is 100 pixels, so x = 57 gives (57 - 7) / 100 = 0.5,
// value 50; points past either end clamp to the minimum or maximum. The track is held at 1 pixel
// or more so the division never uses zero.
double StudioSlider::valueAt(double x) const {
    const double track = std::max(1, width() - ThumbSize);
    const double f = std::clamp((x - ThumbSize / 2.0) / track, 0.0, 1.0);
    return min_ + f * (max_ - min_);
}

void StudioSlider::moveTo(double value) {
    // Snaps to the nearest multiple of the step counted from the minimum, then clamps. With
    // minimum 0, maximum 100 and step 5, the value 12.4 gives round(2.48) × 5 = 10, and 104 gives
    // 105, then 100.
    value = min_ + std::round((value - min_) / step_) * step_;
    value = std::clamp(value, min_, max_);
    // If snapping leaves the value unchanged there is no repaint and no signal, so a drag within
    // one step stays silent.
    if (value == value_) return;
    value_ = value;
    update();
    emit moved(value_);
}

void StudioSlider::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double track = width() - ThumbSize;
    // A zero range draws the thumb at the left end.
    const double f = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    const double cx = ThumbSize / 2.0 + f * track, cy = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(ui.border);
    p.drawRoundedRect(QRectF(ThumbSize / 2.0, cy - 2, track, 4), 2, 2);
    p.setBrush(ui.accent);
    // Accent fill from the start of the track to the thumb's centre.
    p.drawRoundedRect(QRectF(ThumbSize / 2.0, cy - 2, cx - ThumbSize / 2.0, 4), 2, 2);
    // Focus is shown by a thicker ring on the thumb.
    p.setPen(QPen(ui.accent, hasFocus() ? 2.5 : 1.5));
    p.setBrush(ui.panel);
    p.drawEllipse(QPointF(cx, cy), ThumbSize / 2.0 - 1, ThumbSize / 2.0 - 1);
}

void StudioSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    moveTo(valueAt(event->position().x()));
}

void StudioSlider::mouseMoveEvent(QMouseEvent* event) {
    // Uses buttons(), the buttons held down, because a move event carries no triggering button;
    // this follows a drag with the left button held.
    if (event->buttons() & Qt::LeftButton) moveTo(valueAt(event->position().x()));
}

void StudioSlider::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            // Key steps go through moveTo, so they snap and clamp; Left at the minimum changes
            // nothing and emits nothing.
            moveTo(value_ - step_);
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            moveTo(value_ + step_);
            break;
        case Qt::Key_Home:
            moveTo(min_);
            break;
        case Qt::Key_End:
            moveTo(max_);
            break;
        default:
            // Other keys go to QWidget, which lets them pass on to the parent; the keys handled
            // here are accepted.
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

SliderRow::SliderRow(const QString& label, double minimum, double maximum, double step,
                     double value, const QString& unit, QWidget* parent)
    : QWidget(parent),
      label_(label),
      unit_(unit),
      slider_(new StudioSlider(minimum, maximum, step, value, this)),
      value_(new StudioText(QString(), StudioText::Role::Muted, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* name = new StudioText(label, StudioText::Role::Body, this);
    name->setFixedWidth(92);
    row->addWidget(name);
    row->addWidget(slider_, 1);
    value_->setFixedWidth(44);
    row->addWidget(value_);
    // Filled once from the starting value; after that, the slider's moved signal keeps the text
    // current.
    value_->setText(shownValue());
    connect(slider_, &StudioSlider::moved, this, [this](double v) {
        // The text is updated before the signal is re-emitted, so a receiver of moved already
        // finds the new text.
        value_->setText(shownValue());
        emit moved(v);
    });
}

QString SliderRow::shownValue() const {
    // Rounded to a whole number: with a step of 0.5, the value 2.5 shows as "3" followed by the
    // unit.
    return QString::number(std::lround(slider_->value())) + unit_;
}

// ---- Switch -----------------------------------------------------------------------------------

StudioSwitch::StudioSwitch(bool on, QWidget* parent) : QAbstractButton(parent) {
    // Checkable, so each click flips the state and emits toggled.
    setCheckable(true);
    setChecked(on);
    setFixedSize(34, 18);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void StudioSwitch::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(isChecked() ? ui.accent : ui.muted);
    p.setBrush(isChecked() ? ui.accent : ui.panel);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    // The knob's diameter is the height minus 3 pixels on each side, 12 at the fixed height of 18.
    // It sits 3 pixels from the right edge when on and 3 from the left when off.
    const double d = height() - 6;
    const double x = isChecked() ? width() - 3 - d : 3;
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? ui.onAccent : ui.muted);
    p.drawEllipse(QRectF(x, 3, d, d));
}

SwitchRow::SwitchRow(const QString& label, bool on, QWidget* parent)
    : QWidget(parent), label_(label), switch_(new StudioSwitch(on, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* name = new StudioText(label, StudioText::Role::Body, this);
    name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(name, 1);
    row->addWidget(switch_);
    // Signal to signal: the row emits toggled whenever its switch does.
    connect(switch_, &QAbstractButton::toggled, this, &SwitchRow::toggled);
}

// ---- Colour control ---------------------------------------------------------------------------

ColorControl::ColorControl(const QString& color, QWidget* parent)
    : QWidget(parent), color_(color), swatch_(nullptr), field_(new QLineEdit(this)) {
    // Held as a Swatch here so the lambda below can set its colour without a cast; the member
    // keeps only the base type.
    auto* swatch = new Swatch(QStringLiteral("Choose a color"), this);
    swatch->color = color;
    swatch_ = swatch;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(swatch_);
    // Seven characters is the length of "#rrggbb".
    field_->setMaxLength(7);
    field_->setFixedSize(76, 24);
    field_->setText(color);
    field_->setPalette(uiPalette());
    field_->setAccessibleName(QStringLiteral("Hex color"));
    row->addWidget(field_);
    connect(swatch_, &QAbstractButton::clicked, this, &ColorControl::chooseFromSystem);
    // textEdited fires only for the user's typing, not for setText, so setFromChooser filling the
    // field does not pass through this handler.
    connect(field_, &QLineEdit::textEdited, this, [this, swatch](const QString& text) {
        // The text is trimmed and lowered before the check, so " #A1B2C3" counts and is stored as
        // "#a1b2c3". Text that isHexColor rejects, or that equals the current colour, changes
        // nothing and emits nothing.
        const QString typed = text.trimmed().toLower();
        if (!isHexColor(typed) || typed == color_) return;
        color_ = typed;
        swatch->color = typed;
        swatch->update();
        emit changed(typed);
    });
}

void ColorControl::chooseFromSystem() {
    // Parented to the window and opened with open(), which is window-modal and returns at once;
    // the choice arrives later through colorSelected, and the dialog deletes itself when closed.
    auto* chooser = new QColorDialog(toColor(color_), window());
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setPalette(uiPalette());
    connect(chooser, &QColorDialog::colorSelected, this,
            [this](const QColor& c) { setFromChooser(toHex(c)); });
    chooser->open();
}

void ColorControl::setFromChooser(const QString& color) {
    // Choosing the colour already held emits nothing.
    if (color == color_) return;
    color_ = color;
    // swatch_ always holds the Swatch made in the constructor, so the cast matches its real type.
    static_cast<Swatch*>(swatch_)->color = color;
    swatch_->update();
    // setText does not fire textEdited, so updating the field does not re-enter the typed-text
    // handler.
    field_->setText(color);
    emit changed(color);
}

ControlRow::ControlRow(const QString& label, QWidget* control, QWidget* parent)
    : QWidget(parent), label_(label), control_(control) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* name = new StudioText(label, StudioText::Role::Body, this);
    name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(name, 1);
    // The control is reparented to the row, whatever parent it was created with, so the row owns
    // it from now on.
    control->setParent(this);
    row->addWidget(control);
}

// ---- Segmented choice -------------------------------------------------------------------------

Segmented::Segmented(const QStringList& labels, int current, QWidget* parent)
    : QWidget(parent), current_(current) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new SegmentButton(labels[i], this);
        // Only the button at index current starts checked; an index outside the labels leaves none
        // checked.
        button->setChecked(i == current);
        row->addWidget(button, 1);
        buttons_.push_back(button);
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            // A click on a checkable button has already toggled it, so this loop re-checks the
            // clicked button, which leaves the current one checked when clicked again, and
            // unchecks all others. chosen is emitted even when the index has not changed.
            for (std::size_t k = 0; k < buttons_.size(); ++k) buttons_[k]->setChecked(int(k) == i);
            current_ = i;
            emit chosen(i);
        });
    }
}

QAbstractButton* Segmented::button(const QString& label) const {
    for (QAbstractButton* b : buttons_) {
        // The first button whose text matches is returned, or null when none does.
        if (b->text() == label) return b;
    }
    return nullptr;
}

// ---- Painted buttons --------------------------------------------------------------------------

FaceButton::FaceButton(QSize size, Painter painter, QWidget* parent)
    : QAbstractButton(parent), size_(size), painter_(std::move(painter)) {
    // Fixed to the given size; sizeHint reports the same size.
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void FaceButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The owner's painter receives the whole rect and the hover flag tracked below, with
    // antialiasing already on.
    painter_(p, rect(), hovered_);
}

void FaceButton::enterEvent(QEnterEvent*) {
    // Hover is tracked from enter and leave events; each of them repaints and emits hoverChanged.
    hovered_ = true;
    update();
    emit hoverChanged(true);
}

void FaceButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
    emit hoverChanged(false);
}

}  // namespace cellora
