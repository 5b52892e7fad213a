/*
 * Passes a generated MP4, altered copies of it and other data to the playability check, and
 * compares both the verdict and the exact refusal text. The altered copies are cut at the last
 * "mdat", so they rely on the media data being the last box.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/VideoContainer.h"
#include "support/TestMp4.h"

using engine::VideoContainer;
using testing_support::TestMp4;

namespace {

bool Check(const std::string& data, std::string* error) {
    return VideoContainer::IsPlayableMp4(reinterpret_cast<const std::uint8_t*>(data.data()),
                                         data.size(), error);
}

// The MP4 with its last box (the media data) given a size of 0, "to the end of the file".
std::string MediaToTheEnd() {
    std::string mp4 = TestMp4();
    // A box starts with a four-byte size and then its four-letter type, so it begins four bytes
    // before the name.
    const std::size_t mdat = mp4.rfind("mdat") - 4;
    mp4.replace(mdat, 4, std::string(4, '\0'));
    return mp4;
}

}  // namespace

TEST(VideoContainerTest, OnlyAnMp4WithAVideoTrackIsKept) {
    const std::string mp4 = TestMp4();
    struct Case {
        const char* name;
        std::string data;
        const char* refusal;  // nullptr: kept
    };
    // Cutting two bytes before "mdat" leaves half of the size field, a damaged file; cutting four
    // bytes before it removes the whole box and leaves intact boxes without media data.
    const Case cases[] = {
        {"an MP4 with a video track", mp4, nullptr},
        {"media data to the end of the file", MediaToTheEnd(), nullptr},
        {"an empty body (a 204)", "", "no video data"},
        {"an error page", "<html><body>Not here</body></html>", "not an MP4 file"},
        {"a few bytes", "video bytes", "not an MP4 file"},
        {"cut off", mp4.substr(0, mp4.size() - 10), "the MP4 file is cut off or damaged"},
        {"cut inside a box header", mp4.substr(0, mp4.rfind("mdat") - 2),
         "the MP4 file is cut off or damaged"},
        {"junk after the last box", mp4 + "junk", "the MP4 file is cut off or damaged"},
        {"sound alone", TestMp4("soun"), "the MP4 file holds no video track"},
        {"no media data", mp4.substr(0, mp4.rfind("mdat") - 4), "the MP4 file holds no media data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(Check(c.data, &error), c.refusal == nullptr) << error;
        if (c.refusal) {
            EXPECT_EQ(error, c.refusal);
        }
    }
}
