// The web page's query: the headless flags, read strictly; what does not read is named, never
// half-used.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "app/web/PageQuery.h"

namespace game_tests {
namespace {

// The search text, then what must be read from it. A seconds of -1 and a speed of 1 are the
// defaults; problems counts the parts that were named as unreadable.
struct QueryCase {
    const char* search;
    bool autoplay;
    double seconds;
    bool seedGiven;
    unsigned long long seed;
    bool offline;
    int speed;
    std::size_t problems;
};

// Failures and listings show the query itself.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << '"' << c.search << '"'; }

class PageQueryTest : public testing::TestWithParam<QueryCase> {};

TEST_P(PageQueryTest, ReadsTheFlagsAndNamesWhatItLeavesOut) {
    const QueryCase& c = GetParam();
    const app::PageQuery q = app::PageQuery::Parse(c.search);
    EXPECT_EQ(q.autoplay, c.autoplay);
    EXPECT_DOUBLE_EQ(q.seconds, c.seconds);
    EXPECT_EQ(q.seedGiven, c.seedGiven);
    // Without a given seed its value is left unchecked.
    if (c.seedGiven) {
        EXPECT_EQ(q.seed, c.seed);
    }
    EXPECT_EQ(q.offline, c.offline);
    EXPECT_EQ(q.speed, c.speed);
    // A wrong count prints the first problem, which tells which part was misread.
    EXPECT_EQ(q.problems.size(), c.problems) << (q.problems.empty() ? "" : q.problems[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, PageQueryTest,
    testing::Values(
        QueryCase{"", false, -1, false, 0, false, 1, 0},
        QueryCase{"?autoplay=1&seconds=20&seed=7&offline=1", true, 20, true, 7, true, 1, 0},
        QueryCase{"?seconds=2.5&speed=8", false, 2.5, false, 0, false, 8, 0},
        QueryCase{"?autoplay&offline=0", true, -1, false, 0, false, 1, 0},
        // Values that do not read are left at their defaults, each named once.
        QueryCase{"?seconds=abc&seed=-3&speed=99&autoplay=maybe", false, -1, false, 0, false, 1, 4},
        QueryCase{"?seconds=inf&seconds=1e999&seed=18446744073709551616", false, -1, false, 0,
                  false, 1, 3},
        QueryCase{"?seconds=-1&speed=0&seed=12x", false, -1, false, 0, false, 1, 3},
        QueryCase{"?volume=3&&seed=18446744073709551615", false, -1, true, 18446744073709551615ull,
                  false, 1, 1}),
    // The query's text as the name: letters and digits kept, every run of others one '_'.
    [](const testing::TestParamInfo<QueryCase>& p) {
        std::string name;
        for (const char* c = p.param.search; *c; ++c) {
            const bool kept = std::isalnum(static_cast<unsigned char>(*c)) != 0;
            if (kept)
                name += *c;
            else if (!name.empty() && name.back() != '_')
                name += '_';
        }
        return std::to_string(p.index) + "_" + (name.empty() ? "empty" : name);
    });

}  // namespace
}  // namespace game_tests
