#pragma once
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace services {

// An event without arguments. Subscribers are removed by the id Add returns, so a component that
// goes away with its scene can leave a longer-lived event without leaving a dangling handler.
class AdEvent {
  public:
    using Handler = std::function<void()>;

    int Add(Handler handler) {
        handlers_.push_back({nextId_, std::move(handler)});
        return nextId_++;
    }
    void Remove(int id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->id == id) {
                handlers_.erase(it);
                return;
            }
    }
    // Runs over a copy: a handler may subscribe or unsubscribe.
    void Raise() {
        auto list = handlers_;
        for (auto& h : list) h.run();
    }
    std::size_t subscriberCount() const { return handlers_.size(); }

  private:
    struct Entry {
        int id;
        Handler run;
    };
    std::vector<Entry> handlers_;
    int nextId_ = 1;
};

}  // namespace services
