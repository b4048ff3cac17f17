#pragma once
// The whole program on the offscreen platform: a controller with its window shown, a host with
// its own data folder and settings file, and every message box, prompt and dialog answered
// automatically (by default with its last button, which is the cautious one) and recorded. File
// and print dialogs are answered by `pick` and `print` (by default: cancelled). Host commands
// run on the test's own thread, at once, or, with `runner.hold`, only when the test answers
// them.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <deque>
#include <functional>
#include <string>

#include "core/workbook.h"
#include "grid/grid.h"
#include "grid/grid_widget.h"
#include "host/host.h"
#include "host/host_runner.h"
#include "shell/app.h"
#include "shell/file_dialogs.h"
#include "shell/main_window.h"
#include "shell/print/print_job.h"
#include "shell/settings_store.h"
#include "shell/widgets/dialog.h"
#include "shell/widgets/ui_colors.h"

namespace cellora::testing {

// A host that answers when the test says. Jobs run at once unless `hold` is set; then each
// waits, in order, until answered.
struct HeldRunner : HostRunner {
    bool hold = false;
    std::deque<std::pair<std::function<void()>, std::function<void()>>> jobs;

    void post(std::function<void()> work, std::function<void()> done) override {
        if (!hold) {
            if (work) work();
            if (done) done();
            return;
        }
        jobs.emplace_back(std::move(work), std::move(done));
    }
    std::size_t pending() const { return jobs.size(); }
    // Runs the oldest waiting job and its answer; false when none waits.
    bool answer() {
        if (jobs.empty()) return false;
        auto job = std::move(jobs.front());
        jobs.pop_front();
        if (job.first) job.first();
        if (job.second) job.second();
        return true;
    }
    void answerAll() {
        while (answer()) {
        }
    }
};

struct AppFixture {
    QTemporaryDir dir;
    bool settingsReady = (useSettingsFile(dir.filePath(QStringLiteral("settings.ini"))), true);
    Host host;
    HeldRunner runner;
    std::vector<DialogRequest> asked;
    // File dialogs: each request recorded; `pick` answers (nothing cancels).
    std::vector<FileDialogRequest> fileDialogs;
    std::function<std::optional<PickedFile>(const FileDialogRequest&)> pick;
    // The print dialog: `print` sets the printer up and answers; by default it is cancelled.
    int printDialogs = 0;
    std::function<bool(QPrinter&)> print;
    // Answers a request; nothing gives the default (the last button, a cancelled prompt).
    std::function<std::optional<DialogAnswer>(const DialogRequest&)> answer;
    // Dialogs built with showDialog open for real, for a test to fill in and press.
    bool showDialogs = false;
    App app;

    // `arguments` is the command line the host sees; `worker` runs host commands on the
    // program's own worker thread instead of the held runner.
    explicit AppFixture(QStringList arguments = {QStringLiteral("cellora")}, bool worker = false)
        : host(std::move(arguments), dir.filePath(QStringLiteral("data"))),
          app(host, worker ? nullptr : &runner) {
        setFileDialogResponder([this](const FileDialogRequest& request) {
            fileDialogs.push_back(request);
            return pick ? pick(request) : std::nullopt;
        });
        setPrintResponder([this](QPrinter& printer) {
            ++printDialogs;
            return print ? print(printer) : false;
        });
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
    ~AppFixture() {
        setDialogResponder({});
        setFileDialogResponder({});
        setPrintResponder({});
        useSettingsFile({});
        // The next test starts from the default look's colours, whatever this one chose.
        setUiColors({});
    }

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

    // A path in the test's folder; the data store is its "data" folder.
    QString path(const QString& name) const { return dir.filePath(name); }
    QString dataPath(const QString& name) const {
        return dir.filePath(QStringLiteral("data/") + name);
    }
    static std::string read(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll().toStdString();
    }
    static bool exists(const QString& path) { return QFile::exists(path); }

    QString write(const QString& name, const std::string& bytes) const {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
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
