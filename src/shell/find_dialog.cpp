/*
 * Builds the modeless Find and Find and Replace dialogs and the search steps their buttons run.
 * Every option widget writes straight into app.findState, and each button first copies the typed
 * text there too, so findNext, replaceOne, replaceAll and findAllCount read only that shared state
 * and keep working with no dialog open. Each search runs findAll again over the workbook rather
 * than keeping an earlier result. At most one dialog is tracked: opening another closes the one
 * already showing.
 */
#include "shell/find_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/workbook.h"
#include "format/number_format.h"
#include "grid/grid.h"
#include "shell/app.h"
#include "shell/dialogs/form.h"
#include "shell/main_window.h"
#include "shell/selection_stats.h"
#include "shell/widgets/dialog.h"
#include "tools/find.h"

namespace cellora {

namespace {

// Caps the rows in the results list; the status line still reports the full count.
constexpr int ListedMatches = 2000;

// Becomes null by itself when the dialog object is destroyed.
QPointer<Dialog> openFind;

// Copies the shared state into the search engine's options, converting the text to UTF-16.
FindOptions optionsOf(const FindState& s) {
    FindOptions o;
    o.what = s.what.toStdU16String();
    o.matchCase = s.matchCase;
    o.wholeCell = s.wholeCell;
    o.inFormulas = s.inFormulas;
    o.allSheets = s.allSheets;
    o.byRows = s.byRows;
    return o;
}

// The match's sheet is made active first, so that the selection and the scroll apply to that
// sheet.
void goToMatch(App& app, const FindMatch& m) {
    app.setActiveSheet(*const_cast<Sheet*>(m.sheet));
    app.grid().select(m.r, m.c);
    app.grid().scrollIntoView(m.r, m.c);
}

// Only n == 1 takes the singular: plural(1, "", "s") gives "" for "1 cell", while 0 and 2 give
// "s".
QString plural(int64_t n, const char* one, const char* many) {
    return QString::fromLatin1(n == 1 ? one : many);
}

// Shared through a shared_ptr by every slot lambda, so it lives as long as the connections that
// capture it.
struct FindForm {
    explicit FindForm(App& a) : app(a) {}
    App& app;
    QLineEdit* what = nullptr;
    QLineEdit* with = nullptr;  // null in the Find form
    QLabel* status = nullptr;
    QListWidget* results = nullptr;
    std::vector<FindMatch> listed;

    // The replacement text is stored only in the Replace form, where the field exists.
    void store() {
        app.findState.what = what->text();
        if (with) app.findState.replace = with->text();
    }
    void show(const QString& text) { status->setText(text); }
};

// Each toggle writes its flag into findState at once, with no need for a store step.
QCheckBox* option(const QString& label, bool on, bool FindState::*field, App& app) {
    auto* box = new QCheckBox(label);
    box->setObjectName(label);
    box->setChecked(on);
    QObject::connect(box, &QCheckBox::toggled, box,
                     [&app, field](bool checked) { app.findState.*field = checked; });
    return box;
}

// A list of two choices for a flag; `trueIndex` is the choice that sets it.
QComboBox* choice(const QString& name, const QStringList& items, bool FindState::*field,
                  int trueIndex, App& app) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->addItems(items);
    // With allSheets and trueIndex 1, true selects "Workbook" and false "Sheet"; with byRows and
    // trueIndex 0, true selects "By Rows".
    box->setCurrentIndex(app.findState.*field ? trueIndex : 1 - trueIndex);
    QObject::connect(
        box, &QComboBox::currentIndexChanged, box,
        [&app, field, trueIndex](int index) { app.findState.*field = index == trueIndex; });
    return box;
}

void open(App& app, bool replace) {
    // Closing the earlier dialog first keeps openFind pointing at the only one on screen.
    if (openFind) openFind->closeDialog();
    auto form = std::make_shared<FindForm>(app);
    FindState& s = app.findState;
    QBoxLayout* column = nullptr;
    QWidget* body = formBody(&column);
    column->addWidget(plainLabel(QStringLiteral("Find what:")));
    form->what = textField(QStringLiteral("what"), s.what);
    column->addWidget(form->what);
    if (replace) {
        column->addWidget(plainLabel(QStringLiteral("Replace with:")));
        form->with = textField(QStringLiteral("with"), s.replace);
        column->addWidget(form->with);
    }
    auto* options = new QWidget;
    auto* grid = new QGridLayout(options);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(option(QStringLiteral("Match case"), s.matchCase, &FindState::matchCase, app),
                    0, 0);
    grid->addWidget(option(QStringLiteral("Match entire cell contents"), s.wholeCell,
                           &FindState::wholeCell, app),
                    1, 0);
    auto* within =
        choice(QStringLiteral("within"), {QStringLiteral("Sheet"), QStringLiteral("Workbook")},
               &FindState::allSheets, 1, app);
    auto* order =
        choice(QStringLiteral("search"), {QStringLiteral("By Rows"), QStringLiteral("By Columns")},
               &FindState::byRows, 0, app);
    auto* lookIn =
        choice(QStringLiteral("lookIn"), {QStringLiteral("Values"), QStringLiteral("Formulas")},
               &FindState::inFormulas, 1, app);
    grid->addWidget(formRow(QStringLiteral("Within:"), {within}), 0, 1);
    grid->addWidget(formRow(QStringLiteral("Search:"), {order}), 1, 1);
    grid->addWidget(formRow(QStringLiteral("Look in:"), {lookIn}), 2, 1);
    column->addWidget(options);

    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    const auto button = [&](const QString& label, bool main) {
        auto* b = new QPushButton(label);
        b->setObjectName(label);
        b->setDefault(main);
        row->addWidget(b);
        return b;
    };
    // The two Replace buttons exist only in the Replace form and stay null in the Find form; Find
    // Next is the default button.
    QPushButton* all = replace ? button(QStringLiteral("Replace All"), false) : nullptr;
    QPushButton* one = replace ? button(QStringLiteral("Replace"), false) : nullptr;
    QPushButton* findAll = button(QStringLiteral("Find All"), false);
    QPushButton* next = button(QStringLiteral("Find Next"), true);
    column->addWidget(buttons);
    form->status = mutedLabel(QString());
    form->status->setObjectName(QStringLiteral("status"));
    column->addWidget(form->status);
    // Stays hidden until Find All fills it.
    form->results = listBox(QStringLiteral("results"), 120);
    form->results->hide();
    column->addWidget(form->results);

    QObject::connect(next, &QPushButton::clicked, next, [form] {
        form->store();
        form->show(findNext(form->app));
    });
    // Enter in the search field does the same as Find Next.
    QObject::connect(form->what, &QLineEdit::returnPressed, form->what, [form] {
        form->store();
        form->show(findNext(form->app));
    });
    if (replace) {
        // Replacing writes cells: a refusal (part of an array) is shown as any command's.
        QObject::connect(one, &QPushButton::clicked, one, [form] {
            form->store();
            // Running inside guarded reports a refused replacement the way any command's refusal
            // is reported.
            form->app.guarded([&] { form->show(replaceOne(form->app)); });
        });
        QObject::connect(all, &QPushButton::clicked, all, [form] {
            form->store();
            form->app.guarded([&] { form->show(replaceAll(form->app)); });
        });
    }
    QObject::connect(findAll, &QPushButton::clicked, findAll, [form] {
        form->store();
        // An empty search leaves the list and the status as they were.
        if (form->app.findState.what.isEmpty()) return;
        App& app = form->app;
        form->listed = cellora::findAll(app.wb(), app.sheet(), optionsOf(app.findState));
        form->results->clear();
        const int64_t n = int64_t(form->listed.size());
        // With 2500 matches, 2000 rows are listed and the status counts all 2500.
        for (std::size_t i = 0; i < form->listed.size() && i < ListedMatches; ++i) {
            const FindMatch& m = form->listed[i];
            const QString text =
                QString::fromStdU16String(displayText(app.wb(), m.sheet->get(m.r, m.c)));
            form->results->addItem(QString::fromStdU16String(m.sheet->name) + u'!' +
                                   QString::fromStdU16String(cellText(m.r, m.c)) +
                                   QStringLiteral("   ") + text);
        }
        form->results->show();
        form->show(usCount(n) + QStringLiteral(" cell") + plural(n, "", "s") +
                   QStringLiteral(" found"));
    });
    QObject::connect(form->results, &QListWidget::itemClicked, form->results,
                     [form](QListWidgetItem* item) {
                         // Rows were added in the order of listed, so a row's index is its match's
                         // index.
                         const int i = form->results->row(item);
                         if (i >= 0 && std::size_t(i) < form->listed.size())
                             goToMatch(form->app, form->listed[std::size_t(i)]);
                     });

    DialogOptions dialog;
    dialog.title = replace ? QStringLiteral("Find and Replace") : QStringLiteral("Find");
    dialog.width = 420;
    dialog.modeless = true;
    dialog.content = body;
    dialog.buttons = {{QStringLiteral("Close"), false, {}}};
    // The dialog has no button of its own besides Close; the search buttons live in the content.
    openFind = showDialog(&app.window(), std::move(dialog));
}

}  // namespace

void findCommand(App& app, const QVariant&) {
    open(app, false);
}

void replaceCommand(App& app, const QVariant&) {
    open(app, true);
}

// Returns false when no dialog is showing or it has already closed.
bool closeFindDialog() {
    if (!openFind || openFind->isClosed()) return false;
    openFind->closeDialog();
    return true;
}

// Returns an empty string after moving or when the search text is empty, and a message when
// nothing matches. Each cell gets an order key from its sheet index, row and column, following
// byRows. The first match in the list whose key is past the active cell wins, and when none is, it
// wraps to the first match. For example, searching by rows from A5 with matches at A3 and A9 picks
// A9; with only A3 it wraps to A3.
QString findNext(App& app) {
    if (app.findState.what.isEmpty()) return {};
    const FindOptions options = optionsOf(app.findState);
    const std::vector<FindMatch> matches = findAll(app.wb(), app.sheet(), options);
    if (matches.empty()) return QStringLiteral("We couldn't find what you were searching for.");
    const Workbook& wb = app.wb();
    const CellAddress at = app.activeCell();
    const int64_t here = findOrderKey(wb.sheetIndex(&app.sheet()), at.r, at.c, options.byRows);
    const FindMatch* next = &matches.front();
    for (const FindMatch& m : matches) {
        if (findOrderKey(wb.sheetIndex(m.sheet), m.r, m.c, options.byRows) > here) {
            next = &m;
            break;
        }
    }
    goToMatch(app, *next);
    return {};
}

// Replaces only when the active cell itself matches, in a transaction named "Replace", and then
// moves on to the next match whether or not anything was replaced.
QString replaceOne(App& app) {
    const FindOptions options = optionsOf(app.findState);
    const CellAddress at = app.activeCell();
    const CellRecord* cell = app.sheet().get(at.r, at.c);
    if (!options.what.empty() && cell && cellMatches(app.wb(), *cell, options)) {
        const std::u16string with = app.findState.replace.toStdU16String();
        app.wb().transact(u"Replace",
                          [&] { replaceInCell(app.wb(), app.sheet(), at.r, at.c, options, with); });
    }
    return findNext(app);
}

// All matches are replaced in one transaction; the count includes only cells where replaceInCell
// reports a change.
QString replaceAll(App& app) {
    if (app.findState.what.isEmpty()) return {};
    const FindOptions options = optionsOf(app.findState);
    const std::vector<FindMatch> matches = findAll(app.wb(), app.sheet(), options);
    const std::u16string with = app.findState.replace.toStdU16String();
    int64_t changed = 0;
    app.wb().transact(u"Replace All", [&] {
        for (const FindMatch& m : matches) {
            if (replaceInCell(app.wb(), *const_cast<Sheet*>(m.sheet), m.r, m.c, options, with))
                ++changed;
        }
    });
    return usCount(changed) + QStringLiteral(" replacement") + plural(changed, "", "s") +
           QStringLiteral(" made.");
}

// Gives the same count text as Find All, without listing the matches or moving the selection.
QString findAllCount(App& app) {
    if (app.findState.what.isEmpty()) return {};
    const int64_t n = int64_t(findAll(app.wb(), app.sheet(), optionsOf(app.findState)).size());
    return usCount(n) + QStringLiteral(" cell") + plural(n, "", "s") + QStringLiteral(" found");
}

}  // namespace cellora
