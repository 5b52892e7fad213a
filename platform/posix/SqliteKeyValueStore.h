#pragma once
#include <chrono>
#include <map>
#include <memory>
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
    // A store that could only be read (a full disk, a read-only folder) tries to open for writing
    // again at a commit, at most this often.
    static constexpr int kReopenSeconds = 5;

  private:
    enum class OpenResult { Ok, NotOurs, Failed };
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

    void OpenReadWrite();
    void OpenReadOnly();
    // After a failed read-write open: reads what is stored, so play goes on with it.
    bool FallBackToReading(const std::string& why);
    bool Reopen(int lockWaitMs);
    OpenResult TryOpen(std::string& error);
    bool CheckFileKinds(std::string& error) const;
    bool Connect(int flags, std::string& error);
    OpenResult CheckIntegrity(std::string& error);
    OpenResult ClassifyTables(bool& hasPrefs, std::string& error);
    OpenResult CreateSchema(std::string& error);
    OpenResult ReadRows(std::string& error);
    OpenResult PrepareStatements(std::string& error);
    Statement Prepare(const char* sql, int& rc, unsigned flags = 0);
    OpenResult Failure(int rc, std::string& error);
    void KeepDamagedRowsAside(const std::vector<std::string>& keys);
    bool MoveAside(std::string& movedTo);
    void Close();
    bool Write(bool clearAll, const std::vector<Change>& changes, std::string& error);

    std::string path_;
    Access access_;
    std::string problem_;
    sqlite3* db_ = nullptr;
    Statement upsert_;
    Statement remove_;
    std::map<std::string, Value> stored_;
    bool readingOnly_ = false;  // opened for reading after a read-write open failed
    std::chrono::steady_clock::time_point lastReopen_;
};

}  // namespace platform
