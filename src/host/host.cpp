#include "host/host.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <utility>

#include "io/file_error.h"
#include "io/file_formats.h"

namespace cellora {

namespace {

// The system's form of a path. A NUL would end the path early, at some other file, so a path
// holding one is refused as having none.
std::string localPath(const QString& path) {
    if (path.contains(QChar(u'\0'))) throw HostError("missing path");
    return QFile::encodeName(path).toStdString();
}

bool hasMetadata(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A data name holds only tab and the visible ASCII characters, as a request header would.
bool plainName(const QString& name) {
    for (const QChar ch : name) {
        const char16_t u = ch.unicode();
        if (u != u'\t' && (u < 32 || u > 126)) return false;
    }
    return true;
}

// A path whose last component is not a file name cannot be the target of a write.
bool namesFile(std::string_view path) {
    if (path.empty() || path.back() == '/') return false;
    const auto slash = path.find_last_of('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return last != "." && last != "..";
}

bool validName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QStringLiteral(".."));
}

// The data folder and any missing parents, readable by this user alone: the recovery file holds
// unsaved work. A folder left readable by others (an older version made it so) is closed up.
void makePrivateFolder(const std::string& folder) {
    for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            throw HostError(systemErrorText(errno));
        }
        if (at == std::string::npos) break;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) throw HostError(systemErrorText(errno));
    if (!S_ISDIR(st.st_mode)) throw HostError(systemErrorText(ENOTDIR));
    if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid()) ::chmod(folder.c_str(), 0700);
}

// The engine's file layer already reads with the size limit and writes by replacing; its
// failures carry the same texts, which the host passes on as its own.
std::string readWhole(const std::string& path) {
    try {
        return readFileBytes(path);
    } catch (const FileError& e) {
        throw HostError(e.what());
    }
}

void writeReplacing(const std::string& path, std::string_view bytes, FileAccess access) {
    try {
        writeFileReplacing(path, bytes, access);
    } catch (const FileError& e) {
        throw HostError(e.what());
    }
}

}  // namespace

Host::Host(QStringList arguments, QString dataFolder)
    : arguments_(std::move(arguments)),
      dataFolder_(dataFolder.isEmpty() ? defaultDataFolder() : std::move(dataFolder)) {}

Host::~Host() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

QString Host::defaultDataFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) return {};
    return base + u'/' + QLatin1String(AppIdentifier);
}

std::string Host::read_file(const QString& path) const {
    return readWhole(localPath(path));
}

void Host::write_file(const QString& path, std::string_view bytes) const {
    const std::string target = localPath(path);
    if (!namesFile(target)) throw HostError("bad path");
    writeReplacing(target, bytes, FileAccess::Shared);
}

std::optional<QString> Host::cli_file() const {
    for (qsizetype i = 1; i < arguments_.size(); ++i) {
        const QString lower = arguments_[i].toLower();
        if (lower.endsWith(QLatin1String(".xlsx")) || lower.endsWith(QLatin1String(".csv")) ||
            lower.endsWith(QLatin1String(".cellora"))) {
            return arguments_[i];
        }
    }
    return std::nullopt;
}

std::string Host::resolveName(const QString& name) const {
    if (!plainName(name)) throw HostError("missing name");
    if (!validName(name)) throw HostError("bad name");
    if (dataFolder_.isEmpty()) throw HostError("no per-user data folder is known on this system");
    const std::string folder = localPath(dataFolder_);
    makePrivateFolder(folder);
    return folder + '/' + localPath(name);
}

std::string Host::data_read(const QString& name) const {
    return readWhole(resolveName(name));
}

void Host::data_write(const QString& name, std::string_view bytes) const {
    writeReplacing(resolveName(name), bytes, FileAccess::Private);
}

bool Host::data_exists(const QString& name) const {
    return hasMetadata(resolveName(name));
}

void Host::data_delete(const QString& name) const {
    const std::string path = resolveName(name);
    // The entry itself: a link whose file is gone is still there to delete.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;
    if (::unlink(path.c_str()) != 0) throw HostError(systemErrorText(errno));
}

bool Host::path_exists(const QString& path) const {
    if (path.contains(QChar(u'\0'))) return false;
    return hasMetadata(localPath(path));
}

bool Host::data_lock(const QString& name) const {
    if (lockFd_ >= 0) return true;
    std::string path;
    try {
        path = resolveName(name);
    } catch (const HostError&) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

}  // namespace cellora
