#pragma once
// Commands on the cells of the selection other than formatting: merging, clearing, the fill
// keys, date and time stamps, AutoSum, hiding and unhiding, freezing panes, zooming to the
// selection and the quick conditional-format rules. Each is one undoable step.

#include <QVariant>

namespace cellora {

class App;

void mergeCommand(App& app, const QVariant& arg);
void clearCommand(App& app, const QVariant& arg);
void fillCommand(App& app, const QVariant& arg);
void insertDateCommand(App& app, const QVariant& arg);
void insertTimeCommand(App& app, const QVariant& arg);
void autosumCommand(App& app, const QVariant& arg);
void hideRowsCommand(App& app, const QVariant& arg);
void hideColsCommand(App& app, const QVariant& arg);
void unhideRowsCommand(App& app, const QVariant& arg);
void unhideColsCommand(App& app, const QVariant& arg);
void freezeCommand(App& app, const QVariant& arg);
void zoomSelectionCommand(App& app, const QVariant& arg);
void cfScaleCommand(App& app, const QVariant& arg);
void cfBarCommand(App& app, const QVariant& arg);
void cfClearCommand(App& app, const QVariant& arg);

}  // namespace cellora
