#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ports/KeyValueStore.h"

namespace platform {

// The progress store in the browser: one JSON document in the page's local storage, under the
// store's path. A commit writes the whole document with one setItem, which is atomic and done
// when it returns, so a page closed or reloaded at any moment keeps the last commit. The page
// holds the game's storage lock (see the page), so no other tab writes the same document.
// A document that is not ours is kept under another name and the store starts empty; a value
// that is not a whole int or a text is read as missing and kept aside.
class WebKeyValueStore : public engine::KeyValueStore {
  public:
    static constexpr const char* kPrefix = "skypaw-bounce:";

    static std::unique_ptr<WebKeyValueStore> Open(const std::string& path, Access access);

    const std::string& path() const override { return path_; }
    const std::string& problem() const override { return problem_; }
    std::map<std::string, Value> TakeStored() override;
    bool Commit(bool clearAll, const std::vector<Change>& changes, int lockWaitMs,
                std::string& error) override;

  private:
    WebKeyValueStore(std::string path, Access access) : path_(std::move(path)), access_(access) {}
    void Load();

    std::string path_;
    Access access_;
    std::string problem_;
    std::map<std::string, Value> stored_;   // until taken
    std::map<std::string, Value> current_;  // what the document holds now
};

}  // namespace platform
