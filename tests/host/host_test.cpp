#include "host/host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace cellora {
namespace {

class HostTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    Host host() const { return Host({"cellora"}, path("data/store")); }

    void writeBytes(const QString& name, const std::string& bytes) const {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    std::string contents(const QString& name) const {
        QFile f(path(name));
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        return f.readAll().toStdString();
    }
    // A file of `size` zero bytes that takes no disk space.
    void sparse(const QString& name, off_t size) const {
        writeBytes(name, "");
        ASSERT_EQ(::truncate(QFile::encodeName(path(name)).constData(), size), 0);
    }
    std::string local(const QString& name) const {
        return QFile::encodeName(path(name)).toStdString();
    }
    mode_t modeOf(const QString& name) const {
        struct stat st {};
        EXPECT_EQ(::stat(local(name).c_str(), &st), 0) << name.toStdString();
        return st.st_mode & 07777;
    }
    bool isLink(const QString& name) const {
        struct stat st {};
        return ::lstat(local(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    QStringList leftovers() const {
        return QDir(dir.path()).entryList({"*.cellora-tmp"}, QDir::AllEntries | QDir::Hidden);
    }

    QTemporaryDir dir;
};

std::string failureOf(const std::function<void()>& command) {
    try {
        command();
    } catch (const HostError& e) {
        return e.what();
    }
    return "<no failure>";
}

// The system's texts as the host gives them, in English whatever the user's locale.
std::string systemText(int err) {
    const char* text = err == ENOENT    ? "No such file or directory"
                       : err == EISDIR  ? "Is a directory"
                       : err == ENOTDIR ? "Not a directory"
                       : err == EACCES  ? "Permission denied"
                       : err == EFBIG   ? "File too large"
                                        : "(a text this test does not know)";
    return std::string(text) + " (os error " + std::to_string(err) + ")";
}

TEST_F(HostTest, WriteThenReadGivesTheBytesBackAndReplacesByRename) {
    const Host h = host();
    const std::string bytes("a,b\n1,2\n\0\xff", 10);
    h.write_file(path("book.csv"), "old contents that are longer");
    h.write_file(path("book.csv"), bytes);
    EXPECT_EQ(contents("book.csv"), bytes);
    EXPECT_EQ(h.read_file(path("book.csv")), bytes);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(HostTest, ReadOfAMissingFileGivesTheSystemText) {
    const std::string text = failureOf([&] { host().read_file(path("missing.xlsx")); });
    EXPECT_EQ(text, systemText(ENOENT));
    EXPECT_TRUE(text.ends_with(" (os error 2)")) << text;
}

// The engine's file layer owns the limit; its test reads a file of exactly 256 MiB
// (FileFormat.RefusesFilesOver256MiB). Both reads of the host pass its refusal on.
TEST_F(HostTest, ReadRefusesOneByteOver256MiB) {
    const Host h = host();
    sparse("over.xlsx", MaxReadBytes + 1);
    EXPECT_EQ(failureOf([&] { h.read_file(path("over.xlsx")); }),
              "File is too large to open (over 256 MB)");
    ASSERT_TRUE(QDir(dir.path()).mkpath("data/store"));
    sparse("data/store/big.json", MaxReadBytes + 1);
    EXPECT_EQ(failureOf([&] { h.data_read("big.json"); }),
              "File is too large to open (over 256 MB)");
}

TEST_F(HostTest, WriteRefusesPathsThatNameNoFile) {
    for (const QString& target : {QString(), path("folder/"), path("folder/.."), path(".")}) {
        EXPECT_EQ(failureOf([&] { host().write_file(target, "x"); }), "bad path")
            << target.toStdString();
    }
}

TEST_F(HostTest, FailedWriteLeavesTheTargetAndNoTemporaryFile) {
    const Host h = host();
    // The rename fails: the target is a folder that is not empty. The temporary file was
    // already written and must be gone.
    ASSERT_TRUE(QDir(dir.path()).mkpath("target.xlsx"));
    writeBytes("target.xlsx/inside", "kept");
    EXPECT_EQ(failureOf([&] { h.write_file(path("target.xlsx"), "new"); }), systemText(EISDIR));
    EXPECT_EQ(contents("target.xlsx/inside"), "kept");
    EXPECT_TRUE(leftovers().isEmpty());

    // The temporary file cannot be created: the target file keeps its bytes.
    writeBytes("report.csv", "old");
    ASSERT_TRUE(QDir(dir.path()).mkpath("report.csv.cellora-tmp"));
    EXPECT_EQ(failureOf([&] { h.write_file(path("report.csv"), "new"); }), systemText(EISDIR));
    EXPECT_EQ(contents("report.csv"), "old");

    EXPECT_EQ(failureOf([&] { h.write_file(path("no/such/folder/a.xlsx"), "x"); }),
              systemText(ENOENT));
}

TEST_F(HostTest, DataStoreCommandsCreateTheFolderAndRoundTrip) {
    const Host h = host();
    EXPECT_FALSE(QDir(path("data")).exists());
    EXPECT_FALSE(h.data_exists("recovery.json"));  // creates data/store on the way
    EXPECT_TRUE(QDir(path("data/store")).exists());
    h.data_delete("recovery.json");  // nothing there: not a failure

    h.data_write("recovery.json", R"({"name":"Book1"})");
    EXPECT_EQ(contents("data/store/recovery.json"), R"({"name":"Book1"})");
    EXPECT_TRUE(h.data_exists("recovery.json"));
    EXPECT_EQ(h.data_read("recovery.json"), R"({"name":"Book1"})");
    EXPECT_TRUE(QDir(path("data/store")).entryList({"*.cellora-tmp"}).isEmpty());

    h.data_delete("recovery.json");
    EXPECT_FALSE(h.data_exists("recovery.json"));
    EXPECT_EQ(failureOf([&] { h.data_read("recovery.json"); }), systemText(ENOENT));

    ASSERT_TRUE(QDir(path("data/store")).mkpath("folder"));
    EXPECT_TRUE(h.data_exists("folder"));
}

TEST_F(HostTest, DataStoreRefusesBadNamesBeforeTouchingTheDisk) {
    const Host h = host();
    const std::function<void(const QString&)> commands[] = {
        [&](const QString& n) { h.data_read(n); },
        [&](const QString& n) { h.data_write(n, "x"); },
        [&](const QString& n) { h.data_exists(n); },
        [&](const QString& n) { h.data_delete(n); },
    };
    for (const QString name : {"../x", "a\\b", "", "a/b", "..", "x..y"}) {
        for (const auto& command : commands) {
            EXPECT_EQ(failureOf([&] { command(name); }), "bad name") << name.toStdString();
        }
    }
    EXPECT_FALSE(QDir(path("data")).exists());
    EXPECT_FALSE(QFile::exists(path("data/x")));
}

TEST_F(HostTest, DataFolderThatCannotBeCreatedGivesTheSystemText) {
    writeBytes("plain", "a file where the folder's parent should be");
    const Host h({"cellora"}, path("plain/store"));
    EXPECT_EQ(failureOf([&] { h.data_write("recovery.json", "{}"); }), systemText(ENOTDIR));
}

TEST_F(HostTest, PathExists) {
    const Host h = host();
    writeBytes("here.csv", "1");
    EXPECT_TRUE(h.path_exists(path("here.csv")));
    EXPECT_TRUE(h.path_exists(dir.path()));
    EXPECT_FALSE(h.path_exists(path("gone.csv")));
}

// Anyone who can write into a shared folder could plant a link at the temporary name; the save
// must neither follow it nor be stopped by it.
TEST_F(HostTest, PlantedTemporaryLinkIsReplacedNotFollowed) {
    writeBytes("victim.txt", "not yours");
    writeBytes("report.csv", "old");
    ASSERT_EQ(::symlink(local("victim.txt").c_str(), local("report.csv.cellora-tmp").c_str()), 0);
    host().write_file(path("report.csv"), "new");
    EXPECT_EQ(contents("victim.txt"), "not yours");
    EXPECT_EQ(contents("report.csv"), "new");
    EXPECT_FALSE(isLink("report.csv"));
    EXPECT_TRUE(leftovers().isEmpty());

    // A leftover regular file from a save that died is taken over the same way.
    writeBytes("report.csv.cellora-tmp", "half of an old save");
    host().write_file(path("report.csv"), "newer");
    EXPECT_EQ(contents("report.csv"), "newer");
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(HostTest, SaveKeepsTheTargetsModeAndTheDataStoreIsPrivate) {
    const mode_t mask = ::umask(022);
    const Host h = host();
    writeBytes("private.csv", "old");
    ASSERT_EQ(::chmod(local("private.csv").c_str(), 0600), 0);
    h.write_file(path("private.csv"), "new");
    EXPECT_EQ(modeOf("private.csv"), 0600u);
    writeBytes("shared.csv", "old");
    ASSERT_EQ(::chmod(local("shared.csv").c_str(), 0664), 0);
    h.write_file(path("shared.csv"), "new");
    EXPECT_EQ(modeOf("shared.csv"), 0664u);
    h.write_file(path("fresh.csv"), "new");  // a new file: the usual mode under the umask
    EXPECT_EQ(modeOf("fresh.csv"), 0644u);

    // Unsaved work is nobody else's business: the folder, its parents made on the way, and
    // its files are this user's alone, even where an older save left a file readable.
    h.data_write("recovery.json", "{}");
    EXPECT_EQ(modeOf("data"), 0700u);
    EXPECT_EQ(modeOf("data/store"), 0700u);
    EXPECT_EQ(modeOf("data/store/recovery.json"), 0600u);
    ASSERT_EQ(::chmod(local("data/store/recovery.json").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(local("data/store").c_str(), 0755), 0);
    h.data_write("recovery.json", "{}");
    EXPECT_EQ(modeOf("data/store"), 0700u);
    EXPECT_EQ(modeOf("data/store/recovery.json"), 0600u);
    EXPECT_TRUE(h.data_lock("lock"));
    EXPECT_EQ(modeOf("data/store/lock"), 0600u);
    ::umask(mask);
}

// A save through a link replaces the file the link names; the link stays a link. Links may be
// relative, chained, or name a file that is not there yet.
TEST_F(HostTest, SaveThroughALinkWritesTheFileItNames) {
    const Host h = host();
    ASSERT_TRUE(QDir(dir.path()).mkpath("real"));
    writeBytes("real/book.csv", "old");
    ASSERT_EQ(::symlink("real/book.csv", local("hop.csv").c_str()), 0);
    ASSERT_EQ(::symlink(local("hop.csv").c_str(), local("book.csv").c_str()), 0);
    h.write_file(path("book.csv"), "new");
    EXPECT_TRUE(isLink("book.csv"));
    EXPECT_TRUE(isLink("hop.csv"));
    EXPECT_EQ(contents("real/book.csv"), "new");
    EXPECT_TRUE(QDir(path("real")).entryList({"*.cellora-tmp"}).isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());

    ASSERT_EQ(::symlink("real/later.csv", local("later.csv").c_str()), 0);
    h.write_file(path("later.csv"), "first");
    EXPECT_TRUE(isLink("later.csv"));
    EXPECT_EQ(contents("real/later.csv"), "first");
}

// A NUL ends the system's path early: "recovery.json\0x" would be recovery.json. Names keep to
// tab and the visible ASCII characters; a path may hold anything but a NUL.
TEST_F(HostTest, NulAndCharactersOutsideTheRuleAreRefused) {
    const Host h = host();
    h.data_write("recovery.json", "kept");
    writeBytes("book.csv", "kept");
    const QString nulName = QString::fromUtf16(u"recovery.json\0x", 15);
    EXPECT_EQ(failureOf([&] { h.data_write(nulName, "lost"); }), "missing name");
    EXPECT_EQ(failureOf([&] { h.data_delete(nulName); }), "missing name");
    EXPECT_EQ(failureOf([&] { h.data_read(nulName); }), "missing name");
    EXPECT_EQ(h.data_read("recovery.json"), "kept");

    const QString nulPath = path("book.csv") + QChar(u'\0');
    EXPECT_EQ(failureOf([&] { h.write_file(nulPath, "lost"); }), "missing path");
    EXPECT_EQ(failureOf([&] { h.write_file(nulPath + "x", "lost"); }), "missing path");
    EXPECT_EQ(failureOf([&] { h.read_file(nulPath); }), "missing path");
    EXPECT_FALSE(h.path_exists(nulPath));
    EXPECT_EQ(contents("book.csv"), "kept");

    struct Case {
        QString name;
        const char* failure;
    };
    const Case cases[] = {
        {"tab\tname.json", "<no failure>"},
        {"~ all visible !#$%&'()*+,-.:;<=>?@[]^_`{|}", "<no failure>"},
        {QString::fromUtf16(u"r\u00e9sum\u00e9"), "missing name"},
        {"line\nbreak", "missing name"},
        {QString(QChar(127)), "missing name"},
        {QString::fromUtf16(u"\u2215etc"), "missing name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { h.data_write(c.name, "x"); }), c.failure) << c.name.toStdString();
    }
}

// A pipe never ends and a device may never end: both are refused before a byte is read, and a
// pipe without a writer must not hold the read up.
TEST_F(HostTest, OnlyRegularFilesAreRead) {
    const Host h = host();
    ASSERT_EQ(::mkfifo(local("pipe.csv").c_str(), 0600), 0);
    // Should the read wait for a writer, this one turns up and the read answers with its bytes
    // instead of hanging the test.
    std::thread writer([fifo = local("pipe.csv")] {
        for (int i = 0; i < 200; ++i) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                (void)!::write(fd, "x", 1);
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const std::string pipeFailure = failureOf([&] { h.read_file(path("pipe.csv")); });
    writer.join();
    EXPECT_EQ(pipeFailure, "Not a regular file");
    EXPECT_EQ(failureOf([&] { h.read_file("/dev/zero"); }), "Not a regular file");
    EXPECT_EQ(failureOf([&] { h.read_file(dir.path()); }), systemText(EISDIR));
}

TEST_F(HostTest, DataDeleteRemovesALinkWhoseFileIsGone) {
    const Host h = host();
    h.data_write("old.json", "{}");
    ASSERT_EQ(::symlink(local("nowhere.json").c_str(), local("data/store/link.json").c_str()), 0);
    h.data_delete("link.json");
    EXPECT_FALSE(isLink("data/store/link.json"));
    EXPECT_EQ(contents("data/store/old.json"), "{}");
}

// Replacing by rename asks the folder, not the file: a read-only file would be replaced
// silently, by root even where the folder is read-only too.
TEST_F(HostTest, ReadOnlyTargetIsRefusedAndKept) {
    writeBytes("locked.csv", "old");
    ASSERT_EQ(::chmod(local("locked.csv").c_str(), 0444), 0);
    EXPECT_EQ(failureOf([&] { host().write_file(path("locked.csv"), "new"); }), systemText(EACCES));
    EXPECT_EQ(contents("locked.csv"), "old");
    EXPECT_EQ(modeOf("locked.csv"), 0444u);
    EXPECT_TRUE(leftovers().isEmpty());
}

// A full disk, made by a file-size limit in a child process: the save fails with the system's
// text, the old file keeps its bytes and no temporary file is left.
TEST_F(HostTest, FullDiskFailsTheSaveAndKeepsTheOldFile) {
    writeBytes("book.xlsx", "the old bytes");
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string failure =
            failureOf([&] { host().write_file(path("book.xlsx"), std::string(1 << 20, 'x')); });
        (void)!::write(channel[1], failure.data(), failure.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string failure;
    char buffer[256];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) failure.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failure, systemText(EFBIG));
    EXPECT_EQ(contents("book.xlsx"), "the old bytes");
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST(HostCliFile, TakesTheFirstArgumentWithAWorkbookExtension) {
    struct Case {
        QStringList arguments;
        std::optional<QString> file;
    };
    const Case cases[] = {
        {{"program", "--flag", "notes.txt", "Budget.XLSX", "other.csv"}, "Budget.XLSX"},
        {{"program", "--flag", "notes.txt"}, std::nullopt},
        {{"program"}, std::nullopt},
        {{"/opt/book.xlsx"}, std::nullopt},  // the program's own path is not an argument
        {{"program", "plan.cellora.bak", "/tmp/Plan.Cellora"}, "/tmp/Plan.Cellora"},
        {{"program", ".csv"}, ".csv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Host(c.arguments).cli_file(), c.file) << c.arguments.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace cellora
