#include "platform/posix/SqliteKeyValueStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <utility>

#include "engine/EngineLog.h"
#include "engine/Printable.h"

namespace platform {

using engine::EngineLog;

namespace {

constexpr int kKindInt = 0;
constexpr int kKindString = 1;
constexpr const char* kSelect = "SELECT key, kind, ivalue, svalue FROM prefs";
constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};
// A log's header, then each frame's header and page.
constexpr off_t kLogHeaderBytes = 32;
constexpr off_t kFrameHeaderBytes = 24;

bool IsNotADatabase(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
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

// Moves from to stem, or to stem-1, stem-2, ... when that name is taken.
bool MoveToFreeName(const std::string& from, const std::string& stem, std::string& movedTo) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = attempt == 0 ? stem : stem + "-" + std::to_string(attempt);
        bool taken = false;
        if (RenameNoReplace(from, candidate, taken)) {
            movedTo = candidate;
            return true;
        }
        if (!taken) return false;
    }
    return false;
}

std::string Stamp() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

// The path as an SQLite file address.
std::string Address(const std::string& path, const char* query) {
    std::string escaped = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            escaped += hex;
        } else {
            escaped += c;
        }
    }
    return escaped + query;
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
    // What cannot be one of SQLite's side files is kept aside, so the database opens as usual.
    bool moved = false;
    SetAsideSideFiles(true, "is not a regular file", moved);
    std::string error;
    OpenResult result = OpenForWriting(error);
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
    if (SideFilesLeft() || !MoveAside(movedTo)) {
        problem_ =
            path_ + " is not a preference database (" + error + ") and could not be moved aside";
        EngineLog::LogError("Preferences: " + problem_ +
                            "; leaving it untouched, changes stay in memory");
        return;
    }
    EngineLog::LogError("Preferences: " + path_ + " is not a preference database (" + error +
                        "); kept it as " + movedTo + " and starting empty");
    if (TryOpen(Mode::Write, error) != OpenResult::Ok) {
        Close();
        stored_.clear();
        problem_ = "cannot create " + path_ + ": " + error;
        EngineLog::LogError("Preferences: " + problem_ + "; changes stay in memory");
    }
}

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::OpenForWriting(std::string& error) {
    const OpenResult result = TryOpen(Mode::Write, error);
    if (result != OpenResult::NotOurs) return result;
    Close();
    // Before the database is called damaged: the side files may be what damages it.
    const std::string why = foreignLog_ ? "was written by another database"
                                        : "leaves " + path_ + " unreadable (" + error + ")";
    bool movedAny = false;
    if (!SetAsideSideFiles(false, why, movedAny) || !movedAny) return result;
    return TryOpen(Mode::Write, error);
}

// A full disk or a read-only folder leaves the stored progress intact: it is played on, and
// saving is tried again later.
bool SqliteKeyValueStore::FallBackToReading(const std::string& why) {
    // Another process's lock has been waited for once already.
    if (IsBusy(lastRc_)) lockWaitMs_ = kLockWaitMs;
    access_ = Access::ReadOnly;
    std::string error;
    const OpenResult result = ReadStored(error);
    Close();  // what was read is in stored_; the file is opened again to write
    access_ = Access::ReadWrite;
    if (result != OpenResult::Ok) {
        stored_.clear();
        return false;
    }
    readingOnly_ = true;
    readBack_ = stored_;
    lastReopen_ = std::chrono::steady_clock::now();
    problem_ = "cannot open " + path_ + " for writing: " + why;
    EngineLog::LogError("Preferences: " + problem_ +
                        "; playing on the stored progress, changes cannot be saved for now");
    return true;
}

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::ReadStored(std::string& error) {
    if (!CheckFileKinds(false, error)) return OpenResult::Failed;
    // A side file that is not a regular file holds no log, nor does one without a log header
    // (such as the empty one a full disk leaves): the database file is all there is.
    std::string ignored;
    if (!CheckFileKinds(true, ignored) || !LogMayHoldCommits())
        return TryOpen(Mode::FileAlone, error);
    OpenResult result = TryOpen(Mode::Read, error);
    if (result == OpenResult::Ok) return result;
    Close();
    if (result == OpenResult::Failed && !IsBusy(lastRc_)) {
        // With no room for the log's shared index, the log is read into memory instead.
        std::string again;
        if (TryOpen(Mode::ReadAlone, again) == OpenResult::Ok) return OpenResult::Ok;
        Close();
    }
    // The log cannot be read, or is not this database's: the database file alone, which may be
    // older than the log. A later write checks that the store still holds what was read.
    std::string alone;
    if (TryOpen(Mode::FileAlone, alone) != OpenResult::Ok) {
        Close();
        stored_.clear();
        return result;
    }
    EngineLog::LogWarning("Preferences: read " + path_ + " without its write-ahead log (" + error +
                          ")");
    return OpenResult::Ok;
}

bool SqliteKeyValueStore::Reopen(int lockWaitMs) {
    if (changedSinceRead_) return false;
    // A save that may wait (the last one, at quit) always tries.
    const auto now = std::chrono::steady_clock::now();
    if (lockWaitMs <= kLockWaitMs && now - lastReopen_ < std::chrono::seconds(kReopenSeconds))
        return false;
    lastReopen_ = now;
    lockWaitMs_ = lockWaitMs;
    std::string error;
    if (OpenForWriting(error) != OpenResult::Ok) {
        Close();
        return false;
    }
    // The session played on what was read; if the store holds anything else now (another
    // process wrote, or a log could not be read then), writing would replace progress this
    // session never saw.
    if (stored_ != readBack_) {
        Close();
        changedSinceRead_ = true;
        problem_ = path_ + " holds other progress than was read at the start";
        EngineLog::LogError("Preferences: " + problem_ +
                            "; this session's changes are not written over it");
        return false;
    }
    // Values read again here were handed over before; what is in memory stays what counts.
    stored_.clear();
    readBack_.clear();
    readingOnly_ = false;
    problem_.clear();
    EngineLog::Log("Preferences: " + path_ + " can be written again");
    return true;
}

void SqliteKeyValueStore::OpenReadOnly() {
    std::string error;
    OpenResult result = ReadStored(error);
    Close();  // what there is to read is in stored_
    if (result == OpenResult::Ok) return;
    stored_.clear();
    problem_ =
        (result == OpenResult::NotOurs ? path_ + " is not a preference database (" + error + ")"
                                       : "cannot read " + path_ + ": " + error);
    EngineLog::LogError("Preferences: " + problem_);
}

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::TryOpen(Mode mode, std::string& error) {
    Close();
    stored_.clear();
    damaged_.clear();
    foreignLog_ = false;
    const bool write = mode == Mode::Write;
    if (!CheckFileKinds(mode != Mode::FileAlone, error)) return OpenResult::Failed;
    if (!write) {
        std::error_code ec;
        if (std::filesystem::symlink_status(path_, ec).type() ==
            std::filesystem::file_type::not_found) {
            if (!ec || ec == std::errc::no_such_file_or_directory)
                return OpenResult::Ok;  // nothing stored yet
            error = ec.message();       // such as a file where a folder should be
            return OpenResult::Failed;
        }
    }
    if (!Connect(mode, error)) return OpenResult::Failed;
    // SQLite opens a file it may not write for reading alone, and says so only at the first save.
    if (write && sqlite3_db_readonly(db_, "main") == 1) {
        error = "the file cannot be written";
        return OpenResult::Failed;
    }
    if (OpenResult r = CheckIntegrity(error); r != OpenResult::Ok) return r;
    bool hasPrefs = false;
    if (OpenResult r = ClassifyTables(hasPrefs, error); r != OpenResult::Ok) return r;
    if (write) {
        if (OpenResult r = CreateSchema(!hasPrefs, error); r != OpenResult::Ok) return r;
    }
    if (hasPrefs || write) {
        if (OpenResult r = ReadRows(db_, stored_, &damaged_, error); r != OpenResult::Ok) return r;
    }
    if (mode != Mode::FileAlone) {
        if (OpenResult r = CheckLog(error); r != OpenResult::Ok) return r;
    }
    if (!write) return OpenResult::Ok;
    if (!damaged_.empty()) KeepDamagedRowsAside(damaged_);
    if (OpenResult r = PrepareStatements(error); r != OpenResult::Ok) return r;
    // The log is known to be this database's: a close may fold it into the database file.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_busy_timeout(db_, kLockWaitMs);
    return OpenResult::Ok;
}

// The database and its side files must be plain files, not links: a read-only open of a named pipe
// blocks for ever (a read-write one fails with a vague I/O error), and a folder can never be
// written. Checked by name, so a pipe swapped in after this check could still hold a read-only
// open.
bool SqliteKeyValueStore::CheckFileKinds(bool sideFiles, std::string& error) const {
    std::vector<std::string> files = {path_};
    if (sideFiles)
        for (const char* suffix : kSideFiles) files.push_back(path_ + suffix);
    for (const std::string& file : files) {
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

bool SqliteKeyValueStore::LogMayHoldCommits() const {
    const std::string log = path_ + "-wal";
    const int fd = ::open(log.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno != ENOENT;  // one that cannot be looked at may hold them
    struct stat st {};
    unsigned char magic[4] = {};
    const bool framed = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                        st.st_size > kLogHeaderBytes + kFrameHeaderBytes &&
                        ::pread(fd, magic, sizeof magic, 0) == sizeof magic;
    ::close(fd);
    const std::uint32_t word = (std::uint32_t{magic[0]} << 24) | (std::uint32_t{magic[1]} << 16) |
                               (std::uint32_t{magic[2]} << 8) | magic[3];
    // The log header's magic number, for either byte order of its checksums.
    return framed && (word == 0x377f0682 || word == 0x377f0683);
}

bool SqliteKeyValueStore::Connect(Mode mode, std::string& error) {
    std::string name = path_;
    int flags = SQLITE_OPEN_NOFOLLOW;
    switch (mode) {
        case Mode::Write:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
        case Mode::ReadAlone:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case Mode::Read:
            name = Address(path_, "?mode=ro");
            flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
            break;
        case Mode::FileAlone:
            // Immutable: no lock, no side file is read or made.
            name = Address(path_, "?mode=ro&immutable=1");
            flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
            break;
    }
    const int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        lastRc_ = rc;
        return false;
    }
    // Until the open has checked the log, a close leaves it where it is: folded into the
    // database file, a log that is not this database's would damage it for good.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, lockWaitMs_);
    if (mode == Mode::ReadAlone) {
        // Holding the file to itself, a connection keeps the log's index in memory, so reading
        // needs no room on disk; it writes nothing.
        const int pragma = sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA query_only=1;",
                                        nullptr, nullptr, nullptr);
        if (pragma != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            lastRc_ = pragma;
            return false;
        }
    }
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
    lastRc_ = rc;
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

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::CreateSchema(bool fresh, std::string& error) {
    // WAL keeps a Save to one append; NORMAL only risks the last commit on power loss, not a crash.
    int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr,
                          nullptr, nullptr);
    if (rc != SQLITE_OK) return Failure(rc, error);
    if (!fresh) return OpenResult::Ok;
    // A new store has its identity from its first commit on.
    rc = sqlite3_exec(db_,
                      "BEGIN IMMEDIATE;"
                      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL,"
                      " kind INTEGER NOT NULL, ivalue INTEGER, svalue TEXT);",
                      nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && !CountCommit()) rc = sqlite3_errcode(db_);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return OpenResult::Ok;
    const OpenResult result = Failure(rc, error);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
}

// Rows that are not a whole int or a text are left out; the damaged ones are named in damaged
// (with a warning each) when it is given.
SqliteKeyValueStore::OpenResult SqliteKeyValueStore::ReadRows(sqlite3* db,
                                                              std::map<std::string, Value>& rows,
                                                              std::vector<std::string>* damaged,
                                                              std::string& error) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelect, -1, &raw, nullptr);
    Statement select(raw);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        lastRc_ = rc;
        return IsNotADatabase(rc) ? OpenResult::NotOurs : OpenResult::Failed;
    }
    int skipped = 0;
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
                if (!damaged) continue;
                const unsigned char* text = sqlite3_column_text(row, 2);
                EngineLog::LogWarning(
                    "Preferences: the stored number of '" + engine::Printable(name, 200) + "' in " +
                    path_ + " (" +
                    (text ? engine::Printable(reinterpret_cast<const char*>(text), 100)
                          : "nothing") +
                    ") is not a whole number that fits; using the default");
                damaged->push_back(name);
                continue;
            }
            rows[name] = static_cast<int>(number);
        } else if (kind == kKindString) {
            const unsigned char* text = sqlite3_column_text(row, 3);
            const int length = sqlite3_column_bytes(row, 3);
            rows[name] = text ? std::string(reinterpret_cast<const char*>(text),
                                            static_cast<std::size_t>(length))
                              : std::string();
        } else {
            ++skipped;
        }
    }
    if (rc != SQLITE_DONE) {
        rows.clear();
        error = sqlite3_errmsg(db);
        lastRc_ = rc;
        return IsNotADatabase(rc) ? OpenResult::NotOurs : OpenResult::Failed;
    }
    if (skipped > 0 && damaged)
        EngineLog::LogWarning("Preferences: ignored " + std::to_string(skipped) +
                              " unreadable rows in " + path_);
    return OpenResult::Ok;
}

namespace {

// The store's identity and count of commits; nothing for a store made before stores had one.
std::optional<std::pair<std::int64_t, std::int64_t>> ReadIdentity(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, commits FROM prefs_store LIMIT 1", -1, &raw, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(raw);
        return std::nullopt;
    }
    std::optional<std::pair<std::int64_t, std::int64_t>> identity;
    if (sqlite3_step(raw) == SQLITE_ROW)
        identity.emplace(sqlite3_column_int64(raw, 0), sqlite3_column_int64(raw, 1));
    sqlite3_finalize(raw);
    return identity;
}

}  // namespace

// SQLite replays any log whose frames are whole, whichever database wrote it. The log is this
// store's when it moves the store's count of commits on under the same identity, or changes
// nothing; a log from another player's store shows another identity (or none), and one that does
// not touch the identity but changes the values does not move the count on.
SqliteKeyValueStore::OpenResult SqliteKeyValueStore::CheckLog(std::string& error) {
    if (!LogMayHoldCommits()) return OpenResult::Ok;
    sqlite3* alone = nullptr;
    std::map<std::string, Value> aloneRows;
    std::optional<std::pair<std::int64_t, std::int64_t>> aloneIdentity;
    if (sqlite3_open_v2(Address(path_, "?mode=ro&immutable=1").c_str(), &alone,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW,
                        nullptr) == SQLITE_OK) {
        aloneIdentity = ReadIdentity(alone);
        std::string ignored;
        const int rc = lastRc_;
        ReadRows(alone, aloneRows, nullptr, ignored);
        lastRc_ = rc;
    }
    sqlite3_close_v2(alone);
    if (!aloneIdentity) return OpenResult::Ok;  // nothing to tell a log by
    const auto withLog = ReadIdentity(db_);
    if (withLog && withLog->first == aloneIdentity->first &&
        (withLog->second > aloneIdentity->second || stored_ == aloneRows))
        return OpenResult::Ok;
    foreignLog_ = true;
    stored_.clear();
    damaged_.clear();
    error = "its write-ahead log was written by another database";
    return OpenResult::NotOurs;
}

// A damaged row leaves the table, so the next save of its key does not overwrite it unseen; it
// goes to a table of its own, as it was, with the time it was found.
void SqliteKeyValueStore::KeepDamagedRowsAside(const std::vector<std::string>& keys) {
    bool ok = sqlite3_exec(db_,
                           "BEGIN IMMEDIATE;"
                           "CREATE TABLE IF NOT EXISTS prefs_damaged(key TEXT, kind INTEGER, "
                           "ivalue, svalue, found INTEGER);",
                           nullptr, nullptr, nullptr) == SQLITE_OK &&
              CountCommit();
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

namespace {

std::int64_t SizeOf(const std::string& file) {
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
}

}  // namespace

// The side files that hold something have gone aside before the database itself does, so nothing
// is replayed into the fresh file and what is kept can be read as it was.
bool SqliteKeyValueStore::MoveAside(std::string& movedTo) {
    if (!MoveToFreeName(path_, path_ + ".corrupt-" + Stamp(), movedTo)) return false;
    std::error_code ec;
    std::filesystem::remove(path_ + "-shm", ec);  // only an index of the WAL, rebuilt on demand
    // What SQLite made while trying the damaged file holds nothing; anything else is kept.
    for (const char* suffix : {"-wal", "-journal"}) {
        const std::string file = path_ + suffix;
        const std::int64_t size = SizeOf(file);
        if (size == 0) {
            std::filesystem::remove(file, ec);
        } else if (size > 0) {
            std::string kept;
            if (MoveToFreeName(file, file + ".aside-" + Stamp(), kept))
                EngineLog::LogWarning("Preferences: kept " + file + " as " + kept);
        }
    }
    return true;
}

bool SqliteKeyValueStore::HoldsSomething(const char* suffix) const {
    const std::string file = path_ + suffix;
    if (std::string(suffix) == "-wal") return LogMayHoldCommits();
    return std::string(suffix) == "-journal" && SizeOf(file) > 0;
}

bool SqliteKeyValueStore::SetAsideSideFiles(bool strangeOnly, const std::string& why,
                                            bool& movedAny) {
    movedAny = false;
    bool all = true;
    const std::string stamp = Stamp();
    for (const char* suffix : kSideFiles) {
        const std::string file = path_ + suffix;
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(file, ec);
        if (!std::filesystem::exists(status)) continue;
        // Of regular files only what holds commits: the index and an empty log are SQLite's to
        // remake.
        const bool strange = !std::filesystem::is_regular_file(status);
        if (!strange && (strangeOnly || !HoldsSomething(suffix))) continue;
        // Named so that nothing takes it for the side file of a database beside it.
        std::string movedTo;
        if (MoveToFreeName(file, file + ".aside-" + stamp, movedTo)) {
            movedAny = true;
            EngineLog::LogWarning("Preferences: " + file + " " + why + "; kept it as " + movedTo);
        } else {
            all = false;
            EngineLog::LogWarning("Preferences: " + file + " " + why +
                                  " and could not be moved aside: " + std::strerror(errno));
        }
    }
    return all;
}

bool SqliteKeyValueStore::SideFilesLeft() const {
    return HoldsSomething("-wal") || HoldsSomething("-journal");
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
    if (written) {
        if (fullAtCommit_) {
            fullAtCommit_ = false;
            problem_.clear();
            EngineLog::Log("Preferences: " + path_ + " can be written again");
        }
        return true;
    }
    error = "saving " + path_ + " failed: " + why;
    // A disk that filled after the open: the next menu says so, and the changes wait for room.
    const int primary = lastRc_ & 0xff;
    if ((primary == SQLITE_FULL || primary == SQLITE_IOERR) && problem_.empty()) {
        fullAtCommit_ = true;
        problem_ = error;
        EngineLog::LogError("Preferences: " + error + "; the changes are kept to save later");
    }
    return false;
}

bool SqliteKeyValueStore::Write(bool clearAll, const std::vector<Change>& changes,
                                std::string& error) {
    auto failed = [&] {
        lastRc_ = sqlite3_extended_errcode(db_);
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
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK ||
        !CountCommit())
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

// Every write moves the count on, so a log of this store's own always shows a count past the one
// in the database file.
bool SqliteKeyValueStore::CountCommit() {
    return sqlite3_exec(db_,
                        "CREATE TABLE IF NOT EXISTS prefs_store(id INTEGER NOT NULL,"
                        " commits INTEGER NOT NULL);"
                        "INSERT INTO prefs_store SELECT random(), 0"
                        " WHERE NOT EXISTS (SELECT 1 FROM prefs_store);"
                        "UPDATE prefs_store SET commits = commits + 1;",
                        nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace platform
