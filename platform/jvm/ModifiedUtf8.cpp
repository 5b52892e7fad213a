/*
 * Converts text between standard UTF-8 and the modified form JNI uses, one character at a time.
 * Each direction pairs a reader, which decodes at an index and moves it on, with a writer, which
 * appends to the result: NextUtf8 with AppendUnit, and NextUnit with AppendUtf8. The readers
 * always advance by at least one byte, so the loops end on any input. Splitting and joining UTF-16
 * halves is left to the two public functions.
 */
#include "platform/jvm/ModifiedUtf8.h"

#include <cstdint>

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// One character of well-formed UTF-8 at text[i], or U+FFFD for a byte that starts none; i moves
// past what was read (one byte for a bad one, so the next good character is kept).
char32_t NextUtf8(std::string_view text, std::size_t& i) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    // least is the smallest value that needs this many bytes. C0 80 decodes to 0, below 0x80, so
    // it is refused as overlong.
    char32_t value = 0, least = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        length = 2, value = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, value = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, value = c & 0x07, least = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // A sequence cut off by the end of the text is replaced byte by byte: a final E2 82 gives two
    // U+FFFD.
    if (i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto d = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuation(d)) {
            ++i;
            return kReplacement;
        }
        // Each further byte adds six bits: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        value = (value << 6) | (d & 0x3F);
    }
    // Overlong forms, UTF-16 halves and values past U+10FFFF are not UTF-8.
    if (value < least || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
        ++i;
        return kReplacement;
    }
    i += length;
    return value;
}

// Up to U+FFFF in one, two or three bytes; U+0000 in two.
void AppendUnit(std::string& out, char32_t u) {
    // Zero is sent on to the two-byte branch, which writes C0 80, so the result holds no zero byte
    // to end a C string early. u must not exceed U+FFFF; UTF-16 halves are accepted and take three
    // bytes.
    if (u != 0 && u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Standard UTF-8, so U+0000 is a single byte here and values from U+10000 up take four.
void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// One UTF-16 unit of modified UTF-8 at text[i] (one to three bytes), or U+FFFD for a bad byte.
char32_t NextUnit(std::string_view text, std::size_t& i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // There is no overlong check as in NextUtf8, because C0 80 is the proper form of zero here.
    // Halves are returned as they are, for the caller to pair.
    if ((c & 0xE0) == 0xC0 && i + 1 < text.size() &&
        IsContinuation(static_cast<unsigned char>(text[i + 1]))) {
        const char32_t u = ((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
        i += 2;
        return u;
    }
    if ((c & 0xF0) == 0xE0 && i + 2 < text.size() &&
        IsContinuation(static_cast<unsigned char>(text[i + 1])) &&
        IsContinuation(static_cast<unsigned char>(text[i + 2]))) {
        const char32_t u = ((c & 0x0F) << 12) |
                           ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                           (static_cast<unsigned char>(text[i + 2]) & 0x3F);
        i += 3;
        return u;
    }
    // Four-byte leads end up here too, since this form has none; their continuation bytes are then
    // replaced one by one.
    ++i;
    return kReplacement;
}

bool IsHigh(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string ToModifiedUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = NextUtf8(utf8, i);
        if (c > 0xFFFF) {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00, written as
            // ED A0 BD ED B8 80.
            const char32_t v = c - 0x10000;
            AppendUnit(out, 0xD800 + (v >> 10));
            AppendUnit(out, 0xDC00 + (v & 0x3FF));
        } else {
            AppendUnit(out, c);
        }
    }
    return out;
}

std::string FromModifiedUtf8(std::string_view modified) {
    std::string out;
    out.reserve(modified.size());
    for (std::size_t i = 0; i < modified.size();) {
        char32_t u = NextUnit(modified, i);
        if (IsHigh(u)) {
            // Looks ahead with a separate index, so a unit that is no low half is read again on
            // its own: ED A0 BD 41 gives U+FFFD and then "A". At the end of the text, 0 stands for
            // no partner.
            std::size_t next = i;
            const char32_t low = next < modified.size() ? NextUnit(modified, next) : 0;
            if (IsLow(low)) {
                // The reverse of the split: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600.
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i = next;
            } else {
                u = kReplacement;
            }
        } else if (IsLow(u)) {
            u = kReplacement;
        }
        AppendUtf8(out, u);
    }
    return out;
}

}  // namespace platform
