#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Picture.h"

namespace desktop_tests {

// Runs the real skypaw binary in the window front end (on the test's X display) with a fresh
// data folder, and hands back its screenshot and output.
class GameProcess {
  public:
    struct Outcome {
        int exitCode = -1;
        std::string out;  // standard output
        std::string err;  // standard error
        engine::Picture screenshot;
        bool hasScreenshot = false;
    };

    GameProcess();
    ~GameProcess();

    // Plays for `seconds` of game time with the extra flags, then takes the screenshot.
    Outcome Run(double seconds, const std::vector<std::string>& flags = {});
    const std::filesystem::path& dataDir() const { return dir_; }

  private:
    std::filesystem::path dir_;
    int runs_ = 0;
};

}  // namespace desktop_tests
