#include "platform/posix/SqliteKeyValueStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/EngineLog.h"
#include "engine/Printable.h"

namespace platform {

using engine::EngineLog;

namespace {

constexpr int kKindInt = 0;
constexpr int kKindString = 1;
constexpr const char* kSelect = "SELECT key, kind, ivalue, svalue FROM prefs";

bool IsNotADatabase(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Moves a file without ever replacing what is at the destination. Sets taken when the name is in
// use.
bool RenameNoReplace(const std::string& from, const std::string& to, bool& taken) {
    taken = false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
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

SqliteKeyValueStore::SqliteKeyValueStore(std::string path, Access access)
    : path_(std::move(path)), access_(access) {
    if (access_ == Access::ReadOnly)
        OpenReadOnly();
    else
        OpenReadWrite();
}

SqliteKeyValueStore::~SqliteKeyValueStore() { Close(); }

void SqliteKeyValueStore::Finalize::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

void SqliteKeyValueStore::OpenReadWrite() {
    std::string error;
    OpenResult result = TryOpen(error);
    if (result == OpenResult::Ok) return;
    Close();
    stored_.clear();
    if (result == OpenResult::Failed) {
        if (FallBackToReading(error)) return;
        problem_ = "cannot open " + path_ + ": " + error;
        EngineLog::LogError("Preferences: " + problem_ + "; changes stay in memory");
        return;
    }
    std::string movedTo;
    if (!MoveAside(movedTo)) {
        problem_ =
            path_ + " is not a preference database (" + error + ") and could not be moved aside";
        EngineLog::LogError("Preferences: " + problem_ +
                            "; leaving it untouched, changes stay in memory");
        return;
    }
    EngineLog::LogError("Preferences: " + path_ + " is not a preference database (" + error +
                        "); kept it as " + movedTo + " and starting empty");
    if (TryOpen(error) != OpenResult::Ok) {
        Close();
        stored_.clear();
        problem_ = "cannot create " + path_ + ": " + error;
        EngineLog::LogError("Preferences: " + problem_ + "; changes stay in memory");
    }
}

// A full disk or a read-only folder leaves the stored progress intact: it is played on, and
// saving is tried again later.
bool SqliteKeyValueStore::FallBackToReading(const std::string& why) {
    access_ = Access::ReadOnly;
    std::string error;
    const OpenResult result = TryOpen(error);
    Close();  // what was read is in stored_; the file is opened again to write
    access_ = Access::ReadWrite;
    if (result != OpenResult::Ok) {
        stored_.clear();
        return false;
    }
    readingOnly_ = true;
    lastReopen_ = std::chrono::steady_clock::now();
    problem_ = "cannot open " + path_ + " for writing: " + why;
    EngineLog::LogError("Preferences: " + problem_ +
                        "; playing on the stored progress, changes cannot be saved for now");
    return true;
}

bool SqliteKeyValueStore::Reopen(int lockWaitMs) {
    // A save that may wait (the last one, at quit) always tries.
    const auto now = std::chrono::steady_clock::now();
    if (lockWaitMs <= kLockWaitMs && now - lastReopen_ < std::chrono::seconds(kReopenSeconds))
        return false;
    lastReopen_ = now;
    std::string error;
    if (TryOpen(error) != OpenResult::Ok) {
        Close();
        return false;
    }
    // Values read again here were handed over before; what is in memory stays what counts.
    stored_.clear();
    readingOnly_ = false;
    problem_.clear();
    EngineLog::Log("Preferences: " + path_ + " can be written again");
    return true;
}

void SqliteKeyValueStore::OpenReadOnly() {
    std::string error;
    OpenResult result = TryOpen(error);
    if (result == OpenResult::Ok) return;
    Close();
    stored_.clear();
    problem_ =
        (result == OpenResult::NotOurs ? path_ + " is not a preference database (" + error + ")"
                                       : "cannot read " + path_ + ": " + error);
    EngineLog::LogError("Preferences: " + problem_);
}

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::TryOpen(std::string& error) {
    const bool readOnly = access_ == Access::ReadOnly;
    if (!CheckFileKinds(error)) return OpenResult::Failed;
    if (readOnly) {
        std::error_code ec;
        if (std::filesystem::status(path_, ec).type() == std::filesystem::file_type::not_found) {
            if (!ec || ec == std::errc::no_such_file_or_directory)
                return OpenResult::Ok;  // nothing stored yet
            error = ec.message();       // such as a file where a folder should be
            return OpenResult::Failed;
        }
    }
    if (!Connect(readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                 error))
        return OpenResult::Failed;
    // SQLite opens a file it may not write for reading alone, and says so only at the first save.
    if (!readOnly && sqlite3_db_readonly(db_, "main") == 1) {
        error = "the file cannot be written";
        return OpenResult::Failed;
    }
    if (OpenResult r = CheckIntegrity(error); r != OpenResult::Ok) return r;
    bool hasPrefs = false;
    if (OpenResult r = ClassifyTables(hasPrefs, error); r != OpenResult::Ok) return r;
    if (readOnly) return hasPrefs ? ReadRows(error) : OpenResult::Ok;
    if (OpenResult r = CreateSchema(error); r != OpenResult::Ok) return r;
    if (OpenResult r = ReadRows(error); r != OpenResult::Ok) return r;
    return PrepareStatements(error);
}

// The database and its side files must be plain files, not links: a read-only open of a named pipe
// blocks for ever (a read-write one fails with a vague I/O error), and a folder can never be
// written. Checked by name, so a pipe swapped in after this check could still hold a read-only
// open.
bool SqliteKeyValueStore::CheckFileKinds(std::string& error) const {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string file = path_ + suffix;
        std::error_code ec;
        // A link is not followed: it could lead the database or its log to any file.
        const auto status = std::filesystem::symlink_status(file, ec);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            error = file + " is not a regular file";
            return false;
        }
    }
    return true;
}

bool SqliteKeyValueStore::Connect(int flags, std::string& error) {
    std::string name = path_;
    if (access_ == Access::ReadOnly) {
        // Without a write-ahead log there is nothing to replay, and an immutable open creates no
        // side files next to the database; with one, the log has to be read the usual way.
        std::error_code ec;
        const bool hasLog = std::filesystem::exists(path_ + "-wal", ec);
        std::string escaped;
        for (char c : path_) {
            if (c == '%' || c == '?' || c == '#') {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
                escaped += hex;
            } else {
                escaped += c;
            }
        }
        name = "file:" + escaped + (hasLog ? "?mode=ro" : "?mode=ro&immutable=1");
        flags |= SQLITE_OPEN_URI;
    }
    const int rc = sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return false;
    }
    // Another process holding the lock must not stall a frame for long; Save can retry.
    sqlite3_busy_timeout(db_, kLockWaitMs);
    return true;
}

SqliteKeyValueStore::Statement SqliteKeyValueStore::Prepare(const char* sql, int& rc,
                                                            unsigned flags) {
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v3(db_, sql, -1, flags, &statement, nullptr);
    return Statement(statement);
}

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::Failure(int rc, std::string& error) {
    error = sqlite3_errmsg(db_);
    return IsNotADatabase(rc) ? OpenResult::NotOurs : OpenResult::Failed;
}

// SQLite reads lazily; without a real query a garbage file would only show up at the first Save.
SqliteKeyValueStore::OpenResult SqliteKeyValueStore::CheckIntegrity(std::string& error) {
    int rc = SQLITE_OK;
    Statement check = Prepare("PRAGMA quick_check", rc);
    if (rc != SQLITE_OK) return Failure(rc, error);
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return Failure(rc, error);
    const unsigned char* text = sqlite3_column_text(check.get(), 0);
    const std::string verdict = text ? reinterpret_cast<const char*>(text) : "";
    if (verdict != "ok") {
        error = "integrity check: " + verdict;
        return OpenResult::NotOurs;
    }
    return OpenResult::Ok;
}

// Decides whether the file is ours before anything writes to it: switching the journal mode alone
// rewrites the header of a database that belongs to someone else.
SqliteKeyValueStore::OpenResult SqliteKeyValueStore::ClassifyTables(bool& hasPrefs,
                                                                    std::string& error) {
    int rc = SQLITE_OK;
    Statement schema = Prepare(
        "SELECT count(*), coalesce(sum(type = 'table' AND name = 'prefs'), 0) FROM sqlite_master",
        rc);
    if (rc != SQLITE_OK) return Failure(rc, error);
    rc = sqlite3_step(schema.get());
    if (rc != SQLITE_ROW) return Failure(rc, error);
    const int objects = sqlite3_column_int(schema.get(), 0);
    hasPrefs = sqlite3_column_int(schema.get(), 1) > 0;
    if (hasPrefs) {
        Statement select = Prepare(kSelect, rc);
        if (rc != SQLITE_OK) {
            error = std::string("unexpected prefs table: ") + sqlite3_errmsg(db_);
            return OpenResult::NotOurs;
        }
    } else if (objects > 0) {
        error = "it holds other tables";
        return OpenResult::NotOurs;
    }
    return OpenResult::Ok;
}

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::CreateSchema(std::string& error) {
    // WAL keeps a Save to one append; NORMAL only risks the last commit on power loss, not a crash.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
        " ivalue INTEGER, svalue TEXT);";
    const int rc = sqlite3_exec(db_, setup, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? OpenResult::Ok : Failure(rc, error);
}

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::ReadRows(std::string& error) {
    int rc = SQLITE_OK;
    Statement select = Prepare(kSelect, rc);
    if (rc != SQLITE_OK) return Failure(rc, error);
    int skipped = 0;
    std::vector<std::string> damaged;
    sqlite3_stmt* row = select.get();
    while ((rc = sqlite3_step(row)) == SQLITE_ROW) {
        const unsigned char* key = sqlite3_column_text(row, 0);
        if (!key) {
            ++skipped;
            continue;
        }
        std::string name(reinterpret_cast<const char*>(key),
                         static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
        const int kind = sqlite3_column_int(row, 1);
        if (kind == kKindInt) {
            // Only a whole number that fits; anything else would be cut to its low bits or its
            // leading digits without a word.
            const sqlite3_int64 number = sqlite3_column_int64(row, 2);
            if (sqlite3_column_type(row, 2) != SQLITE_INTEGER || number < INT32_MIN ||
                number > INT32_MAX) {
                const unsigned char* text = sqlite3_column_text(row, 2);
                EngineLog::LogWarning(
                    "Preferences: the stored number of '" + engine::Printable(name, 200) + "' in " +
                    path_ + " (" +
                    (text ? engine::Printable(reinterpret_cast<const char*>(text), 100)
                          : "nothing") +
                    ") is not a whole number that fits; using the default");
                damaged.push_back(name);
                continue;
            }
            stored_[name] = static_cast<int>(number);
        } else if (kind == kKindString) {
            const unsigned char* text = sqlite3_column_text(row, 3);
            const int length = sqlite3_column_bytes(row, 3);
            stored_[name] = text ? std::string(reinterpret_cast<const char*>(text),
                                               static_cast<std::size_t>(length))
                                 : std::string();
        } else {
            ++skipped;
        }
    }
    if (rc != SQLITE_DONE) {
        stored_.clear();
        return Failure(rc, error);
    }
    if (skipped > 0)
        EngineLog::LogWarning("Preferences: ignored " + std::to_string(skipped) +
                              " unreadable rows in " + path_);
    if (!damaged.empty() && access_ == Access::ReadWrite) KeepDamagedRowsAside(damaged);
    return OpenResult::Ok;
}

// A damaged row leaves the table, so the next save of its key does not overwrite it unseen; it
// goes to a table of its own, as it was, with the time it was found.
void SqliteKeyValueStore::KeepDamagedRowsAside(const std::vector<std::string>& keys) {
    bool ok = sqlite3_exec(db_,
                           "BEGIN IMMEDIATE;"
                           "CREATE TABLE IF NOT EXISTS prefs_damaged(key TEXT, kind INTEGER, "
                           "ivalue, svalue, found INTEGER);",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    int copyRc = SQLITE_OK, dropRc = SQLITE_OK;
    Statement copy = Prepare(
        "INSERT INTO prefs_damaged SELECT key, kind, ivalue, svalue, strftime('%s', 'now') FROM "
        "prefs WHERE key = ?1",
        copyRc);
    Statement drop = Prepare("DELETE FROM prefs WHERE key = ?1", dropRc);
    ok = ok && copyRc == SQLITE_OK && dropRc == SQLITE_OK;
    for (const std::string& key : keys) {
        for (sqlite3_stmt* statement : {copy.get(), drop.get()}) {
            if (!ok) break;
            sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()),
                              SQLITE_STATIC);
            ok = sqlite3_step(statement) == SQLITE_DONE;
            sqlite3_reset(statement);
        }
    }
    if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        EngineLog::LogWarning("Preferences: kept " + std::to_string(keys.size()) +
                              " damaged rows in the table prefs_damaged of " + path_);
        return;
    }
    const std::string why = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    EngineLog::LogWarning("Preferences: could not set the damaged rows of " + path_ + " aside (" +
                          why + "); a later save of those keys replaces them");
}

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::PrepareStatements(std::string& error) {
    int rc = SQLITE_OK;
    upsert_ = Prepare(
        "INSERT INTO prefs(key, kind, ivalue, svalue) VALUES(?1, ?2, ?3, ?4)"
        " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ivalue = excluded.ivalue,"
        " svalue = excluded.svalue",
        rc, SQLITE_PREPARE_PERSISTENT);
    if (rc != SQLITE_OK) return Failure(rc, error);
    remove_ = Prepare("DELETE FROM prefs WHERE key = ?1", rc, SQLITE_PREPARE_PERSISTENT);
    if (rc != SQLITE_OK) return Failure(rc, error);
    return OpenResult::Ok;
}

bool SqliteKeyValueStore::MoveAside(std::string& movedTo) {
    const std::string base =
        path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        bool taken = false;
        if (RenameNoReplace(path_, candidate, taken)) {
            movedTo = candidate;
            // A leftover journal would be replayed into the fresh file, so it goes with its
            // database.
            for (const char* suffix : {"-wal", "-journal"}) {
                const std::string side = path_ + suffix;
                std::error_code ec;
                if (std::filesystem::exists(side, ec))
                    RenameNoReplace(side, candidate + suffix, taken);
            }
            std::error_code ec;
            std::filesystem::remove(path_ + "-shm",
                                    ec);  // only an index of the WAL, rebuilt on demand
            return true;
        }
        if (!taken) return false;
    }
    return false;
}

void SqliteKeyValueStore::Close() {
    upsert_.reset();
    remove_.reset();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqliteKeyValueStore::Commit(bool clearAll, const std::vector<Change>& changes, int lockWaitMs,
                                 std::string& error) {
    if (readingOnly_ && !Reopen(lockWaitMs)) {
        error = "cannot save, " + path_ + " cannot be written: " + problem_;
        return false;
    }
    if (!upsert_) {
        error = "cannot save, " + path_ +
                (access_ == Access::ReadOnly ? " is open for reading only" : " is not open");
        return false;
    }
    sqlite3_busy_timeout(db_, lockWaitMs);
    std::string why;
    const bool written = Write(clearAll, changes, why);
    sqlite3_busy_timeout(db_, kLockWaitMs);
    if (!written) error = "saving " + path_ + " failed: " + why;
    return written;
}

bool SqliteKeyValueStore::Write(bool clearAll, const std::vector<Change>& changes,
                                std::string& error) {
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
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed();
    if (clearAll && sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed();
    for (const Change& change : changes) {
        const std::string& key = change.key;
        sqlite3_stmt* statement = change.value ? upsert_.get() : remove_.get();
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (change.value) {
            if (const int* number = std::get_if<int>(&*change.value)) {
                sqlite3_bind_int(statement, 2, kKindInt);
                sqlite3_bind_int(statement, 3, *number);
                sqlite3_bind_null(statement, 4);
            } else {
                const std::string& text = std::get<std::string>(*change.value);
                sqlite3_bind_int(statement, 2, kKindString);
                sqlite3_bind_null(statement, 3);
                sqlite3_bind_text(statement, 4, text.data(), static_cast<int>(text.size()),
                                  SQLITE_STATIC);
            }
        }
        if (!run(statement)) return failed();
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
    return true;
}

}  // namespace platform
