#pragma once
// Files by path: the format an extension selects, reading a whole file into a new workbook, and
// writing a workbook's bytes by replacing the target (a temporary file beside it, then a rename),
// so that a failed save never leaves the target half written.

#include <memory>
#include <string>
#include <string_view>

#include "core/workbook.h"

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
// The whole file; more than 256 MiB is refused before anything is read.
std::string readFileBytes(const std::string& path);
OpenedBook openFile(const std::string& path);

// The bytes of the workbook in the format; CSV holds the active sheet only.
std::string fileBytes(const Workbook& wb, int active, FileKind kind);
// Writes "{path}.cellora-tmp" and renames it onto the path. Throws FileWriteError with the
// system's text; the target is then as it was and no temporary file is left.
void writeFileReplacing(const std::string& path, std::string_view bytes);
void saveFile(const std::string& path, const Workbook& wb, int active);

}  // namespace cellora
