#pragma once
// The desktop program's access to the machine. The interface never touches the file system
// itself: it calls these eight commands, which keep the names, limits and failure texts the
// interface's messages are written around. Whole files by path, the file named on the command
// line, and the per-user data store of named files (the recovery file lives there).
//
// Every command either succeeds or throws HostError, whose text the interface shows inside its
// own message. A system failure reads as the system's description followed by " (os error N)".

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cellora {

// what() is the failure text in UTF-8.
class HostError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Names the data-store folder and identifies the program to the platform.
inline constexpr char AppIdentifier[] = "app.cellora.desktop";
// read_file and data_read refuse a larger file before reading any byte; exactly this is allowed.
inline constexpr std::int64_t MaxReadBytes = 268435456;

class Host {
  public:
    // `arguments` is the process's command line, the program's own path first. `dataFolder` is
    // the data store; empty means the per-user data location's "app.cellora.desktop" folder.
    explicit Host(QStringList arguments, QString dataFolder = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The whole file. "File is too large to open (over 256 MB)", or the system's text.
    std::string read_file(const QString& path) const;
    // Writes "{path}.cellora-tmp" beside the target and renames it over the target, so the
    // target is never half written; a failure removes the temporary file. "bad path" when the
    // path names no file (empty, ending in a separator, "." or "..").
    void write_file(const QString& path, std::string_view bytes) const;
    // The first argument after the program's path that ends, in any letter case, in ".xlsx",
    // ".csv" or ".cellora"; nothing when none does.
    std::optional<QString> cli_file() const;

    // The data store. A name is valid when it is not empty and holds no "/", "\" or "..";
    // otherwise "bad name". Each command creates the folder, with its parents, before using it.
    std::string data_read(const QString& name) const;
    void data_write(const QString& name, std::string_view bytes) const;
    // True when the name's file (or a folder of that name) is there.
    bool data_exists(const QString& name) const;
    // Nothing to delete is not a failure.
    void data_delete(const QString& name) const;

    bool path_exists(const QString& path) const;

    // Takes an exclusive flock on the data-store file `name` (created when missing) and holds
    // it until this Host is destroyed or the process ends, however it ends: the system lets go
    // of a killed process's locks. False when another process holds it or the store cannot be
    // reached. Asking again while held answers true.
    bool data_lock(const QString& name) const;

    const QString& dataFolder() const noexcept { return dataFolder_; }
    // The per-user data location's "app.cellora.desktop"; empty when the platform has none.
    static QString defaultDataFolder();

  private:
    std::string resolveName(const QString& name) const;

    QStringList arguments_;
    QString dataFolder_;
    mutable int lockFd_ = -1;
};

}  // namespace cellora
