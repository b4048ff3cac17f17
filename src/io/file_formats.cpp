#include "io/file_formats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "io/csv.h"
#include "io/file_error.h"
#include "io/native_format.h"
#include "io/xlsx_reader.h"
#include "io/xlsx_writer.h"

namespace cellora {

namespace {

constexpr int64_t MaxFileBytes = 268435456;  // 256 MiB, as the host reads at most

std::string lowerExtension(std::string_view path) {
    const std::string name = fileNameOf(path);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = name.substr(dot + 1);
    for (char& ch : ext) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return ext;
}

std::u16string osError(int err) {
    return fromUtf8(systemErrorText(err));
}

}  // namespace

FileKind readKindOf(std::string_view path) {
    const std::string ext = lowerExtension(path);
    if (ext == "cellora") return FileKind::Cellora;
    if (ext == "csv" || ext == "txt") return FileKind::Csv;
    return FileKind::Xlsx;
}

FileKind writeKindOf(std::string_view path) {
    const std::string ext = lowerExtension(path);
    if (ext == "cellora") return FileKind::Cellora;
    if (ext == "csv") return FileKind::Csv;
    return FileKind::Xlsx;
}

std::string fileNameOf(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

OpenedBook parseFile(std::string_view bytes, FileKind kind) {
    switch (kind) {
        case FileKind::Cellora: {
            LoadedBook book = deserializeBook(bytes);
            return OpenedBook{std::move(book.wb), book.active, kind};
        }
        case FileKind::Csv:
            return OpenedBook{readCsv(bytes), 0, kind};
        case FileKind::Xlsx:
            try {
                return OpenedBook{readXlsx(bytes), 0, kind};
            } catch (const std::runtime_error& e) {
                throw FileReadError(fromUtf8(e.what()));
            }
    }
    throw FileReadError(u"Cellora can't read this file.");
}

std::string readFileBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileReadError(osError(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw FileReadError(osError(errno));
    if (st.st_size > MaxFileBytes) throw FileReadError(u"File is too large to open (over 256 MB)");
    // Read straight into the string, sized as the file is now; one byte of room more shows
    // whether it has grown since, and then it is read on in steps.
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) bytes.resize(bytes.size() + (1 << 16));
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileReadError(osError(errno));
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
        // A file that grows while it is read is held to the same limit.
        if (static_cast<int64_t>(filled) > MaxFileBytes) {
            throw FileReadError(u"File is too large to open (over 256 MB)");
        }
    }
    bytes.resize(filled);
    return bytes;
}

OpenedBook openFile(const std::string& path) {
    return parseFile(readFileBytes(path), readKindOf(path));
}

std::string fileBytes(const Workbook& wb, int active, FileKind kind) {
    switch (kind) {
        case FileKind::Cellora:
            return serializeBook(wb, active);
        case FileKind::Csv: {
            const auto& sheets = wb.sheets();
            const auto at = static_cast<std::size_t>(
                std::clamp(active, 0, static_cast<int>(sheets.size()) - 1));
            return writeCsv(wb, *sheets[at]);
        }
        case FileKind::Xlsx:
            return writeXlsx(wb);
    }
    throw FileWriteError(u"Cellora can't write this file.");
}

void writeFileReplacing(const std::string& path, std::string_view bytes) {
    const std::string temp = path + ".cellora-tmp";
    auto fail = [&](int err) {
        ::unlink(temp.c_str());
        throw FileWriteError(osError(err));
    };
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw FileWriteError(osError(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            fail(err);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) fail(errno);
    if (std::rename(temp.c_str(), path.c_str()) != 0) fail(errno);
}

void saveFile(const std::string& path, const Workbook& wb, int active) {
    writeFileReplacing(path, fileBytes(wb, active, writeKindOf(path)));
}

}  // namespace cellora
