/*
 * Keeps the game's key-value progress in memory and hands each change as JSON to the page's
 * storage object. Open registers the store under its path and then loads it, from the page's
 * storage or from an older local-storage document. Commit updates current_ and queues the change
 * without waiting for the write. The outcome comes back later through skypaw_progress_settled,
 * which finds the store by path and calls Settled; that sets the problem text and whether further
 * commits are taken.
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
EM_JS(char*, skypaw_progress_open, (const char* path), {
    const storage = Module.skypawStorage;
    if (!storage) return allocateUTF8('{"database":false,"why":"the page has no storage"}');
    return allocateUTF8(storage.open(UTF8ToString(path)));
});

// Needs Module.skypawStorage to exist. It does, because Queue is reached only while writing_ is
// true, and Load clears that when the storage did not open.
EM_JS(void, skypaw_progress_commit, (const char* path, const char* ops), {
    Module.skypawStorage.commit(UTF8ToString(path), UTF8ToString(ops));
});

EM_JS(char*, skypaw_legacy_get, (const char* key), {
    let value = null;
    try {
        // Merely touching localStorage can throw when the browser blocks it; that is then treated
        // like a missing key.
        value = window.localStorage.getItem(UTF8ToString(key));
    } catch (e) {
        return 0;
    }
    return value === null ? 0 : allocateUTF8(value);
});
// clang-format on

std::map<std::string, WebKeyValueStore*>& OpenStores() {
    // Built on first use, so it is ready whoever asks first. The pointers do not own the stores:
    // the constructor enters them and the destructor takes them out.
    static std::map<std::string, WebKeyValueStore*> stores;
    return stores;
}

// Takes over a string allocated on the page's side: copies it, then frees it. Null gives an empty
// text, and free accepts null.
std::string StoreText(char* text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

// The ints and texts of a JSON object; what is neither is counted and left out.
std::map<std::string, engine::KeyValueStore::Value> ValuesOf(const nlohmann::json& object,
                                                             std::size_t& damaged) {
    // A whole number counts only if it fits an int: 2147483647 is kept, while 2147483648, 1.5,
    // true and null add to damaged.
    std::map<std::string, engine::KeyValueStore::Value> values;
    damaged = 0;
    for (auto& [key, value] : object.items()) {
        if (value.is_string()) {
            values[key] = value.get<std::string>();
        } else if (value.is_number_integer() &&
                   value.get<long long>() >= std::numeric_limits<int>::min() &&
                   value.get<long long>() <= std::numeric_limits<int>::max()) {
            values[key] = static_cast<int>(value.get<long long>());
        } else {
            ++damaged;
        }
    }
    return values;
}

}  // namespace

WebKeyValueStore::WebKeyValueStore(std::string path, Access access)
    : path_(std::move(path)), access_(access) {
    OpenStores()[path_] = this;
}

WebKeyValueStore::~WebKeyValueStore() {
    auto it = OpenStores().find(path_);
    // A later store on the same path has replaced this entry; it must stay, or that store would
    // get no more results.
    if (it != OpenStores().end() && it->second == this) OpenStores().erase(it);
}

std::unique_ptr<WebKeyValueStore> WebKeyValueStore::Open(const std::string& path, Access access) {
    // The constructor has already registered the store when Load runs, so the outcome of a
    // transaction queued there can find it.
    std::unique_ptr<WebKeyValueStore> store(new WebKeyValueStore(path, access));
    store->Load();
    return store;
}

void WebKeyValueStore::Load() {
    // Parsing without exceptions turns bad text into a value that is not an object, which is
    // handled like a database that did not open.
    const nlohmann::json opened =
        nlohmann::json::parse(StoreText(skypaw_progress_open(path_.c_str())), nullptr, false);
    if (!opened.is_object() || !opened.value("database", false)) {
        // Played on from what an earlier version left in local storage, if anything.
        writing_ = false;
        problem_ = "the browser keeps no progress here (" +
                   (opened.is_object() ? opened.value("why", std::string()) : std::string()) + ")";
        // writing_ is already false, so ReadLegacy fills current_ without queuing anything.
        ReadLegacy();
        engine::EngineLog::LogError("Preferences: " + problem_ +
                                    "; playing on what could be read, changes cannot be saved");
        stored_ = current_;
        return;
    }
    std::size_t damaged = 0;
    if (opened.contains("values") && opened["values"].is_object())
        current_ = ValuesOf(opened["values"], damaged);
    if (damaged > 0)
        engine::EngineLog::LogWarning("Preferences: " + std::to_string(damaged) +
                                      " stored values are neither whole numbers nor texts; "
                                      "read as missing");
    // A known store may rightly be empty, for instance after everything was deleted; reading the
    // old document again would bring deleted values back. A read-only store must not start the
    // move, since that writes.
    if (opened.value("known", false) || !current_.empty() || access_ == Access::ReadOnly) {
        stored_ = current_;
        return;
    }
    // Never written here: an earlier version's document becomes this store's first transaction,
    // and is removed once that is on disk.
    const std::string legacyKey = kLegacyPrefix + path_;
    // False can still mean values were read: if some were damaged, ReadLegacy has filled current_
    // and queued it itself, without the key that would remove the old document.
    if (ReadLegacy()) {
        Queue(false, current_, {}, legacyKey);
        engine::EngineLog::Log("Preferences: " + std::to_string(current_.size()) +
                               " values moved from local storage to IndexedDB");
    }
    stored_ = current_;
}

bool WebKeyValueStore::ReadLegacy() {
    // Null is checked before StoreText, which would turn a missing document into an empty text and
    // cause a false warning.
    char* raw = skypaw_legacy_get((kLegacyPrefix + path_).c_str());
    if (!raw) return false;
    const std::string text = StoreText(raw);
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) {
        engine::EngineLog::LogWarning("Preferences: the local-storage copy of " + path_ +
                                      " is not a preference document; kept as it is, unread");
        return false;
    }
    std::size_t damaged = 0;
    current_ = ValuesOf(doc, damaged);
    if (damaged == 0) return true;
    engine::EngineLog::LogWarning("Preferences: " + std::to_string(damaged) +
                                  " values of the local-storage copy are neither whole numbers "
                                  "nor texts; read as missing, and the copy is kept");
    // Written here, but the document stays: what could not be read is still in it.
    if (writing_) Queue(false, current_, {}, {});
    return false;
}

std::map<std::string, engine::KeyValueStore::Value> WebKeyValueStore::TakeStored() {
    // Hands the loaded values over once; a second call gets an empty map. current_ is a separate
    // copy and stays.
    return std::exchange(stored_, {});
}

void WebKeyValueStore::Queue(bool clearAll, const std::map<std::string, Value>& set,
                             const std::vector<std::string>& removed,
                             const std::string& legacyKey) {
    // A change that sets one key and deletes another becomes
    // {"clear":false,"del":["old"],"set":{"level":3}}. "set" is made an object first, so it is
    // there even with nothing to set.
    nlohmann::json ops = {{"clear", clearAll}};
    ops["set"] = nlohmann::json::object();
    for (const auto& [key, value] : set) {
        if (const int* number = std::get_if<int>(&value))
            ops["set"][key] = *number;
        else
            ops["set"][key] = std::get<std::string>(value);
    }
    ops["del"] = removed;
    if (!legacyKey.empty()) ops["legacy"] = legacyKey;
    // With the replace handler, bytes that are not valid UTF-8 become replacement characters; by
    // default dump would throw.
    skypaw_progress_commit(
        path_.c_str(), ops.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

bool WebKeyValueStore::Commit(bool clearAll, const std::vector<Change>& changes, int,
                              std::string& error) {
    // True from Commit means queued, not stored; a failed write shows only later, through Settled
    // and problem(). The lock wait is not used here.
    if (access_ == Access::ReadOnly) {
        error = path_ + " is open for reading only";
        return false;
    }
    if (!writing_) {
        error = problem_;
        return false;
    }
    std::map<std::string, Value> set;
    std::vector<std::string> removed;
    // Cleared before the changes are applied, so values set in the same commit survive the clear.
    if (clearAll) current_.clear();
    for (const Change& c : changes) {
        if (c.value) {
            set[c.key] = *c.value;
            current_[c.key] = *c.value;
        } else {
            removed.push_back(c.key);
            current_.erase(c.key);
        }
    }
    Queue(clearAll, set, removed, {});
    return true;
}

void WebKeyValueStore::Settled(const std::string& why, bool final) {
    // With writing_ false, each later Commit is refused with this reason as its error.
    if (final) {
        writing_ = false;
        failing_ = false;
        problem_ = why;
        engine::EngineLog::LogError("Preferences: " + why + "; this tab saves nothing more");
        return;
    }
    if (why.empty()) {
        // An ordinary success is silent. After two failures and a success the log has one error
        // and one "saved again", and problem_ held the first reason until then.
        if (!failing_) return;
        failing_ = false;
        problem_.clear();
        engine::EngineLog::LogWarning("Preferences: saved again");
        return;
    }
    if (failing_) return;  // said once
    failing_ = true;
    problem_ = "cannot save " + path_ + ": " + why;
    engine::EngineLog::LogError("Preferences: " + problem_ +
                                "; the stored progress is kept, and saving is tried again");
}

}  // namespace platform

// The page calls this by name, so it has C linkage and is kept though no C++ code calls it.
extern "C" EMSCRIPTEN_KEEPALIVE void skypaw_progress_settled(const char* path, const char* why,
                                                             int final) {
    auto& open = platform::OpenStores();
    auto it = open.find(path ? path : "");
    // A result may arrive after its store was destroyed; it is then dropped.
    if (it != open.end()) it->second->Settled(why ? why : "", final != 0);
}
