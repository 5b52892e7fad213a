/*
 * Copies text to the output one character at a time, escaping whatever could disturb a log line.
 * Bytes from 0x80 up go through a strict UTF-8 check that gives the character's length, or 0, in
 * which case one byte is escaped and the scan resumes at the next.
 */
#include "engine/Printable.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

// The length of the well-formed UTF-8 character at text[i] that is no control character, or 0.
std::size_t PrintableCharacterLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0u) != 0x80u) return 0;
        // Each further byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code = (code << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates, past the last code point, and the C1 controls (0x9B starts a
    // terminal command as ESC [ does).
    if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) ||
        (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF || (code >= 0x80 && code < 0xA0))
        return 0;
    return length;
}

}  // namespace

std::string Printable(std::string_view text, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 24);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        if (c >= 0x80) length = PrintableCharacterLength(text, i);
        // The limit counts input bytes, not the longer escaped output. With maxBytes 2000, a
        // 3-byte character at 1999 would end at 2002, so the loop stops before it.
        if (i + (length ? length : 1) > maxBytes) break;
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\\') {
            // Doubled so that a backslash in the text cannot be mistaken for the start of one of
            // these escapes.
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7f || length == 0) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
            length = 1;
        } else {
            out.append(text.data() + i, length);
        }
        i += length;
    }
    if (i < text.size()) out += "... (" + std::to_string(text.size() - i) + " more bytes)";
    return out;
}

}  // namespace engine
