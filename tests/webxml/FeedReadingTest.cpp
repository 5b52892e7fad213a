// The house-advert feed read from documents as a hostile host may send them. This file is
// compiled twice: with pugixml, as the desktop reads, and with the web build's own reader
// (platform/web/compat), and both must read every feed the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "promo/HouseAdFeed.h"

namespace {

// Reserves the full size first, as the cases below ask for up to 300,000 bytes (100,000 times
// "<d>").
std::string Repeat(const std::string& text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

// The two builds are never compared with each other here: each is held to the same table of
// expected results, so agreement follows when both pass.
TEST(FeedReadingTest, EachReaderReadsTheSameAdvertsFromTheSameFeed) {
    // A complete advert, with an empty y among its attributes. Cases that wrap it expect exactly
    // its slot id, menu_a, back.
    const std::string ad =
        R"(<ad updatetime="7" slotid="menu_a" adurl="com.a" imgurl="http://h/a.png" hd="true" x="1.5" y="" active="1"/>)";
    // The feed is a std::string so that it can carry a NUL; that case gives its tail's length, 5,
    // by hand. A refused feed expects no slots even when a whole advert came before the break, as
    // in "unclosed". In accepted ones, known references are decoded (a&amp;b&#x41; gives a&bA) and
    // broken ones stay as written.
    const struct {
        const char* what;
        std::string feed;
        bool wellFormed;
        std::vector<std::string> slots;  // the adverts' slot ids, in order
    } cases[] = {
        {"a plain feed",
         "<?xml version=\"1.0\"?>\n<adverts>" + ad + "</adverts>",
         true,
         {"menu_a"}},
        {"a byte order mark and CRLF",
         "\xEF\xBB\xBF<adverts>\r\n" + ad + "\r\n</adverts>\r\n",
         true,
         {"menu_a"}},
        {"entities in values",
         R"(<r><ad slotid="a&amp;b&#x41;&#66;&lt;&quot;&apos;&gt;"/></r>)",
         true,
         {"a&bAB<\"'>"}},
        {"broken references kept",
         R"(<r><ad slotid="&bogus;&#xZZ;&#;&"/></r>)",
         true,
         {"&bogus;&#xZZ;&#;&"}},
        {"a DOCTYPE with an internal subset",
         "<!DOCTYPE r [<!ENTITY e \"x\"> <!-- > --> <?p > ?>]><r><ad slotid=\"s\"/></r>",
         true,
         {"s"}},
        {"comments, CDATA and instructions between adverts",
         "<r><!-- <ad slotid=\"no\"/> --><![CDATA[<ad slotid=\"no\"/>]]><?pi <ad?>" + ad + "</r>",
         true,
         {"menu_a"}},
        {"attributes in single quotes, with spaces",
         "<r><ad  slotid = 'q\"q' /></r>",
         true,
         {"q\"q"}},
        {"nested ten thousand deep",
         Repeat("<d>", 10000) + ad + Repeat("</d>", 10000),
         true,
         {"menu_a"}},
        {"a hundred thousand '&' with no ';'",
         "<r><ad slotid=\"" + Repeat("&", 100000) + "\"/></r>",
         true,
         {Repeat("&", 100000)}},
        {"a NUL ends the document", std::string("<r>") + ad + std::string("\0</r>", 5), false, {}},
        {"unclosed", "<adverts>" + ad, false, {}},
        {"mismatched", "<adverts>" + ad + "</advert>", false, {}},
        {"no element", "<?xml version=\"1.0\"?><!-- nothing -->", false, {}},
        {"an attribute without a value", "<r><ad slotid/></r>", false, {}},
        {"a DOCTYPE inside an element", "<r><!DOCTYPE r></r>", false, {}},
        {"an unknown declaration", "<r><!ELEMENT r></r>", false, {}},
        {"an instruction without a target", "<?  ?><r/>", false, {}},
        {"deep and never closed", Repeat("<d>", 100000), false, {}},
    };
    for (const auto& c : cases) {
        // Names the case in each failure; the checks below do not stop the loop, so one run
        // reports every case that differs.
        SCOPED_TRACE(c.what);
        const auto parsed = promo::HouseAdFeed::Parse(c.feed, 100);
        EXPECT_EQ(parsed.wellFormed, c.wellFormed) << parsed.error;
        std::vector<std::string> slots;
        for (const auto& advert : parsed.adverts) slots.push_back(advert->slotId);
        // Compares number and order as well as text, so an advert wrongly read out of a comment or
        // CDATA section shows up as an extra "no".
        EXPECT_EQ(slots, c.slots);
    }
}

}  // namespace
