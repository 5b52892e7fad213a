#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The files of the data folder. Whatever the folder holds may have been put there by someone
// else, so nothing here follows a link or blocks on a file that is not a regular file: such a
// name is refused with a message that says so. Once the data folder is opened (OpenDataFolder),
// a path below it is walked from the folder opened then, one part at a time, and no link is
// followed anywhere below it, so a folder swapped for a link leads no read, write, rename or
// remove out of it. Every call is safe from any thread. Failures return false (or nothing) and
// put the reason, naming the path, in `error`.
class FileSystem {
  public:
    // A file opened for appending; closed when dropped.
    class AppendFile {
      public:
        virtual ~AppendFile() = default;
        // Writes all of text at the end; false when the disk took less.
        virtual bool Append(std::string_view text) = 0;
        // Bytes in the file now.
        virtual std::uint64_t size() const = 0;
    };
    // A hold on a lock file, released when dropped (or when the process ends, however it ends).
    class Lock {
      public:
        virtual ~Lock() = default;
    };
    enum class LockResult { Taken, HeldElsewhere, Failed };
    enum class Kind { File, Folder, Other };  // Other: a link, a pipe, a device...
    struct Entry {
        std::string name;
        Kind kind = Kind::Other;
    };
    struct Info {
        Kind kind = Kind::Other;
        std::uint64_t size = 0;  // a file's bytes
    };

    virtual ~FileSystem() = default;

    // Creates the data folder when missing and holds it open from now on: its own name may be a
    // link (a folder moved to another disk), resolved here once; nothing below it is reached
    // through one. Returns the folder's resolved path. Called at start, before other calls.
    virtual std::optional<std::string> OpenDataFolder(const std::string& path,
                                                      std::string& error) = 0;
    // What is at path, without following a link (a link is Kind::Other). Nothing, with `error`
    // left empty, when nothing has that name; nothing with the reason when it cannot be seen.
    virtual std::optional<Info> Stat(const std::string& path, std::string& error) = 0;
    // A file the user named or the game ships (assets, a keys or tuning file): a link to it is
    // the user's own doing and is followed; what it leads to must still be a regular file no
    // longer than maxBytes. Never for the data folder's files.
    virtual std::optional<std::vector<std::uint8_t>> ReadUserFile(const std::string& path,
                                                                  std::size_t maxBytes,
                                                                  std::string& error) = 0;
    // Removes from folder the temporary files of atomic writes that were never renamed into place
    // (their process was killed in between): those of processes no longer running, and any older
    // than an hour. Returns how many went.
    virtual int RemoveLeftoverWrites(const std::string& folder) = 0;

    // The whole file; nothing when it is missing, not a regular file or longer than maxBytes.
    virtual std::optional<std::vector<std::uint8_t>> Read(const std::string& path,
                                                          std::size_t maxBytes,
                                                          std::string& error) = 0;
    // Writes to a new name beside path, flushes it to the disk and renames it over path, so a
    // crash leaves the old file or the new one, never half of one. The folder must exist.
    virtual bool WriteAtomically(const std::string& path, const void* data, std::size_t size,
                                 std::string& error) = 0;
    // Opens path for appending, creating it when missing.
    virtual std::unique_ptr<AppendFile> OpenAppend(const std::string& path, std::string& error) = 0;
    // The names in a folder (without "." and ".."), in no set order, with what each is.
    virtual std::optional<std::vector<Entry>> List(const std::string& folder,
                                                   std::string& error) = 0;
    // Removes a file, a link (never what it points to) or an empty folder; true when nothing is
    // left under that name, also when there was nothing.
    virtual bool Remove(const std::string& path, std::string& error) = 0;
    // Gives a file or a link another name, replacing what had it (never through a link).
    virtual bool Rename(const std::string& from, const std::string& to, std::string& error) = 0;
    // Creates the folder and its missing parents. The folder itself must end up a folder, not a
    // link to one.
    virtual bool MakeFolder(const std::string& path, std::string& error) = 0;
    // Takes the lock file at path (created when missing) for this process; `lock` holds it.
    virtual LockResult TakeLock(const std::string& path, std::unique_ptr<Lock>& lock,
                                std::string& error) = 0;
};

}  // namespace engine
