#include "host/host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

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

std::string systemText(int err) {
    return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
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

TEST_F(HostTest, ReadAllowsExactly256MiBAndRefusesOneByteMore) {
    const Host h = host();
    sparse("limit.xlsx", MaxReadBytes);
    EXPECT_EQ(h.read_file(path("limit.xlsx")).size(), static_cast<std::size_t>(MaxReadBytes));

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
