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

// The file a save of `path` replaces: a symbolic link is followed to its final target, which
// need not exist yet, so that the link stays a link and the file it names gets the new bytes.
std::string linkTarget(const std::string& path) {
    std::string at = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        if (hops == 40) throw FileWriteError(osError(ELOOP));
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
        if (n < 0) throw FileWriteError(osError(errno));
        if (static_cast<std::size_t>(n) == link.size()) throw FileWriteError(osError(ENAMETOOLONG));
        link.resize(static_cast<std::size_t>(n));
        if (link.front() != '/') {
            const auto slash = at.find_last_of('/');
            if (slash != std::string::npos) link = at.substr(0, slash + 1) + link;
        }
        at = std::move(link);
    }
}

// After the rename, the folder's entry is flushed too, or the rename itself can be lost. The
// new file is complete and in place whatever happens here, so a folder that cannot be flushed
// (some file systems refuse) does not fail the save.
void syncFolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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
    if (path.find('\0') != std::string::npos) throw FileReadError(u"missing path");
    // Opened without blocking, so that a named pipe with no writer cannot hold the read up,
    // and refused unless it is a regular file before a byte is read: a pipe never ends and a
    // device such as /dev/zero would be read up to the limit.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw FileReadError(osError(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw FileReadError(osError(errno));
    if (S_ISDIR(st.st_mode)) throw FileReadError(osError(EISDIR));
    if (!S_ISREG(st.st_mode)) throw FileReadError(u"Not a regular file");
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

void writeFileReplacing(const std::string& path, std::string_view bytes, FileAccess access) {
    writeFileReplacingFrom(
        path, [bytes](const ByteSink& sink) { sink(bytes); }, access);
}

void writeFileReplacingFrom(const std::string& path,
                            const std::function<void(const ByteSink&)>& produce,
                            FileAccess access) {
    if (path.find('\0') != std::string::npos) throw FileWriteError(u"missing path");
    const std::string target = linkTarget(path);
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // The rename would replace a read-only file as readily as any other (it asks the folder,
    // not the file), and root may write anything: refuse by the file's own mode bits too.
    if (replacing && ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        throw FileWriteError(osError(EACCES));
    }

    // Whatever sits at the temporary name was left by a crash or planted: remove it, and
    // create the name afresh, never through a link, so that a save cannot be aimed at another
    // file.
    const std::string temp = target + ".cellora-tmp";
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) throw FileWriteError(osError(errno));
    const mode_t mode = access == FileAccess::Private ? 0600 : 0666;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) throw FileWriteError(osError(errno));
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw FileWriteError(osError(err));
    };
    auto write = [&](std::string_view bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                fail(errno);
            }
            done += static_cast<std::size_t>(n);
        }
    };
    try {
        produce(write);
    } catch (const FileWriteError&) {
        throw;  // from write(), which has already cleaned up
    } catch (...) {
        // The bytes could not all be made: the target stays as it was.
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (replacing && access == FileAccess::Shared && ::fchmod(fd, old.st_mode & 07777) != 0) {
        fail(errno);
    }
    // On stable storage before the rename: otherwise a power failure can leave the renamed
    // target empty on some file systems, the very damage the rename exists to prevent.
    if (::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        throw FileWriteError(osError(errno));
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw FileWriteError(osError(err));
    }
    syncFolderOf(target);
}

void saveFile(const std::string& path, const Workbook& wb, int active) {
    const FileKind kind = writeKindOf(path);
    if (kind == FileKind::Csv) {
        // Written as it is made: a large sheet's text is never whole in memory.
        const auto& sheets = wb.sheets();
        const Sheet& sheet = *sheets[static_cast<std::size_t>(
            std::clamp(active, 0, static_cast<int>(sheets.size()) - 1))];
        writeFileReplacingFrom(path, [&](const ByteSink& sink) { writeCsv(wb, sheet, sink); });
        return;
    }
    writeFileReplacing(path, fileBytes(wb, active, kind));
}

}  // namespace cellora
