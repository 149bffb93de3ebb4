/*
 * Exercises the data folder against a real file system in a temporary directory. Most tests
 * arrange files, through the folder itself or behind its back with putFile, run one operation, and
 * compare the returned status and a snapshot of the tree with what should be there. Failures are
 * produced for real: a lowered file size limit, a child process killed in mid-write, a held lock,
 * a FIFO. Together they pin down that a write replaces a file whole or changes nothing, and that
 * paths cannot lead outside the root.
 */
#include "platform/storage/data_folder.h"

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/storage/file_helpers.h"
#include "tests/support/harness.h"

namespace {
namespace fs = std::filesystem;
using plat::DataFolder;
using plat::ReadOutcome;
using storage_test::putFile;
using storage_test::snapshot;
using test::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Members are initialised in the order they are declared, and each one uses the one before it:
// root needs tmp, and folder needs root. Reordering them would read an unconstructed member.
class DataFolderTest : public ::testing::Test {
  protected:
    TempDir tmp;
    fs::path root = tmp.path() / "data";
    DataFolder folder{root};

    std::string read(std::string_view path) {
        const plat::FileRead file = folder.readFile(path);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed read is
        // recorded and the test goes on with whatever bytes came back.
        EXPECT_TRUE(file.ok()) << file.error;
        return {file.bytes.begin(), file.bytes.end()};
    }
};

TEST(DataRoot, ExplicitThenXdgThenHome) {
    struct Case {
        const char* explicitDir;
        const char* xdg;
        const char* home;
        std::optional<fs::path> expected;
    };
    // The three values are passed in, so the process environment plays no part. An empty string
    // counts as unset. A relative explicit directory is taken as it stands, but a relative XDG
    // value is skipped in favour of the home folder.
    const Case cases[] = {
        {"/given", "/xdg", "/home/u", "/given"},
        {"rel/dir", "/xdg", "/home/u", "rel/dir"},
        {"", "/xdg", "/home/u", "/xdg/zsurv"},
        {"", "relative/xdg", "/home/u", "/home/u/.local/share/zsurv"},
        {"", "", "/home/u", "/home/u/.local/share/zsurv"},
        {"", "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.explicitDir) + "|" + c.xdg + "|" + c.home);
        EXPECT_EQ(plat::resolveDataRoot(c.explicitDir, c.xdg, c.home), c.expected);
    }
}

TEST_F(DataFolderTest, WriteReplacesWholeFileAndLeavesNoTemporary) {
    // Zero bytes and values above 0x7F would be lost or changed if the content were handled as
    // text.
    const std::vector<std::uint8_t> first = {0x00, 0xFF, 0x10, 0x00, 0x7F, 0x80};
    ASSERT_TRUE(folder.writeFile("saves/world.sav", first));  // creates "saves"
    EXPECT_EQ(folder.readFile("saves/world.sav").bytes, first);

    // The new content is shorter, 2 bytes after 6, so writing over the old file without truncating
    // it would leave a visible tail.
    const plat::StorageStatus second = folder.writeFile("saves/world.sav", "ab");
    EXPECT_TRUE(second) << second.error;
    EXPECT_TRUE(second.error.empty());
    EXPECT_EQ(read("saves/world.sav"), "ab");
    EXPECT_TRUE(folder.fileExists("saves/world.sav"));
    EXPECT_FALSE(folder.fileExists("saves"));  // a folder is not a file

    EXPECT_TRUE(folder.writeFile("empty", ""));
    EXPECT_EQ(read("empty"), "");
    // The match is exact, so a temporary file left by any of the three writes would fail it.
    EXPECT_THAT(snapshot(root),
                ::testing::ElementsAre(::testing::Key("empty"), ::testing::Key("saves"),
                                       ::testing::Key("saves/world.sav")));
}

TEST_F(DataFolderTest, ReadTellsMissingFromUnreadable) {
    const plat::FileRead missing = folder.readFile("nothing.sav");
    EXPECT_EQ(missing.outcome, ReadOutcome::missing);
    EXPECT_TRUE(missing.error.empty());
    // A missing parent folder counts as a missing file too, not as an error.
    EXPECT_EQ(folder.readFile("no/folder.sav").outcome, ReadOutcome::missing);

    ASSERT_TRUE(folder.createFolders("folder.sav"));
    const plat::FileRead folderRead = folder.readFile("folder.sav");
    EXPECT_EQ(folderRead.outcome, ReadOutcome::unreadable);
    EXPECT_THAT(folderRead.error, HasSubstr("folder.sav"));

    ASSERT_TRUE(folder.writeFile("ten", "0123456789"));
    // The size limit is inclusive: ten bytes pass a limit of 10 and fail a limit of 9, and then no
    // partial content is returned.
    EXPECT_EQ(folder.readFile("ten", 10).outcome, ReadOutcome::ok);
    const plat::FileRead tooLarge = folder.readFile("ten", 9);
    EXPECT_EQ(tooLarge.outcome, ReadOutcome::unreadable);
    EXPECT_TRUE(tooLarge.bytes.empty());
    EXPECT_THAT(tooLarge.error, HasSubstr("larger"));
}

// Lowers the file size limit of this process, so that a write fails half-way
// through as on a full disk (this stops root as well, unlike permission bits).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Crossing the limit raises SIGXFSZ, which by default kills the process. With the signal
        // ignored, the write call fails with an error instead, which the code under test can
        // report.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        // Just the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // The handler goes back after the limit, so no write can meet the low limit with the
        // default, fatal action in place.
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

TEST_F(DataFolderTest, FailedWriteKeepsOldStateAndLeavesNoTemporary) {
    const std::string longName(256, 'n');  // over what a folder entry may hold
    struct Case {
        const char* what;
        std::string target;
        std::function<void()> arrange;
        const char* reason;  // part of the error text
        bool diskFull = false;
    };
    // The reason texts tell the failures apart. For the full disk, a 300-byte payload meets a
    // limit of 100 bytes, so the write fails after part of it is stored.
    const Case cases[] = {
        {"target is a folder", "slot", [&] { putFile(root / "slot" / "keep", "kept"); },
         "cannot replace"},
        {"parent is a file", "blocker/world.sav", [&] { putFile(root / "blocker", "old"); },
         "no folder"},
        {"disk full mid-write", "world.sav", [&] { putFile(root / "world.sav", "old"); },
         "cannot write", true},
        {"name too long", longName, [] {}, "cannot replace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases share one root, so each starts by clearing it. The extra file "other" shows that
        // neighbours are left alone.
        fs::remove_all(root);
        putFile(root / "other", "untouched");
        c.arrange();
        const auto before = snapshot(root);

        const std::string payload(300, 'x');
        plat::StorageStatus status;
        {
            // The limit applies to every file this process writes, test output included, so its
            // scope ends right after the write and before the expectations run.
            std::optional<FileSizeLimit> limit;
            if (c.diskFull) limit.emplace(100);
            status = folder.writeFile(c.target, payload);
        }
        EXPECT_FALSE(status);
        EXPECT_THAT(status.error, HasSubstr(c.target));
        EXPECT_THAT(status.error, HasSubstr(c.reason));
        EXPECT_EQ(snapshot(root), before);  // old content intact, no temporary file
    }
}

// A write's temporary name does not grow with its target's, so every name the folder can hold
// can be written.
TEST_F(DataFolderTest, WritesTheLongestNameTheFolderHolds) {
    ASSERT_TRUE(folder.createFolders());
    // pathconf() needs an existing path, which is why the folder is created first. It returns -1
    // on error or when there is no limit, and the check below catches that before the cast to
    // size_t would turn it into a huge length.
    const long nameMax = ::pathconf(root.c_str(), _PC_NAME_MAX);
    ASSERT_GT(nameMax, 16);
    const std::string longest(size_t(nameMax), 'w');
    const plat::StorageStatus status = folder.writeFile(longest, "kept");
    EXPECT_TRUE(status) << status.error;
    EXPECT_EQ(read(longest), "kept");
    EXPECT_THAT(snapshot(root), ElementsAre(::testing::Key(longest)));
}

// A write killed half-way (here by going over the file size limit) leaves its temporary
// file; the next write into that folder removes it, and leftovers of the older naming too,
// but not a temporary file that a write in progress holds, nor another folder's.
TEST_F(DataFolderTest, NextWriteRemovesWhatInterruptedWritesLeft) {
    ASSERT_TRUE(folder.writeFile("saves/world.save", "old"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must end inside this block. If it ran on, a second process would carry out the
    // rest of the test on the same folder.
    if (child == 0) {
        // Signal dispositions pass through fork(), so the fatal default is set explicitly. The
        // core limit of zero keeps the intended crash from leaving a dump.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit low{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &low);
        folder.writeFile("saves/world.save", std::string(1000, 'x'));
        ::_exit(0);  // not reached: the signal ends the write
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WTERMSIG has a meaning only when WIFSIGNALED is true, hence the order. Any other ending
    // means that no write was interrupted and the rest would test nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& [name, content] : snapshot(root / "saves"))
            out.push_back(name);
        return out;
    };
    const std::vector<std::string> left = names();
    ASSERT_EQ(left.size(), 2u);  // the old file and the interrupted write's
    // The last six characters differ from write to write, so only the length is compared. The
    // temporary name comes first because '.' sorts before 'w'.
    EXPECT_EQ(left[0].size(), std::string(".zsurv-tmp-XXXXXX").size());
    EXPECT_EQ(read("saves/world.save"), "old");

    // An older-style leftover is removed only if its target exists beside it: world.save does,
    // notes.txt does not. That keeps files which merely look similar.
    putFile(root / "saves" / ".world.save.tmp-Ab12Cd", "older build's leftover");
    putFile(root / "saves" / ".notes.txt.tmp-Ab12Cd", "someone else's: no notes.txt beside it");
    putFile(root / "other" / ".zsurv-tmp-Zz98Yx", "another folder's");
    const fs::path held = root / "saves" / ".zsurv-tmp-Hh77Gg";
    putFile(held, "a write in progress");
    const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A flock() lock belongs to the open file description, so the folder's own open of this file
    // conflicts with it even within one process. That lets the test play the other writer; the
    // descriptor must stay open until the write below is done.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    ASSERT_TRUE(folder.writeFile("saves/world.save", "new"));
    // Two files are gone: the killed child's temporary and the older-style leftover of world.save.
    EXPECT_THAT(names(), ElementsAre(".notes.txt.tmp-Ab12Cd", ".zsurv-tmp-Hh77Gg", "world.save"));
    EXPECT_EQ(read("saves/world.save"), "new");
    EXPECT_TRUE(fs::exists(root / "other" / ".zsurv-tmp-Zz98Yx"));
    ::close(fd);

    // A name shaped like a temporary file is refused rather than written and later removed.
    const plat::StorageStatus tempShaped = folder.writeFile("saves/.zsurv-tmp-abcdef", "x");
    EXPECT_FALSE(tempShaped);
    EXPECT_THAT(tempShaped.error, HasSubstr("temporary"));
}

// A FIFO named like a file would block an ordinary open until someone writes to it.
TEST_F(DataFolderTest, ReadRefusesAFifoWithoutWaiting) {
    ASSERT_TRUE(folder.createFolders("savegame"));
    ASSERT_EQ(::mkfifo((root / "savegame" / "w1.save").c_str(), 0600), 0);
    // If the read did wait for a writer, this test would hang here rather than report a failed
    // expectation.
    const plat::FileRead file = folder.readFile("savegame/w1.save");
    EXPECT_EQ(file.outcome, ReadOutcome::unreadable);
    EXPECT_THAT(file.error, HasSubstr("not a regular file"));
    EXPECT_FALSE(folder.fileExists("savegame/w1.save"));
    EXPECT_TRUE(folder.listFiles("savegame").names.empty());
}

TEST_F(DataFolderTest, ListsRegularFilesSortedBytewise) {
    // The names separate bytewise order from others: 'B' comes before 'a', "a10" before "a2" as
    // '1' is less than '2', and the byte 0xC3 after '~', which requires comparing bytes as
    // unsigned.
    for (const char* name : {"b", "B", "a10", "a2", "a", "\xC3\xA9", "~", ".hidden"}) {
        ASSERT_TRUE(folder.writeFile(name, "x"));
    }
    ASSERT_TRUE(folder.writeFile("sub/inner", "x"));
    // These are planted after the writes, since a write into this folder clears leftovers. The
    // list must skip both and the folder "sub" yet keep ".hidden", so a leading dot alone is no
    // reason to hide a file.
    putFile(root / ".world.sav.tmp-Ab12Cd", "leftover of an interrupted write");
    putFile(root / ".zsurv-tmp-Ef34Gh", "leftover of an interrupted write");

    const plat::FileList list = folder.listFiles();
    ASSERT_TRUE(list.ok) << list.error;
    EXPECT_THAT(list.names, ElementsAre(".hidden", "B", "a", "a10", "a2", "b", "~", "\xC3\xA9"));
    EXPECT_THAT(folder.listFiles("sub").names, ElementsAre("inner"));

    // A folder that does not exist lists as empty and succeeds, whereas listing a regular file is
    // an error.
    const plat::FileList none = folder.listFiles("none");
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.names.empty());
    const plat::FileList notFolder = folder.listFiles("b");
    EXPECT_FALSE(notFolder.ok);
    EXPECT_THAT(notFolder.error, HasSubstr("'b'"));
}

TEST_F(DataFolderTest, RemoveCountsMissingAsRemoved) {
    EXPECT_TRUE(folder.removeFile("never-written"));
    EXPECT_TRUE(folder.removeFile("no/such/folder"));

    ASSERT_TRUE(folder.writeFile("acc", "x"));
    EXPECT_TRUE(folder.removeFile("acc"));
    EXPECT_FALSE(folder.fileExists("acc"));

    ASSERT_TRUE(folder.createFolders("worlds"));
    // The folder is empty, so a plain std::filesystem::remove would delete it; removeFile() has to
    // check the type.
    const plat::StorageStatus onFolder = folder.removeFile("worlds");
    EXPECT_FALSE(onFolder);
    EXPECT_THAT(onFolder.error, HasSubstr("worlds"));
    EXPECT_TRUE(fs::is_directory(root / "worlds"));
}

TEST_F(DataFolderTest, MoveAsideReplacesOlderBadFile) {
    ASSERT_TRUE(folder.writeFile("accData.acc", "garbled"));
    ASSERT_TRUE(folder.writeFile("accData.acc.bad", "older garbage"));
    // The file moves to its own name plus ".bad", and an older file of that name is overwritten,
    // so just the latest bad copy is kept.
    EXPECT_TRUE(folder.moveAside("accData.acc"));
    EXPECT_FALSE(folder.fileExists("accData.acc"));
    EXPECT_EQ(read("accData.acc.bad"), "garbled");

    // Unlike removing, renaming a missing file is a failure, because the target would not come
    // into being.
    const plat::StorageStatus noSource = folder.renameFile("gone", "there");
    EXPECT_FALSE(noSource);
    EXPECT_THAT(noSource.error, HasSubstr("'gone'"));
}

TEST_F(DataFolderTest, RefusesPathsThatLeaveTheFolder) {
    // A real file waits outside the root, so a path that slipped through would find something to
    // read, replace or delete.
    putFile(tmp.path() / "outside", "not ours");
    ASSERT_TRUE(folder.writeFile("inside", "ours"));
    const auto before = snapshot(tmp.path());

    // "sub/.." names the root itself and is still refused. The last entry gives its length, 9, so
    // that the zero byte stays in the string; a C call would stop there and reach the existing
    // file "inside".
    const std::string escapes[] = {
        "../outside",
        "a/../../outside",
        "..",
        "sub/..",
        (tmp.path() / "outside").string(),
        std::string("inside\0/x", 9),
    };
    for (const std::string& path : escapes) {
        SCOPED_TRACE(path);
        const plat::StorageStatus written = folder.writeFile(path, "overwritten");
        EXPECT_FALSE(written);
        EXPECT_FALSE(written.error.empty());
        const plat::FileRead file = folder.readFile(path);
        // The outcome is unreadable, not missing, so a caller cannot mistake a refused path for a
        // file that was not yet written.
        EXPECT_EQ(file.outcome, ReadOutcome::unreadable);
        EXPECT_FALSE(file.error.empty());
        EXPECT_FALSE(folder.fileExists(path));
        EXPECT_FALSE(folder.removeFile(path));
        EXPECT_FALSE(folder.renameFile("inside", path));
        EXPECT_FALSE(folder.renameFile(path, "inside"));
        EXPECT_FALSE(folder.moveAside(path));
        EXPECT_FALSE(folder.createFolders(path + "/sub"));
        EXPECT_FALSE(folder.listFiles(path).ok);
    }
    // File operations need a file name; folder ones accept the data folder itself.
    EXPECT_FALSE(folder.writeFile("", "x"));
    EXPECT_FALSE(folder.writeFile("sub/", "x"));
    EXPECT_TRUE(folder.createFolders(""));
    EXPECT_TRUE(folder.listFiles("").ok);
    // The snapshot covers the parent directory as well, so it shows that none of the refused calls
    // changed anything inside or outside the root.
    EXPECT_EQ(snapshot(tmp.path()), before);
}

}  // namespace
