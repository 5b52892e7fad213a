#pragma once
#include <functional>
#include <vector>

#include "engine/Widget.h"

namespace engine {

// A clickable rect. Clicks reach it only while it is interactable and active.
class Button : public Widget {
  public:
    bool interactable = true;
    std::string label;  // optional caption drawn by backends when no text child exists

    void AddListener(std::function<void()> handler) { onClick_.push_back(std::move(handler)); }
    // Runs the handlers as a click would; false when the button cannot be clicked.
    bool Click();
    int clickCount() const { return clicks_; }

  private:
    std::vector<std::function<void()>> onClick_;
    int clicks_ = 0;
};

}  // namespace engine
