#include "host/host.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "io/file_error.h"
#include "io/file_formats.h"

namespace cellora {

namespace {

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

bool hasMetadata(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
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

// The engine's file layer already reads with the size limit and writes by replacing; its
// failures carry the same texts, which the host passes on as its own.
std::string readWhole(const std::string& path) {
    try {
        return readFileBytes(path);
    } catch (const FileError& e) {
        throw HostError(e.what());
    }
}

void writeReplacing(const std::string& path, std::string_view bytes) {
    try {
        writeFileReplacing(path, bytes);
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
    writeReplacing(target, bytes);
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
    if (!validName(name)) throw HostError("bad name");
    if (dataFolder_.isEmpty()) throw HostError("no per-user data folder is known on this system");
    const std::string folder = localPath(dataFolder_);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw HostError(systemErrorText(ec.value()));
    return folder + '/' + localPath(name);
}

std::string Host::data_read(const QString& name) const {
    return readWhole(resolveName(name));
}

void Host::data_write(const QString& name, std::string_view bytes) const {
    writeReplacing(resolveName(name), bytes);
}

bool Host::data_exists(const QString& name) const {
    return hasMetadata(resolveName(name));
}

void Host::data_delete(const QString& name) const {
    const std::string path = resolveName(name);
    if (!hasMetadata(path)) return;
    if (::unlink(path.c_str()) != 0) throw HostError(systemErrorText(errno));
}

bool Host::path_exists(const QString& path) const {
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
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

}  // namespace cellora
