#pragma once
// Going to a text typed in the name box or the Go To dialog: a cell or range (with an optional
// sheet name and "!"), a defined name that refers to one, or a new name for the selection.

#include <QString>

namespace cellora {

class App;

void goToText(App& app, const QString& text);

}  // namespace cellora
