/*
 * Serves preferences from a map filled once from storage, and writes back only what changed. A
 * change updates the map at once and notes its key; Save looks each noted key up again, so many
 * changes to one key become one write of its latest value. With storage, the notes are dropped
 * only after a commit succeeds.
 */
#include "engine/PreferenceStore.h"

#include <optional>

#include "engine/EngineLog.h"

namespace engine {

PreferenceStore::PreferenceStore(std::unique_ptr<KeyValueStore> storage)
    : storage_(std::move(storage)) {
    if (storage_) values_ = storage_->TakeStored();
}

PreferenceStore::~PreferenceStore() = default;

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // A value stored under another type counts as missing: a string read by GetInt gives the
    // default.
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key,
                                       const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : defaultValue;
}

void PreferenceStore::SetInt(const std::string& key, int value) { Set(key, value); }

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}

void PreferenceStore::Set(const std::string& key, Value value) {
    auto it = values_.find(key);
    // Setting the same value again leaves nothing to save. The type is compared too, so the number
    // 5 over the text "5" is a change.
    if (it != values_.end() && it->second == value) return;
    values_[key] = std::move(value);
    dirty_.insert(key);
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.count(key) > 0; }

void PreferenceStore::DeleteKey(const std::string& key) {
    // A noted key that is absent from values_ is how Save recognises a deletion.
    if (values_.erase(key) > 0) dirty_.insert(key);
}

void PreferenceStore::DeleteAll() {
    if (values_.empty() && dirty_.empty()) return;
    values_.clear();
    // The pending wipe covers earlier changes; keys noted from here on are written after it.
    dirty_.clear();
    clearAll_ = true;
}

bool PreferenceStore::HasUnsavedChanges() const { return clearAll_ || !dirty_.empty(); }

bool PreferenceStore::Save(int lockWaitMs) {
    if (!HasUnsavedChanges()) return true;
    if (storage_) {
        std::vector<KeyValueStore::Change> changes;
        changes.reserve(dirty_.size());
        for (const std::string& key : dirty_) {
            auto it = values_.find(key);
            changes.push_back(
                {key, it == values_.end() ? std::nullopt : std::optional<Value>(it->second)});
        }
        std::string error;
        if (!storage_->Commit(clearAll_, changes, lockWaitMs, error)) {
            // A store that could not be opened has said so once; each frame's save need not
            // repeat it.
            if (storage_->problem().empty()) EngineLog::LogError("Preferences: " + error);
            return false;
        }
    }
    // Also reached without storage, so HasUnsavedChanges turns false there as well.
    dirty_.clear();
    clearAll_ = false;
    return true;
}

std::vector<std::pair<std::string, PreferenceStore::Value>> PreferenceStore::Entries() const {
    return {values_.begin(), values_.end()};
}

const std::string& PreferenceStore::Path() const {
    // Static, because a reference is returned and must outlive the call.
    static const std::string none;
    return storage_ ? storage_->path() : none;
}

const std::string& PreferenceStore::problem() const {
    static const std::string none;
    return storage_ ? storage_->problem() : none;
}

}  // namespace engine
