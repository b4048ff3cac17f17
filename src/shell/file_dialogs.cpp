/*
 * Shows the platform's open or save dialog built from a request, or hands the request to an
 * installed responder so no dialog appears. The responder is kept in a function-local static that
 * setFileDialogResponder replaces, and pickFile checks it before building any widget. The filters
 * are turned into Qt filter strings in request order, so a string's position in that list is also
 * its index in request.filters and in PickedFile::filter.
 */
#include "shell/file_dialogs.h"

#include <QFileDialog>

namespace cellora {

namespace {

// One responder shared by every call; it is empty until set, and setting an empty function
// restores the real dialog.
FileDialogResponder& responder() {
    static FileDialogResponder r;
    return r;
}

// {"XLSX Workbook", {"xlsx", "xlsm"}} becomes "XLSX Workbook (*.xlsx *.xlsm)".
QString filterText(const FileFilter& filter) {
    QStringList globs;
    for (const QString& ext : filter.extensions) globs << QStringLiteral("*.") + ext;
    return filter.name + QStringLiteral(" (") + globs.join(u' ') + u')';
}

}  // namespace

void setFileDialogResponder(FileDialogResponder r) {
    responder() = std::move(r);
}

std::optional<PickedFile> pickFile(QWidget* window, const FileDialogRequest& request) {
    // A set responder answers every request, and its nullopt counts as a cancel.
    if (responder()) return responder()(request);

    QFileDialog dialog(window, request.title);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters;
    for (const FileFilter& f : request.filters) filters << filterText(f);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty()) dialog.selectNameFilter(filters.first());
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    // The typed name gets the extension of the filter the user picks, before the dialog asks
    // about replacing a file of that name.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, &request, filters](const QString& selected) {
            // The filter's position in the list maps the chosen label back to its request filter.
            const qsizetype at = filters.indexOf(selected);
            if (request.save && at >= 0 && !request.filters[std::size_t(at)].extensions.isEmpty()) {
                dialog.setDefaultSuffix(request.filters[std::size_t(at)].extensions.first());
            }
        });
    // A save preselects the proposed folder and name; an open only sets a start folder, and only
    // when one is given.
    if (request.save) {
        dialog.selectFile(request.start);
    } else if (!request.start.isEmpty()) {
        dialog.setDirectory(request.start);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    PickedFile picked;
    picked.path = dialog.selectedFiles().first();
    // A selected filter not found in the list gives -1, which is clamped to 0, the first filter.
    picked.filter = std::max<int>(0, int(filters.indexOf(dialog.selectedNameFilter())));
    return picked;
}

}  // namespace cellora
