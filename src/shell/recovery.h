#pragma once
// The recovery file: the unsaved workbook in the data store, written every minute and offered
// back at the next start. One JSON object with, in this order, `path` (text or null), `name`,
// `kind`, `time` (milliseconds since 1970) and `book`, the whole workbook in the native format
// as a JSON string.
//
// Only one running Cellora owns "recovery.json": the one holding the flock on "recovery.lock".
// It touches the file only once it has answered the offer of an earlier run's file (or found
// none), so a second window, or a window closed while the offer is on screen, never deletes
// or overwrites work it has not seen.

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cellora {

class Workbook;

inline const QString RecoveryFile = QStringLiteral("recovery.json");
// A recovery file that could not be read, kept as it was.
inline const QString RecoveryBadFile = QStringLiteral("recovery.bad.json");
// A recovery offer closed without an answer (Escape, the close button) sets the file aside
// here rather than deleting the only copy of the work.
inline const QString RecoveryDiscardedFile = QStringLiteral("recovery.discarded.json");
inline const QString RecoveryLockFile = QStringLiteral("recovery.lock");

struct RecoveryHeader {
    std::optional<QString> path;
    QString name;
    QString kind;
    double time = 0;
};

// The file's text around the native text of the book (UTF-8), which it escapes as one string.
std::string recoveryText(const RecoveryHeader& header, std::string_view nativeBook);

struct RecoveredBook {
    RecoveryHeader header;
    std::unique_ptr<Workbook> wb;
    int active = 0;
};
// Reads the file's text and the book inside it; throws std::runtime_error when anything is
// missing, of the wrong type or damaged.
RecoveredBook readRecovery(std::string_view text);

}  // namespace cellora
