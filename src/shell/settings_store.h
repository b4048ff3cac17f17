#pragma once
// The per-user settings store: text keys to text values, kept by QSettings under the program's
// organisation and name. Tests point it at a file of their own so that they never touch the
// user's settings.

#include <QString>

class QSettings;

namespace cellora {

QSettings& settingsStore();
// Makes the store the INI file at `path` from now on; empty goes back to the user's store.
void useSettingsFile(const QString& path);

}  // namespace cellora
