#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace promo {

// Unwraps a JSON array kept under the key "slots" of a top-level object.
struct JsonHelper {
    template <typename T>
    struct Wrapper {
        std::vector<T> slots;
    };

    static constexpr int kMaxDepth = 32;

    // Nothing (with the reason in error) for text that is not JSON, nests deeper than kMaxDepth
    // or lacks the "slots" array; entries that are not objects are passed over.
    template <typename T>
    static std::optional<std::vector<T>> FromJson(const std::string& json,
                                                  std::string* error = nullptr) {
        auto fail = [&](const char* why) {
            if (error) *error = why;
            return std::optional<std::vector<T>>();
        };
        if (!DepthWithin(json, kMaxDepth)) return fail("nested too deeply");
        nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
        if (doc.is_discarded()) return fail("not valid JSON");
        if (!doc.is_object() || !doc.contains("slots") || !doc["slots"].is_array())
            return fail("no \"slots\" array");
        Wrapper<T> w;
        for (const auto& entry : doc["slots"]) {
            if (!entry.is_object()) continue;
            T item{};
            FromJsonObject(entry, item);
            w.slots.push_back(std::move(item));
        }
        return std::move(w.slots);
    }

    // Bracket nesting outside strings, so a hostile reply cannot exhaust the stack.
    static bool DepthWithin(const std::string& json, int maxDepth);
};

}  // namespace promo
