#include "app/first_frame.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <sys/resource.h>

#include <cstdio>

namespace cellora {

FirstFrameProbe* FirstFrameProbe::fromEnvironment(
    QWidget& window, std::chrono::system_clock::time_point mainStarted) {
    if (!qEnvironmentVariableIsSet("CELLORA_FIRST_FRAME") &&
        !qEnvironmentVariableIsSet("CELLORA_SNAPSHOT")) {
        return nullptr;
    }
    bool number = false;
    const std::chrono::system_clock::time_point launched(
        std::chrono::nanoseconds(qEnvironmentVariable("CELLORA_FIRST_FRAME").toLongLong(&number)));
    const bool plausible =
        number && launched <= mainStarted && mainStarted - launched < std::chrono::minutes(1);
    return new FirstFrameProbe(window, plausible ? launched : mainStarted);
}

FirstFrameProbe::FirstFrameProbe(QWidget& window, std::chrono::system_clock::time_point from)
    : QObject(&window), window_(window), from_(from) {
    qApp->installEventFilter(this);
}

bool FirstFrameProbe::eventFilter(QObject* watched, QEvent* event) {
    // Painting and the flush to the screen finish within one pass of the event loop; a call
    // queued from the first paint runs once the frame is out.
    if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &window_) {
        seen_ = true;
        QTimer::singleShot(0, this, &FirstFrameProbe::report);
    }
    return false;
}

void FirstFrameProbe::report() {
    const auto elapsed = std::chrono::system_clock::now() - from_;
    int status = 0;
    if (qEnvironmentVariableIsSet("CELLORA_FIRST_FRAME")) {
        // The processor time beside the wall time: on a busy machine the wall time is mostly
        // waiting for a processor.
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                             (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        std::printf("first frame: %.1f ms (processor %.1f ms)\n",
                    std::chrono::duration<double, std::milli>(elapsed).count(), cpuMs);
        std::fflush(stdout);
    }
    const QString snapshot = qEnvironmentVariable("CELLORA_SNAPSHOT");
    if (!snapshot.isEmpty()) {
        QPixmap shot = window_.screen()->grabWindow(window_.winId());
        if (shot.isNull()) shot = window_.grab();
        if (!shot.save(snapshot, "PNG")) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(snapshot));
            status = 1;
        }
    }
    QCoreApplication::exit(status);
}

}  // namespace cellora
