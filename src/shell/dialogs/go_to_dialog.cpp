// Go To: a reference or a defined name, through the same routine as the name box.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/workbook.h"
#include "shell/app.h"
#include "shell/dialogs/dialogs.h"
#include "shell/dialogs/form.h"
#include "shell/go_to.h"
#include "shell/main_window.h"
#include "shell/widgets/dialog.h"

namespace cellora {

void goToCommand(App& app, const QVariant&) {
    QBoxLayout* column = nullptr;
    QWidget* body = formBody(&column);
    column->addWidget(plainLabel(QStringLiteral("Reference:")));
    QLineEdit* reference = textField(QStringLiteral("reference"), QString());
    column->addWidget(reference);
    column->addWidget(plainLabel(QStringLiteral("Go to:")));
    QListWidget* names = listBox(QStringLiteral("names"), 120);
    for (const NameRecord& n : app.wb().names()) names->addItem(QString::fromStdU16String(n.name));
    column->addWidget(names);
    QObject::connect(names, &QListWidget::itemClicked, reference,
                     [reference](QListWidgetItem* item) { reference->setText(item->text()); });

    // Where to go is decided once the dialog has closed, so that a message about a bad
    // reference does not sit on top of it.
    auto target = std::make_shared<std::optional<QString>>();
    DialogOptions options;
    options.title = QStringLiteral("Go To");
    options.width = 340;
    options.content = body;
    options.buttons = {{QStringLiteral("OK"), true,
                        [target, reference] {
                            *target = reference->text();
                            return false;
                        }},
                       {QStringLiteral("Cancel"), false, {}}};
    options.onClose = [&app, target] {
        if (*target) goToText(app, **target);
    };
    showDialog(&app.window(), std::move(options));
}

}  // namespace cellora
