// Saving under faults: a save killed at any moment, a full disk, a read-only target, a planted
// temporary file, files that are not regular files, and the order in which a save reaches the
// disk. The system texts in every message are English whatever the user's locale.

#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "io/file_error.h"
#include "io/file_formats.h"
#include "io_test_util.h"

using namespace cellora;
using namespace cellora::test;

// The calls by which a save reaches the disk, recorded while `recording` is set. These replace
// the C library's functions in this test program and pass each call on to the system.
namespace {
bool recording = false;
std::vector<std::string> diskCalls;
}  // namespace

extern "C" int fsync(int fd) {
    if (recording) {
        struct stat st {};
        ::fstat(fd, &st);
        diskCalls.push_back(S_ISDIR(st.st_mode) ? "flush folder" : "flush file");
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to) {
    if (recording) diskCalls.push_back("rename");
    return static_cast<int>(::syscall(SYS_rename, from, to));
}

namespace {

std::string q(const std::string& s) {
    return "'" + s + "'";
}

std::string failureOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const FileError& e) {
        return e.what();
    }
    return "(no failure)";
}

// Runs cellora-cli with `args`, its output thrown away; the process id, to wait for or kill.
pid_t startCli(const std::vector<std::string>& args) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv{const_cast<char*>(CELLORA_CLI_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(CELLORA_CLI_PATH, argv.data());
    ::_exit(127);
}

int waitFor(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// A sheet big enough that writing it takes a good part of a second.
std::string bigCsv() {
    std::string csv;
    for (int r = 0; r < 60000; ++r) {
        csv += std::to_string(r) + ",name " + std::to_string(r * 7919 % 10007) + "," +
               std::to_string(r * 0.25) + ",=A" + std::to_string(r + 1) + "*2\n";
    }
    return csv;
}

}  // namespace

TEST(SaveFaults, TheFileReachesTheDiskBeforeTheRenameAndTheFolderAfter) {
    ScratchDir dir;
    writeBytes(dir / "book.csv", "old");
    recording = true;
    writeFileReplacing(dir / "book.csv", "new");
    recording = false;
    EXPECT_EQ(diskCalls, (std::vector<std::string>{"flush file", "rename", "flush folder"}));
    EXPECT_EQ(readBytes(dir / "book.csv"), "new");
}

// The desktop program runs in the user's locale, where strerror answers in the user's
// language; the messages around the text are English.
TEST(SaveFaults, SystemTextsAreEnglishInAnyLocale) {
    const char* language = std::getenv("LANGUAGE");
    const std::string saved = language ? language : "";
    ::setenv("LANGUAGE", "de", 1);
    const std::string previous = ::setlocale(LC_ALL, nullptr);
    ::setlocale(LC_ALL, "C.UTF-8");
    const std::string text = systemErrorText(ENOENT);
    ScratchDir dir;
    const std::string failure = failureOf([&] { readFileBytes(dir / "missing.csv"); });
    ::setlocale(LC_ALL, previous.c_str());
    if (language) {
        ::setenv("LANGUAGE", saved.c_str(), 1);
    } else {
        ::unsetenv("LANGUAGE");
    }
    EXPECT_EQ(text, "No such file or directory (os error 2)");
    EXPECT_EQ(failure, "No such file or directory (os error 2)");
}

// Killed at any moment while it writes over an existing file, a save leaves the old file or the
// whole new one, never a damaged one; the next save clears what the killed one left behind.
// In the native format, whose bytes are the same at every save (a ZIP file carries the time).
TEST(SaveFaults, KilledSaveLeavesTheOldFileOrTheWholeNewOne) {
    ScratchDir dir;
    writeBytes(dir / "in.csv", bigCsv());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(waitFor(startCli({"convert", dir / "in.csv", dir / "whole.cellora"})), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string whole = readBytes(dir / "whole.cellora");
    ASSERT_GT(whole.size(), 100000u);
    const std::string old = "the old workbook's bytes";

    // Moments spread over the whole run and a little past it, in an order of their own.
    const long span = std::chrono::duration_cast<std::chrono::microseconds>(took).count() * 3 / 2;
    std::vector<long> moments;
    for (int i = 0; i < 16; ++i) moments.push_back(span * i / 15);
    std::shuffle(moments.begin() + 1, moments.end(), std::mt19937(26));
    int oldKept = 0;
    for (std::size_t round = 0; round < moments.size(); ++round) {
        writeBytes(dir / "out.cellora", old);
        const pid_t child = startCli({"convert", dir / "in.csv", dir / "out.cellora"});
        std::this_thread::sleep_for(std::chrono::microseconds(moments[round]));
        ::kill(child, SIGKILL);
        waitFor(child);
        const std::string after = readBytes(dir / "out.cellora");
        ASSERT_TRUE(after == old || after == whole)
            << "round " << round << ": " << after.size() << " bytes";
        if (after == old) ++oldKept;
    }
    EXPECT_GT(oldKept, 0);  // the first round is killed before it can have read its input

    ASSERT_EQ(waitFor(startCli({"convert", dir / "in.csv", dir / "out.cellora"})), 0);
    EXPECT_EQ(readBytes(dir / "out.cellora"), whole);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.cellora.cellora-tmp"));
}

// A full disk, made by a file-size limit: the system's text, the old file kept, nothing left. The
// limit's signal is left as the shell has it: the command itself must not die of it.
TEST(SaveFaults, FullDiskFailsTheSaveAndKeepsTheOldFile) {
    ScratchDir dir;
    writeBytes(dir / "in.csv", bigCsv());
    writeBytes(dir / "out.csv", "old");
    const CliRun r = runCli("convert " + q(dir / "in.csv") + " " + q(dir / "out.csv"),
                            "trap - XFSZ; ulimit -f 64; ");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Cellora couldn't save the file.\n\nFile too large (os error 27)\n");
    EXPECT_EQ(readBytes(dir / "out.csv"), "old");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.csv.cellora-tmp"));
}

TEST(SaveFaults, ReadOnlyTargetIsRefusedAndKept) {
    ScratchDir dir;
    writeBytes(dir / "in.csv", "1,2\n");
    writeBytes(dir / "locked.csv", "old");
    ASSERT_EQ(::chmod((dir / "locked.csv").c_str(), 0444), 0);
    const CliRun r = runCli("convert " + q(dir / "in.csv") + " " + q(dir / "locked.csv"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Cellora couldn't save the file.\n\nPermission denied (os error 13)\n");
    EXPECT_EQ(readBytes(dir / "locked.csv"), "old");
}

// A link planted at the temporary name must not aim the save at another file.
TEST(SaveFaults, PlantedTemporaryLinkIsNotFollowed) {
    ScratchDir dir;
    writeBytes(dir / "in.csv", "1,2\n");
    writeBytes(dir / "victim.txt", "not yours");
    ASSERT_EQ(::symlink((dir / "victim.txt").c_str(), (dir / "report.csv.cellora-tmp").c_str()), 0);
    const CliRun r = runCli("convert " + q(dir / "in.csv") + " " + q(dir / "report.csv"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(readBytes(dir / "victim.txt"), "not yours");
    EXPECT_EQ(readBytes(dir / "report.csv"),
              "\xEF\xBB\xBF"
              "1,2\r\n");
}

// A named pipe without a writer would hold the read up for ever, and /dev/zero is endless.
TEST(SaveFaults, OnlyRegularFilesAreOpened) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
    for (const std::string& path : {dir / "pipe.csv", std::string("/dev/zero")}) {
        const CliRun r = runCli("cat " + q(path), "timeout 20 ");
        EXPECT_EQ(r.status, 1) << path;
        EXPECT_EQ(r.out,
                  "Sorry, Cellora couldn't open " + fileNameOf(path) + ".\n\nNot a regular file\n");
    }
}
