#include "platform/posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {

struct PosixFileSystem::Root {
    int fd = -1;
    std::string given, real;  // the folder's path as given and resolved, without a final '/'
    Root() = default;
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;
    ~Root() {
        if (fd >= 0) ::close(fd);
    }
};

namespace {

// Owns a descriptor; closes it when dropped.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    void Reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Hands the descriptor over to the caller, who closes it.
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now, reporting the error close may carry (a write the disk refused late).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Reads errno as it stands, so call it right after the failed call and before any cleanup.
std::string Why(const std::string& what, const std::string& path) {
    return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

// write may take only part of the data: if 4 of 10 bytes go out, the loop continues with the other
// 6. An interrupted call is repeated, a return of 0 counts as failure so the loop cannot spin, and
// after a failure part of the data may already be written.
bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// With a slash at the end, the system would follow a link at the name in spite of O_NOFOLLOW.
// "saves//" becomes "saves", while "/" stays as it is.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// "data/a.txt" gives "data", "a.txt" gives "." and "/a.txt" gives "/".
std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Where a name is for the *at calls: a folder's descriptor (the data folder, a folder below it,
// or the working folder for paths outside it) and the name's last part.
struct Place {
    Descriptor owned;  // a folder below the data folder, opened on the way
    int dir = AT_FDCWD;
    std::string leaf;
    bool missing = false;  // a folder on the way does not exist
};

// The part of path below the data folder, when it is below it ("" for the folder itself).
bool Below(const PosixFileSystem::Root* root, const std::string& path, std::string& rel) {
    if (!root) return false;
    for (const std::string* prefix : {&root->given, &root->real}) {
        if (path.compare(0, prefix->size(), *prefix) != 0) continue;
        if (path.size() == prefix->size()) {
            rel.clear();
            return true;
        }
        if (path[prefix->size()] == '/') {
            rel = path.substr(prefix->size() + 1);
            return true;
        }
    }
    return false;
}

std::vector<std::string> Parts(const std::string& rel) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= rel.size()) {
        const auto slash = std::min(rel.find('/', at), rel.size());
        if (slash > at) parts.push_back(rel.substr(at, slash - at));
        at = slash + 1;
    }
    return parts;
}

// Finds path's folder. Below the data folder each folder on the way is opened from the one above
// it without following a link, so no part of the path can be a link. False with the reason when
// a part is not a folder or cannot be opened; a part that does not exist sets `missing` too.
bool Locate(const PosixFileSystem::Root* root, const std::string& path, Place& p,
            std::string& error) {
    std::string rel;
    if (!Below(root, path, rel)) {
        p.dir = AT_FDCWD;
        p.leaf = WithoutTrailingSlashes(path);
        return true;
    }
    const auto parts = Parts(rel);
    for (const auto& part : parts)
        if (part == "." || part == "..") {
            error = path + " leaves the data folder";
            return false;
        }
    p.dir = root->fd;
    if (parts.empty()) {
        p.leaf = ".";
        return true;
    }
    std::string walked = root->given;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        walked += "/" + parts[i];
        const int fd = ::openat(p.dir, parts[i].c_str(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            p.missing = errno == ENOENT;
            error = errno == ELOOP || errno == ENOTDIR ? walked + " is not a folder"
                                                       : Why("open", walked);
            return false;
        }
        p.owned.Reset(fd);
        p.dir = fd;
    }
    p.leaf = parts.back();
    return true;
}

// Opens a regular file: never through a link (unless `follow`), never waiting on a pipe or a
// device, and checked on the opened descriptor.
int OpenRegularAt(int dir, const std::string& name, const std::string& shown, int flags,
                  std::string& error, bool follow = false) {
    const int fd =
        ::openat(dir, name.c_str(),
                 flags | (follow ? 0 : O_NOFOLLOW) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A link at the name (ELOOP), a pipe with no reader (ENXIO) and a folder opened for
        // writing (EISDIR) are refused by kind.
        if (errno == ELOOP || errno == ENXIO || errno == EISDIR)
            error = shown + " is not a regular file";
        else
            error = Why("open", shown);
        return -1;
    }
    Descriptor file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = shown + " is not a regular file";
        return -1;
    }
    const int mode = ::fcntl(fd, F_GETFL);
    if (mode < 0 || ::fcntl(fd, F_SETFL, mode & ~O_NONBLOCK) != 0) {
        error = Why("set up", shown);
        return -1;
    }
    return file.Release();
}

int OpenRegular(const PosixFileSystem::Root* root, const std::string& path, int flags,
                std::string& error) {
    Place p;
    if (!Locate(root, path, p, error)) return -1;
    return OpenRegularAt(p.dir, p.leaf, path, flags, error);
}

std::optional<std::vector<std::uint8_t>> ReadAll(int descriptor, const std::string& path,
                                                 std::size_t maxBytes, std::string& error) {
    Descriptor fd(descriptor);
    if (!fd.ok()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = Why("read", path);
        return std::nullopt;
    }
    const auto tooLong = [&] {
        error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    };
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return tooLong();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    // The file may grow while it is read: one byte past the cap is enough to know.
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() > maxBytes) return tooLong();
            bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = Why("read", path);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > maxBytes) return tooLong();
    bytes.resize(got);
    return bytes;
}

engine::FileSystem::Kind KindOf(const struct stat& st) {
    return S_ISREG(st.st_mode)   ? engine::FileSystem::Kind::File
           : S_ISDIR(st.st_mode) ? engine::FileSystem::Kind::Folder
                                 : engine::FileSystem::Kind::Other;
}

// The temporary name WriteAtomically gives: <name>.part<pid>-<serial>.
constexpr const char* kPart = ".part";
std::string TemporaryName(const std::string& name) {
    static std::atomic<unsigned> serial{0};
    return name + kPart + std::to_string(::getpid()) + "-" + std::to_string(serial++);
}
// The process that wrote a temporary name, or 0 when name is none.
long WriterOf(const std::string& name) {
    const auto at = name.rfind(kPart);
    if (at == std::string::npos) return 0;
    const std::string tail = name.substr(at + std::strlen(kPart));
    const auto dash = tail.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == tail.size()) return 0;
    const auto digits = [](const std::string& t) {
        return !t.empty() && t.size() < 12 &&
               std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(tail.substr(0, dash)) || !digits(tail.substr(dash + 1))) return 0;
    return std::atol(tail.substr(0, dash).c_str());
}

class PosixAppendFile : public engine::FileSystem::AppendFile {
  public:
    explicit PosixAppendFile(int fd) : fd_(fd) {}
    bool Append(std::string_view text) override {
        // The descriptor was opened with O_APPEND, so each write lands at the current end of the
        // file, even when another process has added to it.
        return WriteAll(fd_.get(), text.data(), text.size());
    }
    // Asks the system each time, so growth by others is included; 0 can also mean that the query
    // failed.
    std::uint64_t size() const override {
        struct stat st {};
        return ::fstat(fd_.get(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    }

  private:
    Descriptor fd_;
};

class PosixLock : public engine::FileSystem::Lock {
  public:
    explicit PosixLock(int fd) : fd_(fd) {}  // closing the descriptor drops the lock

  private:
    Descriptor fd_;
};

}  // namespace

PosixFileSystem::PosixFileSystem() = default;
PosixFileSystem::~PosixFileSystem() = default;

std::shared_ptr<const PosixFileSystem::Root> PosixFileSystem::root() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return root_;
}

std::optional<std::string> PosixFileSystem::OpenDataFolder(const std::string& path,
                                                           std::string& error) {
    const std::string name = WithoutTrailingSlashes(path);
    if (name.empty()) {
        error = "the data folder has no name";
        return std::nullopt;
    }
    // The missing parts are made; parts that exist, the folder's own name included, are the
    // user's and are taken as they are, a link to a folder too.
    for (std::size_t slash = name.find('/', 1);; slash = name.find('/', slash + 1)) {
        const std::string part = name.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            error = Why("create", part);
            return std::nullopt;
        }
        if (slash == std::string::npos) break;
    }
    auto root = std::make_shared<Root>();
    root->fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root->fd < 0) {
        error = errno == ENOTDIR ? name + " is not a folder" : Why("open", name);
        return std::nullopt;
    }
    char resolved[PATH_MAX];
    if (!::realpath(name.c_str(), resolved)) {
        error = Why("resolve", name);
        return std::nullopt;
    }
    root->given = name;
    root->real = resolved;
    std::string real = root->real;
    std::lock_guard<std::mutex> hold(mutex_);
    root_ = std::move(root);
    return real;
}

std::optional<engine::FileSystem::Info> PosixFileSystem::Stat(const std::string& path,
                                                              std::string& error) {
    error.clear();
    const auto r = root();
    Place p;
    std::string why;
    if (!Locate(r.get(), path, p, why)) {
        if (!p.missing) error = why;
        return std::nullopt;
    }
    struct stat st {};
    if (::fstatat(p.dir, p.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) error = Why("look at", path);
        return std::nullopt;
    }
    return Info{KindOf(st), static_cast<std::uint64_t>(st.st_size)};
}

std::optional<std::vector<std::uint8_t>> PosixFileSystem::Read(const std::string& path,
                                                               std::size_t maxBytes,
                                                               std::string& error) {
    const auto r = root();
    const int fd = OpenRegular(r.get(), path, O_RDONLY, error);
    if (fd < 0) return std::nullopt;
    return ReadAll(fd, path, maxBytes, error);
}

std::optional<std::vector<std::uint8_t>> PosixFileSystem::ReadUserFile(const std::string& path,
                                                                       std::size_t maxBytes,
                                                                       std::string& error) {
    const int fd = OpenRegularAt(AT_FDCWD, path, path, O_RDONLY, error, true);
    if (fd < 0) return std::nullopt;
    return ReadAll(fd, path, maxBytes, error);
}

int PosixFileSystem::OpenForReading(const std::string& path, std::string& error) {
    const auto r = root();
    return OpenRegular(r.get(), path, O_RDONLY, error);
}

bool PosixFileSystem::WriteAtomically(const std::string& path, const void* data, std::size_t size,
                                      std::string& error) {
    const auto r = root();
    Place p;
    if (!Locate(r.get(), path, p, error)) return false;
    if (p.leaf == ".") {
        error = "cannot write over the folder " + path;
        return false;
    }
    const std::string temp = TemporaryName(p.leaf);
    const std::string shownTemp = path + temp.substr(p.leaf.size());
    // O_EXCL: a name someone left there, link or not, is never written through.
    Descriptor fd(OpenRegularAt(p.dir, temp, shownTemp, O_WRONLY | O_CREAT | O_EXCL, error));
    if (!fd.ok()) return false;
    const auto fail = [&](const std::string& why) {
        error = why;
        ::unlinkat(p.dir, temp.c_str(), 0);
        return false;
    };
    if (!WriteAll(fd.get(), data, size)) return fail(Why("write", path));
    if (::fsync(fd.get()) != 0 || !fd.Close()) return fail(Why("finish", path));
    // The temporary name goes whatever stops the rename (a folder at the name, a full disk).
    if (::renameat(p.dir, temp.c_str(), p.dir, p.leaf.c_str()) != 0)
        return fail("cannot rename a new " + path + " into place: " + std::strerror(errno));
    // The new name itself reaches the disk with its folder; a failure here loses only that.
    if (p.dir == AT_FDCWD) {
        Descriptor folder(
            ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.ok()) ::fsync(folder.get());
    } else {
        ::fsync(p.dir);
    }
    return true;
}

std::unique_ptr<engine::FileSystem::AppendFile> PosixFileSystem::OpenAppend(const std::string& path,
                                                                            std::string& error) {
    const auto r = root();
    const int fd = OpenRegular(r.get(), path, O_WRONLY | O_APPEND | O_CREAT, error);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixAppendFile>(fd);
}

std::optional<std::vector<engine::FileSystem::Entry>> PosixFileSystem::List(
    const std::string& folder, std::string& error) {
    const auto r = root();
    const std::string name = WithoutTrailingSlashes(folder);
    Place p;
    if (!Locate(r.get(), name, p, error)) return std::nullopt;
    const int fd = ::openat(p.dir, p.leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ELOOP || errno == ENOTDIR ? name + " is not a folder" : Why("list", name);
        return std::nullopt;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        error = Why("list", name);
        ::close(fd);
        return std::nullopt;
    }
    std::vector<Entry> entries;
    while (const dirent* d = ::readdir(dir)) {
        const std::string entry = d->d_name;
        if (entry == "." || entry == "..") continue;
        struct stat st {};
        Kind kind = Kind::Other;
        if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) kind = KindOf(st);
        entries.push_back({entry, kind});
    }
    ::closedir(dir);
    return entries;
}

bool PosixFileSystem::Remove(const std::string& path, std::string& error) {
    const auto r = root();
    const std::string name = WithoutTrailingSlashes(path);
    Place p;
    std::string why;
    if (!Locate(r.get(), name, p, why)) {
        if (p.missing) return true;
        error = "cannot remove " + name + ": " + why;
        return false;
    }
    if (::unlinkat(p.dir, p.leaf.c_str(), 0) == 0 || errno == ENOENT) return true;
    if ((errno == EISDIR || errno == EPERM) && ::unlinkat(p.dir, p.leaf.c_str(), AT_REMOVEDIR) == 0)
        return true;
    error = Why("remove", name);
    return false;
}

bool PosixFileSystem::Rename(const std::string& from, const std::string& to, std::string& error) {
    const auto r = root();
    Place a, b;
    std::string why;
    if (!Locate(r.get(), from, a, why) || !Locate(r.get(), to, b, why)) {
        error = "cannot rename " + from + " to " + to + ": " + why;
        return false;
    }
    if (::renameat(a.dir, a.leaf.c_str(), b.dir, b.leaf.c_str()) == 0) return true;
    error = "cannot rename " + from + " to " + to + ": " + std::strerror(errno);
    return false;
}

bool PosixFileSystem::MakeFolder(const std::string& path, std::string& error) {
    const std::string name = WithoutTrailingSlashes(path);
    if (name.empty()) {
        error = "cannot create a folder with no name";
        return false;
    }
    const auto r = root();
    std::string rel;
    if (Below(r.get(), name, rel)) {
        // Each part from the data folder down, made when missing and opened without following a
        // link, so the folder cannot end up reached through one.
        Descriptor here;
        int dir = r->fd;
        std::string walked = r->given;
        for (const auto& part : Parts(rel)) {
            walked += "/" + part;
            if (part == "." || part == "..") {
                error = name + " leaves the data folder";
                return false;
            }
            if (::mkdirat(dir, part.c_str(), 0755) != 0 && errno != EEXIST) {
                error = Why("create", walked);
                return false;
            }
            const int fd =
                ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                error = errno == ELOOP || errno == ENOTDIR ? walked + " is not a folder"
                                                           : Why("open", walked);
                return false;
            }
            here.Reset(fd);
            dir = fd;
        }
        return true;
    }
    // Each missing part in turn; parts that exist are the user's and are taken as they are.
    for (std::size_t slash = name.find('/', 1);; slash = name.find('/', slash + 1)) {
        const std::string part = name.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            error = Why("create", part);
            return false;
        }
        if (slash == std::string::npos) break;
    }
    // The folder itself must be one: a link there could lead the game's files anywhere.
    Descriptor fd(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.ok()) {
        error = errno == ELOOP || errno == ENOTDIR ? name + " is not a folder" : Why("open", name);
        return false;
    }
    return true;
}

engine::FileSystem::LockResult PosixFileSystem::TakeLock(const std::string& path,
                                                         std::unique_ptr<Lock>& lock,
                                                         std::string& error) {
    const auto r = root();
    Descriptor fd(OpenRegular(r.get(), path, O_RDWR | O_CREAT, error));
    if (!fd.ok()) return LockResult::Failed;
    // The kernel releases the lock when the process ends, however it ends.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            error = "another process holds " + path;
            return LockResult::HeldElsewhere;
        }
        error = Why("lock", path);
        return LockResult::Failed;
    }
    lock = std::make_unique<PosixLock>(fd.Release());
    return LockResult::Taken;
}

int PosixFileSystem::RemoveLeftoverWrites(const std::string& folder) {
    const auto r = root();
    Place p;
    std::string error;
    if (!Locate(r.get(), WithoutTrailingSlashes(folder), p, error)) return 0;
    Descriptor dir(
        ::openat(p.dir, p.leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.ok()) return 0;
    const int listed = ::dup(dir.get());
    DIR* d = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!d) {
        if (listed >= 0) ::close(listed);
        return 0;
    }
    std::vector<std::string> leftovers;
    const std::time_t now = std::time(nullptr);
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        const long writer = WriterOf(name);
        if (writer <= 0) continue;
        struct stat st {};
        if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const bool running = writer == static_cast<long>(::getpid()) ||
                             ::kill(static_cast<pid_t>(writer), 0) == 0 || errno == EPERM;
        if (!running || now - st.st_mtime > 3600) leftovers.push_back(name);
    }
    ::closedir(d);
    int removed = 0;
    for (const auto& name : leftovers)
        if (::unlinkat(dir.get(), name.c_str(), 0) == 0) ++removed;
    return removed;
}

}  // namespace platform
