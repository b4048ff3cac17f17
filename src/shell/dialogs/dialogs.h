#pragma once
// The modal dialogs that commands open, one file each: names, zoom, paste special, insert and
// delete, row height and column width, sort, conditional-format rules and their manager, Insert
// Function, workbook statistics, About and Go To. Each is built afresh when it opens and acts
// through the controller's commands and the engine; none keeps state between openings.

#include <QString>
#include <QVariant>
#include <functional>

namespace cellora {

class App;
class Dialog;

// Command bodies.
void nameManagerCommand(App& app, const QVariant& arg);
void defineNameCommand(App& app, const QVariant& arg);
void zoomDialogCommand(App& app, const QVariant& arg);
void pasteSpecialCommand(App& app, const QVariant& arg);
void insertDialogCommand(App& app, const QVariant& arg);
void deleteDialogCommand(App& app, const QVariant& arg);
void rowHeightCommand(App& app, const QVariant& arg);
void colWidthCommand(App& app, const QVariant& arg);
void sortDialogCommand(App& app, const QVariant& arg);
void ruleDialogCommand(App& app, const QVariant& arg);
void rulesManagerCommand(App& app, const QVariant& arg);
void insertFunctionCommand(App& app, const QVariant& arg);
void statsCommand(App& app, const QVariant& arg);
void aboutCommand(App& app, const QVariant& arg);
void goToCommand(App& app, const QVariant& arg);

// New Name; `added` runs after a name was defined (the Name Manager redraws its table).
Dialog* openNewName(App& app, std::function<void()> added = {});

// The sheet name as a reference writes it before "!": bare when it reads as a plain name,
// otherwise in apostrophes with inner apostrophes doubled.
QString sheetPrefix(const QString& sheetName);

}  // namespace cellora
