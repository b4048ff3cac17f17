#pragma once
// The transient notice: one line of white text on #333, centred 60 pixels above the bottom of
// the window, shown for 2,600 ms; a new notice replaces the text and restarts the time.

#include <QString>

class QWidget;

namespace cellora {

inline constexpr int NoticeMs = 2600;

void showToast(QWidget* window, const QString& text);
// The text of the notice on screen, empty when none shows (for tests).
QString currentToast(const QWidget* window);

}  // namespace cellora
