// Name Manager and New Name.

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/workbook.h"
#include "shell/app.h"
#include "shell/dialogs/dialogs.h"
#include "shell/dialogs/form.h"
#include "shell/main_window.h"
#include "shell/name_box_text.h"
#include "shell/widgets/dialog.h"

namespace cellora {

namespace {

// Copies the view into an owned string because fromStdU16String takes a std::u16string.
QString q(std::u16string_view s) {
    return QString::fromStdU16String(std::u16string(s));
}

// What "Use selection" and a new name start from: the active sheet and the primary range.
QString selectionReference(App& app) {
    // The result is the sheet prefix from sheetPrefix joined to absRectText of the selected
    // rectangle, with no leading =.
    return sheetPrefix(q(app.sheet().name)) + absRectText(app.selRect());
}

// Trims the text and drops one leading =, so "=Sheet1!A1" and "Sheet1!A1" are stored alike; a
// second = stays.
QString withoutEquals(QString text) {
    text = text.trimmed();
    if (text.startsWith(u'=')) text.remove(0, 1);
    return text;
}

// Every change to the names is one whole step, after which formulas read the names again.
void changeNames(App& app, std::u16string_view label, const std::function<void(Workbook&)>& edit) {
    Workbook& wb = app.wb();
    wb.transact(
        label,
        [&] {
            // Dependencies are rebuilt and a full recalculation requested after every edit, since
            // any formula in the workbook may refer to the changed name.
            edit(wb);
            wb.rebuildDeps();
            wb.requestFullRecalc();
        },
        true);
    // The screen refresh is scheduled after the transaction has closed.
    app.scheduleRefresh();
}

}  // namespace

QString sheetPrefix(const QString& name) {
    // A name is plain when it starts with a letter or _ and holds only letters, digits, _ and
    // dots. For example, Sheet1 gives Sheet1!, My Sheet gives 'My Sheet'!, and Q1's gives
    // 'Q1''s'!. A name such as 1Q is quoted too, and an empty name gives ''!.
    bool plain = !name.isEmpty() && (name[0].isLetter() || name[0] == u'_');
    for (QChar ch : name) plain = plain && (ch.isLetterOrNumber() || ch == u'_' || ch == u'.');
    if (plain) return name + u'!';
    return u'\'' + QString(name).replace(QStringLiteral("'"), QStringLiteral("''")) +
           QStringLiteral("'!");
}

// The Refers to field starts at the current selection. The shown dialog is returned to the caller.
Dialog* openNewName(App& app, std::function<void()> added) {
    QBoxLayout* column = nullptr;
    QWidget* body = formBody(&column);
    QLineEdit* name = textField(QStringLiteral("name"), QString());
    QLineEdit* refers = textField(QStringLiteral("refers"), selectionReference(app));
    QLabel* error = errorLine();
    column->addWidget(formRow(QStringLiteral("Name:"), {name}));
    column->addWidget(formRow(QStringLiteral("Refers to:"), {refers}));
    column->addWidget(error);
    name->setMinimumWidth(220);
    refers->setMinimumWidth(220);

    DialogOptions options;
    options.title = QStringLiteral("New Name");
    options.width = 380;
    options.content = body;
    options.buttons = {
        {QStringLiteral("OK"), true,
         [&app, name, refers, error, added] {
             // The name is trimmed before the checks, so surrounding spaces never reach the
             // workbook.
             const QString text = name->text().trimmed();
             const std::u16string key = text.toStdU16String();
             if (!isValidDefinedName(key)) {
                 error->setText(QStringLiteral(
                     "The name is not valid. It must start with a letter or underscore and cannot "
                     "look like a cell reference."));
                 return true;
             }
             const NameRecord* existing = app.wb().getName(key);
             // Only a record without a scope blocks the name; if getName finds one scoped to a
             // sheet, creation goes ahead.
             if (existing && !existing->scope) {
                 error->setText(QStringLiteral("That name already exists."));
                 return true;
             }
             // The target is stored without its leading =.
             const std::u16string target = withoutEquals(refers->text()).toStdU16String();
             changeNames(app, u"Define name", [&](Workbook& wb) { wb.setName(key, target); });
             // added runs before refreshAll, so the Name Manager's table is rebuilt with the new
             // name before the window redraws.
             if (added) added();
             app.refreshAll();
             return false;
         }},
        {QStringLiteral("Cancel"), false, {}},
    };
    return showDialog(&app.window(), std::move(options));
}

void defineNameCommand(App& app, const QVariant&) {
    openNewName(app);
}

namespace {

// The Name Manager's state while it is open: the table and the name chosen in it.
struct NameManager {
    // App is held by reference. The struct lives on through the shared_ptr that the manager's
    // signal lambdas hold.
    explicit NameManager(App& a) : app(a) {}
    App& app;
    QTreeWidget* table = nullptr;
    QLineEdit* refers = nullptr;
    // A copy of the clicked row's record. It is empty until a row is clicked, and empty again
    // after Delete.
    std::optional<NameRecord> chosen;

    void fill() {
        table->clear();
        // The names are sorted with localeAwareCompare, so the order follows the user's locale
        // rather than code units.
        std::vector<NameRecord> names = app.wb().names();
        std::sort(names.begin(), names.end(), [](const NameRecord& a, const NameRecord& b) {
            return QString::localeAwareCompare(q(a.name), q(b.name)) < 0;
        });
        if (names.empty()) {
            // The placeholder row gets no flags, so it cannot be selected and choose ignores
            // clicks on it.
            auto* row = new QTreeWidgetItem(table, {QStringLiteral("No names defined yet.")});
            row->setFlags(Qt::NoItemFlags);
            return;
        }
        for (const NameRecord& n : names) {
            QString shown = q(n.name);
            if (n.scope) {
                const Sheet* sheet = app.wb().sheetById(*n.scope);
                // A scope whose sheet is not found, or is not in the sheet list, shows as the name
                // followed by (?).
                const bool listed = sheet && app.wb().sheetIndex(sheet) >= 0;
                shown += QStringLiteral(" (%1)").arg(listed ? q(sheet->name) : QStringLiteral("?"));
            }
            auto* row = new QTreeWidgetItem(table, {shown, q(n.refers)});
            // Column 0 keeps the bare name in UserRole, because the shown text may carry the sheet
            // suffix. Column 1 keeps the scope id, or an invalid QVariant for a name without a
            // scope.
            row->setData(0, Qt::UserRole, QVariant::fromValue(q(n.name)));
            row->setData(1, Qt::UserRole, n.scope ? QVariant(*n.scope) : QVariant());
        }
    }

    void choose(QTreeWidgetItem* row) {
        // Ignores a null row and the unselectable placeholder.
        if (!row || !(row->flags() & Qt::ItemIsSelectable)) return;
        const QVariant scope = row->data(1, Qt::UserRole);
        // The record is rebuilt from the row: the name from the stored data, the target from the
        // visible text, and the scope from the stored id when valid, so a row stored with id 3
        // yields scope 3.
        chosen = NameRecord{row->data(0, Qt::UserRole).toString().toStdU16String(),
                            row->text(1).toStdU16String(),
                            scope.isValid() ? std::optional<int32_t>(scope.toInt()) : std::nullopt};
        refers->setText(row->text(1));
    }
};

}  // namespace

void nameManagerCommand(App& app, const QVariant&) {
    auto state = std::make_shared<NameManager>(app);
    QBoxLayout* column = nullptr;
    QWidget* body = formBody(&column);
    auto* add = new QPushButton(QStringLiteral("New…"));
    auto* remove = new QPushButton(QStringLiteral("Delete"));
    add->setObjectName(QStringLiteral("new"));
    remove->setObjectName(QStringLiteral("delete"));
    column->addWidget(formRow(QString(), {add, remove}));

    state->table = new QTreeWidget;
    state->table->setObjectName(QStringLiteral("names"));
    state->table->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Refers To")});
    state->table->setRootIsDecorated(false);
    state->table->setFixedHeight(220);
    state->table->header()->setSectionResizeMode(QHeaderView::Stretch);
    column->addWidget(state->table);

    column->addWidget(plainLabel(QStringLiteral("Refers to:")));
    state->refers = textField(QStringLiteral("refers"), QString());
    auto* useSelection = new QPushButton(QStringLiteral("Use selection"));
    useSelection->setObjectName(QStringLiteral("useSelection"));
    useSelection->setToolTip(QStringLiteral("Use current selection"));
    auto* apply = new QPushButton(QStringLiteral("Apply"));
    apply->setObjectName(QStringLiteral("apply"));
    auto* referRow = new QWidget;
    auto* referLayout = new QHBoxLayout(referRow);
    referLayout->setContentsMargins(0, 0, 0, 0);
    referLayout->addWidget(state->refers, 1);
    referLayout->addWidget(useSelection);
    referLayout->addWidget(apply);
    column->addWidget(referRow);
    state->fill();

    QObject::connect(state->table, &QTreeWidget::itemClicked, state->table,
                     [state](QTreeWidgetItem* row) { state->choose(row); });
    QObject::connect(useSelection, &QPushButton::clicked, useSelection,
                     [state] { state->refers->setText(selectionReference(state->app)); });
    QObject::connect(apply, &QPushButton::clicked, apply, [state] {
        // Apply and Delete do nothing until a row has been chosen.
        if (!state->chosen) return;
        const NameRecord n = *state->chosen;
        const std::u16string refers = withoutEquals(state->refers->text()).toStdU16String();
        changeNames(state->app, u"Edit name",
                    [&](Workbook& wb) { wb.setName(n.name, refers, n.scope); });
        state->fill();
    });
    QObject::connect(remove, &QPushButton::clicked, remove, [state] {
        if (!state->chosen) return;
        const NameRecord n = *state->chosen;
        changeNames(state->app, u"Delete name",
                    [&](Workbook& wb) { wb.deleteName(n.name, n.scope); });
        // The choice is dropped after deletion, so a second Delete press does nothing.
        state->chosen.reset();
        state->refers->clear();
        state->fill();
    });
    QObject::connect(add, &QPushButton::clicked, add,
                     [state] { openNewName(state->app, [state] { state->fill(); }); });

    DialogOptions options;
    options.title = QStringLiteral("Name Manager");
    options.width = 520;
    options.content = body;
    options.buttons = {{QStringLiteral("Close"), true, {}}};
    showDialog(&app.window(), std::move(options));
}

}  // namespace cellora
