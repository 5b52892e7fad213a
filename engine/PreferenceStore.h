#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/ports/KeyValueStore.h"

namespace engine {

// Player preferences kept in memory and written to the platform's key-value store only when the
// engine calls Save.
class PreferenceStore {
  public:
    using Value = KeyValueStore::Value;
    using Access = KeyValueStore::Access;

    // Starts with what storage holds; without storage everything stays in memory.
    explicit PreferenceStore(std::unique_ptr<KeyValueStore> storage = nullptr);
    ~PreferenceStore();  // does not save: the engine decides when to commit

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // All changes since the last successful Save, in one transaction. On failure the
    // changes stay pending so a later Save can retry. lockWaitMs bounds the wait for a lock
    // held by another process; a frame's Save keeps it short.
    static constexpr int kFrameLockWaitMs = 50;
    bool Save(int lockWaitMs = kFrameLockWaitMs);
    bool HasUnsavedChanges() const;
    std::vector<std::pair<std::string, Value>> Entries() const;  // sorted by key
    // Where storage keeps the values; empty for a memory store.
    const std::string& Path() const;
    // Why changes cannot reach storage (it could not be opened); empty while they can, and
    // always for a memory store.
    const std::string& problem() const;

  private:
    void Set(const std::string& key, Value value);

    std::unique_ptr<KeyValueStore> storage_;
    std::map<std::string, Value> values_;
    std::set<std::string> dirty_;  // changed or deleted keys
    bool clearAll_ = false;        // DeleteAll pending: wipe storage before writing dirty keys
};

}  // namespace engine
