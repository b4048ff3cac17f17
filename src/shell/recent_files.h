#pragma once
// The recently used files, kept in the settings store under "cellora.recent" as a JSON array,
// most recent first, at most 12 entries of {path, name, time}. A stored value that cannot be
// read gives an empty list, and a failure to store is ignored: the list is a convenience,
// never a reason for a message.

#include <QString>
#include <cstdint>
#include <vector>

namespace cellora {

struct RecentEntry {
    QString path;
    QString name;     // the file name part of the path
    double time = 0;  // milliseconds since 1970 when it was last opened or saved
};

inline constexpr int RecentLimit = 12;

std::vector<RecentEntry> recentList();
// Puts the path at the top with the time now (moving it when listed), keeping 12 entries.
void addRecent(const QString& path);
void removeRecent(const QString& path);

// The text after the last "/" or "\", as messages and lists name a file.
QString baseName(const QString& path);

}  // namespace cellora
