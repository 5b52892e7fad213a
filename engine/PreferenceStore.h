#pragma once
#include <map>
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

    // An empty path keeps everything in memory. A file that is not a usable preference
    // database is moved aside (never overwritten) and the store starts empty.
    explicit PreferenceStore(std::string path);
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

private:
    enum class OpenResult { Ok, NotOurs, Failed };

    void Open();
    OpenResult TryOpen(std::string& error);
    bool MoveAside(std::string& movedTo);
    void Close();
    void Set(const std::string& key, Value value);
    bool WriteDirty(std::string& error);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    std::map<std::string, Value> values_;
    std::set<std::string> dirty_;  // changed or deleted keys
    bool clearAll_ = false;        // DeleteAll pending: wipe the table before writing dirty keys
};

}  // namespace engine
