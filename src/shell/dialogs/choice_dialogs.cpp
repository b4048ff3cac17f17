// The dialogs that choose one of a few ways: Zoom, Paste Special, Insert and Delete.

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "grid/grid.h"
#include "shell/app.h"
#include "shell/dialogs/dialogs.h"
#include "shell/dialogs/form.h"
#include "shell/main_window.h"
#include "shell/widgets/dialog.h"

namespace cellora {

namespace {

// A fieldset (or a plain column when the title is empty) of radio choices; the group answers
// with the index of the ticked one.
QButtonGroup* radioChoices(QBoxLayout* into, const QString& title, const QStringList& labels,
                           int ticked) {
    // An empty title gives a bare column with no frame; otherwise the choices sit inside a titled
    // fieldset.
    QWidget* holder = nullptr;
    QBoxLayout* layout = nullptr;
    if (title.isEmpty()) {
        holder = formBody(&layout);
    } else {
        QGroupBox* box = fieldset(title);
        holder = box;
        layout = static_cast<QBoxLayout*>(box->layout());
    }
    // Parented to the holder so the group is deleted with the dialog's widgets.
    auto* group = new QButtonGroup(holder);
    for (int i = 0; i < labels.size(); ++i) {
        auto* radio = new QRadioButton(labels[i]);
        radio->setObjectName(labels[i]);
        radio->setChecked(i == ticked);
        // Button ids are the label indexes, so checkedId maps straight back to the list. It is -1
        // when no index was ticked, for example when the ticked value is out of range.
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    into->addWidget(holder);
    return group;
}

void openChoice(App& app, const QString& title, int width, QWidget* body,
                std::function<void()> onOk) {
    DialogOptions options;
    options.title = title;
    options.width = width;
    options.content = body;
    // Cancel has no handler; OK runs onOk only when pressed, after the controls have been read.
    options.buttons = {{QStringLiteral("OK"), true,
                        [onOk = std::move(onOk)] {
                            onOk();
                            return false;
                        }},
                       {QStringLiteral("Cancel"), false, {}}};
    showDialog(&app.window(), std::move(options));
}

}  // namespace

void zoomDialogCommand(App& app, const QVariant&) {
    // A static local, so the OK handler can read it without capturing it.
    static const int Presets[] = {200, 100, 75, 50, 25};
    QBoxLayout* column = nullptr;
    QWidget* body = formBody(&column);
    QGroupBox* box = fieldset(QStringLiteral("Magnification"));
    auto* layout = static_cast<QBoxLayout*>(box->layout());
    auto* group = new QButtonGroup(box);
    // Example: a zoom of 0.8 rounds to 80, which is no preset, so Custom stays ticked (id 6) and
    // the field shows 80.
    const int current = int(std::lround(app.grid().zoom() * 100));
    int ticked = 6;
    for (int i = 0; i < 5; ++i) {
        auto* radio = new QRadioButton(QString::number(Presets[i]) + u'%');
        radio->setObjectName(radio->text());
        group->addButton(radio, i);
        layout->addWidget(radio);
        if (Presets[i] == current) ticked = i;
    }
    auto* fit = new QRadioButton(QStringLiteral("Fit selection"));
    fit->setObjectName(fit->text());
    group->addButton(fit, 5);
    layout->addWidget(fit);
    auto* custom = new QRadioButton(QStringLiteral("Custom:"));
    custom->setObjectName(QStringLiteral("Custom"));
    group->addButton(custom, 6);
    QLineEdit* percent = textField(QStringLiteral("percent"), QString::number(current), 70);
    layout->addWidget(formRow(QString(), {custom, percent, plainLabel(QStringLiteral("%"))}));
    group->button(ticked)->setChecked(true);
    // Typing a percentage ticks Custom, so the typed value is the one applied.
    QObject::connect(percent, &QLineEdit::textEdited, custom,
                     [custom] { custom->setChecked(true); });
    column->addWidget(box);

    // Captures the app by reference and the controls by pointer; they are read only when OK is
    // pressed.
    openChoice(app, QStringLiteral("Zoom"), 260, body, [&app, group, percent] {
        const int choice = group->checkedId();
        if (choice == 5) return app.run(QStringLiteral("zoomSelection"));
        // Ids 0 to 4 are the preset radios, in the order of Presets.
        if (choice >= 0 && choice < 5) return app.run(QStringLiteral("zoom"), Presets[choice]);
        bool ok = false;
        double value = percent->text().trimmed().toDouble(&ok);
        // Text that is not a finite number falls back to 100%, and the result is clamped. For
        // example, 1000 becomes 400.
        if (!ok || !std::isfinite(value)) value = 100;
        app.run(QStringLiteral("zoom"), std::clamp(value, 10.0, 400.0));
    });
}

void pasteSpecialCommand(App& app, const QVariant&) {
    QBoxLayout* column = nullptr;
    QWidget* body = formBody(&column);
    QButtonGroup* group =
        radioChoices(column, QStringLiteral("Paste"),
                     {QStringLiteral("All"), QStringLiteral("Formulas"), QStringLiteral("Values"),
                      QStringLiteral("Formats"), QStringLiteral("Transpose")},
                     0);
    openChoice(app, QStringLiteral("Paste Special"), 260, body, [&app, group] {
        // Same order as the radio labels, so a button id indexes this list directly.
        static const char* Modes[] = {"all", "formulas", "values", "formats", "transpose"};
        // No ticked radio (-1) falls back to the plain "all" mode.
        const int choice = std::max(0, group->checkedId());
        app.run(QStringLiteral("paste"), QString::fromLatin1(Modes[choice]));
    });
}

namespace {

void insertOrDelete(App& app, bool insert) {
    QBoxLayout* column = nullptr;
    QWidget* body = formBody(&column);
    const QStringList labels =
        insert
            ? QStringList{QStringLiteral("Shift cells right"), QStringLiteral("Shift cells down"),
                          QStringLiteral("Entire row"), QStringLiteral("Entire column")}
            : QStringList{QStringLiteral("Shift cells left"), QStringLiteral("Shift cells up"),
                          QStringLiteral("Entire row"), QStringLiteral("Entire column")};
    // Starts with the second choice ticked, shifting cells down or up.
    QButtonGroup* group = radioChoices(column, QString(), labels, 1);
    openChoice(app, insert ? QStringLiteral("Insert") : QStringLiteral("Delete"), 250, body,
               [&app, group, insert] {
                   switch (group->checkedId()) {
                       case 0:
                           return app.run(
                               QStringLiteral("shiftCells"),
                               insert ? QStringLiteral("right") : QStringLiteral("left"));
                       case 2:
                           return app.run(insert ? QStringLiteral("insertRows")
                                                 : QStringLiteral("deleteRows"));
                       case 3:
                           return app.run(insert ? QStringLiteral("insertCols")
                                                 : QStringLiteral("deleteCols"));
                       // Catches choice 1 and also a missing tick (-1), so the default shift
                       // always runs.
                       default:
                           return app.run(QStringLiteral("shiftCells"),
                                          insert ? QStringLiteral("down") : QStringLiteral("up"));
                   }
               });
}

}  // namespace

// Insert and Delete share one dialog; only the labels and the commands each choice runs differ.
void insertDialogCommand(App& app, const QVariant&) {
    insertOrDelete(app, true);
}

void deleteDialogCommand(App& app, const QVariant&) {
    insertOrDelete(app, false);
}

}  // namespace cellora
