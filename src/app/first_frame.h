#pragma once
// Measurement only; users never set these. Both act once the window's first frame has been
// painted, and then end the program:
//   CELLORA_FIRST_FRAME=T   prints "first frame: N ms (processor P ms)" to standard output,
//                           P being the process's processor time so far and N counted from T
//                           (nanoseconds since 1970, as `date +%s%N` gives them; start-up
//                           benchmarks pass the moment they launched the process), or from the
//                           start of main() when T is anything else (such as 1);
//   CELLORA_SNAPSHOT=FILE   writes the window as it appears on the screen to FILE as PNG.

#include <QObject>
#include <chrono>

class QWidget;

namespace cellora {

class FirstFrameProbe : public QObject {
    Q_OBJECT
  public:
    // Null when neither variable is set.
    static FirstFrameProbe* fromEnvironment(QWidget& window,
                                            std::chrono::system_clock::time_point mainStarted);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    FirstFrameProbe(QWidget& window, std::chrono::system_clock::time_point from);
    void report();

    QWidget& window_;
    std::chrono::system_clock::time_point from_;
    bool seen_ = false;
};

}  // namespace cellora
