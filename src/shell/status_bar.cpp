/*
 * Builds the status bar as one horizontal row: mode label, a stretching message label, the
 * statistics label, three view buttons and the zoom controls. Button clicks are forwarded as
 * StatusBar signals. Slider changes are snapped to steps of 5 and emitted as zoomSlid, while
 * setZoomPercent moves the slider with its signals blocked, so a zoom set from elsewhere does not
 * echo back. The message text lives in message_ and is elided into its label again on each change
 * and resize.
 */
#include "shell/status_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>

#include "shell/chrome_button.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // Plain text, so characters in a message that look like markup are shown as typed rather than
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont(12));
    return label;
}

}  // namespace

StatusBar::StatusBar(QWidget* parent)
    : QWidget(parent),
      mode_(plainLabel(this)),
      messageLabel_(plainLabel(this)),
      stats_(plainLabel(this)),
      normal_(
          new ChromeButton(QStringLiteral("table"), QStringLiteral("Normal"), QSize(24, 20), this)),
      pageLayout_(new ChromeButton(QStringLiteral("print"),
                                   QStringLiteral("Page Layout (print preview)"), QSize(24, 20),
                                   this)),
      pageBreak_(new ChromeButton(QStringLiteral("window"),
                                  QStringLiteral("Page Break Preview (not available yet)"),
                                  QSize(24, 20), this)),
      zoomOut_(new ChromeButton(QStringLiteral("left"), QStringLiteral("Zoom Out"), QSize(20, 20),
                                this)),
      slider_(new QSlider(Qt::Horizontal, this)),
      zoomIn_(
          new ChromeButton(QStringLiteral("plus"), QStringLiteral("Zoom In"), QSize(20, 20), this)),
      percent_(new ChromeButton(QString(), QStringLiteral("Zoom…"), QSize(44, 20), this)) {
    setFixedHeight(Height);
    mode_->setText(QStringLiteral("Ready"));
    mode_->setMinimumWidth(48);
    // The Ignored horizontal policy keeps a long message from widening the bar. The label takes
    // the width its stretch gives it, and elideMessage fits the text to that width.
    messageLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    normal_->setCheckable(true);
    normal_->setChecked(true);
    for (ChromeButton* b : {normal_, pageLayout_, pageBreak_, zoomOut_, zoomIn_, percent_}) {
        b->setSurface(ChromeButton::Surface::Status);
        b->setGlyphSize(14);
    }
    zoomOut_->setIconName(QString());
    zoomOut_->setText(QStringLiteral("\u2212"));
    zoomIn_->setIconName(QString());
    zoomIn_->setText(QStringLiteral("+"));
    // The zoom runs from 10 to 400 percent, in steps of 5 for both keys and paging.
    slider_->setRange(10, 400);
    slider_->setSingleStep(5);
    slider_->setPageStep(5);
    slider_->setFixedWidth(110);
    slider_->setAccessibleName(QStringLiteral("Zoom"));
    // Clicking or dragging the slider does not take the keyboard focus.
    slider_->setFocusPolicy(Qt::NoFocus);
    setZoomPercent(100);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 1, 8, 1);
    row->setSpacing(4);
    row->addWidget(mode_);
    row->addSpacing(12);
    row->addWidget(messageLabel_, 1);
    row->addWidget(stats_);
    row->addSpacing(16);
    row->addWidget(normal_);
    row->addWidget(pageLayout_);
    row->addWidget(pageBreak_);
    row->addSpacing(12);
    row->addWidget(zoomOut_);
    row->addWidget(slider_);
    row->addWidget(zoomIn_);
    row->addWidget(percent_);

    connect(zoomOut_, &QAbstractButton::clicked, this, &StatusBar::zoomOutClicked);
    connect(zoomIn_, &QAbstractButton::clicked, this, &StatusBar::zoomInClicked);
    connect(percent_, &QAbstractButton::clicked, this, &StatusBar::percentClicked);
    connect(pageLayout_, &QAbstractButton::clicked, this, &StatusBar::pageLayoutClicked);
    connect(pageBreak_, &QAbstractButton::clicked, this, &StatusBar::pageBreakClicked);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // Keep the slider on its steps of 5.
        const int stepped = (value + 2) / 5 * 5;
        if (stepped != value) {
            slider_->setValue(stepped);
            return;
        }
        emit zoomSlid(value);
    });
}

void StatusBar::setMode(const QString& mode) {
    mode_->setText(mode);
}

QString StatusBar::mode() const {
    return mode_->text();
}

void StatusBar::setMessage(const QString& text) {
    message_ = text;
    elideMessage();
}

void StatusBar::elideMessage() {
    // Newlines become spaces so the message stays on one line; the tooltip keeps the original
    // text.
    const QString oneLine = QString(message_).replace(u'\n', u' ');
    messageLabel_->setText(
        messageLabel_->fontMetrics().elidedText(oneLine, Qt::ElideRight, messageLabel_->width()));
    messageLabel_->setToolTip(message_);
}

void StatusBar::setStats(const QString& text) {
    stats_->setText(text);
}

QString StatusBar::stats() const {
    return stats_->text();
}

void StatusBar::setZoomPercent(int percent) {
    // The blocker stops valueChanged from firing, so setting the zoom from code never emits
    // zoomSlid.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(percent);
    percent_->setText(QString::number(percent) + u'%');
}

int StatusBar::zoomPercent() const {
    // This reads the slider, whose value QSlider keeps within 10..400.
    return slider_->value();
}

void StatusBar::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, then the message is elided again for the new width.
    QWidget::resizeEvent(event);
    elideMessage();
}

void StatusBar::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    p.fillRect(rect(), ui.status);
    p.setPen(ui.border);
    p.drawLine(0, 0, width(), 0);
}

}  // namespace cellora
