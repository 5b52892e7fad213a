/*
 * Turns a type's mangled name into its last readable part, so services::Foo gives Foo, and uses
 * the raw name when demangling fails.
 */
#include "services/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>

namespace services {

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : type.name();
    std::free(d);
    auto pos = out.rfind("::");
    return pos == std::string::npos ? out : out.substr(pos + 2);
}

}  // namespace services
