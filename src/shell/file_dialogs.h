#pragma once
// The platform's open and save dialogs (QFileDialog), and the seam through which tests and
// automation answer them without a dialog on screen, as the dialog responder does for message
// boxes.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace cellora {

struct FileFilter {
    QString name;            // "XLSX Workbook"
    QStringList extensions;  // "xlsx"
};

struct FileDialogRequest {
    bool save = false;
    QString title;
    // Save: the folder and proposed file name; open: the folder to start in (may be empty).
    QString start;
    std::vector<FileFilter> filters;
    // The extension Qt's dialog adds to a typed name without one, before it asks whether to
    // replace an existing file: the selected filter's first extension, following the filter.
    QString defaultSuffix;
};

struct PickedFile {
    QString path;
    int filter = 0;  // the index of the filter selected when the dialog closed
};

// Shows the dialog and waits for it; nothing when cancelled.
std::optional<PickedFile> pickFile(QWidget* window, const FileDialogRequest& request);

// While installed, every file dialog asks the responder instead of opening; its answer is
// final (nothing cancels).
using FileDialogResponder = std::function<std::optional<PickedFile>(const FileDialogRequest&)>;
void setFileDialogResponder(FileDialogResponder responder);

}  // namespace cellora
