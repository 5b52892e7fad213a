#pragma once
#include <jni.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ports/JavaBridge.h"
#include "platform/jvm/JavaVirtualMachine.h"

namespace platform {

// Method look-up and calls over JNI, shared by the bridge and the objects it hands out (which
// may outlive it). A method found once is kept, with global references to its class and to its
// parameters' classes, so a repeated call costs no reflection; the entries are few (one per
// method and argument pattern the game uses) and live as long as this.
class JvmCalls : public std::enable_shared_from_this<JvmCalls> {
  public:
    explicit JvmCalls(JavaVirtualMachine& machine) : machine_(machine) {}
    ~JvmCalls();
    JvmCalls(const JvmCalls&) = delete;
    JvmCalls& operator=(const JvmCalls&) = delete;

    // The calling thread's environment; JavaException when it cannot be attached.
    JNIEnv* Env();
    // The same, or null: for destructors, which must not throw.
    JNIEnv* EnvOrNull() { return machine_.Env(); }
    const JavaVirtualMachine::Core& core() const { return machine_.core(); }

    engine::JavaValue CallStatic(const std::string& javaClass, const std::string& method,
                                 const std::vector<engine::JavaValue>& args);
    engine::JavaValue CallOn(jobject object, jclass objectClass, const std::string& className,
                             const std::string& method, const std::vector<engine::JavaValue>& args);
    engine::JavaValue GetStatic(const std::string& javaClass, const std::string& field);

    // A local reference as a value: a text, a null reference, or an object held globally.
    engine::JavaValue Wrap(JNIEnv* env, jobject local);
    // A loaded class by its Java name, as a local reference; JavaException when missing.
    jclass FindClass(JNIEnv* env, const std::string& javaClass);

    // Entries kept; beyond this many, methods are looked up at every call.
    static constexpr std::size_t kMaxKept = 256;
    std::size_t kept() const;

  private:
    enum class Result { Void, Boolean, Byte, Char, Short, Int, Long, String, Object, Unsupported };
    struct Method {
        jclass owner = nullptr;  // global
        jmethodID id = nullptr;
        Result result = Result::Void;
        std::string params;             // 'I', 'J' or 'L' per parameter
        std::vector<jclass> refParams;  // global, one per parameter ('L' ones; others null)
    };

    engine::JavaValue Invoke(JNIEnv* env, jclass cls, jobject object, const std::string& className,
                             const std::string& method, const std::vector<engine::JavaValue>& args);
    // The kept entry, or one looked up now; JavaException when none fits.
    std::shared_ptr<const Method> Find(JNIEnv* env, jclass cls, bool isStatic,
                                       const std::string& className, const std::string& method,
                                       const std::vector<engine::JavaValue>& args);
    std::shared_ptr<Method> LookUp(JNIEnv* env, jclass cls, bool isStatic,
                                   const std::string& className, const std::string& method,
                                   const std::vector<engine::JavaValue>& args);
    Result Classify(JNIEnv* env, jclass type);
    void Release(JNIEnv* env, Method& m);

    JavaVirtualMachine& machine_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Method>> kept_;
};

}  // namespace platform
