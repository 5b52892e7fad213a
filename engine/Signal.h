#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// An event a backend raises towards game code. Handlers run in the order they were added.
template <typename... Args>
class Signal {
  public:
    using Handler = std::function<void(Args...)>;
    void Add(Handler h) { handlers_.push_back(std::move(h)); }
    bool empty() const { return handlers_.empty(); }
    std::size_t size() const { return handlers_.size(); }
    // Runs over a copy, so a handler may add others.
    void Raise(Args... args) const {
        auto list = handlers_;
        for (auto& h : list) h(args...);
    }

  private:
    std::vector<Handler> handlers_;
};

}  // namespace engine
