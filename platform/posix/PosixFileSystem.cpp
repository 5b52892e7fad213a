/*
 * Implements file access on POSIX calls, with results given as return values and a text in error.
 * Regular files are opened through OpenRegular, which refuses links, pipes and devices, and the
 * descriptor then passes to an owner that closes it. Whole files are replaced by way of a
 * temporary file and a rename, while append files and locks live as objects around an open
 * descriptor. Error texts are built from errno, so they must be made before another system call
 * can change it.
 */
#include "platform/posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Owns a descriptor; closes it when dropped.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    // A copy would close the same descriptor twice.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Hands the descriptor over to the caller, who closes it.
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now, reporting the error close may carry (a write the disk refused late).
    bool Close() {
        // Cleared before closing so that the destructor does not close the number again, when it
        // may already belong to another file.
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

// Opens a regular file: never through a link, never waiting on a pipe or a device, and checked
// on the opened descriptor.
int OpenRegular(const std::string& path, int flags, std::string& error) {
    // O_NOFOLLOW guards only the last part of the path; links in the folders above it are
    // followed. The mode matters only when the file is created, and the umask reduces it further.
    const int fd =
        ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A link at the name (ELOOP), a pipe with no reader (ENXIO) and a folder opened for
        // writing (EISDIR) are refused by kind.
        if (errno == ELOOP || errno == ENXIO || errno == EISDIR)
            error = path + " is not a regular file";
        else
            error = Why("open", path);
        return -1;
    }
    // Closes the descriptor on the early returns below; Release at the end passes it to the
    // caller.
    Descriptor file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + " is not a regular file";
        return -1;
    }
    // Non-blocking mode was wanted only for the open itself, so it is taken off again and the
    // other flags, such as O_APPEND, are kept.
    const int mode = ::fcntl(fd, F_GETFL);
    if (mode < 0 || ::fcntl(fd, F_SETFL, mode & ~O_NONBLOCK) != 0) {
        error = Why("set up", path);
        return -1;
    }
    return file.Release();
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

std::optional<std::vector<std::uint8_t>> PosixFileSystem::Read(const std::string& path,
                                                               std::size_t maxBytes,
                                                               std::string& error) {
    Descriptor fd(OpenRegular(path, O_RDONLY, error));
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
    // Refuses by the reported size before memory is set aside for it.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return tooLong();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    // The file may grow while it is read: one byte past the cap is enough to know.
    for (;;) {
        // A full buffer has to grow before the next read, since a read of zero bytes returns 0 and
        // would look like the end. With a cap of 100 and a 10-byte file, the first read fills 10,
        // the buffer grows to 101 and the next read finds the end. If all 101 bytes fill up, the
        // file is over the cap.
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
    // Cuts off the unused tail, which also covers a file that shrank after its size was taken.
    bytes.resize(got);
    return bytes;
}

// Writes a temporary file next to the target and renames it over, so a reader finds either the old
// content or the new, never a mixture. Staying in the same folder keeps the rename within one file
// system.
bool PosixFileSystem::WriteAtomically(const std::string& path, const void* data, std::size_t size,
                                      std::string& error) {
    static std::atomic<unsigned> serial{0};
    // The process id keeps processes apart and the counter keeps calls within one process apart,
    // as in "a.json.part412-0".
    const std::string temp =
        path + ".part" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    // O_EXCL: a name someone left there, link or not, is never written through.
    Descriptor fd(OpenRegular(temp, O_WRONLY | O_CREAT | O_EXCL, error));
    if (!fd.ok()) return false;
    const auto fail = [&](const std::string& what) {
        error = Why(what, temp);
        ::unlink(temp.c_str());
        return false;
    };
    if (!WriteAll(fd.get(), data, size)) return fail("write");
    // The data must reach the disk before the rename does, or a power cut could leave the final
    // name on an incomplete file.
    if (::fsync(fd.get()) != 0 || !fd.Close()) return fail("finish");
    if (!Rename(temp, path, error)) {
        ::unlink(temp.c_str());
        return false;
    }
    // The new name itself reaches the disk with its folder; a failure here loses only that.
    Descriptor folder(
        ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.ok()) ::fsync(folder.get());
    return true;
}

// Creates a missing file and keeps the content of an existing one.
std::unique_ptr<engine::FileSystem::AppendFile> PosixFileSystem::OpenAppend(const std::string& path,
                                                                            std::string& error) {
    const int fd = OpenRegular(path, O_WRONLY | O_APPEND | O_CREAT, error);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixAppendFile>(fd);
}

std::optional<std::vector<engine::FileSystem::Entry>> PosixFileSystem::List(
    const std::string& folder, std::string& error) {
    const std::string name = WithoutTrailingSlashes(folder);
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ELOOP || errno == ENOTDIR ? name + " is not a folder" : Why("list", name);
        return std::nullopt;
    }
    // On success the stream owns fd and closedir closes it; on failure fd is still ours to close.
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
        // Looks at the entry itself, so a link is listed as Other whatever it points to. An entry
        // that disappeared after readdir returned it stays Other too.
        if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            kind = S_ISREG(st.st_mode)   ? Kind::File
                   : S_ISDIR(st.st_mode) ? Kind::Folder
                                         : Kind::Other;
        entries.push_back({entry, kind});
    }
    ::closedir(dir);
    return entries;
}

// A missing name counts as removed, and a link is removed itself, not its target.
bool PosixFileSystem::Remove(const std::string& path, std::string& error) {
    const std::string name = WithoutTrailingSlashes(path);
    if (::unlink(name.c_str()) == 0 || errno == ENOENT) return true;
    // unlink refuses a folder with either of these codes, depending on the system. rmdir then
    // removes it only if it is empty; otherwise its own errno goes into the message.
    if ((errno == EISDIR || errno == EPERM) && ::rmdir(name.c_str()) == 0) return true;
    error = Why("remove", name);
    return false;
}

// An existing file at the destination is replaced in one step, which WriteAtomically relies on.
bool PosixFileSystem::Rename(const std::string& from, const std::string& to, std::string& error) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error = "cannot rename " + from + " to " + to + ": " + std::strerror(errno);
    return false;
}

bool PosixFileSystem::MakeFolder(const std::string& path, std::string& error) {
    const std::string name = WithoutTrailingSlashes(path);
    if (name.empty()) {
        error = "cannot create a folder with no name";
        return false;
    }
    // Each missing part in turn; parts that exist are the user's and are taken as they are.
    for (std::size_t slash = name.find('/', 1);; slash = name.find('/', slash + 1)) {
        const std::string part = name.substr(0, slash);
        // EEXIST is also reported when a file has the name; the next mkdir below it, or the open
        // after the loop, then fails.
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
    // The file serves only as something to lock: nothing is written to it, and it stays behind
    // after the lock is dropped.
    Descriptor fd(OpenRegular(path, O_RDWR | O_CREAT, error));
    if (!fd.ok()) return LockResult::Failed;
    // The kernel releases the lock when the process ends, however it ends.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        // LOCK_NB makes the attempt return at once, so any waiting is up to the caller. The lock
        // belongs to this one open of the file, so a second attempt from the same process is
        // refused as well.
        if (errno == EWOULDBLOCK) {
            error = "another process holds " + path;
            return LockResult::HeldElsewhere;
        }
        error = Why("lock", path);
        return LockResult::Failed;
    }
    // The out parameter is set only here; the other results leave it as it was.
    lock = std::make_unique<PosixLock>(fd.Release());
    return LockResult::Taken;
}

}  // namespace platform
