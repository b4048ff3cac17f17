/*
 * Keeps one QSettings in a function-local static. settingsStore creates the default store on first
 * use. useSettingsFile swaps in an INI-file store, or drops the current one so the next
 * settingsStore call recreates the default.
 */
#include "shell/settings_store.h"

#include <QSettings>
#include <memory>

namespace cellora {

namespace {

std::unique_ptr<QSettings>& current() {
    static std::unique_ptr<QSettings> store;
    return store;
}

}  // namespace

QSettings& settingsStore() {
    std::unique_ptr<QSettings>& store = current();
    if (!store) store = std::make_unique<QSettings>();
    return *store;
}

void useSettingsFile(const QString& path) {
    std::unique_ptr<QSettings>& store = current();
    if (path.isEmpty()) {
        store.reset();
    } else {
        store = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
}

}  // namespace cellora
