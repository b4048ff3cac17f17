// The desktop program: one frameless window over the grid, and the file named on the command
// line opened in it.

#include <QApplication>
#include <QMessageBox>
#include <chrono>

#include "app/first_frame.h"
#include "shell/main_window.h"
#include "app/startup.h"
#include "host/host.h"

int main(int argc, char** argv) {
    using namespace cellora;
    const auto started = std::chrono::system_clock::now();

    // Cellora takes no options, only a file path; Qt would otherwise read its own (-platform,
    // -style...) from the command line. Qt sees the program's path alone and every argument
    // stays for cli_file.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    setApplicationIdentity();
    loadBundledFonts();
    QApplication::setWindowIcon(applicationIcon());

    const Host host(arguments);
    MainWindow window;
    window.centre();
    FirstFrameProbe::fromEnvironment(window, started);
    window.show();

    if (const auto file = host.cli_file()) {
        const QString failure = window.openPath(host, *file);
        if (!failure.isEmpty()) {
            auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Cellora"), failure,
                                        QMessageBox::Ok, &window);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        }
    }
    return QApplication::exec();
}
