// The web build's XML reader against pugixml on the same documents (fuzz/XmlDifferential.h):
// the documents the game meets, hostile ones, and many made from them by small changes, read
// and built by both. The long run of this comparison is the xml_reader_diff_fuzz target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/XmlDifferential.h"

namespace {

std::vector<std::string> Seeds() {
    std::vector<std::string> seeds = {
        "<a/>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r a=\"1\" b='2'>t<![CDATA[c]]>u<x/>v</r>",
        "<!DOCTYPE r [<!ELEMENT r ANY><![IGNORE[<!]]>]><r>&#x10FFFF;&#12345678901;&lt;</r>",
        "<r>\r\n<a\tb = \"1\r\n2\" />\r\n<!-- c -- -->\r</r>",
        "<r><a>x</a><a>y<b/>z</a>&amp&#;<![CDATA[]]]]><![CDATA[>]]></r>",
        "\xEF\xBB\xBF<a:b c:d=\"&quot;\" _e.f-g=\"&#9;\">\xC3\xA9</a:b>",
        "<r><?pi x?><!--->--><a></a ></r><!-- after --> text",
    };
    // The feed's seeds, and the reader's own with the inputs the long runs found.
    for (const char* corpus : {SKYPAW_FEED_CORPUS, SKYPAW_XML_CORPUS}) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(corpus, ec)) {
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        }
    }
    return seeds;
}

TEST(XmlReadersAgreeTest, SameDocumentsSameVerdictsSameTreesSameSavedText) {
    const auto seeds = Seeds();
    ASSERT_GT(seeds.size(), 20u) << "the corpora were not found";
    // Small changes of the kind that break documents: a byte replaced by one of XML's own, a
    // byte dropped, a piece repeated.
    const std::string alphabet =
        "<>/!?&;#x\"'=[]- \r\n\t\x01\x80"
        "aZ0:";
    std::mt19937 random(20270105);
    std::size_t accepted = 0, refused = 0;
    for (const std::string& seed : seeds)
        for (int variant = 0; variant < 600; ++variant) {
            std::string doc = seed;
            const int changes = variant == 0 ? 0 : 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < changes && !doc.empty(); ++i) {
                const std::size_t at = random() % doc.size();
                switch (random() % 3) {
                    case 0:
                        doc[at] = alphabet[random() % alphabet.size()];
                        break;
                    case 1:
                        doc.erase(at, 1);
                        break;
                    default:
                        doc.insert(at, doc.substr(at, random() % 16));
                }
            }
            bool ok = false;
            const std::string parsed = xmldiff::CompareParse(doc.data(), doc.size(), &ok);
            ASSERT_EQ(parsed, "") << "document: " << doc.substr(0, 300);
            const std::string built = xmldiff::CompareBuild(
                reinterpret_cast<const std::uint8_t*>(doc.data()), doc.size());
            ASSERT_EQ(built, "") << "calls: " << doc.substr(0, 300);
            ++(ok ? accepted : refused);
        }
    // Both verdicts were met often: the comparison saw trees, not only refusals.
    EXPECT_GT(accepted, 2000u);
    EXPECT_GT(refused, 2000u);
}

}  // namespace
