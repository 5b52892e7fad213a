/*
 * Keeps a preference document as JSON text in the browser's localStorage, under a prefix plus the
 * path. Open builds the store and loads it at once, filling current_, the committed state, and
 * stored_, a copy that TakeStored hands out. Commit applies changes to a copy of current_, writes
 * the whole document and adopts the copy only if the write succeeded. Read-only access, or a
 * problem left by Load, makes Commit refuse.
 */
#include "platform/web/WebKeyValueStore.h"

#include <emscripten.h>

#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/EngineLog.h"

namespace platform {

namespace {

// clang-format off
EM_JS(char*, skypaw_storage_get, (const char* key), {
    let value = null;
    try {
        // The browser may throw here when storage is switched off; the key then reads as missing.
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
        // The text must not be empty, because the caller takes a null pointer as success and any
        // text as the reason for failure.
        return allocateUTF8(String(e && e.message || e) || "the browser refused");
    }
});
// clang-format on

bool Read(const std::string& key, std::string& out) {
    char* text = skypaw_storage_get(key.c_str());
    if (!text) return false;
    out = text;
    // The script allocated this text on the C heap, so it is freed here once copied.
    std::free(text);
    return true;
}

std::string Write(const std::string& key, const std::string& value) {
    char* error = skypaw_storage_set(key.c_str(), value.c_str());
    if (!error) return {};
    std::string why = error;
    std::free(error);
    return why;
}

}  // namespace

std::unique_ptr<WebKeyValueStore> WebKeyValueStore::Open(const std::string& path, Access access) {
    std::unique_ptr<WebKeyValueStore> store(new WebKeyValueStore(path, access));
    store->Load();
    return store;
}

void WebKeyValueStore::Load() {
    std::string text;
    if (!Read(kPrefix + path_, text)) return;
    // With exceptions off, broken text gives a discarded value. That is not an object, so it takes
    // the same path as valid JSON of the wrong kind, such as an array.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) {
        // A read-only store must not write, so it cannot move the text aside and only records the
        // problem.
        if (access_ == Access::ReadOnly) {
            problem_ = path_ + " is not a preference document";
            return;
        }
        // The text is copied to a second key, the path with ".damaged" added. If that works,
        // problem_ stays empty and the next Commit may replace the original.
        const std::string aside = kPrefix + path_ + ".damaged";
        const std::string why = Write(aside, text);
        if (!why.empty()) {
            // Kept as it is and never written over: the player's data may still be in there.
            problem_ = path_ + " is not a preference document and cannot be moved aside: " + why;
            engine::EngineLog::LogError("Preferences: " + problem_);
            return;
        }
        engine::EngineLog::LogWarning("Preferences: " + path_ +
                                      " is not a preference document; moved aside to " + aside +
                                      " and starting empty");
        return;
    }
    nlohmann::json damaged = nlohmann::json::object();
    // Accepts texts and whole numbers that fit an int. 3000000000, 1.5 and true all go to damaged
    // instead.
    for (auto& [key, value] : doc.items()) {
        if (value.is_string()) {
            current_[key] = value.get<std::string>();
        } else if (value.is_number_integer() &&
                   value.get<long long>() >= std::numeric_limits<int>::min() &&
                   value.get<long long>() <= std::numeric_limits<int>::max()) {
            current_[key] = static_cast<int>(value.get<long long>());
        } else {
            damaged[key] = value;
        }
    }
    stored_ = current_;
    if (!damaged.empty() && access_ == Access::ReadWrite) {
        // The next Commit writes only what is in current_, so without this copy the rejected
        // values would be lost.
        Write(kPrefix + path_ + ".damaged-values", damaged.dump());
        engine::EngineLog::LogWarning("Preferences: " + std::to_string(damaged.size()) +
                                      " stored values are neither whole numbers nor texts; kept "
                                      "aside and read as missing");
    }
}

// Moves the loaded values out, so a second call returns an empty map; current_ keeps its own copy
// for Commit.
std::map<std::string, engine::KeyValueStore::Value> WebKeyValueStore::TakeStored() {
    return std::exchange(stored_, {});
}

bool WebKeyValueStore::Commit(bool clearAll, const std::vector<Change>& changes, int,
                              std::string& error) {
    if (access_ == Access::ReadOnly) {
        error = path_ + " is open for reading only";
        return false;
    }
    if (!problem_.empty()) {
        error = problem_;
        return false;
    }
    // Clearing comes before the changes: with a and b stored, clearAll and a change that sets c
    // leave only c.
    std::map<std::string, Value> next = clearAll ? std::map<std::string, Value>{} : current_;
    for (const Change& c : changes) {
        // A change without a value deletes its key. Changes apply in order, so the last one for a
        // key wins.
        if (c.value)
            next[c.key] = *c.value;
        else
            next.erase(c.key);
    }
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, value] : next) {
        if (const int* number = std::get_if<int>(&value))
            doc[key] = *number;
        else
            doc[key] = std::get<std::string>(value);
    }
    // The replace handler puts a substitute character in place of invalid UTF-8; the default
    // handler would throw.
    const std::string why =
        Write(kPrefix + path_, doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (!why.empty()) {
        error = why;
        return false;
    }
    // Reached only after a successful write, so a failed one, such as on a full quota, leaves
    // current_ matching the last good state.
    current_ = std::move(next);
    return true;
}

}  // namespace platform
