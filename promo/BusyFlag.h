#pragma once
#include <memory>

#include "engine/Ref.h"

namespace promo {

// Clears a component's busy flag on every way out of a timed task: its end, an exception, or the
// task being ended with its component.
class BusyFlag {
  public:
    BusyFlag(std::shared_ptr<engine::LifeHandle> life, bool* flag)
        : life_(std::move(life)), flag_(flag) {}
    ~BusyFlag() {
        if (life_->alive) *flag_ = false;
    }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

  private:
    std::shared_ptr<engine::LifeHandle> life_;
    bool* flag_;
};

}  // namespace promo
