#pragma once
// Whether the desktop asks programs to keep still. Qt has no such preference of its own, so it is
// read where the desktops keep it: GNOME's "enable-animations" (asked of gsettings once, in the
// background), GTK's settings files and KDE's animation speed (files watched for changes).
// Nothing found means motion is welcome.

#include <QFileSystemWatcher>
#include <QObject>

namespace cellora {

class MotionPreference : public QObject {
    Q_OBJECT
  public:
    // The one preference of the program, read when first asked for.
    static MotionPreference& instance();
    bool reduced() const noexcept { return reduced_; }

  signals:
    void changed();

  private:
    MotionPreference();
    void readFiles();
    void askGnome();
    void set(bool reduced);

    QFileSystemWatcher watcher_;
    bool filesSay_ = false;
    bool gnomeSays_ = false;
    bool reduced_ = false;
};

}  // namespace cellora
