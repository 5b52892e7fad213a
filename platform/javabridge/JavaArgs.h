#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ports/JavaBridge.h"

namespace platform {

// Checks a bridged call's arguments against the method's signature, as the JVM would, and
// reads them. A mismatch raises the bridge's exception naming the method.
class JavaArgs {
  public:
    enum class Kind { Int, Long, String, Object };
    JavaArgs(const std::string& method, const std::vector<engine::JavaValue>& args,
             std::vector<Kind> signature);

    int Int(std::size_t i) const;
    std::int64_t Long(std::size_t i) const;
    const std::string& String(std::size_t i) const;
    std::shared_ptr<engine::JavaObject> Object(std::size_t i) const;

  private:
    const std::vector<engine::JavaValue>& args_;
};

}  // namespace platform
