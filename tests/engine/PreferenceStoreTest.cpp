/*
 * Checks how preferences pass between a store in memory and the SQLite file behind it, and what
 * becomes of them when that file is damaged, locked, unreadable or on a full disk. The usual path
 * is to save through one store, let it close, change the folder from outside, then open a fresh
 * store and compare its values, its problem text and the logged errors. Blocks around stores
 * matter, because closing one folds its write-ahead log into the database, and some tests need
 * that log left in place. Child processes play crashed writers, lock holders and other users; they
 * leave through _exit and report by exit status or pipe.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>

#include "engine/EngineLog.h"
#include "engine/PreferenceStore.h"
#include "platform/posix/SqliteKeyValueStore.h"

namespace fs = std::filesystem;
using engine::EngineLog;
using engine::LogLevel;
using engine::PreferenceStore;

namespace {

// A folder of its own for one test, removed with its contents at the end. Declare it before the
// stores that use it: locals are destroyed in reverse order, so the stores close their files
// before the folder goes.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
        // mkdtemp creates the folder and writes its real name over the X characters in place, so
        // pattern holds the final path afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Collects error-level messages while it lives; lower levels are ignored. The sink holds a pointer
// to this object, so the object must stay where it was built, and the destructor takes the sink
// out before errors is destroyed.
class LogCapture {
  public:
    LogCapture() {
        id_ = EngineLog::AddSink([this](LogLevel level, const std::string& message) {
            if (level == LogLevel::Error) errors.push_back(message);
        });
    }
    ~LogCapture() { EngineLog::RemoveSink(id_); }
    std::vector<std::string> errors;

  private:
    int id_;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the caller goes on. Existing content is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs SQL on the file through a connection of its own, as another process would see it.
void Exec(const fs::path& path, const std::string& sql) {
    // A failed ASSERT leaves only this helper, so the calling test carries on with the failure
    // recorded.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// Reads through a separate connection, so it sees what was committed and not what a store still
// holds in memory. The checks are EXPECT because ASSERT cannot be used in a function that returns
// a value.
std::set<std::string> KeysOnDisk(const fs::path& path) {
    std::set<std::string> keys;
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error here, not a new empty database.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key FROM prefs", -1, &select, nullptr), SQLITE_OK);
    while (sqlite3_step(select) == SQLITE_ROW)
        keys.insert(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
    sqlite3_finalize(select);
    sqlite3_close(db);
    return keys;
}

// Keys and values that would break any SQL built by pasting text together.
const std::string kQuoteKey = "it's \"quoted\"; DROP TABLE prefs; --";
// The explicit length carries the string past its embedded nul; built from the literal alone it
// would stop there. A storage layer that treats text as nul-terminated would cut it short.
const std::string kOddText = std::string("line\nbreak, 'quote', nul\0inside", 30);

// What the store hands to the platform's storage: each changed key once, deletions as keys without
// a value, a DeleteAll as one wipe before them; nothing when nothing changed; after a refused
// commit, the same again.
class RecordingStorage : public engine::KeyValueStore {
  public:
    // A change without a value is a deletion. Keeping the changes in a map makes the comparison
    // independent of the order in which they were handed over.
    struct Recorded {
        bool clearAll;
        std::map<std::string, std::optional<Value>> changes;
    };
    std::vector<Recorded> commits;
    bool refuse = false;

    const std::string& path() const override { return path_; }
    const std::string& problem() const override { return problem_; }
    // Stands for what was stored before the session: one entry the test leaves as it is and one it
    // deletes.
    std::map<std::string, Value> TakeStored() override {
        return {{"kept", 1}, {"gone", std::string("old")}};
    }
    bool Commit(bool clearAll, const std::vector<Change>& changes, int,
                std::string& error) override {
        Recorded c{clearAll, {}};
        // emplace reports false for a key already present, so a key handed over twice in one
        // commit fails here.
        for (auto& change : changes)
            EXPECT_TRUE(c.changes.emplace(change.key, change.value).second);
        // Recorded before the refusal is decided, so a refused attempt counts among the commits
        // and can be compared with its retry.
        commits.push_back(c);
        if (refuse) error = "refused";
        return !refuse;
    }

  private:
    std::string path_ = "recorded", problem_;
};

}  // namespace

// A store built without storage works in memory alone, and its Save still succeeds and clears the
// unsaved mark.
TEST(PreferenceStoreTest, ValuesReadBackOnlyAsTheirOwnType) {
    PreferenceStore store;
    store.SetInt("coins", 42);
    store.SetString("name", "Mia");
    store.SetInt("best", -7);
    store.SetString("best", "replaced");  // a new type replaces the old value
    store.SetString(kQuoteKey, kOddText);

    struct Case {
        std::string key;
        int asInt;
        std::string asString;
    };
    // Reading a value as the other type gives the caller's default, as for a missing key. The key
    // best was first the number -7 and then text, so asking for an int gives -1 and not the old
    // number.
    const Case cases[] = {
        {"coins", 42, "dflt"},     {"name", -1, "Mia"},     {"best", -1, "replaced"},
        {kQuoteKey, -1, kOddText}, {"missing", -1, "dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(store.GetString(c.key, "dflt"), c.asString);
    }
    const auto entries = store.Entries();
    ASSERT_EQ(entries.size(), 4u);
    // Entries come back sorted by key and not in the order they were set; best appears once
    // although it was set twice.
    EXPECT_EQ(entries[0].first, "best");
    EXPECT_EQ(entries[1].first, "coins");
    EXPECT_EQ(entries[2].first, kQuoteKey);
    EXPECT_EQ(entries[3].first, "name");
    EXPECT_EQ(std::get<int>(entries[1].second), 42);

    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(store.GetInt("coins"), 42);
}

TEST(PreferenceStoreTest, DeletedKeysAreGoneInMemoryAndOnDisk) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    {
        PreferenceStore store(platform::SqliteKeyValueStore::Open(path));
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetString("c", "three");
        ASSERT_TRUE(store.Save());
        // Deleted after a save, so the next save has to remove a row that is already in the file,
        // not just forget a pending value.
        store.DeleteKey("b");
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_EQ(store.GetInt("b", -1), -1);
        EXPECT_TRUE(store.HasKey("a"));
        ASSERT_TRUE(store.Save());
    }
    EXPECT_EQ(KeysOnDisk(path), (std::set<std::string>{"a", "c"}));
    {
        PreferenceStore store(platform::SqliteKeyValueStore::Open(path));
        EXPECT_FALSE(store.HasKey("b"));
        // The wipe and the new key go out in one save. Only d may remain, so the wipe must be
        // applied before the writes; the other way round would lose d as well.
        store.DeleteAll();
        EXPECT_TRUE(store.Entries().empty());
        store.SetInt("d", 4);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_EQ(KeysOnDisk(path), (std::set<std::string>{"d"}));
}

// The saved level is 12; the 99 and the extra key set afterwards never reach a Save. The parent
// must read 12 both when the writer closes its store and when it dies with it open, so neither
// closing nor dying may save or lose anything.
TEST(PreferenceStoreTest, SavedValuesSurviveAProcessAndUnsavedOnesDoNot) {
    struct Case {
        const char* name;
        bool closeBeforeExit;  // false: the writer dies with the store still open
    };
    for (const Case& c : {Case{"dies with store open", false}, Case{"closes the store", true}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "prefs.db";
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            bool saved = false;
            {
                PreferenceStore store(platform::SqliteKeyValueStore::Open(path));
                store.SetInt("level", 12);
                store.SetString(kQuoteKey, kOddText);
                saved = store.Save();
                store.SetInt("level", 99);
                store.SetInt("unsaved", 1);
                // _exit runs no destructors, so the database is never closed and the reader has to
                // recover the saved values from whatever files were left.
                if (!c.closeBeforeExit) _exit(saved ? 0 : 1);
            }
            // The child must not return into the test: it would go on as a second test runner, and
            // its TempDir would delete the folder the parent is about to read.
            _exit(saved ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << "Save failed in the writer";

        PreferenceStore store(platform::SqliteKeyValueStore::Open(path));
        EXPECT_EQ(store.GetInt("level"), 12);
        EXPECT_EQ(store.GetString(kQuoteKey), kOddText);
        EXPECT_FALSE(store.HasKey("unsaved"));
        // Loading stored values does not count as changing them.
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
}

TEST(PreferenceStoreTest, SaveIsAllOrNothingAndCanBeRetried) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    {
        PreferenceStore store(platform::SqliteKeyValueStore::Open(path));
        store.SetInt("seed", 1);
        ASSERT_TRUE(store.Save());
    }
    // Make the last write of the next Save fail ("z" sorts after every other key).
    Exec(path,
         "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'z' "
         "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");

    // The save now carries a deletion and three writes, of which the last is refused. The file
    // must still hold seed alone afterwards, so the deletion and the writes of a and b have to be
    // rolled back with it.
    PreferenceStore store(platform::SqliteKeyValueStore::Open(path));
    store.SetInt("a", 1);
    store.SetString("b", "two");
    store.DeleteKey("seed");
    store.SetInt("z", 26);
    {
        // The log is captured around the failing save only: one error, naming the file concerned.
        LogCapture log;
        EXPECT_FALSE(store.Save());
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(path), std::string::npos) << log.errors[0];
    }
    EXPECT_EQ(KeysOnDisk(path), (std::set<std::string>{"seed"}));
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_EQ(store.GetString("b"), "two");

    Exec(path, "DROP TRIGGER refuse;");
    // Nothing is set again before this second save, so what it writes must be the changes kept
    // from the failed one.
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(KeysOnDisk(path), (std::set<std::string>{"a", "b", "z"}));
}

TEST(PreferenceStoreTest, UnreadableFileIsKeptAsideAndStoreStartsEmpty) {
    // A fixed seed gives the same noise on every run. It is 4096 bytes long, so it can also
    // replace exactly one page in the damaged-page case.
    std::mt19937 random(1234);
    std::string noise(4096, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    std::string text;
    for (int i = 0; i < 50; ++i) text += "coins=100\nname=Mia\n";

    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"random bytes", [&](const fs::path& p) { WriteFile(p, noise); }},
        {"text file", [&](const fs::path& p) { WriteFile(p, text); }},
        {"someone else's database",
         [](const fs::path& p) {
             Exec(p, "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1, 2);");
         }},
        // Opening it in its own journal mode makes side files: they hold nothing and go with it.
        {"a store with a damaged page",
         [&](const fs::path& p) {
             {
                 PreferenceStore store(platform::SqliteKeyValueStore::Open(p.string()));
                 // The text is 50 times 19 bytes, so 300 values come to 285,000 bytes, enough to
                 // spread over many pages.
                 for (int i = 0; i < 300; ++i) store.SetString("key" + std::to_string(i), text);
                 ASSERT_TRUE(store.Save());
             }
             std::string bytes = ReadFile(p);
             // Guarantees that the bytes replaced next, 8192 to 12287, lie within the file. The
             // start of the file stays intact, so it still looks like a SQLite database and the
             // damage shows only when pages are read.
             ASSERT_GT(bytes.size(), 3 * 4096u);
             bytes.replace(2 * 4096, 4096, noise);
             WriteFile(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = dir / "prefs.db";
        c.make(path);
        // Taken after the bad file is made and before a store sees it, to compare with the kept
        // copy byte for byte.
        const std::string original = ReadFile(path);
        // Names the store might pick for the bad file; none may be overwritten.
        const long long now = static_cast<long long>(std::time(nullptr));
        std::set<fs::path> decoys;
        // The range runs from one second back to three ahead, so a name built from the current
        // second is already taken even if the clock moves on during the test.
        for (long long t = now - 1; t <= now + 3; ++t) {
            decoys.insert(path.string() + ".corrupt-" + std::to_string(t));
            WriteFile(*decoys.rbegin(), "decoy");
        }

        // Outlives both stores below. The count is still one at the end, so reopening the
        // replacement file reports nothing new.
        LogCapture log;
        {
            PreferenceStore store(platform::SqliteKeyValueStore::Open(path.string()));
            EXPECT_TRUE(store.Entries().empty());
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_NE(log.errors[0].find(path.string()), std::string::npos) << log.errors[0];
            store.SetInt("coins", 5);
            EXPECT_TRUE(store.Save());
        }

        std::vector<fs::path> keptAside;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const fs::path& p = entry.path();
            // Sorts what is left in the folder: decoys must be untouched, one other corrupt- file
            // is the kept original, and the rest must belong to the database without any file
            // marked aside. Here the whole database is put away, not its side files.
            if (decoys.count(p)) {
                EXPECT_EQ(ReadFile(p), "decoy") << p;
            } else if (p.filename().string().rfind("prefs.db.corrupt-", 0) == 0) {
                keptAside.push_back(p);
            } else {
                EXPECT_EQ(p.filename().string().rfind("prefs.db", 0), 0u) << p;
                EXPECT_EQ(p.filename().string().find("aside"), std::string::npos) << p;
            }
        }
        ASSERT_EQ(keptAside.size(), 1u);
        // Compared as a bool so that a mismatch does not print both binary files.
        EXPECT_TRUE(ReadFile(keptAside[0]) == original)
            << "the kept file differs from the unreadable one";

        PreferenceStore reopened(platform::SqliteKeyValueStore::Open(path.string()));
        EXPECT_EQ(reopened.GetInt("coins"), 5);
        EXPECT_EQ(log.errors.size(), 1u);
    }
}

TEST(PreferenceStoreTest, AStoredNumberThatIsNotAWholeIntIsSetAsideNotCut) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    {
        PreferenceStore store(platform::SqliteKeyValueStore::Open(path));
        store.SetInt("seed", 1);
        ASSERT_TRUE(store.Save());
    }
    // Rows as another program (or a damaged disk) could leave them.
    const struct {
        // Stored is pasted into the SQL as written, so its quotes decide whether the row gets text
        // or a number. The edge cases sit one step apart: 2147483647 is the largest int and
        // readable, 2147483648 is not.
        const char* key;
        const char* stored;
        bool readable;
    } cases[] = {
        {"big", "2147483648", false},    {"small", "-2147483649", false},
        {"fraction", "3.7", false},      {"trailing", "'12abc'", false},
        {"empty", "NULL", false},        {"top", "2147483647", true},
        {"bottom", "-2147483648", true}, {"digits", "'42'", true},
    };
    std::string sql;
    for (auto& c : cases)
        sql += std::string("INSERT INTO prefs VALUES('") + c.key + "', 0, " + c.stored + ", NULL);";
    Exec(path, sql);

    // The read-only pass comes first, so that it meets the odd rows while they are still in the
    // table. Both kinds of access must agree on which keys exist.
    for (auto access : {PreferenceStore::Access::ReadOnly, PreferenceStore::Access::ReadWrite}) {
        PreferenceStore store(platform::SqliteKeyValueStore::Open(path, access));
        for (auto& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(store.HasKey(c.key), c.readable);
            if (c.readable) {
                // No readable row holds 7, so any other result shows that the stored value was
                // read and not the default.
                EXPECT_NE(store.GetInt(c.key, 7), 7);
            }
        }
    }
    // The damaged rows wait, as they were, in a table of their own; the readable ones stay.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    // quote() shows the type as well as the value: text keeps its quotes and a missing value reads
    // NULL. The comparison below therefore also catches a row that was converted while being
    // moved.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, quote(ivalue) FROM prefs_damaged", -1, &select,
                                 nullptr),
              SQLITE_OK);
    std::set<std::string> aside;
    while (sqlite3_step(select) == SQLITE_ROW)
        aside.insert(std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 0))) +
                     "=" + reinterpret_cast<const char*>(sqlite3_column_text(select, 1)));
    sqlite3_finalize(select);
    sqlite3_close(db);
    EXPECT_EQ(aside, (std::set<std::string>{"big=2147483648", "small=-2147483649", "fraction=3.7",
                                            "trailing='12abc'", "empty=NULL"}));
    EXPECT_EQ(KeysOnDisk(path), (std::set<std::string>{"seed", "top", "bottom", "digits"}));
    PreferenceStore again(platform::SqliteKeyValueStore::Open(path));
    EXPECT_EQ(again.GetInt("top"), 2147483647);
    EXPECT_EQ(again.GetInt("digits"), 42);
}

TEST(PreferenceStoreTest, StorageIsHandedEachChangeOnceAndOnlyWhatChanged) {
    auto owned = std::make_unique<RecordingStorage>();
    // The store takes ownership in the constructor call, so this reference is the test's way to
    // the storage and is valid only while the store lives.
    RecordingStorage& storage = *owned;
    LogCapture log;
    PreferenceStore store(std::move(owned));
    EXPECT_EQ(store.GetInt("kept"), 1);

    // Of these five calls two changes remain: a with its last value and the deletion of gone.
    // Setting the value already held and deleting an unknown key must leave nothing to write.
    store.SetInt("kept", 1);  // the value it has: no change
    store.SetInt("a", 2);
    store.SetString("a", "two");
    store.DeleteKey("gone");
    store.DeleteKey("never there");
    storage.refuse = true;
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(log.errors, std::vector<std::string>{"Preferences: refused"});
    storage.refuse = false;
    EXPECT_TRUE(store.Save());
    // Succeeds without calling the storage, which is why three commits are counted below although
    // Save is called four times.
    EXPECT_TRUE(store.Save());  // nothing left to write
    store.DeleteAll();
    store.SetInt("b", 3);
    EXPECT_TRUE(store.Save());

    using Changes = std::map<std::string, std::optional<PreferenceStore::Value>>;
    const Changes first{{"a", PreferenceStore::Value(std::string("two"))}, {"gone", std::nullopt}};
    ASSERT_EQ(storage.commits.size(), 3u);
    // The refused commit and its retry must carry the same changes: a refusal may not drop any or
    // turn them into a wipe.
    for (int i : {0, 1}) {
        EXPECT_FALSE(storage.commits[i].clearAll);
        EXPECT_EQ(storage.commits[i].changes, first) << "commit " << i;
    }
    EXPECT_TRUE(storage.commits[2].clearAll);
    // The wipe covers kept and a, so they are not listed as deletions; only what was set after
    // DeleteAll follows it.
    EXPECT_EQ(storage.commits[2].changes, (Changes{{"b", PreferenceStore::Value(3)}}));
}

namespace {

// A store holding a balance, closed, so that everything is in the database file itself.
void MakeStore(const std::string& path, int coins) {
    PreferenceStore store(platform::SqliteKeyValueStore::Open(path));
    store.SetInt("Currency", coins);
    ASSERT_TRUE(store.Save());
}

// What lies beside path with that name and a suffix after it: the files a store has set aside.
std::vector<fs::path> SetAside(const fs::path& dir, const std::string& prefix) {
    // The prefix is the full name of the file that was moved: prefs.db-wal finds names starting
    // with prefs.db-wal.aside- and none of the database's other files.
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix + ".aside-", 0) == 0)
            found.push_back(e.path());
    return found;
}

}  // namespace

// A log left beside the database is replayed by SQLite whoever wrote it. One the store did not
// write is set aside, kept as it was, and the database's own progress is played and saved on; a
// log of the store's own, left by a crash, is read as before.
TEST(PreferenceStoreTest, AStrayLogIsSetAsideAndTheStoreKeepsItsOwnProgress) {
    const struct {
        const char* name;
        // Writes a log for the database at path (which holds 551 coins) and returns the balance
        // the store must then read.
        std::function<int(const TempDir&, const fs::path&)> plant;
        bool setAside;
    } cases[] = {
        {"another player's store",
         [](const TempDir& dir, const fs::path& path) {
             const std::string other = dir / "other.db";
             MakeStore(other, 5);
             // The other store stays open until the lambda returns. Closing the last connection
             // folds the log into the database and deletes it, so the copy has to be made before
             // that.
             PreferenceStore store(platform::SqliteKeyValueStore::Open(other));
             store.SetInt("Currency", 123545);
             EXPECT_TRUE(store.Save());
             fs::copy_file(other + "-wal", path.string() + "-wal");  // while it is still open
             // The balance in the planted log, 123545, must not appear; the database's own 551
             // counts.
             return 551;
         },
         true},
        {"another database",
         [](const TempDir& dir, const fs::path& path) {
             const std::string other = dir / "other.db";
             sqlite3* db = nullptr;
             EXPECT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
             // Makes a log from a database with a different schema; the 500 rows fill it with real
             // pages. It too is copied before the connection closes.
             EXPECT_EQ(sqlite3_exec(db,
                                    "PRAGMA journal_mode=WAL;"
                                    "CREATE TABLE songs(title TEXT, plays INTEGER);"
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
                                    "n WHERE i < 500) INSERT INTO songs SELECT printf('song %d', "
                                    "i), i FROM n;",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             fs::copy_file(other + "-wal", path.string() + "-wal");
             sqlite3_close(db);
             return 551;
         },
         true},
        {"its own, left by a crash",
         [](const TempDir&, const fs::path& path) {
             // The session runs on a copy, so that its files can be taken while it is open without
             // its close folding the log away.
             const std::string copy = path.string() + ".running";
             fs::copy_file(path, copy);
             PreferenceStore store(platform::SqliteKeyValueStore::Open(copy));
             store.SetInt("Currency", 600);
             EXPECT_TRUE(store.Save());
             // The files as a killed process leaves them.
             fs::remove(path);
             // The database and its log are taken from the same running store, so the two belong
             // together, and 600 is there to be read only if the log is replayed.
             fs::copy_file(copy, path);
             fs::copy_file(copy + "-wal", path.string() + "-wal");
             return 600;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = dir / "prefs.db";
        MakeStore(path.string(), 551);
        const int expected = c.plant(dir, path);
        // Kept to check that the log is unchanged, first in place after the read-only pass and
        // later in the file set aside.
        const std::string planted = ReadFile(path.string() + "-wal");
        ASSERT_FALSE(planted.empty());
        {
            // Reading alone neither adopts the log nor moves anything.
            PreferenceStore reader(platform::SqliteKeyValueStore::Open(
                path.string(), PreferenceStore::Access::ReadOnly));
            EXPECT_TRUE(reader.problem().empty()) << reader.problem();
            EXPECT_EQ(reader.GetInt("Currency"), expected);
            EXPECT_EQ(ReadFile(path.string() + "-wal"), planted);
        }
        {
            LogCapture log;
            PreferenceStore store(platform::SqliteKeyValueStore::Open(path.string()));
            EXPECT_TRUE(store.problem().empty()) << store.problem();
            EXPECT_EQ(store.GetInt("Currency"), expected);
            // The streamed text is evaluated only when the check fails, and then the list has a
            // first element.
            EXPECT_TRUE(log.errors.empty()) << log.errors[0];
            // Saving one coin more and reading it back at the end shows that the store goes on
            // from the right balance, 552 or 601, and that its new save is not lost to the planted
            // log.
            store.SetInt("Currency", expected + 1);
            EXPECT_TRUE(store.Save());
        }
        const auto aside = SetAside(dir.path(), "prefs.db-wal");
        // A stray log must leave exactly one file set aside. For the store's own log there must be
        // none, since moving it would lose the last save.
        ASSERT_EQ(aside.size(), c.setAside ? 1u : 0u);
        if (c.setAside) {
            EXPECT_TRUE(ReadFile(aside[0]) == planted) << "the log set aside was changed";
        }
        EXPECT_TRUE(fs::directory_iterator(dir.path()) != fs::directory_iterator());
        PreferenceStore again(platform::SqliteKeyValueStore::Open(path.string()));
        EXPECT_EQ(again.GetInt("Currency"), expected + 1);
    }
}

// A side file that cannot be one of SQLite's (a link, a pipe, a folder) is set aside and the
// store opens as usual; reading alone plays the database file without touching it.
TEST(PreferenceStoreTest, ASideFileThatIsNoFileIsSetAsideAndTheProgressKept) {
    const struct {
        const char* name;
        std::function<void(const fs::path&, const fs::path&)> plant;  // the side file, a victim
    } kinds[] = {
        {"a pipe",
         [](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
        {"a link",
         [](const fs::path& f, const fs::path& victim) { fs::create_symlink(victim, f); }},
        {"a folder",
         [](const fs::path& f, const fs::path&) { fs::create_directories(f / "inside"); }},
    };
    // Each kind is tried under each side file name. The pipe has no writer, so an ordinary open
    // for reading would wait for ever; the folder is not empty, so it cannot be removed as a file
    // or an empty directory; the link leads to a file that must not be written through.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(kind.name) + " as " + suffix);
            TempDir dir;
            const fs::path path = dir / "prefs.db";
            const fs::path side = path.string() + suffix;
            const fs::path victim = dir / "victim";
            WriteFile(victim, "not the game's");
            // The store is closed again before the obstacle is planted, so all 551 coins are in
            // the database file and no side file is needed to read them.
            MakeStore(path.string(), 551);
            kind.plant(side, victim);
            {
                PreferenceStore reader(platform::SqliteKeyValueStore::Open(
                    path.string(), PreferenceStore::Access::ReadOnly));
                EXPECT_TRUE(reader.problem().empty()) << reader.problem();
                EXPECT_EQ(reader.GetInt("Currency"), 551);
                // symlink_status looks at the entry itself and not at what a link points to, so
                // this checks that reading has not removed the link.
                EXPECT_TRUE(fs::exists(fs::symlink_status(side)));
            }
            {
                PreferenceStore store(platform::SqliteKeyValueStore::Open(path.string()));
                EXPECT_TRUE(store.problem().empty()) << store.problem();
                EXPECT_EQ(store.GetInt("Currency"), 551);
                store.SetInt("Currency", 552);
                EXPECT_TRUE(store.Save());
            }
            EXPECT_EQ(SetAside(dir.path(), side.filename().string()).size(), 1u);
            // Writing through the link would have changed this text.
            EXPECT_EQ(ReadFile(victim), "not the game's");
            PreferenceStore again(platform::SqliteKeyValueStore::Open(path.string()));
            EXPECT_EQ(again.GetInt("Currency"), 552);
        }
    }
}

// Another process holding the database at the start is waited for a few seconds; held longer,
// the stored progress is read and played on, and saved once the lock has gone, unless the store
// by then holds progress the session never read.
TEST(PreferenceStoreTest, AStoreLockedAtTheStartIsWaitedForThenSavedOnceFree) {
    const struct {
        const char* name;
        // Measured against kOpenLockWaitMs: 1500 is expected to end within the wait at opening,
        // while the others last 1500 ms beyond it.
        int holdMs;
        int changedTo;  // what the holder writes before letting go; 0: nothing
        bool savedAfterwards;
    } cases[] = {
        {"a short hold", 1500, 0, true},
        {"a long hold", platform::SqliteKeyValueStore::kOpenLockWaitMs + 1500, 0, true},
        {"a long hold that changes the progress",
         platform::SqliteKeyValueStore::kOpenLockWaitMs + 1500, 999, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "prefs.db";
        MakeStore(path, 551);
        // The holder writes one byte once it has tried for the lock. Without this signal the
        // parent could open the store before the lock is taken and test nothing.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t holder = fork();
        ASSERT_NE(holder, -1);
        if (holder == 0) {
            sqlite3* db = nullptr;
            // The update changes no value but makes the transaction a real write. Exclusive
            // locking mode keeps the lock on the file until the connection is closed.
            bool held = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db,
                                     "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                                     "UPDATE prefs SET ivalue = ivalue;",
                                     nullptr, nullptr, nullptr) == SQLITE_OK;
            (void)!::write(ready[1], held ? "y" : "n", 1);
            ::usleep(static_cast<useconds_t>(c.holdMs) * 1000);
            // Written at the end of the hold, after the session has read 551, so it is progress
            // the session has never seen.
            if (c.changedTo)
                held = held &&
                       sqlite3_exec(db,
                                    ("UPDATE prefs SET ivalue = " + std::to_string(c.changedTo) +
                                     " WHERE key = 'Currency'")
                                        .c_str(),
                                    nullptr, nullptr, nullptr) == SQLITE_OK;
            held = held && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_close(db);
            // The exit status tells the parent whether every step worked, since a gtest failure
            // inside the child would not reach it.
            _exit(held ? 0 : 1);
        }
        char said = 0;
        ASSERT_EQ(::read(ready[0], &said, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        ASSERT_EQ(said, 'y');
        // True for the hold the store is expected to outwait while opening; only then is there no
        // problem to report.
        const bool waited = c.holdMs < platform::SqliteKeyValueStore::kOpenLockWaitMs;
        {
            PreferenceStore store(platform::SqliteKeyValueStore::Open(path));
            // 551 in every case, including the one that later changes to 999, because that write
            // comes after the open has given up waiting.
            EXPECT_EQ(store.GetInt("Currency"), 551);
            EXPECT_EQ(store.problem().empty(), waited) << store.problem();
            store.SetInt("Currency", 560);
            if (!waited) {
                // The holder still has the lock here, so this save has to fail and keep the 560
                // for later.
                EXPECT_FALSE(store.Save());
            }
            int status = 0;
            // Waiting for the holder to end makes sure the lock is gone, so the outcome of the
            // last save depends on what the file holds and not on timing.
            ASSERT_EQ(waitpid(holder, &status, 0), holder);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            // The next save that may wait (the last one, at quit) tries to write again.
            EXPECT_EQ(store.Save(2000), c.savedAfterwards);
            EXPECT_EQ(store.problem().empty(), c.savedAfterwards) << store.problem();
        }
        PreferenceStore again(platform::SqliteKeyValueStore::Open(path));
        // In the third case the session's 560 must not overwrite the 999 it never read; otherwise
        // the 560 is stored.
        EXPECT_EQ(again.GetInt("Currency"), c.savedAfterwards ? 560 : c.changedTo);
    }
}

// A side file that is there but cannot be read may hold the log's commits: the store does not
// move it, plays the database file read-only and writes nothing over it. Run as a user the file
// refuses (root reads every file).
TEST(PreferenceStoreTest, ASideFileThatCannotBeReadLeavesTheProgressPlayedReadOnly) {
    constexpr uid_t kNobody = 65534;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        SCOPED_TRACE(suffix);
        TempDir dir;
        const std::string path = dir / "prefs.db";
        MakeStore(path, 551);
        const fs::path side = path + suffix;
        WriteFile(side, std::string(4096, 'x'));
        // File modes do not stop root, so under root the child has to become an ordinary user for
        // the refusal to happen.
        const bool root = ::geteuid() == 0;
        if (root) {
            // The folder, the database and the side file all go to that user, so the mode set
            // below is the one thing that stands in the way.
            for (const fs::path& p : {dir.path(), fs::path(path), side})
                ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(::chmod(side.c_str(), 0), 0);
        int result[2];
        ASSERT_EQ(::pipe(result), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // The group is changed first, because after setuid the process no longer has the right
            // to change it. Exit status 2 fails the parent's check.
            if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) _exit(2);
            PreferenceStore store(platform::SqliteKeyValueStore::Open(path));
            const int coins = store.GetInt("Currency");
            // The test takes any problem text as the sign of a read-only session; the failed save
            // below confirms it.
            const bool readOnly = !store.problem().empty();
            store.SetInt("Currency", 1);
            const bool saved = store.Save(2000);
            // The child sends its findings as one line and the parent compares the whole, because
            // checks made in the child would not count in the parent's result.
            const std::string said = std::to_string(coins) +
                                     (readOnly ? " read-only" : " writable") +
                                     (saved ? " saved" : " not saved");
            (void)!::write(result[1], said.data(), said.size());
            _exit(0);
        }
        ::close(result[1]);
        std::string said;
        char buffer[64];
        // read returns 0 once no process holds the writing end, so the parent has to close its own
        // copy first; otherwise this loop would never end.
        for (ssize_t n; (n = ::read(result[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<std::size_t>(n));
        ::close(result[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(said, "551 read-only not saved");
        EXPECT_TRUE(fs::exists(side));
        // Permission is given back so that the parent can read the file when it does not run as
        // root, and check that its bytes are unchanged.
        ASSERT_EQ(::chmod(side.c_str(), 0644), 0);
        EXPECT_EQ(ReadFile(side), std::string(4096, 'x'));
    }
}

// A disk that fills while the game runs: the save fails with the changes kept, the store says why
// (the next menu shows it), and the next save once there is room writes them. Needs a small file
// system of its own, mounted in a mount namespace of a child process; skipped where none can be.
TEST(PreferenceStoreTest, ADiskThatFillsAfterTheOpenIsSaidAndTheChangesWaitForRoom) {
    TempDir dir;
    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::close(result[0]);
        // Sends the text and ends the child at once, so each call is also an early exit: after a
        // failed mount or first save nothing further runs.
        auto say = [&](const std::string& what) {
            (void)!::write(result[1], what.data(), what.size());
            _exit(0);
        };
        // The order matters: a mount namespace of its own, then private mounts so that nothing
        // spreads back to the system, then 512 KiB of tmpfs over the test's folder. The parent
        // never sees that mount, and it goes away with the child.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=512k") != 0)
            say("no mount");
        const std::string path = dir / "prefs.db";
        PreferenceStore store(platform::SqliteKeyValueStore::Open(path));
        store.SetInt("Currency", 551);
        // Checked while there is still room, so the later refusal can be put down to the full
        // disk.
        if (!store.Save() || !store.problem().empty()) say("the first save failed");
        // Full to the last block, and a change too large for what could be left.
        {
            std::ofstream filler(dir / "filler", std::ios::binary);
            const std::string block(4096, 'f');
            // Writes blocks of 4096 bytes until one fails. The file stays in place after the
            // stream closes, so the space remains taken until it is removed below.
            while (filler.write(block.data(), block.size())) {
            }
        }
        store.SetString("HOUSEADXML", std::string(64 * 1024, 'x'));
        store.SetInt("Currency", 600);
        std::string said;
        // The result is built step by step in the order of events: save, problem text, room made,
        // save again, problem text. The text must appear with the refusal and be gone after the
        // save that works.
        said += store.Save() ? "saved when full" : "refused when full";
        said += store.problem().empty() ? ", nothing said" : ", said";
        fs::remove(dir / "filler");
        said += store.Save() ? ", saved after" : ", refused after";
        said += store.problem().empty() ? ", nothing said" : ", still said";
        // A second store, opened read-only while the first is still open, reads the balance back,
        // so the 600 comes from storage and not from the first store's memory.
        say(said + ", " +
            std::to_string(PreferenceStore(platform::SqliteKeyValueStore::Open(
                                               path, PreferenceStore::Access::ReadOnly))
                               .GetInt("Currency")));
    }
    ::close(result[1]);
    std::string said;
    char buffer[128];
    for (ssize_t n; (n = ::read(result[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(result[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Comes after waitpid, so a skipped test leaves no finished child behind.
    if (said == "no mount") GTEST_SKIP() << "no mount namespace here";
    // The 600 at the end was set before the refused save and never set again, so it must have been
    // kept through the failure.
    EXPECT_EQ(said, "refused when full, said, saved after, nothing said, 600");
}
