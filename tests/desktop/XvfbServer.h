#pragma once
#include <sys/types.h>

#include <string>

namespace desktop_tests {

// A virtual X display for the window tests. With DISPLAY already set that display is used;
// otherwise an Xvfb is started on a display number it picks itself (-displayfd), so parallel
// test processes never race for one, and DISPLAY is set for this process and its children.
// Sound goes to SDL's silent driver unless SDL_AUDIODRIVER says otherwise.
class XvfbServer {
  public:
    // The process-wide server, started on first use.
    static XvfbServer& Shared();
    ~XvfbServer();

    bool ready() const { return ready_; }
    const std::string& why() const { return why_; }
    const std::string& display() const { return display_; }

  private:
    XvfbServer();
    pid_t pid_ = -1;
    bool ready_ = false;
    std::string why_;
    std::string display_;
};

}  // namespace desktop_tests
