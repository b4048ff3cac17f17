#pragma once
// The whole program on the offscreen platform: a controller with its window shown, a host with
// its own data folder, and every message box, prompt and dialog answered automatically (by
// default with its last button, which is the cautious one) and recorded.

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <functional>
#include <string>

#include "core/workbook.h"
#include "grid/grid.h"
#include "grid/grid_widget.h"
#include "host/host.h"
#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/widgets/dialog.h"

namespace cellora::testing {

struct AppFixture {
    QTemporaryDir dir;
    Host host{{QStringLiteral("cellora")}, dir.filePath(QStringLiteral("data"))};
    std::vector<DialogRequest> asked;
    // Answers a request; nothing gives the default (the last button, a cancelled prompt).
    std::function<std::optional<DialogAnswer>(const DialogRequest&)> answer;
    // Dialogs built with showDialog open for real, for a test to fill in and press.
    bool showDialogs = false;
    App app{host};

    AppFixture() {
        setDialogResponder([this](const DialogRequest& request) -> std::optional<DialogAnswer> {
            asked.push_back(request);
            if (answer) {
                if (auto given = answer(request)) return given;
            }
            if (showDialogs && request.kind == DialogRequest::Kind::Dialog) return std::nullopt;
            if (request.kind == DialogRequest::Kind::Prompt) return DialogAnswer{};
            return DialogAnswer{request.buttons.isEmpty() ? QString() : request.buttons.last(),
                                std::nullopt};
        });
        app.window().move(0, 0);
        app.window().show();
        (void)QTest::qWaitForWindowExposed(&app.window());
        app.gridWidget().setFocus();
        QApplication::processEvents();
    }
    ~AppFixture() { setDialogResponder({}); }

    Workbook& wb() { return app.wb(); }
    Sheet& sheet() { return app.sheet(); }
    Grid& grid() { return app.grid(); }
    QWindow* window() { return app.window().windowHandle(); }

    // Types into a cell as the program stores typing.
    void type(int32_t r, int32_t c, const QString& text) {
        ASSERT_FALSE(app.commitCell(r, c, text));
    }
    // A key as the keyboard sends it: through the window, to the widget with the focus.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(window(), k, mods);
    }
    // Types text key by key through the window, as the keyboard would.
    void typeKeys(const QString& text) {
        for (QChar ch : text) QTest::keyClick(window(), ch.toLatin1());
    }
    // Lets queued work (the coalesced refresh) run.
    static void settle() { QApplication::processEvents(); }

    QString write(const QString& name, const std::string& bytes) const {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    // The topmost open dialog, or null.
    Dialog* dialog() {
        const std::vector<Dialog*> open = openDialogs(&app.window());
        return open.empty() ? nullptr : open.back();
    }
    // A control of the topmost dialog by its object name.
    template <typename T>
    T* field(const QString& name) {
        Dialog* d = dialog();
        return d ? d->findChild<T*>(name) : nullptr;
    }
    QStringList messages() const {
        QStringList texts;
        for (const DialogRequest& r : asked) texts << r.text;
        return texts;
    }
};

}  // namespace cellora::testing
