#pragma once
#include <string>

namespace app {

// Holds a data folder for this process until it ends. A second copy of the game on the same
// folder would write its stale progress over this one's, so it is turned away instead.
class DataFolderLock {
  public:
    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the folder; false, with the reason, when another process holds it or the lock file
    // cannot be made.
    bool Acquire(const std::string& folder, std::string& error);

  private:
    int fd_ = -1;
};

}  // namespace app
