// Insert Function: every function of the library, searched by name and chosen by category.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "formula/registry.h"
#include "shell/app.h"
#include "shell/dialogs/dialogs.h"
#include "shell/dialogs/form.h"
#include "shell/main_window.h"
#include "shell/widgets/dialog.h"

namespace cellora {

namespace {

// The order of the category combo after its leading "All" entry. Combo index i maps to
// Categories[i - 1], so this array and the combo must stay in step.
constexpr Category Categories[] = {Category::Logical,    Category::Text, Category::DateTime,
                                   Category::Lookup,     Category::Math, Category::Statistical,
                                   Category::Information};

// Copies the view into an owned string because fromStdU16String takes a std::u16string.
QString q(std::u16string_view s) {
    return QString::fromStdU16String(std::u16string(s));
}

// State shared by the dialog's signal handlers through a shared_ptr. Each connected lambda holds a
// copy, so the struct lives as long as those connections.
struct FunctionForm {
    QLineEdit* search = nullptr;
    QComboBox* category = nullptr;
    QListWidget* list = nullptr;
    QLabel* signature = nullptr;
    QLabel* description = nullptr;
    QString chosen;

    // Rebuilds the list from scratch. Functions with Category::None never appear, and the category
    // filter applies only past index 0. The search is a trimmed, uppercased substring test, so an
    // empty box matches every name. Results are sorted by name code unit by code unit, so ABS
    // comes before AND.
    void fill() {
        list->clear();
        const QString needle = search->text().trimmed().toUpper();
        const int pick = category->currentIndex();  // 0 is All
        std::vector<const FunctionSpec*> shown;
        for (const FunctionSpec& f : FunctionRegistry::instance().all()) {
            if (f.category == Category::None) continue;
            if (pick > 0 && f.category != Categories[pick - 1]) continue;
            if (!q(f.name).contains(needle)) continue;
            shown.push_back(&f);
        }
        std::sort(shown.begin(), shown.end(),
                  [](const FunctionSpec* a, const FunctionSpec* b) { return a->name < b->name; });
        for (const FunctionSpec* f : shown) list->addItem(q(f->name));
    }

    // A name the registry does not know is ignored and leaves the previous choice in place.
    // Otherwise the name is kept and its signature shown, e.g. SUM with a sig of x reads SUM(x).
    void select(const QString& name) {
        const FunctionSpec* f = FunctionRegistry::instance().byName(name.toStdU16String());
        if (!f) return;
        chosen = name;
        signature->setText(name + u'(' + q(f->sig) + u')');
        description->setText(q(f->desc));
    }
};

}  // namespace

void insertFunctionCommand(App& app, const QVariant&) {
    auto form = std::make_shared<FunctionForm>();
    QBoxLayout* column = nullptr;
    QWidget* body = formBody(&column);
    form->search = textField(QStringLiteral("search"), QString());
    form->search->setPlaceholderText(QStringLiteral("Search for a function"));
    column->addWidget(form->search);
    form->category = new QComboBox;
    form->category->setObjectName(QStringLiteral("category"));
    form->category->addItem(QStringLiteral("All"));
    for (Category c : Categories) form->category->addItem(q(categoryName(c)));
    column->addWidget(formRow(QStringLiteral("Category:"), {form->category}));
    form->list = listBox(QStringLiteral("functions"), 180);
    column->addWidget(form->list);
    form->signature = plainLabel(QString());
    QFont bold = form->signature->font();
    bold.setBold(true);
    form->signature->setFont(bold);
    form->description = plainLabel(QString());
    form->description->setWordWrap(true);
    form->description->setMinimumHeight(48);
    form->description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    column->addWidget(form->signature);
    column->addWidget(form->description);
    // The first fill runs before any signal is connected and shows every function.
    form->fill();

    // Both filters refill the list on every change. The value in chosen survives a refill even
    // when its row is filtered out.
    QObject::connect(form->search, &QLineEdit::textChanged, form->search, [form] { form->fill(); });
    QObject::connect(form->category, &QComboBox::currentIndexChanged, form->category,
                     [form] { form->fill(); });
    QObject::connect(form->list, &QListWidget::itemClicked, form->list,
                     [form](QListWidgetItem* item) { form->select(item->text()); });

    // The name goes into the edited formula once the dialog is gone, so that the editor gets
    // the focus back.
    auto accepted = std::make_shared<bool>(false);
    DialogOptions options;
    options.title = QStringLiteral("Insert Function");
    options.width = 440;
    options.content = body;
    options.buttons = {{QStringLiteral("OK"), true,
                        [accepted] {
                            *accepted = true;
                            // Returning false lets OK close the dialog; the insertion itself waits
                            // for onClose.
                            return false;
                        }},
                       {QStringLiteral("Cancel"), false, {}}};
    options.onClose = [&app, form, accepted] {
        // Cancel or closing the window leaves accepted false, and OK with no row clicked leaves
        // chosen empty; in either case nothing is run.
        if (*accepted && !form->chosen.isEmpty()) app.run(QStringLiteral("insertFn"), form->chosen);
    };
    Dialog* dialog = showDialog(&app.window(), std::move(options));
    // Connected after showDialog because it needs the dialog pointer. A double-click selects the
    // row and then presses OK, which sets accepted and closes the dialog.
    QObject::connect(form->list, &QListWidget::itemDoubleClicked, form->list,
                     [form, dialog](QListWidgetItem* item) {
                         form->select(item->text());
                         dialog->press(QStringLiteral("OK"));
                     });
}

}  // namespace cellora
