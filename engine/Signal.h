#pragma once
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// An event with handlers, run in the order they were added; raising one without handlers does
// nothing. Add returns an id for Remove, so a component that goes away with its scene can leave a
// longer-lived event without leaving a dangling handler behind.
template <typename... Args>
class Signal {
  public:
    using Handler = std::function<void(Args...)>;

    int Add(Handler h) {
        handlers_.push_back({nextId_, std::move(h)});
        return nextId_++;
    }
    void Remove(int id) {
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    bool empty() const { return handlers_.empty(); }
    std::size_t size() const { return handlers_.size(); }
    // Runs over a copy, so a handler may add or remove others, itself included.
    void Raise(Args... args) const {
        auto list = handlers_;
        for (auto& e : list) e.run(args...);
    }

  private:
    struct Entry {
        int id;
        Handler run;
    };
    std::vector<Entry> handlers_;
    int nextId_ = 1;
};

}  // namespace engine
