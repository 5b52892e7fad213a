#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ports/KeyValueStore.h"

namespace platform {

// The progress store in the browser: one IndexedDB record per key, read before the game starts
// (platform/web/shell/storage.js). A commit is queued at once and written by one transaction
// with strict durability, so it is on disk when the page is told so and a browser killed a moment
// later keeps it; commits that come while one is written go together in the next. A write that
// fails (a full quota) leaves the last stored records as they were: the store says it cannot save
// (the menu's notice), logs once, and writes everything again at the next save or a little later.
// It never writes over a store another tab has written since; then it stops for good.
//
// Earlier versions kept the store as one JSON document in local storage: a store that has never
// been written reads that document once and writes its values as its first transaction. Without
// IndexedDB the document is read and played on, and nothing is written.
class WebKeyValueStore : public engine::KeyValueStore {
  public:
    static constexpr const char* kLegacyPrefix = "skypaw-bounce:";

    static std::unique_ptr<WebKeyValueStore> Open(const std::string& path, Access access);
    ~WebKeyValueStore() override;
    WebKeyValueStore(const WebKeyValueStore&) = delete;
    WebKeyValueStore& operator=(const WebKeyValueStore&) = delete;

    const std::string& path() const override { return path_; }
    const std::string& problem() const override { return problem_; }
    std::map<std::string, Value> TakeStored() override;
    bool Commit(bool clearAll, const std::vector<Change>& changes, int lockWaitMs,
                std::string& error) override;

    // From the page when a queued transaction ended: why it failed, empty when it is on disk;
    // final when no later one will be written (another tab has the storage).
    void Settled(const std::string& why, bool final);

  private:
    WebKeyValueStore(std::string path, Access access);
    void Load();
    // Reads the local-storage document into current_; false when there is none, or it cannot be
    // read in full (then it stays where it is).
    bool ReadLegacy();
    void Queue(bool clearAll, const std::map<std::string, Value>& set,
               const std::vector<std::string>& removed, const std::string& legacyKey);

    std::string path_;
    Access access_;
    std::string problem_;
    bool writing_ = true;   // false when writes are refused for good (no database, another tab)
    bool failing_ = false;  // the last transaction failed; the next ones carry its changes
    std::map<std::string, Value> stored_;   // until taken
    std::map<std::string, Value> current_;  // what the store holds once the queue is written
};

}  // namespace platform
