#pragma once
#include <jni.h>

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The process's one embedded Java virtual machine. A process can hold only one, so the first
// Start creates it and it runs until the process ends. libjvm is opened at that start, not
// linked: a run on the C++ plug-ins never maps it.
class JavaVirtualMachine {
  public:
    struct Options {
        std::string library;                 // libjvm.so to open; empty: the one the build found
        std::vector<std::string> classPath;  // jars and folders
        std::vector<std::string> vmOptions;  // further options, such as -Xcheck:jni
        // What the virtual machine prints itself (its warnings, -Xcheck:jni's reports), a line at
        // a time; empty: the standard error.
        std::function<void(const std::string&)> messages;
    };

    // Starts it on the first call. Later calls return the running one when they ask for no
    // class-path entry it lacks, and null with the reason otherwise, as when it cannot start.
    static JavaVirtualMachine* Start(const Options& options, std::string& error);
    // The running one, or null.
    static JavaVirtualMachine* Running();
    // The libjvm the build found; empty when it found none.
    static std::string BuiltLibrary();

    // The calling thread's environment. A thread that is not attached is attached (as a daemon,
    // so it never holds the machine up) and detached when it ends.
    JNIEnv* Env();

    JavaVM* vm() const { return vm_; }
    double startSeconds() const { return startSeconds_; }
    const std::string& version() const { return version_; }

    // Classes and methods of java.lang the bridge uses on every call, looked up once.
    struct Core {
        jclass object = nullptr, string = nullptr, klass = nullptr, method = nullptr,
               field = nullptr, throwable = nullptr;
        jclass voidType = nullptr, booleanType = nullptr, byteType = nullptr, charType = nullptr,
               shortType = nullptr, intType = nullptr, longType = nullptr;
        jmethodID toString = nullptr, getName = nullptr, getMethods = nullptr, getField = nullptr,
                  isPrimitive = nullptr, methodName = nullptr, methodModifiers = nullptr,
                  parameterTypes = nullptr, returnType = nullptr, fieldModifiers = nullptr,
                  fieldType = nullptr;
    };
    const Core& core() const { return core_; }

  private:
    JavaVirtualMachine() = default;
    bool Load(JNIEnv* env, std::string& error);

    JavaVM* vm_ = nullptr;
    Core core_;
    std::vector<std::string> classPath_;
    double startSeconds_ = 0;
    std::string version_;
};

}  // namespace platform
