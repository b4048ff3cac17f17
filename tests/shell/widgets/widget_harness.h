#pragma once
// A window for the widget tests and the helpers that drive what opens in it: menus by their
// row labels, dialogs from the event loop while a message box waits for its answer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "shell/widgets/dialog.h"
#include "shell/widgets/menu.h"
#include "shell/widgets/menu_row.h"

namespace cellora::widgettest {

// A shown, active top-level window.
inline std::unique_ptr<QWidget> makeWindow(QSize size = {800, 600}) {
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return window;
}

// Lets the widgets that closed be destroyed.
inline void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The row with this label in the open menus of the window, or null.
inline MenuRow* menuRow(const QWidget* window, const QString& label) {
    for (QWidget* menu : openMenus(window)) {
        for (MenuRow* row : menu->findChildren<MenuRow*>()) {
            if (row->label() == label) return row;
        }
    }
    return nullptr;
}

// Runs `act` on the topmost dialog of the window once more than `already` dialogs are open,
// from the event loop (so it answers a message box that waits in its own loop). After five
// seconds it gives up and closes what is open, so that a failing test cannot hang.
inline void whenDialogOpens(QWidget* window, std::function<void(Dialog*)> act,
                            std::size_t already = 0) {
    auto* poll = new QTimer(window);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, window, [=] {
        const std::vector<Dialog*> open = openDialogs(window);
        if (open.size() > already) {
            poll->deleteLater();
            poll->stop();
            act(open.back());
        } else if (clock->elapsed() > 5000) {
            poll->deleteLater();
            poll->stop();
            ADD_FAILURE() << "no dialog opened";
        }
    });
    poll->start(0);
}

// Installs a responder for the length of a test.
struct ResponderScope {
    explicit ResponderScope(DialogResponder responder) { setDialogResponder(std::move(responder)); }
    ~ResponderScope() { setDialogResponder({}); }
};

}  // namespace cellora::widgettest
