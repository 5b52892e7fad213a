/*
 * Checks how log messages end up in a file and how text is made fit for one line of it. A message
 * given to Log goes to the added sinks; the file sink puts a time before it, folds it to one line
 * and appends it, and an outgrown file is first set aside under the same name with .1 added. The
 * other tests call OneLine, TimeStamp and Printable directly with tables of input and exact
 * output.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/EngineLog.h"
#include "engine/Printable.h"
#include "platform/posix/PosixFileSystem.h"

using namespace engine;

namespace {

// A missing file gives an empty string here, so a lost log shows up as a failed comparison.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EngineLogTest, TheLogFileIsAppendedToUntilItOutgrowsItsLimit) {
    auto dir =
        std::filesystem::temp_directory_path() / ("skypaw-log-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "skypaw.log";
    platform::PosixFileSystem files;
    struct Case {
        const char* name;
        std::size_t before;  // bytes already in the file
        bool rotated;
    };
    for (const Case& c : {Case{"small file", 100, false},
                          Case{"over the limit", EngineLog::kFileLimitBytes + 1, true}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path.string() + ".1");
        // The temporary stream closes at the end of this statement, so the old bytes are all in
        // the file before the sink is made.
        std::ofstream(path, std::ios::trunc) << std::string(c.before, 'o');
        int id = EngineLog::AddSink(
            EngineLog::FileSink(path.string(), files, [] { return std::string("WHEN"); }));
        EngineLog::Log("fresh line\nand its second");
        // Without this the first case's sink would still be there in the second and write to the
        // same path as well.
        EngineLog::RemoveSink(id);
        const std::string now = ReadAll(path);
        // One line, after the time it was written.
        EXPECT_NE(now.find("WHEN [info] fresh line\\nand its second\n"), std::string::npos);
        EXPECT_EQ(std::filesystem::exists(path.string() + ".1"), c.rotated);
        // Appended to, the file is longer than its 100 old bytes; rotated, it holds the fresh line
        // alone.
        EXPECT_EQ(now.size() > c.before, !c.rotated);
        if (c.rotated) {
            EXPECT_EQ(std::filesystem::file_size(path.string() + ".1"), c.before);
        }
    }
    std::filesystem::remove_all(dir);
}

// Each entry of a log file is one line, cut to a length a person reads, with its length said.
TEST(EngineLogTest, AnEntryIsOneLineOfBoundedLength) {
    // maxBytes bounds the text kept, not the tail, and the tail counts the bytes before escaping:
    // abcd and a newline are 5 bytes, but the escape takes two and would make 6, so the cut falls
    // after abcd and the tail says 5.
    const struct {
        const char* name;
        std::string message;
        std::size_t maxBytes;
        std::string line;
    } cases[] = {
        {"plain", "BQHouseAdManager: XML Cache Not Found", 400,
         "BQHouseAdManager: XML Cache Not Found"},
        {"a text on lines of its own", "XML = \n<ad/>\r\n<ad/>", 400, "XML = \\n<ad/>\\r\\n<ad/>"},
        {"cut", std::string(1200, 'x'), 400, std::string(400, 'x') + " ... (1200 bytes in all)"},
        {"cut before a character, not inside it", "abc\xe2\x82\xac", 5, "abc ... (6 bytes in all)"},
        {"an escape is not cut in two", "abcd\n", 5, "abcd ... (5 bytes in all)"},
        {"at the limit exactly", "abcde", 5, "abcde"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EngineLog::OneLine(c.message, c.maxBytes), c.line);
    }
    using namespace std::chrono;
    // The moment is 04:35 UTC. The offset is added before printing: less 9:30 it is 19:05 on the
    // day before, so the date rolls back too.
    const sys_seconds moment = sys_days{year{2027} / 1 / 5} + hours{4} + minutes{35};
    EXPECT_EQ(EngineLog::TimeStamp(moment + milliseconds{7}, hours{1}),
              "2027-01-05 05:35:00.007 +0100");
    EXPECT_EQ(EngineLog::TimeStamp(moment, -(hours{9} + minutes{30})),
              "2027-01-04 19:05:00.000 -0930");
    EXPECT_EQ(EngineLog::TimeStamp(moment, seconds{0}), "2027-01-05 04:35:00.000 +0000");
}

}  // namespace

TEST(EngineLogTest, OutsideTextIsEscapedAndCutForOneLine) {
    // Unlike OneLine, the tail counts the bytes left out: with a limit of 5, abc and a three-byte
    // character would end at byte 6, so 3 bytes are kept and 3 reported. Backslashes are doubled,
    // which keeps an escape that stood in the text apart from one made here.
    struct Case {
        const char* name;
        std::string text;
        std::size_t maxBytes;
        std::string logged;
    };
    const Case cases[] = {
        {"plain", "menu_2", 100, "menu_2"},
        {"a forged line", "menu\nBQHouseAdManager: x\r\t", 100, "menu\\nBQHouseAdManager: x\\r\\t"},
        {"terminal commands", "\x1b[2J\x7f", 100, "\\x1b[2J\\x7f"},
        {"a NUL", std::string("a\0b", 3), 100, "a\\x00b"},
        {"a backslash cannot fake an escape", "\\x1b", 100, "\\\\x1b"},
        {"UTF-8 kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\xb6", 100,
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\xb6"},
        {"bytes that are not UTF-8", "\xff\xfe\xc3(\x80", 100, "\\xff\\xfe\\xc3(\\x80"},
        {"overlong and surrogate forms", "\xc0\xaf\xe0\x80\xaf\xed\xa0\x80", 100,
         "\\xc0\\xaf\\xe0\\x80\\xaf\\xed\\xa0\\x80"},
        {"a C1 command introducer",
         "\xc2\x9b"
         "2J",
         100, "\\xc2\\x9b2J"},
        {"a character cut at its end", "ab\xe2\x82", 100, "ab\\xe2\\x82"},
        {"cut", std::string(5000, 'x'), 100, std::string(100, 'x') + "... (4900 more bytes)"},
        {"cut before a character, not inside it", "abc\xe2\x82\xac", 5, "abc... (3 more bytes)"},
        {"cut at the limit exactly", "abcde", 5, "abcde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Printable(c.text, c.maxBytes), c.logged);
    }
    // With no limit given kMaxPrintableBytes applies, and the tail comes on top of it.
    EXPECT_EQ(Printable(std::string(3000, 'y')).size(),
              kMaxPrintableBytes + std::string("... (1000 more bytes)").size());
}
