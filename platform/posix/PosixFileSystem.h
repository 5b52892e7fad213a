#pragma once
#include "engine/ports/FileSystem.h"

namespace platform {

// Files through POSIX descriptors. Every file is opened without following a link and without
// blocking (so a named pipe or a device cannot hold the game), and is then checked on the opened
// descriptor, so nothing can be swapped in between the check and the use.
class PosixFileSystem : public engine::FileSystem {
  public:
    std::optional<std::vector<std::uint8_t>> Read(const std::string& path, std::size_t maxBytes,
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
};

}  // namespace platform
