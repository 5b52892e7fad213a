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
// name is refused with a message that says so. Every call is safe from any thread. Failures
// return false (or nothing) and put the reason, naming the path, in `error`.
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

    virtual ~FileSystem() = default;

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
