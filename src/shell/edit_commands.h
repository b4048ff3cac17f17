#pragma once
// Commands that work with the cell editor and the fitted sizes: a function name into the edited
// formula, and AutoFit of rows and columns.

#include <QVariant>

namespace cellora {

class App;

void insertFnCommand(App& app, const QVariant& arg);
void autofitRowsCommand(App& app, const QVariant& arg);
void autofitColsCommand(App& app, const QVariant& arg);

}  // namespace cellora
