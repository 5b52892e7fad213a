/*
 * Finds Mesa's software GL driver and keeps it loaded, through dlopen here or LD_PRELOAD in a
 * child; without a driver file, nothing is added.
 */
#include "desktop/DriverPin.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace desktop_tests {

std::string DriverPin::Path() {
    for (const char* p : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                          "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so"})
        if (std::filesystem::exists(p)) return p;
    return {};
}

void DriverPin::HoldInThisProcess() {
    static bool done = false;
    if (done) return;
    done = true;
    std::string p = Path();
    // RTLD_NODELETE keeps the library mapped even after its last dlclose, so the handle need not
    // be kept.
    if (!p.empty()) dlopen(p.c_str(), RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
}

std::string DriverPin::Preload() {
    std::string p = Path();
    const char* was = std::getenv("LD_PRELOAD");
    std::string rest = was ? was : "";
    if (p.empty()) return rest;
    // Libraries already set for preloading are kept, after the driver.
    return rest.empty() ? p : p + ":" + rest;
}

std::string DriverPin::AsanOptions() {
    const char* was = std::getenv("ASAN_OPTIONS");
    std::string opts = was ? was : "";
    return opts.empty() ? "verify_asan_link_order=0" : opts + ":verify_asan_link_order=0";
}

}  // namespace desktop_tests
