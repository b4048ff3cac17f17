#pragma once
// Files by path: the format an extension selects, reading a whole file into a new workbook, and
// writing a workbook's bytes by replacing the target (a temporary file beside it, then a rename),
// so that a failed save never leaves the target half written.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/workbook.h"
#include "io/csv.h"

namespace cellora {

enum class FileKind { Cellora, Csv, Xlsx };

// The reader a path's extension selects, in any letter case: .cellora; .csv and .txt; anything
// else is read as XLSX.
FileKind readKindOf(std::string_view path);
// The writer: .cellora; .csv; anything else (.txt included, which is read only) is XLSX.
FileKind writeKindOf(std::string_view path);

// The last component of a path, as messages name a file.
std::string fileNameOf(std::string_view path);

struct OpenedBook {
    std::unique_ptr<Workbook> wb;
    int active = 0;  // the sheet to show: the file's own for .cellora, the first otherwise
    FileKind kind = FileKind::Xlsx;
};

// Each throws FileReadError with the message to show after "Sorry, Cellora couldn't open
// {file}."; no workbook survives a failure.
OpenedBook parseFile(std::string_view bytes, FileKind kind);
// The whole regular file; more than 256 MiB, a folder, a pipe or a device is refused before
// anything is read, and a path holding a NUL with "missing path".
std::string readFileBytes(const std::string& path);
OpenedBook openFile(const std::string& path);

// The bytes of the workbook in the format; CSV holds the active sheet only.
std::string fileBytes(const Workbook& wb, int active, FileKind kind);
// Who may read a written file. Shared: a replaced file keeps its mode, a new one gets the
// usual mode (0666 less the umask). Private: 0600 whatever was there (the data store).
enum class FileAccess { Shared, Private };

// Writes "{path}.cellora-tmp" beside the target, flushes it to disk and renames it onto the
// target, then flushes the folder. A symbolic link is followed: the file it names is replaced
// and the link kept. A leftover temporary file is removed first and the new one created
// exclusively, never through a link. A read-only target is refused. Throws FileWriteError with
// the system's text ("missing path" for a path holding a NUL); the target is then as it was
// and no temporary file is left.
void writeFileReplacing(const std::string& path, std::string_view bytes,
                        FileAccess access = FileAccess::Shared);
// The same, with the bytes written as `produce` hands them to its sink, piece after piece, so
// that a large file is never whole in memory. Whatever else `produce` throws is thrown on once
// the temporary file is removed, the target left as it was.
void writeFileReplacingFrom(const std::string& path,
                            const std::function<void(const ByteSink&)>& produce,
                            FileAccess access = FileAccess::Shared);
void saveFile(const std::string& path, const Workbook& wb, int active);

}  // namespace cellora
