/*
 * Keeps the recent-files list as one compact JSON string in the settings store. Each change reads
 * the whole list with recentList, edits it in memory, and writes it back through store.
 */
#include "shell/recent_files.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include "shell/settings_store.h"

namespace cellora {

namespace {

const QString RecentKey = QStringLiteral("cellora.recent");

// Every entry is written again, and sync flushes the store straight away rather than waiting.
void store(const std::vector<RecentEntry>& entries) {
    QJsonArray array;
    for (const RecentEntry& e : entries) {
        array.append(QJsonObject{{QStringLiteral("path"), e.path},
                                 {QStringLiteral("name"), e.name},
                                 {QStringLiteral("time"), e.time}});
    }
    settingsStore().setValue(
        RecentKey, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    settingsStore().sync();
}

}  // namespace

QString baseName(const QString& path) {
    // lastIndexOf gives -1 when a separator is absent, so mid(0) returns the whole path. For
    // example, "C:\a/b.xlsx" gives "b.xlsx", and a path ending in a separator gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

std::vector<RecentEntry> recentList() {
    const QString text = settingsStore().value(RecentKey).toString();
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    std::vector<RecentEntry> entries;
    // A missing value or one that is not a JSON array gives an empty list.
    if (!doc.isArray()) return entries;
    for (const QJsonValue& item : doc.array()) {
        const QJsonObject o = item.toObject();
        const QJsonValue path = o.value(QStringLiteral("path"));
        // Entries without a string path are skipped; a missing name falls back to the base name,
        // and a missing time falls back to 0.
        if (!path.isString()) continue;
        const QJsonValue name = o.value(QStringLiteral("name"));
        const QJsonValue time = o.value(QStringLiteral("time"));
        entries.push_back({path.toString(),
                           name.isString() ? name.toString() : baseName(path.toString()),
                           time.isDouble() ? time.toDouble() : 0});
    }
    return entries;
}

void addRecent(const QString& path) {
    std::vector<RecentEntry> entries = recentList();
    // Any earlier entry with exactly the same path is dropped, so the path appears once, at the
    // top.
    std::erase_if(entries, [&](const RecentEntry& e) { return e.path == path; });
    entries.insert(entries.begin(),
                   {path, baseName(path), double(QDateTime::currentMSecsSinceEpoch())});
    // Entries past the twelfth, which are the oldest, are cut off.
    if (entries.size() > std::size_t(RecentLimit)) entries.resize(RecentLimit);
    store(entries);
}

void removeRecent(const QString& path) {
    std::vector<RecentEntry> entries = recentList();
    const auto removed =
        std::erase_if(entries, [&](const RecentEntry& e) { return e.path == path; });
    // The store is written only when something was actually removed.
    if (removed > 0) store(entries);
}

}  // namespace cellora
