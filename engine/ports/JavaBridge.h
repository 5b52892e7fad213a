#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/ports/PlatformService.h"

namespace engine {

class JavaObject;

// An argument or a result of a bridged call; the monostate is "no value" (a void method).
using JavaValue =
    std::variant<std::monostate, int, std::int64_t, std::string, std::shared_ptr<JavaObject>>;

// What the Java side raised: an unknown class, method or field, wrong arguments, or a failure
// inside the method. Passed to the caller as a JVM would.
class JavaException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An object living on the Java side.
class JavaObject {
  public:
    virtual ~JavaObject() = default;
    virtual std::string ClassName() const = 0;
    virtual JavaValue Call(const std::string& method, const std::vector<JavaValue>& args) = 0;
};

// Calls into Java classes by class and method name, with an argument list.
class JavaBridge : public PlatformService {
  public:
    // The engine's player class, whose static field holds the running activity.
    static constexpr const char* kPlayerClass = "com.skypaw.engine.GamePlayer";
    static constexpr const char* kCurrentActivity = "currentActivity";

    virtual JavaValue CallStatic(const std::string& javaClass, const std::string& method,
                                 const std::vector<JavaValue>& args) = 0;
    virtual JavaValue GetStatic(const std::string& javaClass, const std::string& field) = 0;
};

// The result of a call as T; JavaException when it is of another kind.
template <typename T>
T JavaResult(const JavaValue& v, const std::string& what) {
    if (const T* p = std::get_if<T>(&v)) return *p;
    throw JavaException(what + " returned a value of another type");
}

}  // namespace engine
