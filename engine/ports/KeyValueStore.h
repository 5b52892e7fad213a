#pragma once
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// Lasting storage of typed values by key, for the progress store. A commit is all or nothing,
// and a crash at any moment keeps the last commit. What is damaged in storage is set aside, never
// overwritten unseen. The store reports on the engine log what it found when it opened.
class KeyValueStore {
  public:
    using Value = std::variant<int, std::string>;
    // ReadOnly reads what is there and writes nothing at all: nothing is created, moved or
    // repaired, and every commit is refused.
    enum class Access { ReadWrite, ReadOnly };
    struct Change {
        std::string key;
        std::optional<Value> value;  // none: the key is deleted
    };

    virtual ~KeyValueStore() = default;

    // Where the values live (a file's name).
    virtual const std::string& path() const = 0;
    // Why changes cannot reach storage (it could not be opened or made); empty while they can.
    virtual const std::string& problem() const = 0;
    // What storage held when it was opened, by key, handed over once (later calls give nothing);
    // a value that is not a whole int or a text is left out.
    virtual std::map<std::string, Value> TakeStored() = 0;
    // In one transaction: every key goes first when clearAll, then each change. False, with the
    // reason, when nothing was written. lockWaitMs bounds the wait for another process's lock.
    virtual bool Commit(bool clearAll, const std::vector<Change>& changes, int lockWaitMs,
                        std::string& error) = 0;
};

}  // namespace engine
