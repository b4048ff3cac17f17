#pragma once
// Inserting and deleting whole rows and columns at the selection, through the engine's
// structural edits (each one undo step that moves every record and rewrites every formula).

#include <QVariant>

namespace cellora {

class App;

void insertRowsCommand(App& app, const QVariant& arg);
void insertColsCommand(App& app, const QVariant& arg);
void deleteRowsCommand(App& app, const QVariant& arg);
void deleteColsCommand(App& app, const QVariant& arg);

}  // namespace cellora
