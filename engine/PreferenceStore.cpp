#include "engine/PreferenceStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "engine/EngineLog.h"

namespace engine {

namespace {

constexpr int kKindInt = 0;
constexpr int kKindString = 1;

bool IsNotADatabase(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Moves a file without ever replacing what is at the destination. Sets taken when the name is in use.
bool RenameNoReplace(const std::string& from, const std::string& to, bool& taken) {
    taken = false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) {
        taken = true;
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot do it atomically; a hard link still refuses an existing name.
    if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0;
    if (errno == EEXIST) {
        taken = true;
        return false;
    }
    return false;
}

}  // namespace

PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)) {
    if (!path_.empty()) Open();
}

PreferenceStore::~PreferenceStore() { Close(); }

void PreferenceStore::Open() {
    std::string error;
    OpenResult result = TryOpen(error);
    if (result == OpenResult::Ok) return;
    Close();
    values_.clear();
    if (result == OpenResult::Failed) {
        EngineLog::LogError("Preferences: cannot open " + path_ + ": " + error + "; changes stay in memory");
        return;
    }
    std::string movedTo;
    if (!MoveAside(movedTo)) {
        EngineLog::LogError("Preferences: " + path_ + " is not a preference database (" + error +
                            ") and could not be moved aside; leaving it untouched, changes stay in memory");
        return;
    }
    EngineLog::LogError("Preferences: " + path_ + " is not a preference database (" + error + "); kept it as " +
                        movedTo + " and starting empty");
    if (TryOpen(error) != OpenResult::Ok) {
        Close();
        values_.clear();
        EngineLog::LogError("Preferences: cannot create " + path_ + ": " + error + "; changes stay in memory");
    }
}

PreferenceStore::OpenResult PreferenceStore::TryOpen(std::string& error) {
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return OpenResult::Failed;
    }
    // Another process holding the lock must not stall a frame for long; Save can retry.
    sqlite3_busy_timeout(db_, kFrameLockWaitMs);

    auto fail = [&](int code) {
        error = sqlite3_errmsg(db_);
        return IsNotADatabase(code) ? OpenResult::NotOurs : OpenResult::Failed;
    };

    // SQLite reads lazily; without a real query a garbage file would only show up at the first Save.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check);
    std::string verdict;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        verdict = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return fail(rc);
    if (verdict != "ok") {
        error = "integrity check: " + verdict;
        return OpenResult::NotOurs;
    }

    // Decide whether the file is ours before anything writes to it: switching the journal mode alone
    // rewrites the header of a database that belongs to someone else.
    sqlite3_stmt* schema = nullptr;
    rc = sqlite3_prepare_v2(db_,
                            "SELECT count(*), coalesce(sum(type = 'table' AND name = 'prefs'), 0) FROM sqlite_master",
                            -1, &schema, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(schema);
    const int objects = rc == SQLITE_ROW ? sqlite3_column_int(schema, 0) : 0;
    const bool hasPrefs = rc == SQLITE_ROW && sqlite3_column_int(schema, 1) > 0;
    sqlite3_finalize(schema);
    if (rc != SQLITE_ROW) return fail(rc);
    const char* kSelect = "SELECT key, kind, ivalue, svalue FROM prefs";
    sqlite3_stmt* select = nullptr;
    if (hasPrefs) {
        rc = sqlite3_prepare_v2(db_, kSelect, -1, &select, nullptr);
        sqlite3_finalize(select);
        select = nullptr;
        if (rc != SQLITE_OK) {
            error = std::string("unexpected prefs table: ") + sqlite3_errmsg(db_);
            return OpenResult::NotOurs;
        }
    } else if (objects > 0) {
        error = "it holds other tables";
        return OpenResult::NotOurs;
    }

    // WAL keeps a Save to one append; NORMAL only risks the last commit on power loss, not a crash.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
        " ivalue INTEGER, svalue TEXT);";
    rc = sqlite3_exec(db_, setup, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);

    rc = sqlite3_prepare_v2(db_, kSelect, -1, &select, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    int skipped = 0;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const unsigned char* key = sqlite3_column_text(select, 0);
        if (!key) {
            ++skipped;
            continue;
        }
        std::string name(reinterpret_cast<const char*>(key), static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        const int kind = sqlite3_column_int(select, 1);
        if (kind == kKindInt) {
            values_[name] = sqlite3_column_int(select, 2);
        } else if (kind == kKindString) {
            const unsigned char* text = sqlite3_column_text(select, 3);
            const int length = sqlite3_column_bytes(select, 3);
            values_[name] = text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length))
                                 : std::string();
        } else {
            ++skipped;
        }
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) {
        values_.clear();
        return fail(rc);
    }
    if (skipped > 0)
        EngineLog::LogWarning("Preferences: ignored " + std::to_string(skipped) + " unreadable rows in " + path_);

    rc = sqlite3_prepare_v3(db_,
                            "INSERT INTO prefs(key, kind, ivalue, svalue) VALUES(?1, ?2, ?3, ?4)"
                            " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ivalue = excluded.ivalue,"
                            " svalue = excluded.svalue",
                            -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &remove_, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    return OpenResult::Ok;
}

bool PreferenceStore::MoveAside(std::string& movedTo) {
    const std::string base = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        bool taken = false;
        if (RenameNoReplace(path_, candidate, taken)) {
            movedTo = candidate;
            // A leftover journal would be replayed into the fresh file, so it goes with its database.
            for (const char* suffix : {"-wal", "-journal"}) {
                const std::string side = path_ + suffix;
                std::error_code ec;
                if (std::filesystem::exists(side, ec)) RenameNoReplace(side, candidate + suffix, taken);
            }
            std::error_code ec;
            std::filesystem::remove(path_ + "-shm", ec);  // only an index of the WAL, rebuilt on demand
            return true;
        }
        if (!taken) return false;
    }
    return false;
}

void PreferenceStore::Close() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    upsert_ = nullptr;
    remove_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : defaultValue;
}

void PreferenceStore::SetInt(const std::string& key, int value) { Set(key, value); }

void PreferenceStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void PreferenceStore::Set(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    values_[key] = std::move(value);
    dirty_.insert(key);
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.count(key) > 0; }

void PreferenceStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) > 0) dirty_.insert(key);
}

void PreferenceStore::DeleteAll() {
    if (values_.empty() && dirty_.empty()) return;
    values_.clear();
    dirty_.clear();
    clearAll_ = true;
}

bool PreferenceStore::HasUnsavedChanges() const { return clearAll_ || !dirty_.empty(); }

bool PreferenceStore::Save(int lockWaitMs) {
    if (!HasUnsavedChanges()) return true;
    if (!path_.empty()) {
        if (!db_) {
            EngineLog::LogError("Preferences: cannot save, " + path_ + " is not open");
            return false;
        }
        std::string error;
        sqlite3_busy_timeout(db_, lockWaitMs);
        const bool written = WriteDirty(error);
        sqlite3_busy_timeout(db_, kFrameLockWaitMs);
        if (!written) {
            EngineLog::LogError("Preferences: saving " + path_ + " failed: " + error);
            return false;
        }
    }
    dirty_.clear();
    clearAll_ = false;
    return true;
}

bool PreferenceStore::WriteDirty(std::string& error) {
    auto failed = [&] {
        if (error.empty()) error = sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    auto run = [&](sqlite3_stmt* statement) {
        const bool done = sqlite3_step(statement) == SQLITE_DONE;
        if (!done) error = sqlite3_errmsg(db_);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return done;
    };

    // IMMEDIATE takes the write lock up front, so a busy database fails here rather than half way.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
    if (clearAll_ && sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
    for (const std::string& key : dirty_) {
        auto it = values_.find(key);
        sqlite3_stmt* statement = it == values_.end() ? remove_ : upsert_;
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it != values_.end()) {
            if (const int* number = std::get_if<int>(&it->second)) {
                sqlite3_bind_int(statement, 2, kKindInt);
                sqlite3_bind_int(statement, 3, *number);
                sqlite3_bind_null(statement, 4);
            } else {
                const std::string& text = std::get<std::string>(it->second);
                sqlite3_bind_int(statement, 2, kKindString);
                sqlite3_bind_null(statement, 3);
                sqlite3_bind_text(statement, 4, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        if (!run(statement)) return failed();
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
    return true;
}

std::vector<std::pair<std::string, PreferenceStore::Value>> PreferenceStore::Entries() const {
    return {values_.begin(), values_.end()};
}

const std::string& PreferenceStore::Path() const { return path_; }

}  // namespace engine
