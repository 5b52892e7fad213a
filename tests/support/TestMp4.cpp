/*
 * Builds a tiny MP4 in memory by nesting length-prefixed boxes from the inside out, with zeros for
 * most header fields.
 */
#include "support/TestMp4.h"

#include <cstdint>

namespace testing_support {

namespace {

// The size is big-endian and counts its own four bytes and the four of type, so type must be four
// characters. The 64-byte mdat body gives 72, written as 0, 0, 0, 72.
std::string BoxOf(const char* type, const std::string& body) {
    const auto size = static_cast<std::uint32_t>(body.size() + 8);
    std::string box;
    for (int shift = 24; shift >= 0; shift -= 8) box += static_cast<char>((size >> shift) & 0xFF);
    return box + type + body;
}

}  // namespace

std::string TestMp4(const std::string& handler) {
    const std::string fullBox(4, '\0');  // version and flags
    const std::string hdlr =
        BoxOf("hdlr", fullBox + std::string(4, '\0') + handler + std::string(12, '\0') + "x\0");
    const std::string trak =
        BoxOf("trak", BoxOf("tkhd", fullBox + std::string(80, '\0')) +
                          BoxOf("mdia", BoxOf("mdhd", fullBox + std::string(20, '\0')) + hdlr));
    return BoxOf("ftyp", std::string("isom") + std::string(4, '\0') + "isomiso2mp41") +
           BoxOf("moov", BoxOf("mvhd", fullBox + std::string(96, '\0')) + trak) +
           BoxOf("mdat", std::string(64, '\x5a'));
}

}  // namespace testing_support
