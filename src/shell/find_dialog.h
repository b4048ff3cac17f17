#pragma once
// The modeless Find and Find and Replace dialog, and the searches behind its buttons. Its
// options live in the controller's findState between openings.

#include <QString>
#include <QVariant>

namespace cellora {

class App;
class Dialog;

void findCommand(App& app, const QVariant& arg);
void replaceCommand(App& app, const QVariant& arg);
// Closes the open Find dialog; false when none is open (Escape in the sheet closes it).
bool closeFindDialog();

// The searches, as the dialog's buttons run them; each gives the status line's text.
QString findNext(App& app);
QString replaceOne(App& app);
QString replaceAll(App& app);
QString findAllCount(App& app);

}  // namespace cellora
