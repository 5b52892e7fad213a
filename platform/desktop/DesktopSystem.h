#pragma once
#include <string>
#include <vector>

#include "platform/headless/HeadlessSystem.h"

namespace platform {

// The machine with a person at its desktop: links open in the desktop's browser.
class DesktopSystem final : public HeadlessSystem {
  public:
    DesktopSystem() = default;
    ~DesktopSystem() override;
    DesktopSystem(const DesktopSystem&) = delete;
    DesktopSystem& operator=(const DesktopSystem&) = delete;

    bool OpenLink(const std::string& url) override;
    // A desktop has no store app: store links become the store site's pages.
    bool OpensStoreLinks() const override { return false; }

  private:
    void ReapOpeners();

    std::vector<int> openers_;  // process ids of openers not yet waited for
};

}  // namespace platform
