/*
 * Draws dialogs inside their owning window instead of as separate top-level windows. Each window
 * has one DialogHost, kept as a named direct child of the window, which holds a stack of open
 * dialogs. While that stack is not empty, the host filters the application's events: it sends
 * Escape and Enter to the topmost dialog and re-places every dialog when the window resizes.
 * DialogHost::open builds a Dialog (on a Backdrop when modal), pushes it, places it, then shows
 * and focuses it. Dialog::runButton runs a button's action and closes the dialog. closeDialog
 * unregisters the dialog, deletes it later, runs onClose and restores focus. showDialog first asks
 * the process-wide responder, and when it answers, builds a hidden dialog and presses the answer
 * from the event loop.
 */
#include "shell/widgets/dialog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <exception>

#include "shell/widgets/dialog_internal.h"
#include "shell/widgets/menu.h"
#include "shell/widgets/popup_frame.h"
#include "shell/widgets/push_button.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

// MinWidth is both the narrowest a dialog gets and the least room place() assumes, even in a
// narrower window.
constexpr int MinWidth = 300;
constexpr int TopSpace = 70;    // from the window's top edge
constexpr int RightSpace = 60;  // a modeless dialog from the window's right edge
constexpr int SideRoom = 20;    // the window width a dialog leaves free at least
constexpr int BottomRoom = 90;  // and the window height
constexpr int BodySpace = 12;
constexpr int ButtonGap = 8;
constexpr int TitleHeight = 36;
// The clean-up timer runs 50 ms after the shake should have ended, to force the dialog back to its
// rest position.
constexpr int ShakeMs = 250;
constexpr int ShakeEndMs = 300;

// Covers the window in black at 30% under a modal dialog; a press on it shakes the dialog.
class Backdrop : public QWidget {
  public:
    // The backdrop takes the window's size only here; place() keeps it matched when the window
    // resizes.
    explicit Backdrop(QWidget* window) : QWidget(window) {
        setGeometry(window->rect());
        setFocusPolicy(Qt::NoFocus);
    }
    std::function<void()> pressed;

  protected:
    // Alpha 77 out of 255 is about 30% black.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 77)); }
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (pressed) pressed();
    }
    // The wheel is swallowed so the sheet under a modal dialog does not scroll.
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
};

// The title bar's bottom rule.
class TitleBar : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), uiColors().softBorder);
    }
};

// A push or tool button: check boxes and radio buttons are fields, not buttons.
QAbstractButton* plainButton(QWidget* w) {
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w))
        return static_cast<QAbstractButton*>(w);
    return nullptr;
}

// Enter from these stays theirs: a new line, a pressed button, a chosen list entry.
bool keepsEnter(QWidget* origin, const QWidget* dialog) {
    // Walks from origin up to, but not including, the dialog, so a child widget inside a combo box
    // or text editor also keeps Enter.
    for (QWidget* w = origin; w != nullptr && w != dialog; w = w->parentWidget()) {
        if (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
            qobject_cast<QComboBox*>(w) || plainButton(w))
            return true;
    }
    return false;
}

// These are the widget kinds focusFirst may focus first; buttons, check boxes and labels never
// are.
bool takesFirstFocus(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

// A function-local static holds one responder for the whole process, built on first use.
DialogResponder& responderSlot() {
    static DialogResponder responder;
    return responder;
}

}  // namespace

// The dialogs of one window, topmost last. While any is open it takes Escape and Enter for the
// topmost one before anything else sees them, and keeps the dialogs placed as the window resizes.
class DialogHost : public QObject {
  public:
    // The host is found by its object name among the window's direct children. With create false,
    // a window that never had a dialog gives null.
    static DialogHost* of(const QWidget* widget, bool create) {
        if (widget == nullptr) return nullptr;
        QWidget* window = widget->window();
        auto* host = static_cast<DialogHost*>(window->findChild<QObject*>(
            QStringLiteral("cellora-dialog-host"), Qt::FindDirectChildrenOnly));
        if (host == nullptr && create) host = new DialogHost(window);
        return host;
    }

    // The previous focus is taken before build creates any widgets. A modal dialog is a child of
    // its backdrop, so deleting the backdrop deletes the dialog too.
    Dialog* open(DialogOptions options, bool visible) {
        closeMenus(window_);
        const bool modeless = options.modeless;
        QWidget* parent = window_;
        Backdrop* backdrop = nullptr;
        if (!modeless) {
            backdrop = new Backdrop(window_);
            parent = backdrop;
        }
        auto* dialog = new Dialog(parent);
        dialog->backdrop_ = backdrop;
        dialog->focusBefore_ = QApplication::focusWidget();
        dialog->build(std::move(options));
        if (backdrop != nullptr) backdrop->pressed = [dialog] { dialog->shake(); };
        stack_.emplace_back(dialog);
        // The application-wide filter is installed only when the first dialog is pushed, and
        // remove() takes it off after the last.
        if (stack_.size() == 1) qApp->installEventFilter(this);
        dialog->place();
        // Hidden dialogs, which showDialog creates for the responder, get no shadow, no backdrop
        // showing and no focus.
        if (!visible) return dialog;
        DropShadow::attach(dialog);
        if (backdrop != nullptr) {
            backdrop->show();
            backdrop->raise();
        }
        dialog->show();
        dialog->raise();
        dialog->focusFirst();
        return dialog;
    }

    void remove(Dialog* dialog) {
        // This also drops entries whose dialogs have already been deleted, since their QPointers
        // read as null.
        std::erase_if(stack_, [dialog](const QPointer<Dialog>& d) { return d == dialog || !d; });
        if (stack_.empty()) qApp->removeEventFilter(this);
    }

    std::vector<Dialog*> dialogs() const {
        std::vector<Dialog*> open;
        for (const auto& d : stack_) {
            // Closed dialogs waiting for deleteLater are left out, so they never receive keys or
            // get placed.
            if (d != nullptr && !d->isClosed()) open.push_back(d);
        }
        return open;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false lets the window handle its own resize as usual.
        if (watched == window_ && event->type() == QEvent::Resize) {
            for (Dialog* d : dialogs()) d->place();
            return false;
        }
        // ShortcutOverride is handled too, so that a shortcut bound to Escape or Enter cannot fire
        // before the dialog sees the key.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Keys from other windows, or pressed while a menu is open, are passed through untouched.
        if (widget == nullptr || widget->window() != window_ || menusOpen(window_)) return false;
        const std::vector<Dialog*> open = dialogs();
        if (open.empty()) return false;
        Dialog* top = open.back();

        // A key comes from the focus widget; one sent elsewhere comes from its receiver.
        QWidget* focus = QApplication::focusWidget();
        QWidget* origin =
            focus != nullptr && (focus == widget || widget->isAncestorOf(focus)) ? focus : widget;
        // A modal topmost dialog takes the keys from anywhere in its window; a modeless one takes
        // only the keys that come from inside itself.
        if (top->isModeless() && origin != top && !top->isAncestorOf(origin)) return false;

        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is removed so the keypad's Enter counts as a plain Enter.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool escape = key->key() == Qt::Key_Escape && mods == Qt::NoModifier;
        const bool enterKey =
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
        if (enterKey && event->type() == QEvent::KeyPress) {
            // A focused button takes Enter as a click, whoever made it.
            if (QAbstractButton* button = plainButton(origin); button && button->isEnabled()) {
                button->click();
                return true;
            }
        }
        const bool enter = enterKey && !keepsEnter(origin, top);
        if (!escape && !enter) return false;
        event->accept();
        // Accepting the ShortcutOverride makes Qt deliver it as a KeyPress, and the action runs on
        // that KeyPress, so it happens only once.
        if (event->type() == QEvent::ShortcutOverride) return true;
        if (escape) {
            top->closeDialog();
        } else {
            top->pressPrimary();
        }
        return true;
    }

  private:
    // Being parented to the window makes the host live exactly as long as the window; the window
    // filter is how it sees resizes.
    explicit DialogHost(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QStringLiteral("cellora-dialog-host"));
        window->installEventFilter(this);
    }

    QWidget* window_;
    std::vector<QPointer<Dialog>> stack_;
};

Dialog::Dialog(QWidget* parent) : QWidget(parent) {
    setFont(uiFont());
    setPalette(uiPalette());
    // Mouse events stop at the dialog, so a click inside it never reaches the backdrop, which
    // would shake it.
    setAttribute(Qt::WA_NoMousePropagation);
    hide();
}

const QString& Dialog::title() const noexcept {
    return title_;
}

bool Dialog::isModeless() const noexcept {
    return modeless_;
}

QWidget* Dialog::content() const noexcept {
    return content_;
}

void Dialog::build(DialogOptions options) {
    title_ = options.title;
    modeless_ = options.modeless;
    width_ = std::max(MinWidth, options.width);
    onClose_ = std::move(options.onClose);
    buttons_ = std::move(options.buttons);
    // With no buttons given, there is one primary "OK" with no action, so pressing it just closes
    // the dialog.
    if (buttons_.empty()) buttons_.push_back({QStringLiteral("OK"), true, {}});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    titleBar_ = new TitleBar(this);
    titleBar_->setFixedHeight(TitleHeight);
    auto* titleRow = new QHBoxLayout(titleBar_);
    titleRow->setContentsMargins(BodySpace, 0, 4, 0);
    auto* titleLabel = new QLabel(title_, titleBar_);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(uiFont(13, QFont::DemiBold));
    // A long title is cut at the dialog's width rather than widening it.
    titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(titleLabel, 1);
    closeButton_ = new CloseButton(titleBar_);
    connect(closeButton_, &QAbstractButton::clicked, this, &Dialog::closeDialog);
    titleRow->addWidget(closeButton_);
    column->addWidget(titleBar_);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    body_ = new QWidget(scroll_);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(BodySpace, BodySpace, BodySpace, BodySpace);
    content_ = options.content != nullptr ? options.content : new QWidget;
    bodyLayout->addWidget(content_);
    scroll_->setWidget(body_);
    // The body's layout requests go to eventFilter, which re-sizes the dialog when its content
    // changes.
    body_->installEventFilter(this);
    // The dialog paints the panel; the scroll area would fill in the window colour.
    body_->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    footer_ = new QWidget(this);
    auto* buttonRow = new QHBoxLayout(footer_);
    buttonRow->setContentsMargins(BodySpace, 0, BodySpace, BodySpace);
    buttonRow->setSpacing(ButtonGap);
    buttonRow->addStretch(1);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new PushButton(buttons_[i].label, buttons_[i].primary, footer_);
        // Each click passes the button's index, and runButton looks up the action by that index.
        connect(button, &QAbstractButton::clicked, this, [this, i] { runButton(i); });
        buttonRow->addWidget(button);
        buttonWidgets_.push_back(button);
    }
    column->addWidget(footer_);
}

QAbstractButton* Dialog::button(const QString& label) const {
    for (QAbstractButton* b : buttonWidgets_) {
        if (b->text() == label) return b;
    }
    return nullptr;
}

// Runs the action by label directly, not through the button widget; the first matching label wins.
bool Dialog::press(const QString& label) {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].label == label) {
            runButton(i);
            return true;
        }
    }
    return false;
}

// The first primary button is pressed; with no primary button, Enter does nothing.
void Dialog::pressPrimary() {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].primary) return runButton(i);
    }
}

void Dialog::runButton(std::size_t index) {
    if (closed_ || index >= buttons_.size()) return;
    // A copy: the action may close the dialog and the dialog may go while it runs.
    const std::function<bool()> action = buttons_[index].onClick;
    // The QPointer shows whether the action deleted the dialog.
    QPointer<Dialog> self(this);
    bool stay = false;
    if (action) {
        QString failure;
        bool failed = false;
        try {
            stay = action();
        } catch (const std::exception& e) {
            failed = true;
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failed = true;
        }
        // For a non-standard exception, failure stays empty and the message shows only the generic
        // text. Either way the dialog stays open.
        if (failed) {
            QWidget* window = self != nullptr ? self->window() : nullptr;
            if (window != nullptr) {
                showMessage(window, QStringLiteral("Cellora"),
                            QStringLiteral("Something went wrong.\n\n") + failure);
            }
            return;
        }
    }
    // The dialog closes only if it still exists and the action was missing or returned false.
    if (self != nullptr && !stay) self->closeDialog();
}

void Dialog::closeDialog() {
    if (closed_) return;
    // closed_ is set first, so a call made again from onClose, or from a queued press, returns at
    // once.
    closed_ = true;
    if (DialogHost* host = DialogHost::of(this, false)) host->remove(this);
    if (shaking_ != nullptr) shaking_->stop();
    hide();
    // For a modal dialog the backdrop is deleted, which takes the dialog with it; deleteLater lets
    // the callers still on the stack finish.
    QWidget* doomed = backdrop_ != nullptr ? backdrop_ : this;
    doomed->hide();
    doomed->deleteLater();
    if (onClose_) {
        // The callback is moved out and cleared before it runs, so it runs only once even if it
        // closes the dialog again.
        const std::function<void()> onClose = std::move(onClose_);
        onClose_ = nullptr;
        onClose();
    }
    if (focusBefore_ != nullptr) focusBefore_->setFocus(Qt::OtherFocusReason);
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
    // Several layout requests in one pass, such as adding many rows, become a single queued
    // place().
    if (watched == body_ && event->type() == QEvent::LayoutRequest && !placeQueued_ && !closed_) {
        placeQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            placeQueued_ = false;
            if (!closed_) place();
        });
    }
    return QWidget::eventFilter(watched, event);
}

// Example: a 1000×700 window, width_ 380 and content minimum 200 give contentMin 200 + 24 + 2 =
// 226 and width min(max(380, 226), 980) = 380. A modal dialog sits at x = (1000 − 380) / 2 = 310;
// a modeless one at 1000 − 60 − 380 = 560. Height is capped at max(120, 610).
void Dialog::place() {
    QWidget* window = this->window();
    const int room = std::max(MinWidth, window->width() - SideRoom);
    const int contentMin = content_->minimumSizeHint().width() + 2 * BodySpace + 2;
    const int width = std::min(std::max(width_, contentMin), room);

    QLayout* inner = body_->layout();
    inner->activate();
    // The 2 pixels are the layout's 1-pixel margins on the left and right.
    const int bodyWidth = width - 2;
    const int bodyHeight = inner->hasHeightForWidth() ? inner->totalHeightForWidth(bodyWidth)
                                                      : inner->totalSizeHint().height();
    // The 2 pixels are the top and bottom margins, added to the title bar, the body and the
    // footer.
    const int natural = 2 + TitleHeight + bodyHeight + footer_->layout()->totalSizeHint().height();
    const int height = std::min(natural, std::max(120, window->height() - BottomRoom));
    resize(width, height);

    if (backdrop_ != nullptr) backdrop_->setGeometry(window->rect());
    const int x = modeless_ ? window->width() - RightSpace - width : (window->width() - width) / 2;
    restX_ = std::max(SideRoom / 2, x);
    // During a shake only restX_ is updated; the shake's end moves the dialog back there.
    if (shaking_ == nullptr || shaking_->state() != QAbstractAnimation::Running)
        move(restX_, TopSpace);
}

void Dialog::focusFirst() {
    QWidget* first = nullptr;
    QList<QWidget*> candidates = content_->findChildren<QWidget*>();
    // The content widget itself is tried first, then its descendants in findChildren order.
    candidates.prepend(content_);
    for (QWidget* w : candidates) {
        if (takesFirstFocus(w) && w->isEnabled() && w->isVisibleTo(this) &&
            w->focusPolicy() != Qt::NoFocus) {
            first = w;
            break;
        }
    }
    if (first != nullptr) {
        first->setFocus(Qt::OtherFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(first)) line->selectAll();
        return;
    }
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // With no field to focus, the primary button gets the focus; with no primary button,
        // nothing does.
        if (buttons_[i].primary) return buttonWidgets_[i]->setFocus(Qt::OtherFocusReason);
    }
}

void Dialog::shake() {
    // With motion turned off, pressing the backdrop does nothing.
    if (!uiColors().motion) return;
    if (shaking_ == nullptr) {
        shaking_ = new QVariantAnimation(this);
        shaking_->setDuration(ShakeMs);
        shaking_->setStartValue(0);
        shaking_->setKeyValueAt(0.2, -4);
        shaking_->setKeyValueAt(0.4, 4);
        shaking_->setKeyValueAt(0.6, -4);
        shaking_->setKeyValueAt(0.8, 4);
        shaking_->setEndValue(0);
        connect(shaking_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& dx) { move(restX_ + dx.toInt(), y()); });
    }
    // A press during a shake restarts it from the beginning instead of adding offsets.
    shaking_->stop();
    shaking_->start();
    QTimer::singleShot(ShakeEndMs, this, [this] {
        if (shaking_->state() == QAbstractAnimation::Running) shaking_->stop();
        move(restX_, y());
    });
}

void Dialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPanel(p, rect());
}

// The host is created on demand, and the dialog is always shown.
Dialog* openDialog(QWidget* window, DialogOptions options) {
    return DialogHost::of(window, true)->open(std::move(options), true);
}

const DialogResponder& dialogResponder() {
    return responderSlot();
}

void setDialogResponder(DialogResponder responder) {
    responderSlot() = std::move(responder);
}

Dialog* showDialog(QWidget* window, DialogOptions options) {
    const DialogResponder& responder = dialogResponder();
    if (!responder) return openDialog(window, std::move(options));

    // Lists the labels the dialog will offer, using "OK" when none are given, the same default
    // build() applies.
    DialogRequest request{DialogRequest::Kind::Dialog, options.title, {}, {}};
    for (const DialogButton& b : options.buttons) request.buttons << b.label;
    if (request.buttons.isEmpty()) request.buttons << QStringLiteral("OK");
    const std::optional<DialogAnswer> answer = responder(request);
    if (!answer) return openDialog(window, std::move(options));

    // Built but never shown; the answer is pressed once the caller has the dialog in hand. A
    // dialog the press leaves open is closed, so that no hidden dialog holds the window.
    Dialog* dialog = DialogHost::of(window, true)->open(std::move(options), false);
    const QString label = answer->label;
    // The dialog is the timer's context, so the press is dropped if the dialog is deleted first.
    // An empty label presses nothing and just closes the dialog.
    QTimer::singleShot(0, dialog, [dialog, label] {
        if (!label.isEmpty()) dialog->press(label);
        if (!dialog->isClosed()) dialog->closeDialog();
    });
    return dialog;
}

std::vector<Dialog*> openDialogs(const QWidget* window) {
    const DialogHost* host = DialogHost::of(window, false);
    return host != nullptr ? host->dialogs() : std::vector<Dialog*>{};
}

// True as soon as any open dialog in the window is modal.
bool modalOpen(const QWidget* window) {
    for (const Dialog* d : openDialogs(window)) {
        if (!d->isModeless()) return true;
    }
    return false;
}

}  // namespace cellora
