#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The web build's own XML reader (platform/web/compat) against pugixml, which the desktop uses,
// on the same bytes: both must accept or both refuse a document, build the same tree (node
// types, names, values, attributes in order, the text the game reads) and save it as the same
// text; and a document built from the same calls, as the serializer builds its files, must save
// the same and read back the same. Each returns what differs first, or "" when nothing does.
namespace xmldiff {

// accepted, when given, says whether the library accepted the document.
std::string CompareParse(const char* data, std::size_t size, bool* accepted = nullptr);
// The bytes give the element names and text values of a tree built by append_child and
// text().set, as the serializer writes a record.
std::string CompareBuild(const std::uint8_t* data, std::size_t size);

}  // namespace xmldiff
