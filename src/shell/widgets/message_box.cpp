// The message box and the one-line prompt: modal dialogs that wait for their answer in a local
// event loop. The responder, when installed, answers them before anything is built.

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "shell/widgets/dialog.h"
#include "shell/widgets/dialog_internal.h"
#include "shell/widgets/text_block.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

// The dialog widths in pixels, passed as options.width.
constexpr int MessageWidth = 380;
constexpr int PromptWidth = 360;

// Runs a local event loop until the dialog has closed (or gone with its window).
void waitFor(Dialog* dialog, std::function<void()>& onClose) {
    QEventLoop loop;
    // The guard notices whether the dialog was destroyed before the loop starts.
    QPointer<Dialog> guard(dialog);
    // `onClose` is the caller's `closed`, which the dialog's close handler forwards to. It
    // captures the local loop by reference, which is why it is cleared before waitFor returns.
    onClose = [&loop] { loop.quit(); };
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    // If the dialog is already closed or gone, exec is skipped, so it never waits for a quit that
    // has already happened.
    if (guard != nullptr && !guard->isClosed()) loop.exec();
    onClose = nullptr;
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont());
    return label;
}

}  // namespace

QString showMessage(QWidget* window, const QString& title, const QString& text,
                    const QStringList& buttons) {
    // With no buttons there is a single OK. Example: buttons {Save, Discard, Cancel} closed with
    // Escape answer Cancel.
    const QStringList labels = buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
    // Closing any way but a button (Escape, the close cross) answers the last label.
    return askMessage(window, title, text, labels).value_or(labels.last());
}

std::optional<QString> askMessage(QWidget* window, const QString& title, const QString& text,
                                  const QStringList& buttons) {
    const QStringList labels = buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
    // An installed responder answers without building any widget; when it gives no answer, the
    // real dialog is shown instead.
    if (const DialogResponder& responder = dialogResponder()) {
        const auto answer = responder({DialogRequest::Kind::Message, title, text, labels});
        if (answer) {
            // A label that is not one of the buttons is treated like closing without a button.
            if (labels.contains(answer->label)) return answer->label;
            return std::nullopt;
        }
    }

    std::optional<QString> result;
    std::function<void()> closed;
    DialogOptions options;
    options.title = title;
    options.width = MessageWidth;
    options.content = new TextBlock(text);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // Each button's action captures its own copy of the label, so it records the text of the
        // button that was pressed.
        const QString label = labels[i];
        options.buttons.push_back({label, i == 0, [&result, label] {
                                       result = label;
                                       // Returning false lets the dialog close; the prompt's OK
                                       // returns true on a refusal so that it stays open with the
                                       // error shown.
                                       return false;
                                   }});
    }
    // `closed` is empty until waitFor assigns it, so a close before the wait starts does nothing
    // here.
    options.onClose = [&closed] {
        if (closed) closed();
    };
    waitFor(openDialog(window, std::move(options)), closed);
    // Stays empty when the dialog closed without a button.
    return result;
}

std::optional<QString> showPrompt(
    QWidget* window, const QString& title, const QString& label, const QString& start,
    const std::function<std::optional<QString>(const QString&)>& validate) {
    if (const DialogResponder& responder = dialogResponder()) {
        const auto answer = responder({DialogRequest::Kind::Prompt,
                                       title,
                                       label,
                                       {QStringLiteral("OK"), QStringLiteral("Cancel")}});
        if (answer) {
            // An answer the prompt would refuse cannot be accepted: it counts as cancelled.
            if (answer->text && validate && validate(*answer->text)) return std::nullopt;
            // An answer without text means the prompt was cancelled.
            return answer->text;
        }
    }

    // The content has no parent here; it is handed to the dialog through options.content.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(plainLabel(label, content));
    auto* field = new QLineEdit(start, content);
    field->setFont(uiFont());
    column->addWidget(field);
    QLabel* error = plainLabel(QString(), content);
    error->setObjectName(QStringLiteral("error"));
    error->setWordWrap(true);
    // An empty error label keeps one line of height, so the layout does not jump when a refusal
    // appears.
    error->setMinimumHeight(error->fontMetrics().height());
    QPalette red = error->palette();
    red.setColor(QPalette::WindowText, uiColors().error);
    error->setPalette(red);
    column->addWidget(error);

    std::optional<QString> result;
    std::function<void()> closed;
    DialogOptions options;
    options.title = title;
    options.width = PromptWidth;
    options.content = content;
    // `validate` is captured by reference; this is sound because waitFor blocks until the dialog
    // has closed, while showPrompt's arguments are still alive.
    options.buttons.push_back({QStringLiteral("OK"), true, [&result, field, error, &validate] {
                                   const QString text = field->text();
                                   if (validate) {
                                       if (std::optional<QString> refusal = validate(text)) {
                                           error->setText(*refusal);
                                           return true;
                                       }
                                   }
                                   result = text;
                                   return false;
                               }});
    // Cancel has no action, so the result stays empty.
    options.buttons.push_back({QStringLiteral("Cancel"), false, {}});
    options.onClose = [&closed] {
        if (closed) closed();
    };
    waitFor(openDialog(window, std::move(options)), closed);
    return result;
}

}  // namespace cellora
