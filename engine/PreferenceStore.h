#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Player preferences kept in memory and written to SQLite only when the engine calls Save.
class PreferenceStore {
  public:
    using Value = std::variant<int, std::string>;

    enum class Access { ReadWrite, ReadOnly };

    // An empty path keeps everything in memory. A file that is not a usable preference
    // database is moved aside (never overwritten) and the store starts empty. A stored number
    // that is not a whole int is read as missing and its row kept in the table prefs_damaged.
    // ReadOnly reads what is there and writes nothing at all: no file is created, moved or
    // repaired, and Save refuses.
    explicit PreferenceStore(std::string path, Access access = Access::ReadWrite);
    ~PreferenceStore();  // does not save: the engine decides when to commit

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // All changes since the last successful Save, in one transaction. On failure the
    // changes stay pending so a later Save can retry. lockWaitMs bounds the wait for a lock
    // held by another process; a frame's Save keeps it short.
    static constexpr int kFrameLockWaitMs = 50;
    bool Save(int lockWaitMs = kFrameLockWaitMs);
    bool HasUnsavedChanges() const;
    std::vector<std::pair<std::string, Value>> Entries() const;  // sorted by key
    const std::string& Path() const;
    // Why changes cannot reach the file (it could not be opened, or the last Save failed);
    // empty while they can, and always for a memory store.
    const std::string& problem() const { return problem_; }

  private:
    enum class OpenResult { Ok, NotOurs, Failed };
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

    void Open();
    void OpenReadOnly();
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
    void Set(const std::string& key, Value value);
    bool WriteDirty(std::string& error);

    std::string path_;
    Access access_;
    std::string problem_;
    sqlite3* db_ = nullptr;
    Statement upsert_;
    Statement remove_;
    std::map<std::string, Value> values_;
    std::set<std::string> dirty_;  // changed or deleted keys
    bool clearAll_ = false;        // DeleteAll pending: wipe the table before writing dirty keys
};

}  // namespace engine
