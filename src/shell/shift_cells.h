#pragma once
// Shifting cells from the Insert and Delete dialogs: the selection's band makes room or closes up.

#include <QVariant>

namespace cellora {

class App;

// "right" or "down" inserts cells at the primary range, "left" or "up" deletes them.
void shiftCellsCommand(App& app, const QVariant& arg);

}  // namespace cellora
