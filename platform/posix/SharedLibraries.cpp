/*
 * Keeps dlopen handles in one ordered list that Open extends, Find searches from the front, so the
 * first library with a symbol wins, and Close empties, which ends the use of pointers found
 * before.
 */
#include "platform/posix/SharedLibraries.h"

#include <dlfcn.h>

namespace platform {

bool SharedLibraries::Open(const std::vector<std::string>& names, std::string& error) {
    for (const std::string& name : names) {
        void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            // Reading the message also clears it, so it is fetched once and before Close makes
            // further calls.
            const char* why = dlerror();
            error = why ? why : "cannot open " + name;
            Close();
            return false;
        }
        handles_.push_back(h);
    }
    return true;
}

void* SharedLibraries::Find(const char* symbol) const {
    for (void* h : handles_)
        if (void* f = dlsym(h, symbol)) return f;
    return nullptr;
}

void SharedLibraries::Close() {
    for (void* h : handles_) dlclose(h);
    handles_.clear();
}

}  // namespace platform
