#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ports/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// Values in one SQLite table, written ahead to a log so a commit is one append. A file that is
// not a usable preference database is moved aside (never overwritten) and the store starts
// empty. A stored number that is not a whole int is read as missing and its row kept in the table
// prefs_damaged.
//
// The log and the other side files are set aside (kept, never deleted) rather than trusted when
// they cannot be SQLite's (a link, a pipe, a folder), when the database reads as damaged with them
// but not without, and when the log was written by another database: each store carries an
// identity and a count of its commits, which a log of its own always moves on.
//
// When the database can be read but not written (a full disk, a read-only folder, a side file
// that cannot be opened), what it holds is played on and writing is tried again later; a write
// then goes ahead only while the store still holds what was read, so a session never writes over
// progress it did not load.
class SqliteKeyValueStore : public engine::KeyValueStore {
  public:
    SqliteKeyValueStore(std::string path, Access access);
    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

    static std::unique_ptr<engine::KeyValueStore> Open(std::string path,
                                                       Access access = Access::ReadWrite) {
        return std::make_unique<SqliteKeyValueStore>(std::move(path), access);
    }

    const std::string& path() const override { return path_; }
    const std::string& problem() const override { return problem_; }
    std::map<std::string, Value> TakeStored() override { return std::move(stored_); }
    bool Commit(bool clearAll, const std::vector<Change>& changes, int lockWaitMs,
                std::string& error) override;

    // The wait for another process's lock outside a commit.
    static constexpr int kLockWaitMs = 50;
    // The wait for another process's lock when the store is opened, before play starts.
    static constexpr int kOpenLockWaitMs = 5000;
    // A store that could only be read (a full disk, a read-only folder) tries to open for writing
    // again at a commit, at most this often.
    static constexpr int kReopenSeconds = 5;

  private:
    enum class OpenResult { Ok, NotOurs, Failed };
    // How a connection reaches the file: to write; to read with the log; to read the database file
    // alone, touching no side file; to read with the log where no shared index can be made (a
    // full disk), holding the file to itself.
    enum class Mode { Write, Read, FileAlone, ReadAlone };
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

    void OpenReadWrite();
    void OpenReadOnly();
    // Reads what is stored without writing: with the log where it can be read, else the database
    // file alone.
    OpenResult ReadStored(std::string& error);
    // After a failed read-write open: reads what is stored, so play goes on with it.
    bool FallBackToReading(const std::string& why);
    bool Reopen(int lockWaitMs);
    // A read-write open; a database that is unreadable with its side files (or whose log another
    // database wrote) is tried again with them set aside.
    OpenResult OpenForWriting(std::string& error);
    OpenResult TryOpen(Mode mode, std::string& error);
    bool CheckFileKinds(bool sideFiles, std::string& error) const;
    // Whether the log may hold commits: false when it is missing, empty or has no log header.
    bool LogMayHoldCommits() const;
    bool Connect(Mode mode, std::string& error);
    OpenResult CheckIntegrity(std::string& error);
    OpenResult ClassifyTables(bool& hasPrefs, std::string& error);
    OpenResult CreateSchema(bool fresh, std::string& error);
    OpenResult ReadRows(sqlite3* db, std::map<std::string, Value>& rows,
                        std::vector<std::string>* damaged, std::string& error);
    OpenResult CheckLog(std::string& error);
    OpenResult PrepareStatements(std::string& error);
    Statement Prepare(const char* sql, int& rc, unsigned flags = 0);
    OpenResult Failure(int rc, std::string& error);
    void KeepDamagedRowsAside(const std::vector<std::string>& keys);
    // Moves the side files aside (those that are not regular files, and unless strangeOnly those
    // that hold commits); false when one could not be moved. Sets movedAny when something was.
    bool SetAsideSideFiles(bool strangeOnly, const std::string& why, bool& movedAny);
    bool MoveAside(std::string& movedTo);
    void Close();
    bool Write(bool clearAll, const std::vector<Change>& changes, std::string& error);
    // Makes the identity when the store has none yet and counts a commit; inside a transaction.
    bool CountCommit();
    // Whether the log or the journal beside the database may hold commits.
    bool HoldsSomething(const char* suffix) const;
    bool SideFilesLeft() const;

    std::string path_;
    Access access_;
    std::string problem_;
    sqlite3* db_ = nullptr;
    Statement upsert_;
    Statement remove_;
    std::map<std::string, Value> stored_;
    std::vector<std::string> damaged_;
    int lastRc_ = 0;
    int lockWaitMs_ = kOpenLockWaitMs;  // for the opens to come
    bool foreignLog_ = false;           // the last open found a log another database wrote
    bool readingOnly_ = false;          // opened for reading after a read-write open failed
    // What was read and handed over when only reading was possible; a later write needs the store
    // to hold the same.
    std::map<std::string, Value> readBack_;
    bool changedSinceRead_ = false;
    bool fullAtCommit_ = false;  // a commit found no room; problem_ says so until one has it  //
                                 // the store no longer holds what was read: never written
    std::chrono::steady_clock::time_point lastReopen_;
};

}  // namespace platform
