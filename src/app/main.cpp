// The desktop program: the controller and its window, the file named on the command line opened
// in it and an earlier run's unsaved work offered back.

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <csignal>

#include "app/first_frame.h"
#include "app/startup.h"
#include "host/host.h"
#include "shell/app.h"
#include "shell/main_window.h"

int main(int argc, char** argv) {
    using namespace cellora;
    const auto started = std::chrono::system_clock::now();
    // Past a file-size limit a write fails with "File too large" and the save reports it; the
    // signal the system sends first would end the program and the unsaved work with it.
    std::signal(SIGXFSZ, SIG_IGN);

    // Cellora takes no options, only a file path; Qt would otherwise read its own (-platform,
    // -style...) from the command line. Qt sees the program's path alone and every argument
    // stays for cli_file.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    setApplicationIdentity();
    loadBundledFonts();
    QApplication::setWindowIcon(applicationIcon());

    const Host host(arguments);
    App app(host);
    MainWindow& window = app.window();
    window.centre();
    FirstFrameProbe::fromEnvironment(window, started);
    window.show();

    // The command-line file, the recovery offer and the autosave start once the window is on
    // the screen, so that their questions have a window to sit in.
    QTimer::singleShot(0, &app, [&app] { app.start(); });
    return QApplication::exec();
}
