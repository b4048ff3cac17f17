#pragma once
// The document's files: New, Open, Save, Save As, the CSV export, the discard check, the recent
// list, the recovery autosave and its offer at start, and the close request. Every host
// command goes through the HostRunner, so reading, parsing and writing never hold up the
// window, and every operation that waits for the host or the user says how it ended through a
// callback on the interface thread.
//
// The rules that keep work from being lost while something waits:
// - a save remembers the change count its bytes were built at; the document is clean after it
//   only if nothing changed since, and only then is the recovery file deleted;
// - one write (save, autosave, export) is in flight at a time; a second save waits its turn,
//   an autosave that finds the slot taken tries again at the next tick;
// - an open that finds the document changed while the file was read asks the discard question
//   again;
// - an open that runs over a second shows its progress with a Cancel button; a cancelled open
//   leaves the current document as it was.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace cellora {

class App;
class Host;
class HostRunner;
class Dialog;
class Workbook;

// The intervals of the flow; tests shorten them.
struct FileTimings {
    int autosaveMs = 60000;
    // An open still running after this long shows the progress dialog with Cancel.
    int progressAfterMs = 1000;
};

class FileFlow : public QObject {
    Q_OBJECT
  public:
    using Then = std::function<void(bool)>;

    FileFlow(App& app, const Host& host, HostRunner& runner);
    ~FileFlow() override;

    FileTimings timings;

    // Start-up: takes the recovery lock, asks the host for the command-line file, offers an
    // earlier run's recovery file and opens the command-line file (after the discard check
    // when a recovery was loaded), and starts the autosave timer.
    void start();

    // May the current document be replaced or closed? An open cell edit is committed first
    // (when that fails the edit stays open and the answer is no); a dirty document asks
    // "Save", "Don't Save" or "Cancel".
    void confirmDiscard(Then then);
    void newWorkbook();
    void openDialog();
    // Reads and parses the file on the worker thread; `confirmed` skips the first discard
    // check. Tells whether the file was loaded.
    void openPath(const QString& path, bool confirmed, Then then = {});
    void save(Then then = {});
    // kind: "xlsx", "csv" or "cellora"; empty means the document's own.
    void saveAs(const QString& kind = {}, Then then = {});
    void writeTo(const QString& path, Then then = {});
    // The active sheet written to a CSV file of the user's choice, as a copy: the document,
    // its unsaved state and its recovery file stay as they were.
    void exportCsv(Then then = {});

    void autosave();
    void checkRecovery(Then then);
    // The window's close request: true when it may close now. A question answered later (a
    // save that waits for the disk) closes the window itself when it agrees.
    bool closeRequested();

    bool opening() const noexcept { return openingPath_.has_value(); }
    bool writing() const noexcept { return writing_; }
    // Drops the open in progress; the file read so far is thrown away when it arrives.
    void cancelOpen();
    // The progress dialog of a long open, while it shows.
    Dialog* progressDialog() const noexcept;
    bool holdsRecoveryLock() const noexcept { return locked_; }
    QTimer& autosaveTimer() const noexcept { return *autosaveTimer_; }

  private:
    struct OpenJob;
    void readAndOpen(const QString& path, Then then);
    void finishOpen(const std::shared_ptr<OpenJob>& job, Then then);
    void loadOpened(const std::shared_ptr<OpenJob>& job);
    void showOpenProgress();
    void endOpenProgress();
    void endOpenProgressDialog();
    void pickSavePath(const QString& kind, bool exportOnly,
                      std::function<void(std::optional<QString>)> then);
    // Runs `start` now when no write is in flight, else when the one in flight has finished.
    void whenWriteFree(std::function<void()> start);
    // The bytes to write, or nothing after telling the user why they could not be built.
    std::shared_ptr<std::string> buildBytes(const std::function<std::string()>& build);
    void writeDone();
    void deleteRecovery();
    QString activeSheetKind() const;
    int activeIndex() const;

    App& app_;
    const Host& host_;
    HostRunner& runner_;
    QTimer* autosaveTimer_;
    QTimer* progressTimer_;

    bool locked_ = false;
    // This process owns recovery.json: it holds the lock and has answered the offer (or found
    // no file). Before that it neither writes nor deletes it.
    bool recoveryReady_ = false;
    int64_t toldNoAutosaveAt_ = -1;

    bool writing_ = false;
    std::vector<std::function<void()>> waitingWrites_;

    uint64_t openTicket_ = 0;
    std::optional<QString> openingPath_;
    QPointer<Dialog> progress_;
    bool endingProgress_ = false;

    bool closeApproved_ = false;
};

// The bodies of the file commands in the command table.
void newCommand(App& app, const QVariant& arg);
void openCommand(App& app, const QVariant& arg);
void saveCommand(App& app, const QVariant& arg);
void saveAsCommand(App& app, const QVariant& arg);
void exportCsvCommand(App& app, const QVariant& arg);
void printCommand(App& app, const QVariant& arg);
// The File view on the page the argument names, "info" by default.
void backstageCommand(App& app, const QVariant& arg);

}  // namespace cellora
