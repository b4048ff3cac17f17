#pragma once
// The application's keyboard shortcuts. Keys are matched by what the keyboard reports: on a US
// keyboard Ctrl+$ is Ctrl+Shift+4 and arrives as "$", so it is the currency format, while
// Ctrl+Shift+9 arrives as "(" and is not a shortcut. Letters match without case; Cmd counts as
// Ctrl. The keys that depend on the program's state (Escape, Ctrl+Page Up and Page Down) are
// the controller's, not this table's.

#include <QString>
#include <QVariant>
#include <Qt>
#include <optional>

namespace cellora {

struct Shortcut {
    QString id;
    QVariant arg;
    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// The currency code of the "$" number format.
inline const QString CurrencyCode = QStringLiteral("\"$\"#,##0.00");

// The command a key press runs, or nothing when the table leaves the key alone.
std::optional<Shortcut> shortcutFor(int key, Qt::KeyboardModifiers mods);

}  // namespace cellora
