/*
 * Calls Java plug-in classes by class and method name through the engine's bridge. A static call
 * goes straight to the class; an instance call first gets the object from the class's static
 * "instance" method through SingleInstance, anew each time, and then calls the method on it.
 */
#include "services/PluginInterfaceAndroid.h"

namespace services {

using engine::JavaException;
using engine::JavaObject;

void PluginInterfaceAndroid::CallStaticNativeCode(const std::string& javaClass,
                                                  const std::string& functionName,
                                                  const std::vector<engine::JavaValue>& args) {
    Bridge().CallStatic(javaClass, functionName, args);
}

void PluginInterfaceAndroid::CallNativeCode(const std::string& javaClass,
                                            const std::string& functionName,
                                            const std::vector<engine::JavaValue>& args) {
    SingleInstance(javaClass)->Call(functionName, args);
}

std::shared_ptr<JavaObject> PluginInterfaceAndroid::SingleInstance(const std::string& javaClass) {
    auto object = engine::JavaResult<std::shared_ptr<JavaObject>>(
        Bridge().CallStatic(javaClass, "instance", {}), javaClass + ".instance");
    // A null instance becomes a JavaException, so callers meet the same exception type as for a
    // failed call, and CallNativeCode does not call through a null pointer.
    if (!object)
        throw JavaException("java.lang.NullPointerException: " + javaClass + ".instance is null");
    return object;
}

std::shared_ptr<JavaObject> PluginInterfaceAndroid::CurrentActivity() {
    return engine::JavaResult<std::shared_ptr<JavaObject>>(
        Bridge().GetStatic(engine::JavaBridge::kPlayerClass, engine::JavaBridge::kCurrentActivity),
        "the current activity");
}

}  // namespace services
