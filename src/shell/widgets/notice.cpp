/*
 * Shows a one-line transient notice as a child widget of the top-level window, found again by its
 * object name so that each window reuses the same one. showText sets the text, restarts the
 * single-shot hide timer and, if the notice was hidden, either starts the fade-and-rise animation
 * or shows it at full strength. The animation's progress drives both the paint opacity and the
 * vertical offset in place(). When the timer fires, the text is cleared and the notice hidden,
 * which currentToast then reports as empty.
 */
#include "shell/widgets/notice.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

// The bottom edge of the notice sits this far above the bottom of the window.
constexpr int BottomSpace = 60;
constexpr int PadX = 14;
constexpr int PadY = 7;
constexpr int Radius = 3;
constexpr int SlideMs = 200;
constexpr int SlideDistance = 8;  // it rises this far while it fades in
// A fixed background, independent of the UI colour set.
const QColor NoticeBack(0x33, 0x33, 0x33);

// The window's one notice area. It never takes the pointer or the focus.
class Notice : public QWidget {
  public:
    explicit Notice(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("cellora-notice"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hideTimer_.setSingleShot(true);
        hideTimer_.setInterval(NoticeMs);
        QObject::connect(&hideTimer_, &QTimer::timeout, this, [this] {
            // Clearing the text as well as hiding keeps a stale text from being reported.
            text_.clear();
            hide();
        });
        slide_.setDuration(SlideMs);
        slide_.setStartValue(0.0);
        slide_.setEndValue(1.0);
        slide_.setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(&slide_, &QVariantAnimation::valueChanged, this,
                         [this](const QVariant& v) {
                             progress_ = v.toDouble();
                             // Each animation step recomputes the geometry, because the vertical
                             // offset depends on the progress.
                             place();
                             update();
                         });
        hide();
    }

    const QString& text() const noexcept { return text_; }

    void showText(const QString& text) {
        text_ = text;
        // The font is set again on every show, before place() measures the text with it.
        setFont(uiFont());
        hideTimer_.start();
        const bool wasShown = isVisible();
        // A notice that is already visible keeps its current progress. A replacement arriving
        // mid-slide continues the slide, and one that has already risen stays in place. Without
        // motion, a hidden notice appears at full strength.
        if (uiColors().motion && !wasShown) {
            progress_ = 0;
            slide_.start();
        } else if (!wasShown) {
            progress_ = 1;
        }
        place();
        show();
        raise();
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(progress_);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), Radius, Radius);
        p.fillPath(path, NoticeBack);
        p.setPen(Qt::white);
        const QRect inside = rect().adjusted(PadX, PadY, -PadX, -PadY);
        p.drawText(inside, Qt::AlignCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(text_, Qt::ElideRight, inside.width()));
    }

  private:
    void place() {
        QWidget* window = parentWidget();
        const QFontMetrics metrics(font());
        const int width =
            std::min(metrics.horizontalAdvance(text_) + 2 * PadX, window->width() - 20);
        const int height = metrics.height() + 2 * PadY;
        // Progress 0 puts the notice 8 pixels lower; progress 1 puts it at its resting place.
        const int rise = static_cast<int>((1.0 - progress_) * SlideDistance);
        // Example: in an 800 by 600 window, a 200-pixel text with a 16-pixel font gives 228 by 30,
        // placed at x = 286 and y = 600 - 60 - 30 = 510, plus the rise.
        setGeometry((window->width() - width) / 2, window->height() - BottomSpace - height + rise,
                    width, height);
    }

    QString text_;
    double progress_ = 1;
    QTimer hideTimer_;
    QVariantAnimation slide_;
};

Notice* noticeOf(const QWidget* widget, bool create) {
    if (widget == nullptr) return nullptr;
    QWidget* window = widget->window();
    // Found by name: the area is a plain widget without its own meta-object.
    auto* notice = static_cast<Notice*>(
        window->findChild<QWidget*>(QStringLiteral("cellora-notice"), Qt::FindDirectChildrenOnly));
    // Only showToast creates the notice; currentToast passes false and never makes one.
    if (notice == nullptr && create) notice = new Notice(window);
    return notice;
}

}  // namespace

void showToast(QWidget* window, const QString& text) {
    noticeOf(window, true)->showText(text);
}

QString currentToast(const QWidget* window) {
    const Notice* notice = noticeOf(window, false);
    // A hidden notice reports an empty text.
    return notice != nullptr && notice->isVisible() ? notice->text() : QString();
}

}  // namespace cellora
