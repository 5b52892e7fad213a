#pragma once
#include <string>
#include <vector>

namespace platform {

// Libraries opened at run time instead of linked, so that a run which never needs them never maps
// them, nor the dozens of libraries each brings: the network stack and the video codecs are most
// of the memory the game adds to a bare window. Opened privately (RTLD_LOCAL), so later loads do
// not search them, and bound at once (RTLD_NOW), so a missing function shows at the open and not
// in the middle of a call. Libraries that opened stay open for the rest of the process: threads
// and callbacks of theirs may outlive any owner here.
class SharedLibraries {
  public:
    // Opens every named library, in order; on failure closes what it opened and says why.
    bool Open(const std::vector<std::string>& names, std::string& error);
    // The named function from whichever of the libraries holds it, or null.
    void* Find(const char* symbol) const;
    // Points fn at the named function; false (and the name added to missing) when none has it.
    template <class Fn>
    bool Bind(Fn& fn, const char* symbol, std::string& missing) const {
        fn = reinterpret_cast<Fn>(Find(symbol));
        if (!fn && missing.empty()) missing = symbol;
        return fn != nullptr;
    }
    // Closes them again: only for a set whose functions turned out not all there.
    void Close();

  private:
    std::vector<void*> handles_;
};

}  // namespace platform
