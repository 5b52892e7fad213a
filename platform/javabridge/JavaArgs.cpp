/*
 * Matches a bridged call's dynamically typed arguments against a list of kinds once, in the
 * constructor, so that the readers can then fetch them by index. It keeps a reference to the
 * caller's vector, which must outlive the object.
 */
#include "platform/javabridge/JavaArgs.h"

namespace platform {

namespace {
// Tests the type a value holds, never its content.
bool Fits(const engine::JavaValue& v, JavaArgs::Kind k) {
    switch (k) {
        case JavaArgs::Kind::Int:
            return std::holds_alternative<int>(v);
        case JavaArgs::Kind::Long:
            // An int widens to a long, as in a Java call.
            return std::holds_alternative<std::int64_t>(v) || std::holds_alternative<int>(v);
        case JavaArgs::Kind::String:
            return std::holds_alternative<std::string>(v);
        case JavaArgs::Kind::Object:
            return std::holds_alternative<std::shared_ptr<engine::JavaObject>>(v);
    }
    return false;
}
}  // namespace

JavaArgs::JavaArgs(const std::string& method, const std::vector<engine::JavaValue>& args,
                   std::vector<Kind> signature)
    : args_(args) {
    // The count is compared first, so signature[i] stays in range, and the loop ends at the first
    // misfit.
    bool ok = args.size() == signature.size();
    for (std::size_t i = 0; ok && i < args.size(); ++i) ok = Fits(args[i], signature[i]);
    if (!ok)
        throw engine::JavaException("java.lang.NoSuchMethodError: " + method + " with " +
                                    std::to_string(args.size()) + " arguments of these types");
}

// The index is not checked here: it must lie within the signature given to the constructor.
int JavaArgs::Int(std::size_t i) const { return std::get<int>(args_[i]); }

// Accepts both types that Fits allows for a Long.
std::int64_t JavaArgs::Long(std::size_t i) const {
    if (const int* p = std::get_if<int>(&args_[i])) return *p;
    return std::get<std::int64_t>(args_[i]);
}

const std::string& JavaArgs::String(std::size_t i) const { return std::get<std::string>(args_[i]); }

std::shared_ptr<engine::JavaObject> JavaArgs::Object(std::size_t i) const {
    return std::get<std::shared_ptr<engine::JavaObject>>(args_[i]);
}

}  // namespace platform
