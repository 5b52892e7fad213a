#pragma once
#include <memory>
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

// Base of a class that holds the functions of libraries opened at first use (libcurl, FFmpeg's
// libraries): each is a pointer, bound by Load, and error() says why they are not there.
class LoadedFunctions {
  public:
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

  protected:
    // Opens the named libraries and binds every function of a Self (bindAll(libraries, self,
    // missing)). On failure the Self binds nothing and its error() starts with cannotLoad (the
    // open's reason follows) or lacks (the first function not found follows).
    template <class Self, class BindAll>
    static std::shared_ptr<Self> Load(const std::vector<std::string>& names,
                                      const std::string& cannotLoad, const std::string& lacks,
                                      BindAll bindAll) {
        auto self = std::make_shared<Self>();
        SharedLibraries opened;
        std::string error, missing;
        if (!opened.Open(names, error)) {
            self->error_ = cannotLoad + error;
            return self;
        }
        bindAll(opened, *self, missing);
        if (!missing.empty()) {
            opened.Close();
            *self = Self{};
            self->error_ = lacks + missing;
        }
        return self;
    }

    std::string error_;
};

}  // namespace platform
