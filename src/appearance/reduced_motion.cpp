/*
 * Decides whether the desktop asks for reduced motion by combining two sources. One is the GTK and
 * KDE files, read now and again whenever the watcher reports a change. The other is a single
 * asynchronous gsettings query on GNOME. Each source keeps its own flag and set receives their OR,
 * so either can ask for stillness; changed is emitted only when that result flips.
 */
#include "appearance/reduced_motion.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace cellora {

namespace {

QString configFile(const QString& name) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + name;
}

const QStringList& watchedFiles() {
    // Order matters: readFiles treats the first two entries as GTK files and the third as
    // kdeglobals.
    static const QStringList files = {configFile(QStringLiteral("gtk-3.0/settings.ini")),
                                      configFile(QStringLiteral("gtk-4.0/settings.ini")),
                                      configFile(QStringLiteral("kdeglobals"))};
    return files;
}

}  // namespace

MotionPreference& MotionPreference::instance() {
    // Created on the first call and never destroyed, so it lives for the rest of the program.
    static MotionPreference* preference = new MotionPreference;
    return *preference;
}

MotionPreference::MotionPreference() {
    for (const QString& file : watchedFiles()) {
        // Only files that exist now are watched; one created later is not noticed.
        if (QFile::exists(file)) watcher_.addPath(file);
    }
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString& file) {
        // Editors replace a file rather than write it: watch the new one.
        if (!watcher_.files().contains(file) && QFile::exists(file)) watcher_.addPath(file);
        readFiles();
    });
    readFiles();
    askGnome();
}

void MotionPreference::readFiles() {
    bool still = false;
    for (const QString& file : watchedFiles().mid(0, 2)) {
        if (!QFile::exists(file)) continue;
        const QSettings gtk(file, QSettings::IniFormat);
        const QString value =
            gtk.value(QStringLiteral("Settings/gtk-enable-animations")).toString();
        // Either GTK file saying false or 0 is enough.
        if (value == u"false" || value == u"0") still = true;
    }
    if (QFile::exists(watchedFiles()[2])) {
        const QSettings kde(watchedFiles()[2], QSettings::IniFormat);
        const QVariant factor = kde.value(QStringLiteral("KDE/AnimationDurationFactor"));
        // Only a factor of exactly 0 counts; a missing key leaves the KDE file silent.
        if (factor.isValid() && factor.toDouble() == 0) still = true;
    }
    filesSay_ = still;
    set(filesSay_ || gnomeSays_);
}

void MotionPreference::askGnome() {
    if (!qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(u"GNOME", Qt::CaseInsensitive))
        return;
    auto* ask = new QProcess(this);
    connect(ask, &QProcess::finished, this, [this, ask](int code) {
        // A failed query leaves gnomeSays_ as it was.
        if (code == 0) {
            gnomeSays_ = ask->readAllStandardOutput().trimmed() == "false";
            set(filesSay_ || gnomeSays_);
        }
        ask->deleteLater();
    });
    // If gsettings cannot start, finished is not emitted, so the process is removed here instead.
    connect(ask, &QProcess::errorOccurred, ask, &QObject::deleteLater);
    ask->start(QStringLiteral("gsettings"),
               {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                QStringLiteral("enable-animations")});
}

void MotionPreference::set(bool reduced) {
    if (reduced == reduced_) return;
    reduced_ = reduced;
    emit changed();
}

}  // namespace cellora
