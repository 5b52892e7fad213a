#pragma once
#include <string>

namespace desktop_tests {

// Mesa unloads its software GL driver when the display closes, before LeakSanitizer looks at
// the heap; what the driver still held then shows up as leaks in an unknown module that no
// suppression can name. Keeping the driver loaded to the end lets its memory be seen as held,
// and leaves the suppression file to name the few driver-stack libraries that really leak.
class DriverPin {
  public:
    // The software driver's file, or empty when this system has none.
    static std::string Path();
    // Keeps the driver loaded in this process.
    static void HoldInThisProcess();
    // Environment entries that keep it loaded in a child process: LD_PRELOAD (and, for builds
    // with AddressSanitizer, leave to preload a library ahead of the sanitizer runtime).
    static std::string Preload();
    static std::string AsanOptions();
};

}  // namespace desktop_tests
