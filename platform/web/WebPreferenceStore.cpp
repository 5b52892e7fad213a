// The progress store in the browser: the same in-memory view as the desktop's, committed as one
// JSON document to the browser's local storage. One setItem is atomic and done when it returns,
// so a page closed or reloaded at any moment keeps everything saved before it; the page takes a
// lock that keeps a second tab from writing over the first (see the page).
#include <emscripten.h>

#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/EngineLog.h"
#include "engine/PreferenceStore.h"

namespace engine {

namespace {

const char* const kKeyPrefix = "skypaw-bounce:";

// clang-format off
EM_JS(char*, skypaw_storage_get, (const char* key), {
    let value = null;
    try {
        value = window.localStorage.getItem(UTF8ToString(key));
    } catch (e) {
        return 0;
    }
    return value === null ? 0 : allocateUTF8(value);
});

// Empty when stored, else why not (a full quota, storage switched off).
EM_JS(char*, skypaw_storage_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 0;
    } catch (e) {
        return allocateUTF8(String(e && e.message || e));
    }
});
// clang-format on

bool Read(const std::string& key, std::string& out) {
    char* text = skypaw_storage_get(key.c_str());
    if (!text) return false;
    out = text;
    std::free(text);
    return true;
}

std::string Write(const std::string& key, const std::string& value) {
    char* error = skypaw_storage_set(key.c_str(), value.c_str());
    if (!error) return {};
    std::string why = error;
    std::free(error);
    return why.empty() ? "the browser refused" : why;
}

}  // namespace

void PreferenceStore::Finalize::operator()(sqlite3_stmt*) const {}

PreferenceStore::PreferenceStore(std::string path, Access access)
    : path_(std::move(path)), access_(access) {
    if (path_.empty()) return;
    std::string text;
    if (!Read(kKeyPrefix + path_, text)) return;
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) {
        // Not ours: kept under another name, never overwritten, and the store starts empty.
        const std::string aside = kKeyPrefix + path_ + ".damaged";
        if (access_ == Access::ReadWrite) {
            const std::string why = Write(aside, text);
            EngineLog::LogWarning("Preferences: " + path_ + " is not a preference document" +
                                  (why.empty() ? "; moved aside to " + aside
                                               : "; it could not be moved aside: " + why));
            if (!why.empty()) problem_ = path_ + " is damaged and could not be moved aside";
        }
        return;
    }
    nlohmann::json damaged = nlohmann::json::object();
    for (auto& [key, value] : doc.items()) {
        if (value.is_string()) {
            values_[key] = value.get<std::string>();
        } else if (value.is_number_integer() &&
                   value.get<long long>() >= std::numeric_limits<int>::min() &&
                   value.get<long long>() <= std::numeric_limits<int>::max()) {
            values_[key] = static_cast<int>(value.get<long long>());
        } else {
            damaged[key] = value;  // read as missing, kept aside
        }
    }
    if (!damaged.empty() && access_ == Access::ReadWrite) {
        EngineLog::LogWarning("Preferences: " + std::to_string(damaged.size()) +
                              " stored values are not whole numbers or texts; kept aside");
        Write(kKeyPrefix + path_ + ".damaged-values", damaged.dump());
    }
}

PreferenceStore::~PreferenceStore() = default;

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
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
    if (it != values_.end() && it->second == value) return;
    values_[key] = std::move(value);
    dirty_.insert(key);
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.count(key) > 0; }

void PreferenceStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) > 0) dirty_.insert(key);
}

void PreferenceStore::DeleteAll() {
    if (values_.empty() && dirty_.empty()) return;
    values_.clear();
    dirty_.clear();
    clearAll_ = true;
}

bool PreferenceStore::HasUnsavedChanges() const { return clearAll_ || !dirty_.empty(); }

bool PreferenceStore::Save(int) {
    if (!HasUnsavedChanges()) return true;
    if (!path_.empty()) {
        if (access_ == Access::ReadOnly) {
            EngineLog::LogError("Preferences: cannot save, " + path_ + " is open for reading only");
            return false;
        }
        // The whole view is the store: the tab lock means no one else writes it.
        nlohmann::json doc = nlohmann::json::object();
        for (auto& [key, value] : values_) {
            if (const int* number = std::get_if<int>(&value))
                doc[key] = *number;
            else
                doc[key] = std::get<std::string>(value);
        }
        const std::string why = Write(
            kKeyPrefix + path_, doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        if (!why.empty()) {
            problem_ = why;
            EngineLog::LogError("Preferences: saving " + path_ + " failed: " + why);
            return false;
        }
        problem_.clear();
    }
    dirty_.clear();
    clearAll_ = false;
    return true;
}

std::vector<std::pair<std::string, PreferenceStore::Value>> PreferenceStore::Entries() const {
    return {values_.begin(), values_.end()};
}

const std::string& PreferenceStore::Path() const { return path_; }

}  // namespace engine
