/*
 * Builds the strip above the grid: a NameBox line edit with its menu arrow, the Cancel, Enter and
 * fx buttons, a FormulaEdit text box and an expand button, all laid out in one row by FormulaBar.
 * The editors only report user actions through signals (entered, escaped, activated), and
 * FormulaBar forwards its button clicks as its own signals; the meaning of each is left to
 * whatever connects to them. setEditing and setExpanded are the two state switches. paintEvent
 * draws frames around both editors from their current geometry.
 */
#include "shell/formula_bar.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include "shell/chrome_button.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

constexpr int Padding = 4;

}  // namespace

NameBox::NameBox(QWidget* parent) : QLineEdit(parent) {
    setAccessibleName(QStringLiteral("Name Box"));
    setFixedSize(FormulaBar::NameBoxWidth, FormulaBar::LineHeight);
}

// Keeps the last shown name for Escape. While the box has focus, the user's typing is not
// overwritten.
void NameBox::showName(const QString& text) {
    shown_ = text;
    if (!hasFocus()) setText(text);
}

void NameBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // After the press that gave the focus has placed the caret.
    QTimer::singleShot(0, this, [this] { selectAll(); });
}

void NameBox::keyPressEvent(QKeyEvent* event) {
    // Return and Enter report the typed text without passing the key on. Escape restores the last
    // shown name before reporting.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit entered(text());
            return;
        case Qt::Key_Escape:
            setText(shown_);
            emit escaped();
            return;
        default:
            QLineEdit::keyPressEvent(event);
    }
}

FormulaEdit::FormulaEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setAccessibleName(QStringLiteral("Formula Bar"));
    // Tab is kept as text input instead of moving focus to the next widget.
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // 13-pixel Calibri (or its look-alike) with a pixel above and below, four at the sides.
    QFont font;
    font.setFamilies({QStringLiteral("Calibri"), QStringLiteral("Carlito"),
                      QStringLiteral("Segoe UI"), QStringLiteral("Arial")});
    font.setPixelSize(13);
    setFont(font);
    document()->setDocumentMargin(1);
    setContentsMargins(3, 1, 3, 0);
    // Tab stops are four space widths of this font.
    setTabStopDistance(4 * QFontMetricsF(font).horizontalAdvance(u' '));
}

void FormulaEdit::setText(const QString& text) {
    // Identical text is skipped, because setPlainText would reset the caret, the selection and the
    // undo history.
    if (text == toPlainText()) return;
    setPlainText(text);
}

void FormulaEdit::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    emit activated();
}

void FormulaEdit::mousePressEvent(QMouseEvent* event) {
    QPlainTextEdit::mousePressEvent(event);
    // Reported on mouse press as well as on focus, so a click into a box that already has focus
    // still signals.
    emit activated();
}

FormulaBar::FormulaBar(QWidget* parent)
    : QWidget(parent),
      name_(new NameBox(this)),
      nameArrow_(new ChromeButton(QStringLiteral("chevron"), QStringLiteral("Defined names"),
                                  QSize(16, LineHeight), this)),
      cancel_(
          new ChromeButton(QStringLiteral("close"), QStringLiteral("Cancel"), QSize(26, 22), this)),
      enter_(
          new ChromeButton(QStringLiteral("check"), QStringLiteral("Enter"), QSize(26, 22), this)),
      fx_(new ChromeButton(QStringLiteral("fx"), QStringLiteral("Insert Function"), QSize(26, 22),
                           this)),
      edit_(new FormulaEdit(this)),
      expand_(new ChromeButton(QStringLiteral("chevron"), QStringLiteral("Expand Formula Bar"),
                               QSize(22, LineHeight), this)) {
    setAttribute(Qt::WA_StyledBackground, false);
    nameArrow_->setGlyphSize(12);
    expand_->setGlyphSize(12);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Padding, Padding, Padding, Padding);
    row->setSpacing(2);
    row->addWidget(name_, 0, Qt::AlignTop);
    row->addWidget(nameArrow_, 0, Qt::AlignTop);
    row->addSpacing(6);
    row->addWidget(cancel_, 0, Qt::AlignTop);
    row->addWidget(enter_, 0, Qt::AlignTop);
    row->addWidget(fx_, 0, Qt::AlignTop);
    row->addSpacing(4);
    row->addWidget(edit_, 1);
    row->addWidget(expand_, 0, Qt::AlignTop);
    // Starts collapsed with the edit buttons hidden; setEditing lays out on its first call because
    // editingShown_ is still unset.
    setExpanded(false);
    setEditing(false);

    connect(cancel_, &QAbstractButton::clicked, this, &FormulaBar::cancelClicked);
    connect(enter_, &QAbstractButton::clicked, this, &FormulaBar::enterClicked);
    connect(fx_, &QAbstractButton::clicked, this, &FormulaBar::fxClicked);
    connect(nameArrow_, &QAbstractButton::clicked, this, &FormulaBar::nameMenuRequested);
    connect(expand_, &QAbstractButton::clicked, this, &FormulaBar::toggleExpanded);
}

void FormulaBar::setEditing(bool editing) {
    // Told after every keystroke of an edit: only a change of state touches the layout.
    if (editingShown_ && *editingShown_ == editing) return;
    editingShown_ = editing;
    // The buttons keep their place while hidden, so the text box does not jump.
    cancel_->setEnabled(editing);
    enter_->setEnabled(editing);
    auto show = [editing](QWidget* w) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        w->setVisible(editing);
    };
    show(cancel_);
    show(enter_);
}

// The editor height, wrapping and vertical scroll bar all follow the mode. The bar adds Padding
// above and below, matching the layout margins.
void FormulaBar::setExpanded(bool expanded) {
    expanded_ = expanded;
    edit_->setFixedHeight(expanded ? ExpandedHeight : LineHeight);
    edit_->setLineWrapMode(expanded ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    edit_->setVerticalScrollBarPolicy(expanded ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    expand_->setFlipped(expanded);
    setFixedHeight((expanded ? ExpandedHeight : LineHeight) + 2 * Padding);
}

void FormulaBar::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    p.fillRect(rect(), ui.chrome);
    p.setPen(ui.border);
    p.drawLine(0, height() - 1, width(), height() - 1);
    // A frame around the name box and the text box, in the field colours.
    p.setPen(ui.border);
    // Drawn one pixel outside each child's top-left from its current geometry, so the frames
    // follow layout changes on the next repaint.
    p.drawRect(name_->geometry().adjusted(-1, -1, 0, 0));
    p.drawRect(edit_->geometry().adjusted(-1, -1, 0, 0));
}

}  // namespace cellora
