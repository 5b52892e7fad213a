#pragma once
#include <memory>
#include <mutex>

#include "engine/ports/FileSystem.h"

namespace platform {

// Files through POSIX descriptors. Every file is opened without following a link and without
// blocking (so a named pipe or a device cannot hold the game), and is then checked on the opened
// descriptor, so nothing can be swapped in between the check and the use. Below the opened data
// folder every name is reached from the folder's descriptor, one part at a time, each part
// opened without following a link; elsewhere (no data folder opened, or a path outside it) only
// the last part of a path is kept from being a link.
class PosixFileSystem : public engine::FileSystem {
  public:
    PosixFileSystem();
    ~PosixFileSystem() override;

    std::optional<std::string> OpenDataFolder(const std::string& path, std::string& error) override;
    std::optional<Info> Stat(const std::string& path, std::string& error) override;
    std::optional<std::vector<std::uint8_t>> Read(const std::string& path, std::size_t maxBytes,
                                                  std::string& error) override;
    std::optional<std::vector<std::uint8_t>> ReadUserFile(const std::string& path,
                                                          std::size_t maxBytes,
                                                          std::string& error) override;
    bool WriteAtomically(const std::string& path, const void* data, std::size_t size,
                         std::string& error) override;
    std::unique_ptr<AppendFile> OpenAppend(const std::string& path, std::string& error) override;
    std::optional<std::vector<Entry>> List(const std::string& folder, std::string& error) override;
    bool Remove(const std::string& path, std::string& error) override;
    bool Rename(const std::string& from, const std::string& to, std::string& error) override;
    bool MakeFolder(const std::string& path, std::string& error) override;
    LockResult TakeLock(const std::string& path, std::unique_ptr<Lock>& lock,
                        std::string& error) override;
    int RemoveLeftoverWrites(const std::string& folder) override;

    // A regular file opened for reading as Read opens it (no link, no pipe, checked once
    // opened); the caller owns the descriptor. -1 with the reason on failure.
    int OpenForReading(const std::string& path, std::string& error);

    struct Root;  // the opened data folder

  private:
    std::shared_ptr<const Root> root() const;
    mutable std::mutex mutex_;
    std::shared_ptr<const Root> root_;
};

}  // namespace platform
