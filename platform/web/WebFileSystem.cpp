/*
 * Grants every lock request at once with an empty lock object, ignoring the path and leaving the
 * error text untouched.
 */
#include "platform/web/WebFileSystem.h"

namespace platform {

namespace {
struct PageLock : engine::FileSystem::Lock {};
}  // namespace

engine::FileSystem::LockResult WebFileSystem::TakeLock(const std::string&,
                                                       std::unique_ptr<Lock>& lock, std::string&) {
    lock = std::make_unique<PageLock>();
    return LockResult::Taken;
}

}  // namespace platform
