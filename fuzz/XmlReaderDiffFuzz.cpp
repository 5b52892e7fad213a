// The web build's XML reader against pugixml: any bytes as a document, and as the calls that
// build one; any difference stops the run with what differs.
#include <cstdio>
#include <cstdlib>

#include "fuzz/XmlDifferential.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why = xmldiff::CompareParse(reinterpret_cast<const char*>(data), size);
    if (why.empty()) why = xmldiff::CompareBuild(data, size);
    if (!why.empty()) {
        std::fprintf(stderr, "xml readers differ: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
