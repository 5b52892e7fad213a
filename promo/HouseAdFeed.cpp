/*
 * Turns feed bytes into advert records and folds such records into a caller's list. Parse walks
 * the document and has FromNode build a record for each advert element within the cap; Merge then
 * changes the list in place. Malformed numbers become 0 instead of rejecting the record, whereas
 * malformed XML yields an error text and no adverts.
 */
#include "promo/HouseAdFeed.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

namespace promo {

namespace {
std::int32_t ReadInt(const char* s) {
    std::int32_t v = 0;
    const char* end = s + std::strlen(s);
    auto r = std::from_chars(s, end, v);
    // The whole text must be one number that fits: "12" gives 12, while "12px", an empty text and
    // "3000000000" give 0.
    return (r.ec == std::errc() && r.ptr == end) ? v : 0;
}
// What from_chars takes (no spaces, no '+', no hexadecimal), read with strtof: not every
// standard library the game is built with has from_chars for floating point.
float ReadFloat(const char* s) {
    if (!*s || std::isspace(static_cast<unsigned char>(*s)) || *s == '+' || std::strpbrk(s, "xX"))
        return 0.0f;
    char* stop = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an older error would
    // turn a good number into 0.
    errno = 0;
    const float v = std::strtof(s, &stop);
    return (errno == 0 && *stop == '\0' && std::isfinite(v)) ? v : 0.0f;
}
}  // namespace

std::string HouseAdFeed::DecodeAscii(const std::vector<std::uint8_t>& bytes) {
    std::string s(bytes.size(), '?');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] < 128) s[i] = static_cast<char>(bytes[i]);
    return s;
}

BQHouseAdPtr HouseAdFeed::FromNode(const pugi::xml_node& ad) {
    auto a = std::make_shared<BQHouseAd>();
    // pugixml reads a missing attribute as empty text, so a sparse element still makes a record,
    // with 0, empty strings or false.
    a->updateTime = ReadInt(ad.attribute("updatetime").value());
    a->slotId = ad.attribute("slotid").value();
    a->adURL = ad.attribute("adurl").value();
    a->imageURL = ad.attribute("imgurl").value();
    a->HD = std::strcmp(ad.attribute("hd").value(), "true") == 0;
    a->x = ReadFloat(ad.attribute("x").value());
    a->y = ReadFloat(ad.attribute("y").value());
    a->active = std::strcmp(ad.attribute("active").value(), "1") == 0;
    return a;
}

HouseAdFeed::Parsed HouseAdFeed::Parse(std::string_view xml, std::size_t maxAdverts) {
    Parsed out;
    pugi::xml_document doc;
    pugi::xml_parse_result r =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
        out.error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
        return out;
    }
    out.wellFormed = true;
    // Document order without recursion: a hostile feed may nest deeply.
    pugi::xml_node n = doc.first_child();
    while (n) {
        if (n.type() == pugi::node_element && std::strcmp(n.name(), "ad") == 0) {
            // The walk goes on past the cap so that dropped is a full count: five adverts with a
            // cap of two give dropped = 3.
            if (out.adverts.size() < maxAdverts)
                out.adverts.push_back(FromNode(n));
            else
                ++out.dropped;
        }
        // Children come first, then the next sibling, then the nearest ancestor's sibling.
        // Climbing above the document gives a null node, which ends the outer loop.
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling()) n = n.parent();
        if (n) n = n.next_sibling();
    }
    return out;
}

void HouseAdFeed::Merge(std::vector<BQHouseAdPtr>& list,
                        const std::vector<BQHouseAdPtr>& incoming) {
    // Positions of each slot id, in list order; a replacement keeps its slot id, so they stay
    // valid.
    std::unordered_map<std::string, std::vector<std::size_t>> positions;
    positions.reserve(list.size() + incoming.size());
    for (std::size_t i = 0; i < list.size(); ++i) positions[list[i]->slotId].push_back(i);
    for (const auto& ad : incoming) {
        auto it = positions.find(ad->slotId);
        if (it == positions.end()) {
            list.push_back(ad);
            // Recording the new position lets a later record of the same batch find it: stamps 5
            // and then 7 for a new slot id leave only the 7.
            positions[ad->slotId].push_back(list.size() - 1);
            continue;
        }
        for (std::size_t i : it->second) {
            // Any difference counts, so a lower stamp also replaces a higher one.
            if (list[i]->updateTime != ad->updateTime) {
                list[i] = ad;
                break;
            }
        }
    }
}

}  // namespace promo
