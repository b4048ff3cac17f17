#pragma once
// Commands on the view and the history: undo and redo, select all, the view toggles (window
// state, never saved with the workbook nor undone), zoom, and calculation.

#include <QVariant>

namespace cellora {

class App;

void undoCommand(App& app, const QVariant& arg);
void redoCommand(App& app, const QVariant& arg);
void selectAllCommand(App& app, const QVariant& arg);
void showFormulasCommand(App& app, const QVariant& arg);
void gridlinesCommand(App& app, const QVariant& arg);
void headingsCommand(App& app, const QVariant& arg);
void formulaBarCommand(App& app, const QVariant& arg);
void zoomCommand(App& app, const QVariant& arg);
void calcNowCommand(App& app, const QVariant& arg);
void calcModeCommand(App& app, const QVariant& arg);
void orientationCommand(App& app, const QVariant& arg);
void printGridlinesCommand(App& app, const QVariant& arg);
// Light (false), dark (true) or the other mode (no argument).
void themeCommand(App& app, const QVariant& arg);

}  // namespace cellora
