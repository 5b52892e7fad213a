#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace promo {

// A notification listeners subscribe to; raising one without listeners does nothing.
template <typename... Args>
class Notification {
  public:
    using Listener = std::function<void(Args...)>;
    int Subscribe(Listener l) {
        listeners_.push_back({++lastId_, std::move(l)});
        return lastId_;
    }
    void Unsubscribe(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    bool HasListeners() const { return !listeners_.empty(); }
    void Raise(Args... args) const {
        auto copy = listeners_;  // a listener may unsubscribe while it runs
        for (auto& e : copy) e.listener(args...);
    }

  private:
    struct Entry {
        int id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    int lastId_ = 0;
};

}  // namespace promo
