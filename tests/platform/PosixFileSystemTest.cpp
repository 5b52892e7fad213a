// The POSIX files behind the engine's file system, on a folder that holds what another program
// could have left there: links, named pipes, folders under a file's name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/posix/PosixFileSystem.h"

namespace platform_test {
namespace {

namespace fs = std::filesystem;
using engine::FileSystem;

// Runs the POSIX file system against a fresh temporary folder for each test. The tests plant
// files, links, pipes and folders with the standard library, call the file system under test, and
// then check both its result and what is really on disk by independent means. A refused call
// reports through its return value and an error text, which mostly has to name the path concerned.
// Tests that open a data folder first also check the stricter rule for paths below it.
class PosixFileSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's in place, so it needs a writable string of
        // its own.
        std::string pattern = (fs::temp_directory_path() / "skypaw-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // remove_all deletes a planted link itself and does not follow it.
    void TearDown() override { fs::remove_all(dir_); }

    std::string At(const std::string& name) const { return (dir_ / name).string(); }
    // Replaces what the file held. The stream closes at the end of the statement, so the text can
    // be read back at once.
    static void Put(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Follows links, and gives an empty string for a file that cannot be opened; comparing with a
    // text that is not empty therefore also proves that the file exists.
    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Puts something that is not a regular file under name; its outside target, if any, holds
    // "outside".
    void Plant(const std::string& kind, const std::string& name) {
        // Any kind other than "link" and "pipe" makes a folder, so a misspelt kind goes unnoticed
        // here.
        if (kind == "link") {
            Put(At("outside"), "outside");
            fs::create_symlink(At("outside"), At(name));
        } else if (kind == "pipe") {
            // A failed ASSERT leaves only this helper; the calling test is marked as failed but
            // runs on.
            ASSERT_EQ(::mkfifo(At(name).c_str(), 0600), 0);
        } else {
            fs::create_directory(At(name));
        }
    }

    fs::path dir_;
    platform::PosixFileSystem files_;
};

TEST_F(PosixFileSystemTest, WhatIsNotARegularFileIsRefusedByEveryOpenWithoutBlocking) {
    // The pipe has no process at its other end, so a plain blocking open of it would hang the test
    // instead of failing it.
    for (const std::string kind : {"link", "pipe", "folder"}) {
        SCOPED_TRACE(kind);
        Plant(kind, "victim");
        std::string error;
        EXPECT_FALSE(files_.Read(At("victim"), 100, error));
        EXPECT_EQ(error, At("victim") + " is not a regular file");
        error.clear();
        EXPECT_EQ(files_.OpenAppend(At("victim"), error), nullptr);
        EXPECT_EQ(error, At("victim") + " is not a regular file");
        error.clear();
        std::unique_ptr<FileSystem::Lock> lock;
        EXPECT_EQ(files_.TakeLock(At("victim"), lock, error), FileSystem::LockResult::Failed);
        EXPECT_EQ(lock, nullptr);
        EXPECT_EQ(error, At("victim") + " is not a regular file");
        if (kind == "link") {
            // Opening for append or for the lock must not have created, emptied or changed
            // anything through the link.
            EXPECT_EQ(Get(At("outside")), "outside");
        }
        // Takes away the link, pipe or empty folder itself and frees the name for the next kind.
        fs::remove(At("victim"));
    }
}

TEST_F(PosixFileSystemTest, AReadKeepsToItsCap) {
    struct Case {
        std::size_t bytes, cap;
        bool read;
    };
    // The cap is inclusive: 10 bytes pass a cap of 10 and 11 do not. An empty file is a successful
    // read of no bytes, not a failure.
    for (const Case& c : {Case{0, 10, true}, Case{10, 10, true}, Case{11, 10, false},
                          Case{100000, 99999, false}, Case{100000, 1 << 20, true}}) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes, cap " + std::to_string(c.cap));
        const std::string text(c.bytes, 'x');
        Put(At("file"), text);
        std::string error;
        auto bytes = files_.Read(At("file"), c.cap, error);
        // Has to be an ASSERT, as the branch below dereferences bytes when a read was expected.
        ASSERT_EQ(bytes.has_value(), c.read) << error;
        if (c.read)
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), text);
        else
            EXPECT_EQ(error, At("file") + " is larger than " + std::to_string(c.cap) + " bytes");
    }
    std::string error;
    EXPECT_FALSE(files_.Read(At("missing"), 10, error));
    // Only the path is required in the message; the rest of the wording is left open.
    EXPECT_NE(error.find(At("missing")), std::string::npos) << error;
}

TEST_F(PosixFileSystemTest, AnAtomicWriteReplacesTheFileOrALinkAndLeavesNothingElse) {
    // The order matters: "link" leaves its target "outside" in the folder, which is why the later
    // rounds accept that name in their listings.
    for (const std::string before : {"file", "link", "nothing", "full folder"}) {
        SCOPED_TRACE(before);
        if (before == "file") Put(At("cache.xml"), "old text");
        if (before == "link") Plant("link", "cache.xml");
        const std::string text = "new text";
        std::string error;
        if (before == "full folder") {
            // The rename cannot replace a folder that holds something: the write fails and
            // leaves no temporary file beside it.
            fs::create_directories(At("cache.xml/inside"));
            EXPECT_FALSE(files_.WriteAtomically(At("cache.xml"), text.data(), text.size(), error));
            EXPECT_NE(error.find(At("cache.xml")), std::string::npos) << error;
            for (auto& e : fs::directory_iterator(dir_))
                EXPECT_TRUE(e.path().filename() == "cache.xml" || e.path().filename() == "outside")
                    << e.path();
            fs::remove_all(At("cache.xml"));
            continue;
        }
        ASSERT_TRUE(files_.WriteAtomically(At("cache.xml"), text.data(), text.size(), error))
            << error;
        // The write replaces the link itself with a regular file. Writing through it would have
        // kept the link and changed the file it points to.
        EXPECT_FALSE(fs::is_symlink(At("cache.xml")));
        EXPECT_EQ(Get(At("cache.xml")), text);
        if (before == "link") {
            EXPECT_EQ(Get(At("outside")), "outside");
        }
        // Lists the folder to catch a temporary file left behind by a write that succeeded.
        auto entries = files_.List(dir_.string(), error);
        ASSERT_TRUE(entries) << error;
        for (auto& e : *entries)
            EXPECT_TRUE(e.name == "cache.xml" || e.name == "outside") << e.name;
        // Clears the name so that the next round starts from the state it describes.
        fs::remove(At("cache.xml"));
    }
    // Into a folder that is not there: nothing is made and the reason names the file.
    std::string error;
    EXPECT_FALSE(files_.WriteAtomically(At("none/file"), "x", 1, error));
    EXPECT_NE(error.find(At("none/file")), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(At("none")));
}

TEST_F(PosixFileSystemTest, AppendsGoToTheEndOfWhatIsThere) {
    Put(At("log"), "first\n");
    std::string error;
    auto file = files_.OpenAppend(At("log"), error);
    ASSERT_NE(file, nullptr) << error;
    // The size counts what was there before the open: the 6 bytes of the first line.
    EXPECT_EQ(file->size(), 6u);
    EXPECT_TRUE(file->Append("second\n"));
    EXPECT_TRUE(file->Append("third\n"));
    // 6 bytes there, 7 for the second line and 6 for the third, newlines included.
    EXPECT_EQ(file->size(), 19u);
    // The file is still open for appending here, so each Append must have handed its bytes to the
    // system by the time it returns, not only on closing.
    EXPECT_EQ(Get(At("log")), "first\nsecond\nthird\n");
}

TEST_F(PosixFileSystemTest, AFolderIsMadeWithItsParentsButNeverThroughALinkInItsPlace) {
    std::string error;
    // The closing slash is part of the test: the path is taken with or without it.
    ASSERT_TRUE(files_.MakeFolder(At("a/b/c/"), error)) << error;
    EXPECT_TRUE(fs::is_directory(At("a/b/c")));
    EXPECT_TRUE(files_.MakeFolder(At("a/b/c"), error)) << error;  // already there

    fs::create_directory(At("elsewhere"));
    fs::create_directory_symlink(At("elsewhere"), At("linked"));
    Put(At("plain"), "x");
    // With a slash at the end the system would resolve the link and see a real folder, so
    // "linked/" is refused only if the slashes are stripped before the check.
    for (const std::string name : {"linked", "linked/", "plain"}) {
        SCOPED_TRACE(name);
        error.clear();
        EXPECT_FALSE(files_.MakeFolder(At(name), error));
        // The message names the path without its closing slashes: both "linked" and "linked/" are
        // reported as "linked".
        EXPECT_EQ(error,
                  At(name).substr(0, At(name).find_last_not_of('/') + 1) + " is not a folder");
    }
}

TEST_F(PosixFileSystemTest, AListingNamesEachEntryWithWhatItIs) {
    Put(At("file"), "x");
    fs::create_directory(At("folder"));
    fs::create_directory_symlink(At("folder"), At("link"));
    std::string error;
    auto entries = files_.List(dir_.string() + "/", error);
    ASSERT_TRUE(entries) << error;
    // A folder is read in no fixed order, so the entries are sorted before they are compared by
    // position.
    std::sort(entries->begin(), entries->end(), [](auto& a, auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].name, "file");
    EXPECT_EQ((*entries)[0].kind, FileSystem::Kind::File);
    EXPECT_EQ((*entries)[1].name, "folder");
    EXPECT_EQ((*entries)[1].kind, FileSystem::Kind::Folder);
    EXPECT_EQ((*entries)[2].name, "link");
    // The link leads to a folder but is reported as neither folder nor file: the kind describes
    // the entry itself, not its target.
    EXPECT_EQ((*entries)[2].kind, FileSystem::Kind::Other);
    // A link is not listed through.
    EXPECT_FALSE(files_.List(At("link"), error));
    EXPECT_EQ(error, At("link") + " is not a folder");
}

TEST_F(PosixFileSystemTest, RemovingTakesTheNameAwayNeverWhatALinkPointsTo) {
    Plant("link", "link");
    Put(At("file"), "x");
    fs::create_directory(At("empty"));
    fs::create_directories(At("full/inside"));
    std::string error;
    // A name that is not there counts as removed, so a caller need not check for it first.
    for (const std::string name : {"link", "file", "empty", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(files_.Remove(At(name), error)) << error;
        // symlink_status looks at the name itself. A plain exists would follow a link and report
        // on its target instead.
        EXPECT_FALSE(fs::exists(fs::symlink_status(At(name))));
    }
    EXPECT_EQ(Get(At("outside")), "outside");
    // A folder goes only when it is empty; removal does not descend into it.
    EXPECT_FALSE(files_.Remove(At("full"), error));
    EXPECT_NE(error.find(At("full")), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(At("full/inside")));
}

TEST_F(PosixFileSystemTest, ALockIsHeldUntilItsHolderDropsIt) {
    std::string error;
    std::unique_ptr<FileSystem::Lock> first, second;
    ASSERT_EQ(files_.TakeLock(At("game.lock"), first, error), FileSystem::LockResult::Taken)
        << error;
    // Asked for in the same process and through the same object, the lock is still refused. It
    // belongs to the Lock object that was handed out, not to the process, whatever the message
    // below says.
    EXPECT_EQ(files_.TakeLock(At("game.lock"), second, error),
              FileSystem::LockResult::HeldElsewhere);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(error, "another process holds " + At("game.lock"));
    // Destroying the Lock is what releases it; there is no separate call to make.
    first.reset();
    EXPECT_EQ(files_.TakeLock(At("game.lock"), second, error), FileSystem::LockResult::Taken)
        << error;
}

// Below the opened data folder no part of a path is a link: a folder swapped for a link to
// another place is refused by every call, and nothing there is read, written or removed.
TEST_F(PosixFileSystemTest, BelowTheDataFolderNoCallPassesALinkedFolder) {
    fs::create_directories(At("data"));
    fs::create_directories(At("elsewhere/deeper"));
    Put(At("elsewhere/victim"), "outside");
    Put(At("elsewhere/deeper/victim"), "outside");
    // Stands for a folder inside the data folder that was swapped for a link before the game
    // opened it.
    fs::create_directory_symlink(At("elsewhere"), At("data/HouseAds"));
    std::string error;
    // The calls below are judged against this opened folder, so it has to come before them, and
    // the test stops if it fails.
    ASSERT_TRUE(files_.OpenDataFolder(At("data"), error)) << error;
    const std::string linked = At("data/HouseAds");
    // One path has the link as its direct parent, the other has a real folder in between, so a
    // check of the last folder alone would miss the second.
    const std::string victim = linked + "/victim", deeper = linked + "/deeper/victim";
    // A genuine file in the data folder, the source for "rename in"; that call must leave it where
    // it is.
    Put(At("data/mine"), "mine");
    struct Case {
        const char* what;
        std::function<bool(std::string&)> call;  // true: the call went through
    };
    const Case cases[] = {
        {"read", [&](std::string& e) { return files_.Read(victim, 100, e).has_value(); }},
        {"read deeper", [&](std::string& e) { return files_.Read(deeper, 100, e).has_value(); }},
        {"write", [&](std::string& e) { return files_.WriteAtomically(victim, "new", 3, e); }},
        {"append", [&](std::string& e) { return files_.OpenAppend(victim, e) != nullptr; }},
        {"remove", [&](std::string& e) { return files_.Remove(victim, e); }},
        {"remove deeper", [&](std::string& e) { return files_.Remove(deeper, e); }},
        {"rename out", [&](std::string& e) { return files_.Rename(victim, At("data/got"), e); }},
        {"rename in", [&](std::string& e) { return files_.Rename(At("data/mine"), victim, e); }},
        {"make a folder", [&](std::string& e) { return files_.MakeFolder(linked + "/new", e); }},
        {"list", [&](std::string& e) { return files_.List(linked + "/deeper", e).has_value(); }},
        {"look", [&](std::string& e) { return files_.Stat(victim, e).has_value(); }},
        {"lock",
         [&](std::string& e) {
             // The lock is local to the call, so one taken by mistake would be released again when
             // the call returns.
             std::unique_ptr<FileSystem::Lock> lock;
             return files_.TakeLock(linked + "/game.lock", lock, e) ==
                    FileSystem::LockResult::Taken;
         }},
    };
    // The cases share one set of folders with no reset between them, which works because none of
    // them may change anything.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        error.clear();
        EXPECT_FALSE(c.call(error));
        // The reason names the linked folder and not the file asked for, for the deeper paths as
        // well: the walk stops at the link.
        EXPECT_NE(error.find(linked + " is not a folder"), std::string::npos) << error;
    }
    EXPECT_EQ(Get(At("elsewhere/victim")), "outside");
    EXPECT_EQ(Get(At("elsewhere/deeper/victim")), "outside");
    // An iterator equal to the end one would mean an empty folder; the file must still be there.
    EXPECT_EQ(fs::directory_iterator(At("elsewhere/deeper")) != fs::directory_iterator(), true);
    // Exactly "victim" and "deeper": no new folder, lock file, temporary file or renamed file has
    // arrived through the link.
    EXPECT_EQ(std::distance(fs::directory_iterator(At("elsewhere")), fs::directory_iterator()), 2);
    EXPECT_EQ(Get(At("data/mine")), "mine");
    // Removing what is not there is still done.
    EXPECT_TRUE(files_.Remove(At("data/none/file"), error)) << error;
}

// A data folder moved to another disk and left as a link is taken, once: its files are used
// through it, and the path the game goes on with is the resolved one.
TEST_F(PosixFileSystemTest, TheDataFolderItselfMayBeALink) {
    fs::create_directories(At("disk/skypaw"));
    fs::create_directory_symlink(At("disk/skypaw"), At("data"));
    std::string error;
    auto resolved = files_.OpenDataFolder(At("data"), error);
    ASSERT_TRUE(resolved) << error;
    EXPECT_EQ(*resolved, fs::canonical(At("disk/skypaw")).string());
    // Once opened, the folder is reachable under both spellings, the path with the link and the
    // resolved one. The second round finds HouseAds already made, which is a success too.
    for (const std::string& base : {At("data"), *resolved}) {
        SCOPED_TRACE(base);
        ASSERT_TRUE(files_.MakeFolder(base + "/HouseAds", error)) << error;
        ASSERT_TRUE(files_.WriteAtomically(base + "/HouseAds/feed", "feed", 4, error)) << error;
        auto info = files_.Stat(base + "/HouseAds/feed", error);
        ASSERT_TRUE(info) << error;
        EXPECT_EQ(info->kind, FileSystem::Kind::File);
        EXPECT_EQ(info->size, 4u);
        // Read by the real path, to show that both spellings lead to the same place on disk.
        EXPECT_EQ(Get(At("disk/skypaw/HouseAds/feed")), "feed");
        EXPECT_TRUE(files_.Remove(base + "/HouseAds/feed", error)) << error;
    }
    // What is not there is nothing, not an error.
    EXPECT_FALSE(files_.Stat(At("data/none/file"), error));
    // The empty error is how a caller tells a missing file from a failed look, since both return
    // nothing.
    EXPECT_EQ(error, "");
}

// Temporary files of writes whose process was killed before the rename go at the next start;
// those of a process still writing, and names that only look alike, stay.
TEST_F(PosixFileSystemTest, LeftoverWritesOfEndedProcessesAreRemoved) {
    // Gives a process id that belonged to a real process and no longer does. Waiting for the child
    // is needed: until then the ended child still occupies its id and could pass for a running
    // process.
    const pid_t ended = [] {
        const pid_t child = ::fork();
        // _exit ends the child without running the exit handlers and flushing the buffers it
        // copied from the test program.
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }();
    const std::string mine = std::to_string(::getpid());
    // A leftover is a name ending in ".part", a process id, a dash and a number. "report.part" has
    // no id and "notes.partial-1" has letters in its place, so both stay, as does the file with
    // this process's own id.
    const struct {
        std::string name;
        bool stays;
    } files[] = {
        {"notifications.json.part" + std::to_string(ended) + "-0", false},
        {"notifications.json.part" + std::to_string(ended) + "-17", false},
        {"notifications.json.part" + mine + "-3", true},
        {"notifications.json", true},
        {"report.part", true},
        {"notes.partial-1", true},
    };
    for (auto& f : files) Put(At(f.name), "x");
    // The result is the number of files removed: the two of the ended child.
    EXPECT_EQ(files_.RemoveLeftoverWrites(dir_.string()), 2);
    for (auto& f : files) EXPECT_EQ(fs::exists(At(f.name)), f.stays) << f.name;
}

}  // namespace
}  // namespace platform_test
