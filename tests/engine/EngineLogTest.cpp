#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/EngineLog.h"
#include "platform/posix/PosixFileSystem.h"

using namespace engine;

namespace {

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
        std::ofstream(path, std::ios::trunc) << std::string(c.before, 'o');
        int id = EngineLog::AddSink(EngineLog::FileSink(path.string(), files));
        EngineLog::Log("fresh line");
        EngineLog::RemoveSink(id);
        const std::string now = ReadAll(path);
        EXPECT_NE(now.find("fresh line"), std::string::npos);
        EXPECT_EQ(std::filesystem::exists(path.string() + ".1"), c.rotated);
        EXPECT_EQ(now.size() > c.before, !c.rotated);
        if (c.rotated) {
            EXPECT_EQ(std::filesystem::file_size(path.string() + ".1"), c.before);
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
