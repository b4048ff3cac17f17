/*
 * Runs New, Open, Save, Save As, CSV export and crash recovery for the document the App holds.
 * Disk work goes through runner_.post as two callbacks: the first does the reading or writing, and
 * the second brings the result back and touches the UI. Each open is tagged with a ticket, so a
 * cancelled or replaced read is dropped when it returns. Saves, exports and autosaves share
 * writing_ and the waitingWrites_ queue, so only one write is on its way at a time. Each step that
 * could lose edits passes through confirmDiscard first, and each step reports its outcome through
 * an optional Then callback so that callers can chain on success. Recovery depends on the lock
 * taken in start(): autosave writes the recovery file on a timer, and a clean save, New or close
 * deletes it.
 */
#include "shell/file_commands.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <memory>

#include "core/workbook.h"
#include "grid/grid.h"
#include "host/host.h"
#include "host/host_runner.h"
#include "io/file_formats.h"
#include "io/native_format.h"
#include "shell/app.h"
#include "shell/backstage/backstage.h"
#include "shell/file_dialogs.h"
#include "shell/main_window.h"
#include "shell/recent_files.h"
#include "shell/recovery.h"
#include "shell/status_bar.h"
#include "shell/widgets/dialog.h"
#include "shell/widgets/notice.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

// Title of every message box, toast-free dialog and progress dialog shown from here.
const QString Title = QStringLiteral("Cellora");

const FileFilter XlsxFilter{QStringLiteral("XLSX Workbook"), {QStringLiteral("xlsx")}};
const FileFilter CsvFilter{QStringLiteral("CSV (Comma delimited)"), {QStringLiteral("csv")}};
const FileFilter CelloraFilter{QStringLiteral("Cellora Workbook"), {QStringLiteral("cellora")}};

// The current kind is listed first because pickSavePath takes its default suffix and proposed name
// from the first filter. For a CSV document, "csv" comes first.
std::vector<FileFilter> saveFilters(const QString& kind) {
    if (kind == QStringLiteral("csv")) return {CsvFilter, XlsxFilter, CelloraFilter};
    if (kind == QStringLiteral("cellora")) return {CelloraFilter, XlsxFilter, CsvFilter};
    return {XlsxFilter, CsvFilter, CelloraFilter};
}

// The first, combined filter shows all three kinds at once; the single-kind filters follow.
std::vector<FileFilter> openFilters() {
    return {{QStringLiteral("Spreadsheets"),
             {QStringLiteral("xlsx"), QStringLiteral("csv"), QStringLiteral("cellora")}},
            XlsxFilter,
            CsvFilter,
            CelloraFilter};
}

// Looks only at the base name, so a dot in a folder name is not taken for an extension.
// "Book.XLSX" gives "xlsx", and "README" gives an empty string.
QString lowerExtension(const QString& path) {
    const QString name = baseName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// Maps FileKind to the text kept in DocRecord::kind. Xlsx falls out of the switch to the same
// "xlsx" returned after it.
QString kindText(FileKind kind) {
    switch (kind) {
        case FileKind::Csv:
            return QStringLiteral("csv");
        case FileKind::Cellora:
            return QStringLiteral("cellora");
        case FileKind::Xlsx:
            break;
    }
    return QStringLiteral("xlsx");
}

// The document's name without its last extension: what Save As proposes before the new one.
QString stemOf(const QString& name) {
    // dot > 0 leaves a name that starts with its only dot whole: ".csv" stays ".csv", while
    // "report.v2.xlsx" becomes "report.v2".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// Cuts at whichever separator comes last, so both slash styles work: "C:\\docs\\a.xlsx" gives
// "C:\\docs". A bare name gives an empty string.
QString folderOf(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? QString() : path.left(cut);
}

// Then is optional throughout: a caller that passes none gets no report.
void call(const FileFlow::Then& then, bool ok) {
    if (then) then(ok);
}

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

}  // namespace

// One open in flight; it is shared between the read on the worker and finishOpen.
struct FileFlow::OpenJob {
    QString path;
    // Compared with openTicket_ when the read returns; any later open or a cancel raises
    // openTicket_ and so orphans this job.
    uint64_t ticket = 0;
    // What the document was when the read began: a change since then asks again.
    uint64_t serial = 0;
    int64_t changeCount = 0;
    // Filled on the worker thread.
    OpenedBook book;
    std::optional<QString> error;
};

// The autosave timer repeats. The progress timer is single-shot: it delays the progress dialog, so
// a quick open only shows the status-bar message.
FileFlow::FileFlow(App& app, const Host& host, HostRunner& runner)
    : app_(app), host_(host), runner_(runner) {
    autosaveTimer_ = new QTimer(this);
    connect(autosaveTimer_, &QTimer::timeout, this, &FileFlow::autosave);
    progressTimer_ = new QTimer(this);
    progressTimer_->setSingleShot(true);
    connect(progressTimer_, &QTimer::timeout, this, &FileFlow::showOpenProgress);
}

FileFlow::~FileFlow() {
    // A progress dialog still on screen is closed so it cannot call back into a destroyed
    // FileFlow.
    endOpenProgressDialog();
}

Dialog* FileFlow::progressDialog() const noexcept {
    return progress_;
}

int FileFlow::activeIndex() const {
    // A negative sheetIndex result is clamped to 0, so the writers always get a usable index.
    return std::max(0, int(app_.wb().sheetIndex(&app_.sheet())));
}

// ---- Start and close -----------------------------------------------------------------------

void FileFlow::start() {
    // Only the run holding this lock autosaves or offers recovery; locked_ gates both autosave()
    // and checkRecovery().
    locked_ = host_.data_lock(RecoveryLockFile);
    const std::optional<QString> cli = host_.cli_file();
    // The timer runs from the start, while the offer and the open below wait.
    autosaveTimer_->start(timings.autosaveMs);
    // The command-line file is opened only after the recovery offer is settled. If a recovered,
    // dirty book was just loaded, opening the file first asks whether to discard it.
    checkRecovery([this, cli](bool recovered) {
        if (!cli) return;
        if (!recovered) {
            openPath(*cli, true);
            return;
        }
        confirmDiscard([this, cli](bool agreed) {
            if (agreed) openPath(*cli, true);
        });
    });
}

bool FileFlow::closeRequested() {
    // A second close after approval, including the one closeRequested triggers itself below,
    // passes straight through.
    if (closeApproved_) return true;
    // The answer may come at once (a clean document, "Don't Save") or after a save has
    // reached the disk; only the late one has to close the window itself.
    struct Asking {
        bool inside = true;
        bool agreed = false;
    };
    auto asking = std::make_shared<Asking>();
    // If confirmDiscard answers before returning, inside is still true and the agreement becomes
    // the return value. An answer after a save finishes finds inside false and closes the window,
    // which re-enters with closeApproved_ set.
    confirmDiscard([this, asking](bool agreed) {
        if (!agreed) return;
        closeApproved_ = true;
        deleteRecovery();
        if (asking->inside) {
            asking->agreed = true;
        } else {
            app_.window().close();
        }
    });
    asking->inside = false;
    return asking->agreed;
}

// ---- The discard check, New and Open -------------------------------------------------------

void FileFlow::confirmDiscard(Then then) {
    // Typed text belongs to the document: it is committed before the question, so it is
    // neither dropped nor left out of what "Save" writes.
    if (!app_.commitOpenEdit()) return call(then, false);
    // A clean document agrees at once without a question.
    if (!app_.doc.dirty) return call(then, true);
    const QString answer = showMessage(
        &app_.window(), Title,
        QStringLiteral("Do you want to save the changes you made to %1?").arg(app_.doc.name),
        {QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")});
    // Cancel and closing the box both land in the next line and refuse.
    if (answer == QStringLiteral("Don't Save")) return call(then, true);
    if (answer != QStringLiteral("Save")) return call(then, false);
    // Save hands its own result to then, so the discard goes ahead only after the write reached
    // the disk.
    save(std::move(then));
}

void FileFlow::newWorkbook() {
    confirmDiscard([this](bool agreed) {
        if (!agreed) return;
        // The counter is raised before use, so successive new books are named Book2, Book3 and so
        // on from whatever it held.
        ++app_.untitledCount;
        DocRecord record;
        record.name = QStringLiteral("Book") + QString::number(app_.untitledCount);
        app_.loadWorkbook(std::make_unique<Workbook>(), 0, record);
        // The fresh book has nothing to recover, so an old recovery file is removed.
        deleteRecovery();
    });
}

void FileFlow::openDialog() {
    confirmDiscard([this](bool agreed) {
        if (!agreed) return;
        FileDialogRequest request;
        request.title = QStringLiteral("Open");
        request.filters = openFilters();
        // The picker starts in the current document's folder; an untitled book leaves start unset.
        if (app_.doc.path) request.start = folderOf(*app_.doc.path);
        if (const std::optional<PickedFile> picked = pickFile(&app_.window(), request))
            openPath(picked->path, true);
    });
}

void FileFlow::openPath(const QString& path, bool confirmed, Then then) {
    // confirmed means the discard question was already answered by the caller, as in openDialog
    // and start.
    if (confirmed) return readAndOpen(path, std::move(then));
    confirmDiscard([this, path, then](bool agreed) {
        if (!agreed) return call(then, false);
        readAndOpen(path, then);
    });
}

void FileFlow::readAndOpen(const QString& path, Then then) {
    auto job = std::make_shared<OpenJob>();
    job->path = path;
    // Raising the ticket here orphans any read still in flight, so only the newest open can load.
    job->ticket = ++openTicket_;
    // Snapshot of the document before reading, compared in finishOpen to detect edits made while
    // the file was read.
    job->serial = app_.wb().serial();
    job->changeCount = app_.changeCount;
    // Closes the previous open's progress, both dialog and timer, before this open's status
    // message and timer start.
    endOpenProgress();
    openingPath_ = path;
    app_.statusBar().setMessage(QStringLiteral("Opening %1…").arg(baseName(path)));
    progressTimer_->start(timings.progressAfterMs);
    const Host& host = host_;
    // The job is shared by both callbacks; the read fills book or error, and finishOpen takes it
    // from there.
    runner_.post(
        [&host, job] {
            try {
                const std::string bytes = host.read_file(job->path);
                job->book = parseFile(bytes, readKindOf(job->path.toStdString()));
            } catch (const std::bad_alloc&) {
                job->error = QStringLiteral("There is not enough memory to open it.");
            } catch (const std::exception& e) {
                job->error = errorText(e);
            }
        },
        [this, job, then] { finishOpen(job, then); });
}

void FileFlow::finishOpen(const std::shared_ptr<OpenJob>& job, Then then) {
    // A cancelled open, or one another open replaced: its workbook goes unseen.
    if (job->ticket != openTicket_) return call(then, false);
    // From here on the open is no longer cancellable: openingPath_ cleared makes cancelOpen and
    // showOpenProgress do nothing.
    openingPath_.reset();
    endOpenProgress();
    if (job->error) {
        // A file that fails to open is dropped from the recent list.
        removeRecent(job->path);
        showMessage(&app_.window(), Title,
                    QStringLiteral("Sorry, Cellora couldn't open %1.\n\n%2")
                        .arg(baseName(job->path), *job->error));
        return call(then, false);
    }
    // For example, with changeCount 7 at the start of the read and a user who typed twice
    // meanwhile, it is now 9, so the earlier answer no longer covers those edits.
    const bool changedMeanwhile =
        app_.wb().serial() != job->serial || app_.changeCount != job->changeCount;
    // A document that changed but is clean, such as one saved meanwhile, loads without asking
    // again.
    if (changedMeanwhile && app_.doc.dirty) {
        // The discard check was answered for the document as it was; it has changed since.
        confirmDiscard([this, job, then](bool agreed) {
            if (agreed) loadOpened(job);
            call(then, agreed);
        });
        return;
    }
    loadOpened(job);
    call(then, true);
}

void FileFlow::loadOpened(const std::shared_ptr<OpenJob>& job) {
    // Record the path as recent, build the DocRecord, and hand the parsed book and its active
    // sheet to the App.
    addRecent(job->path);
    DocRecord record;
    record.kind = kindText(job->book.kind);
    // A .txt file is read as CSV but has no path to write back to: Save asks where.
    if (job->book.kind != FileKind::Csv || lowerExtension(job->path) == QStringLiteral("csv"))
        record.path = job->path;
    record.name = baseName(job->path);
    app_.loadWorkbook(std::move(job->book.wb), job->book.active, record);
}

void FileFlow::cancelOpen() {
    // Nothing to cancel once finishOpen has begun or when no open runs.
    if (!openingPath_) return;
    // The read itself keeps going; only its result is orphaned, since finishOpen will see a
    // different ticket and just report failure.
    ++openTicket_;
    openingPath_.reset();
    endOpenProgress();
}

void FileFlow::showOpenProgress() {
    // The timer may fire after the open ended or while a dialog already shows; both cases are
    // ignored.
    if (!openingPath_ || progress_) return;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* label = new QLabel(QStringLiteral("Opening %1…").arg(baseName(*openingPath_)), content);
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont());
    column->addWidget(label);
    auto* bar = new QProgressBar(content);
    bar->setRange(0, 0);  // the reader gives no fraction: a busy bar
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    column->addWidget(bar);
    DialogOptions options;
    options.title = Title;
    options.content = content;
    options.width = 340;
    options.buttons.push_back({QStringLiteral("Cancel"), false, {}});
    // Captured so that a dialog outliving its open cannot cancel a later one.
    const uint64_t ticket = openTicket_;
    // Cancel, Escape and the close button all stop this open, unless it has finished.
    options.onClose = [this, ticket] {
        // endingProgress_ tells a programmatic close from the user's Cancel, Escape or close
        // button.
        if (!endingProgress_ && openTicket_ == ticket) cancelOpen();
    };
    progress_ = showDialog(&app_.window(), std::move(options));
}

void FileFlow::endOpenProgress() {
    progressTimer_->stop();
    app_.statusBar().setMessage(app_.statusMsg);
    endOpenProgressDialog();
}

void FileFlow::endOpenProgressDialog() {
    // progress_ is cleared before closing, so any re-entry through onClose finds no dialog to
    // close again.
    if (Dialog* shown = progress_) {
        progress_ = nullptr;
        // The open is over either way: closing the dialog must not count as Cancel.
        endingProgress_ = true;
        shown->closeDialog();
        endingProgress_ = false;
    }
}

// ---- Save ----------------------------------------------------------------------------------

void FileFlow::save(Then then) {
    // A save while another is on its way waits for it: by then the document may have a path
    // (the first was a Save As) and is written there without asking again.
    whenWriteFree([this, then] {
        // With a path, the document is written there without a dialog; otherwise it falls to Save
        // As in the document's current kind.
        if (app_.doc.path) return writeTo(*app_.doc.path, then);
        saveAs(app_.doc.kind, then);
    });
}

void FileFlow::saveAs(const QString& kind, Then then) {
    // An empty kind means "the document's own kind"; it only decides which filter comes first.
    pickSavePath(kind.isEmpty() ? app_.doc.kind : kind, false,
                 [this, then](std::optional<QString> path) {
                     if (!path) return call(then, false);
                     writeTo(*path, then);
                 });
}

void FileFlow::pickSavePath(const QString& kind, bool exportOnly,
                            std::function<void(std::optional<QString>)> then) {
    FileDialogRequest request;
    request.save = true;
    request.title = exportOnly ? QStringLiteral("Export") : QStringLiteral("Save As");
    request.filters = exportOnly ? std::vector<FileFilter>{CsvFilter} : saveFilters(kind);
    // The default suffix comes from the first filter, so it follows the first filter's kind: "csv"
    // for Export.
    request.defaultSuffix = request.filters.front().extensions.front();
    const QString folder = app_.doc.path ? folderOf(*app_.doc.path) : QDir::homePath();
    // The proposed path pairs the document folder, or the home folder, with the stem and the new
    // suffix: "data.csv" offered as XLSX in home becomes "~/data.xlsx".
    request.start = folder + u'/' + stemOf(app_.doc.name) + u'.' + request.defaultSuffix;
    const std::optional<PickedFile> picked = pickFile(&app_.window(), request);
    if (!picked) return then(std::nullopt);

    QString path = picked->path;
    const QString ext = lowerExtension(path);
    // Export accepts only .csv. Save As accepts any of the three extensions as typed, and then
    // relies on the dialog's own overwrite question.
    const bool known = exportOnly ? ext == QStringLiteral("csv")
                                  : ext == QStringLiteral("xlsx") || ext == QStringLiteral("csv") ||
                                        ext == QStringLiteral("cellora");
    if (known) return then(path);
    // The picked filter index is clamped into the list, with negative becoming 0, and its first
    // extension is appended. "notes" with the CSV filter becomes "notes.csv", and "notes.txt"
    // under XLSX becomes "notes.txt.xlsx".
    const std::size_t filter =
        std::min(std::size_t(std::max(0, picked->filter)), request.filters.size() - 1);
    path += u'.' + request.filters[filter].extensions.front();
    // The dialog asked about the name as typed; the file written is another one, so it is
    // asked about here.
    auto exists = std::make_shared<bool>(false);
    const Host& host = host_;
    // The existence check runs through the runner; the answer is read only in the second callback.
    runner_.post([&host, path, exists] { *exists = host.path_exists(path); },
                 [this, path, exists, then] {
                     if (*exists) {
                         const QString answer = showMessage(
                             &app_.window(), Title,
                             QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                 .arg(baseName(path)),
                             {QStringLiteral("Replace"), QStringLiteral("Cancel")});
                         // Anything but Replace, including closing the box, reports no path, which
                         // callers treat as a cancelled save.
                         if (answer != QStringLiteral("Replace")) return then(std::nullopt);
                     }
                     then(path);
                 });
}

// Returns null after telling the user, so each caller only has to check the pointer and report
// failure.
std::shared_ptr<std::string> FileFlow::buildBytes(const std::function<std::string()>& build) {
    // Writers never fail on content; only memory can run out. This runs from the answer of an
    // earlier write too, where nothing else would catch it.
    try {
        return std::make_shared<std::string>(build());
    } catch (const std::bad_alloc&) {
        showMessage(&app_.window(), Title,
                    QStringLiteral("Cellora couldn't save the file.\n\nThere is not enough "
                                   "memory to write it."));
    } catch (const std::exception& e) {
        showMessage(&app_.window(), Title,
                    QStringLiteral("Cellora couldn't save the file.\n\n") + errorText(e));
    }
    return nullptr;
}

void FileFlow::whenWriteFree(std::function<void()> start) {
    // Later starts wait in order; writeDone runs them once the current write ends.
    if (writing_) {
        waitingWrites_.push_back(std::move(start));
        return;
    }
    start();
}

void FileFlow::writeDone() {
    // Each completion of a save, export or autosave must reach here, or the queue would stall with
    // writing_ left true.
    writing_ = false;
    // A waiting start may decide not to write (a cancelled question): the next one goes.
    while (!writing_ && !waitingWrites_.empty()) {
        std::function<void()> next = std::move(waitingWrites_.front());
        waitingWrites_.erase(waitingWrites_.begin());
        next();
    }
}

void FileFlow::writeTo(const QString& path, Then then) {
    // Committing first makes the cell being typed part of the bytes written.
    if (!app_.commitOpenEdit()) return call(then, false);
    whenWriteFree([this, path, then] {
        // The format follows the chosen path's extension, not the document's kind: saving "a.csv"
        // writes CSV.
        const FileKind kind = writeKindOf(path.toStdString());
        Workbook& wb = app_.wb();
        // CSV holds one sheet, so only the active sheet is written; the user confirms that first.
        if (kind == FileKind::Csv && wb.sheets().size() > 1) {
            const QString answer = showMessage(
                &app_.window(), Title,
                QStringLiteral("The selected file type does not support workbooks that contain "
                               "multiple sheets.\n\nOnly the active sheet will be saved. Do you "
                               "want to continue?"),
                {QStringLiteral("Save"), QStringLiteral("Cancel")});
            if (answer != QStringLiteral("Save")) return call(then, false);
        }
        // The count the bytes stand for: edits made while the disk works stay unsaved.
        const int64_t count = app_.changeCount;
        // The serial identifies this workbook when the write returns, so a document replaced
        // meanwhile is not marked with this path.
        const uint64_t serial = wb.serial();
        // The bytes are built here, before the post, so the workbook is read only on this side.
        auto bytes = buildBytes([&] { return fileBytes(wb, activeIndex(), kind); });
        if (!bytes) return call(then, false);
        auto error = std::make_shared<std::optional<QString>>();
        // Set only after every early exit, so a refused question or failed build never blocks
        // later writes.
        writing_ = true;
        const Host& host = host_;
        runner_.post(
            [&host, path, bytes, error] {
                try {
                    host.write_file(path, *bytes);
                } catch (const std::exception& e) {
                    *error = errorText(e);
                }
                // The buffer is freed as soon as it has been written instead of when the last
                // callback lets go of it.
                bytes->clear();
                bytes->shrink_to_fit();
            },
            [this, path, kind, count, serial, error, then] {
                if (*error) {
                    showMessage(&app_.window(), Title,
                                QStringLiteral("Cellora couldn't save the file.\n\n") + **error);
                    call(then, false);
                    writeDone();
                    return;
                }
                DocRecord& doc = app_.doc;
                const QString name = baseName(path);
                // The document may have been replaced while the bytes were on their way.
                if (app_.wb().serial() == serial) {
                    doc.path = path;
                    doc.name = name;
                    doc.kind = kindText(kind);
                    // For example, if count was 12 and two edits came while writing, changeCount
                    // is 14 and the document stays dirty.
                    const bool changedSince = app_.changeCount != count;
                    doc.dirty = changedSince;
                    // max keeps a newer autosave mark; autosave skips when changeCount equals this
                    // count, so the state just saved is not autosaved again.
                    app_.autosavedCount = std::max(app_.autosavedCount, count);
                    // The recovery file is removed only when the disk now holds everything;
                    // otherwise it still covers the later edits.
                    if (!changedSince) deleteRecovery();
                    app_.updateTitle();
                }
                // The recent list and the toast describe the file written, even if the open
                // document has since been replaced.
                addRecent(path);
                showToast(&app_.window(), QStringLiteral("Saved ") + name);
                call(then, true);
                writeDone();
            });
    });
}

// Export writes only the active sheet as CSV and never changes the document's path, name, kind or
// dirty flag.
void FileFlow::exportCsv(Then then) {
    if (!app_.commitOpenEdit()) return call(then, false);
    pickSavePath(QStringLiteral("csv"), true, [this, then](std::optional<QString> path) {
        if (!path) return call(then, false);
        // Export waits its turn like a save, so the two never write at once.
        whenWriteFree([this, path = *path, then] {
            auto bytes =
                buildBytes([this] { return fileBytes(app_.wb(), activeIndex(), FileKind::Csv); });
            if (!bytes) return call(then, false);
            auto error = std::make_shared<std::optional<QString>>();
            writing_ = true;
            const Host& host = host_;
            runner_.post(
                [&host, path, bytes, error] {
                    try {
                        host.write_file(path, *bytes);
                    } catch (const std::exception& e) {
                        *error = errorText(e);
                    }
                },
                [this, path, error, then] {
                    if (*error) {
                        showMessage(
                            &app_.window(), Title,
                            QStringLiteral("Cellora couldn't save the file.\n\n") + **error);
                    } else {
                        showToast(&app_.window(), QStringLiteral("Exported ") + baseName(path));
                    }
                    // Success is reported only when the write threw nothing.
                    call(then, !*error);
                    writeDone();
                });
        });
    });
}

// ---- Recovery ------------------------------------------------------------------------------

void FileFlow::deleteRecovery() {
    // Until the offer of an earlier run's file is settled, that file is not this run's to delete.
    if (!recoveryReady_) return;
    const Host& host = host_;
    // Nothing follows the deletion, so the second callback is empty.
    runner_.post(
        [&host] {
            try {
                host.data_delete(RecoveryFile);
            } catch (const std::exception&) {
                // A recovery file that cannot be deleted is replaced by the next autosave or
                // offered once more; neither is worth a message.
            }
        },
        {});
}

void FileFlow::autosave() {
    // There is nothing to autosave when the document is clean or this change count was already
    // written.
    if (!app_.doc.dirty || app_.changeCount == app_.autosavedCount) return;
    if (!locked_) {
        // The toast shows once per change count, not on every timer tick.
        if (toldNoAutosaveAt_ != app_.changeCount) {
            toldNoAutosaveAt_ = app_.changeCount;
            showToast(&app_.window(),
                      QStringLiteral("Another Cellora window keeps the recovery file: changes "
                                     "here are not autosaved."));
        }
        return;
    }
    // Before the offer of an earlier run's file is answered, that file is not ours to replace.
    if (!recoveryReady_ || writing_) return;
    // The count and serial these bytes stand for, checked when the write returns.
    const int64_t count = app_.changeCount;
    const uint64_t serial = app_.wb().serial();
    RecoveryHeader header{app_.doc.path, app_.doc.name, app_.doc.kind,
                          double(QDateTime::currentMSecsSinceEpoch())};
    std::shared_ptr<std::string> book;
    try {
        // Serialised here, before the post, for the same reason as a save's bytes.
        book = std::make_shared<std::string>(serializeBook(app_.wb(), activeIndex()));
    } catch (const std::exception&) {
        return;  // silent, as every autosave failure: the next tick tries again
    }
    auto ok = std::make_shared<bool>(false);
    // An autosave occupies the write slot too, so a save started meanwhile waits for it.
    writing_ = true;
    const Host& host = host_;
    runner_.post(
        [&host, header, book, ok] {
            try {
                host.data_write(RecoveryFile, recoveryText(header, *book));
                *ok = true;
            } catch (const std::exception&) {
                // Autosave failures are silent: the next tick tries again.
            }
            book->clear();
            book->shrink_to_fit();
        },
        [this, ok, count, serial] {
            // A replaced workbook must not inherit this count.
            if (*ok && app_.wb().serial() == serial)
                app_.autosavedCount = std::max(app_.autosavedCount, count);
            writeDone();
        });
}

void FileFlow::checkRecovery(Then then) {
    // Without the lock another running Cellora owns the file: it is neither offered nor
    // touched here.
    if (!locked_) return call(then, false);
    // present means the file was read; book stays empty when the text cannot be parsed.
    struct Found {
        bool present = false;
        std::string text;
        std::optional<RecoveredBook> book;
    };
    auto found = std::make_shared<Found>();
    const Host& host = host_;
    runner_.post(
        [&host, found] {
            try {
                // A missing or unreadable file counts as absent.
                if (!host.data_exists(RecoveryFile)) return;
                found->text = host.data_read(RecoveryFile);
                found->present = true;
            } catch (const std::exception&) {
                return;
            }
            try {
                found->book = readRecovery(found->text);
            } catch (const std::exception&) {
            }
        },
        [this, found, then, &host] {
            // A close approved during the read skips the offer and leaves the file untouched.
            if (closeApproved_) return call(then, false);
            if (!found->present) {
                // From here on, autosave and deleteRecovery may touch the recovery file.
                recoveryReady_ = true;
                return call(then, false);
            }
            if (!found->book) {
                // Set aside as it was, without a word; start-up goes on.
                recoveryReady_ = true;
                // An unreadable file is copied under RecoveryBadFile and then deleted, so it is
                // not offered again.
                runner_.post(
                    [&host, text = std::move(found->text)] {
                        try {
                            host.data_write(RecoveryBadFile, text);
                        } catch (const std::exception&) {
                        }
                        try {
                            host.data_delete(RecoveryFile);
                        } catch (const std::exception&) {
                        }
                    },
                    {});
                return call(then, false);
            }
            // The offer quotes the name and the saved time in the locale's short format.
            RecoveredBook& book = *found->book;
            const QString when = QLocale().toString(
                QDateTime::fromMSecsSinceEpoch(qint64(book.header.time)), QLocale::ShortFormat);
            const std::optional<QString> answer = askMessage(
                &app_.window(), QStringLiteral("Document Recovery"),
                QStringLiteral("Cellora found unsaved changes to \"%1\" from %2.\n\nDo you want "
                               "to recover them?")
                    .arg(book.header.name, when),
                {QStringLiteral("Recover"), QStringLiteral("Discard")});
            // The window closed under the offer: the file stays for the next start.
            if (closeApproved_) return call(then, false);
            recoveryReady_ = true;
            // A recovered book loads as dirty, keeping the old path and kind, so the user must
            // save it explicitly.
            if (answer == QStringLiteral("Recover")) {
                DocRecord record;
                record.path = book.header.path;
                record.name = book.header.name;
                record.kind = book.header.kind;
                record.dirty = true;
                app_.loadWorkbook(std::move(book.wb), book.active, record);
                return call(then, true);
            }
            // An explicit Discard deletes the file; a nullopt answer falls through to setting it
            // aside below.
            if (answer) {
                deleteRecovery();
                return call(then, false);
            }
            // Closed without an answer: "Discard" all the same, but the work is set aside
            // rather than lost.
            runner_.post(
                [&host, text = std::move(found->text)] {
                    try {
                        host.data_write(RecoveryDiscardedFile, text);
                        host.data_delete(RecoveryFile);
                    } catch (const std::exception&) {
                    }
                },
                {});
            call(then, false);
        });
}

// ---- Commands ------------------------------------------------------------------------------

void newCommand(App& app, const QVariant&) {
    // Each command below forwards to FileFlow or the App, which do the asking and the work.
    app.files().newWorkbook();
}

void openCommand(App& app, const QVariant&) {
    app.files().openDialog();
}

void saveCommand(App& app, const QVariant&) {
    app.files().save();
}

void saveAsCommand(App& app, const QVariant&) {
    app.files().saveAs();
}

void exportCsvCommand(App& app, const QVariant&) {
    app.files().exportCsv();
}

void printCommand(App& app, const QVariant&) {
    app.printSheet();
}

void backstageCommand(App& app, const QVariant& arg) {
    const QString page = arg.toString();
    // An empty argument opens the "info" page.
    app.backstage().showPage(page.isEmpty() ? QStringLiteral("info") : page);
}

}  // namespace cellora
