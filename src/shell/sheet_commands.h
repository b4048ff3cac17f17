#pragma once
// Commands on whole sheets: add, delete, rename, duplicate, move and colour a tab. Each is one
// undoable step through the engine's structural edits.

#include <QVariant>

namespace cellora {

class App;

void addSheetCommand(App& app, const QVariant& arg);
void deleteSheetCommand(App& app, const QVariant& arg);
void renameSheetCommand(App& app, const QVariant& arg);
void dupSheetCommand(App& app, const QVariant& arg);
// -1 or +1: one place left or right, when that place exists.
void moveSheetCommand(App& app, const QVariant& arg);
void tabColorCommand(App& app, const QVariant& arg);
// A tab dragged from position `from` onto the tab at `to`.
void moveSheetTo(App& app, int from, int to);

}  // namespace cellora
