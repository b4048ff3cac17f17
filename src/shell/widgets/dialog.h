#pragma once
// The dialog frame, the message box and the one-line prompt. Dialogs are drawn inside the window
// that owns them: a modal one on a backdrop that covers the window (black at 30%), centred 70
// pixels from the top; a modeless one at the right without a backdrop. Only the topmost dialog
// handles keys: Escape closes it, Enter presses its primary button (not from a multi-line field,
// a button or a drop-down list).
//
// showMessage and showPrompt wait for the answer in a local event loop and return it. Tests and
// automation answer them without showing anything through setDialogResponder.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QScrollArea;
class QVariantAnimation;

namespace cellora {

struct DialogButton {
    QString label;
    bool primary = false;
    // Runs when the button is pressed; returning true keeps the dialog open. A throw shows
    // "Something went wrong." with the message, and the dialog stays open. Absent: just close.
    std::function<bool()> onClick;
};

struct DialogOptions {
    QString title;
    QWidget* content = nullptr;         // owned by the dialog from here on
    std::vector<DialogButton> buttons;  // empty: one primary "OK"
    int width = 0;                      // at least 300
    bool modeless = false;
    std::function<void()> onClose;  // runs once, when the dialog is gone
};

class Dialog : public QWidget {
    Q_OBJECT
  public:
    const QString& title() const noexcept;
    // Presses the button with this label as a click would; false when there is none.
    bool press(const QString& label);
    // Closes the dialog once: removed, onClose run, focus returned to where it was.
    void closeDialog();
    bool isModeless() const noexcept;
    bool isClosed() const noexcept { return closed_; }
    QWidget* content() const noexcept;
    // The footer button with this label, and the title bar's close cross (for tests).
    QAbstractButton* button(const QString& label) const;
    QAbstractButton* closeButton() const noexcept { return closeButton_; }

  protected:
    explicit Dialog(QWidget* parent);
    friend class DialogHost;
    void paintEvent(QPaintEvent* event) override;
    // The body asks for a new layout when its content grows or shrinks (a dialog adds a row):
    // the dialog then takes the size the content wants, within the window.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build(DialogOptions options);
    void runButton(std::size_t index);
    void pressPrimary();
    // Sizes the dialog for the window and puts it in its place (centred, or at the right).
    void place();
    void focusFirst();
    // A press on the backdrop: the dialog shakes sideways and stays.
    void shake();

    QString title_;
    QWidget* content_ = nullptr;
    std::vector<DialogButton> buttons_;
    std::vector<QAbstractButton*> buttonWidgets_;
    QAbstractButton* closeButton_ = nullptr;
    QWidget* titleBar_ = nullptr;
    QWidget* body_ = nullptr;  // the content with its margins
    QScrollArea* scroll_ = nullptr;
    QWidget* footer_ = nullptr;
    QWidget* backdrop_ = nullptr;
    QVariantAnimation* shaking_ = nullptr;
    int width_ = 300;
    int restX_ = 0;
    bool modeless_ = false;
    bool closed_ = false;
    bool placeQueued_ = false;
    std::function<void()> onClose_;
    QPointer<QWidget> focusBefore_;
};

// Opens a dialog in `window` (closing every open menu first) and returns it; it deletes itself
// when closed.
Dialog* showDialog(QWidget* window, DialogOptions options);
// Message box 380 pixels wide; gives the label of the pressed button, the last label when closed
// any other way (Escape, the close button). Buttons default to {"OK"}; the first is primary.
QString showMessage(QWidget* window, const QString& title, const QString& text,
                    const QStringList& buttons = {});
// The message box for the few questions where closing it without a button must not count as
// pressing the last one: nothing then (Escape, the close button, the window going away).
std::optional<QString> askMessage(QWidget* window, const QString& title, const QString& text,
                                  const QStringList& buttons);
// One-line prompt 360 pixels wide with "OK" and "Cancel". OK calls `validate` with the text; a
// message it returns is shown in the error line and the prompt stays. Gives the accepted text, or
// nothing when cancelled or closed.
std::optional<QString> showPrompt(
    QWidget* window, const QString& title, const QString& label, const QString& start,
    const std::function<std::optional<QString>(const QString&)>& validate = {});

// The dialogs open in a window, topmost last.
std::vector<Dialog*> openDialogs(const QWidget* window);
// Whether a modal dialog is open: the controller ignores shortcuts then.
bool modalOpen(const QWidget* window);

// Automatic answers. While a responder is installed, every message box, prompt and dialog asks
// it first; returning nothing shows it as usual. For a message box it gives the label to answer
// (one not offered, or "", answers as Escape would: the last label); nothing is built. For a
// prompt it gives the text to accept (an empty optional inside: cancel); a text `validate`
// refuses counts as cancelled; nothing is built. For a dialog built with showDialog it gives the
// label of the button to press, or "" to close it as Escape would: the dialog is built but never
// shown, and the press comes from the event loop right after showDialog returns (so the caller
// holds the dialog first); a dialog still open after the press is closed.
struct DialogRequest {
    enum class Kind { Message, Prompt, Dialog } kind;
    QString title;
    QString text;         // the message, or the prompt's label
    QStringList buttons;  // the labels offered
};
struct DialogAnswer {
    QString label;                // button to press (Message, Dialog); "" closes the dialog
    std::optional<QString> text;  // the prompt's text; nothing cancels
};
using DialogResponder = std::function<std::optional<DialogAnswer>(const DialogRequest&)>;
void setDialogResponder(DialogResponder responder);

}  // namespace cellora
