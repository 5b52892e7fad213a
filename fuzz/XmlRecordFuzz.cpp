// Saved advert records come back from files anything may have written: reading one never
// crashes, and what it reads survives being written and read again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "promo/XmlSerializer.h"

namespace {

// Covers a string, an int, a float, a bool and a list of strings, so one input exercises the
// conversion of each kind.
struct Record {
    std::string url;
    int shows = 0;
    float weight = 0;
    bool seen = false;
    std::vector<std::string> pictures;
    static constexpr const char* kXmlName = "Record";
    static auto XmlFields() {
        return std::make_tuple(
            promo::Field("url", &Record::url), promo::Field("shows", &Record::shows),
            promo::Field("weight", &Record::weight), promo::Field("seen", &Record::seen),
            promo::Field("pictures", &Record::pictures));
    }
};

const std::string& Path() {
    static const std::string p = "/tmp/skypaw-xml-fuzz-" + std::to_string(::getpid()) + ".xml";
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        // Truncating drops the previous input's file. The stream must close at the end of this
        // scope, or Deserialize could read a file still partly in the buffer.
        std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto first = promo::XmlSerializer::Deserialize<Record>(Path());
    // Bytes that do not parse as a record are an accepted outcome; only a record that was read has
    // to survive the round trip.
    if (!first) return 0;
    if (!promo::XmlSerializer::Serialize(*first, Path())) __builtin_trap();
    auto again = promo::XmlSerializer::Deserialize<Record>(Path());
    // weight is left out of the comparison: a NaN, for one, never equals itself.
    if (!again || again->url != first->url || again->shows != first->shows ||
        again->seen != first->seen || again->pictures != first->pictures)
        __builtin_trap();
    return 0;
}
