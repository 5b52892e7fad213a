#pragma once
#include "platform/posix/PosixFileSystem.h"

namespace platform {

// The page's files: the browser build's in-memory file system, whose data folder the page keeps
// in IndexedDB (see WebRunner). The data folder's lock is the page's: it holds the browser's
// lock on the game's storage before the game starts, so a second tab waits and says so.
class WebFileSystem : public PosixFileSystem {
  public:
    LockResult TakeLock(const std::string& path, std::unique_ptr<Lock>& lock,
                        std::string& error) override;
};

}  // namespace platform
