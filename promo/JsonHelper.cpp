/*
 * Guards and reads JSON in two separate steps. DepthWithin scans the raw text without recursion,
 * so it can run before a parser meets deep nesting; FromJsonObject copies known keys from the
 * parsed value. A key that is absent or of another type leaves its field alone, so the values
 * already in the record serve as defaults.
 */
#include "promo/JsonHelper.h"

#include "promo/RMHouseAd.h"

namespace promo {

// Only depth is judged; true does not mean that the brackets match or the text is valid.
bool JsonHelper::DepthWithin(const std::string& json, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        char c = json[i];
        if (inString) {
            // Skipping the escaped character keeps \" from ending the string, so brackets inside
            // text stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, "[[1]]" passes and "[[[" stops at the third bracket.
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

namespace {
template <typename F>
void Take(const nlohmann::json& o, const char* key, bool (nlohmann::json::*is)() const noexcept,
          F set) {
    auto it = o.find(key);
    if (it != o.end() && ((*it).*is)()) set(*it);
}
}  // namespace

void FromJsonObject(const nlohmann::json& o, RMHouseAd& out) {
    using J = nlohmann::json;
    Take(o, "hd", &J::is_boolean, [&](const J& v) { out.hd = v.get<bool>(); });
    Take(o, "active", &J::is_boolean, [&](const J& v) { out.active = v.get<bool>(); });
    Take(o, "defaultad", &J::is_boolean, [&](const J& v) { out.defaultad = v.get<bool>(); });
    Take(o, "updatetime", &J::is_number_integer, [&](const J& v) {
        // Out-of-range stamps are no stamp.
        if (v.is_number_unsigned()) {
            // The unsigned form is compared before narrowing: 3000000000 becomes 0, not a negative
            // stamp.
            auto u = v.get<std::uint64_t>();
            out.updatetime = u <= 2147483647u ? static_cast<std::int32_t>(u) : 0;
        } else {
            auto s = v.get<std::int64_t>();
            out.updatetime = (s >= INT32_MIN && s <= INT32_MAX) ? static_cast<std::int32_t>(s) : 0;
        }
    });
    auto number = [](const J& v) {
        double d = v.get<double>();
        // NaN fails both comparisons and becomes 0 as well.
        return (d > -3.0e38 && d < 3.0e38) ? static_cast<float>(d) : 0.0f;
    };
    Take(o, "x", &J::is_number, [&](const J& v) { out.x = number(v); });
    Take(o, "y", &J::is_number, [&](const J& v) { out.y = number(v); });
    Take(o, "slotid", &J::is_string, [&](const J& v) { out.slotid = v.get<std::string>(); });
    Take(o, "adurl", &J::is_string, [&](const J& v) { out.adurl = v.get<std::string>(); });
    Take(o, "imgurl", &J::is_string, [&](const J& v) { out.imgurl = v.get<std::string>(); });
}

}  // namespace promo
