#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ports/JavaBridge.h"
#include "services/PluginInterface.h"

namespace services {

// The registry's platform object on Android: generic calls into any plug-in by class and
// method name. A failure of the call reaches the caller unchanged (engine::JavaException).
class PluginInterfaceAndroid : public PluginInterface {
  public:
    void CallStaticNativeCode(const std::string& javaClass, const std::string& functionName,
                              const std::vector<engine::JavaValue>& args);
    template <typename T>
    T CallStaticNativeCode(const std::string& javaClass, const std::string& functionName,
                           const std::vector<engine::JavaValue>& args) {
        return engine::JavaResult<T>(Bridge().CallStatic(javaClass, functionName, args),
                                     javaClass + "." + functionName);
    }
    template <typename T>
    T CallStaticNativeCode(const std::string& javaClass, const std::string& functionName) {
        return CallStaticNativeCode<T>(javaClass, functionName, {});
    }
    // On the class's single instance, got from its static "instance".
    void CallNativeCode(const std::string& javaClass, const std::string& functionName,
                        const std::vector<engine::JavaValue>& args);
    template <typename T>
    T CallNativeCode(const std::string& javaClass, const std::string& functionName,
                     const std::vector<engine::JavaValue>& args) {
        return engine::JavaResult<T>(SingleInstance(javaClass)->Call(functionName, args),
                                     javaClass + "." + functionName);
    }

    // The running activity, from the engine's player class.
    static std::shared_ptr<engine::JavaObject> CurrentActivity();

  private:
    static engine::JavaBridge& Bridge() { return engine::Engine::Get().devices().javaBridge(); }
    static std::shared_ptr<engine::JavaObject> SingleInstance(const std::string& javaClass);
};

}  // namespace services
