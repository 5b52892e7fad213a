// Videos of any frame size from the publisher's feed decode to pictures of that size; the scaler
// writes whole blocks, so a row width that is not a multiple of them once overran the picture and
// corrupted the heap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/Picture.h"
#include "platform/desktop/video/VideoDecoder.h"
#include "tools/adhost/GeneratedMedia.h"

namespace desktop_tests {
namespace {

TEST(VideoDecoderTest, EveryFrameSizeDecodesToAPictureOfThatSize) {
    const struct {
        int width, height;  // of the video
        int shownWidth, shownHeight;
    } cases[] = {
        {298, 170, 298, 170},   // the menu's display: rows of 1192 bytes
        {150, 90, 150, 90},     // odd chroma width
        {2050, 100, 1024, 49},  // too wide: scaled down to an odd height
        {64, 64, 64, 64},
    };
    const auto dir =
        std::filesystem::temp_directory_path() / ("skypaw-video-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::string error;
        const auto bytes = adhost::GeneratedMedia::LoopingVideo(c.width, c.height, 8, 15, error);
        ASSERT_FALSE(bytes.empty()) << error;
        const auto file = dir / (std::to_string(c.width) + ".mp4");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        platform::VideoDecoder decoder(file.string());
        // Past one loop of the clip, so every frame was scaled at least once.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (decoder.framesDecoded() < 10 && !decoder.failed() &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(decoder.failed()) << decoder.error();
        ASSERT_GE(decoder.framesDecoded(), 10);
        engine::Picture frame;
        ASSERT_TRUE(decoder.TakeFrame(frame));
        EXPECT_EQ(frame.width, c.shownWidth);
        EXPECT_EQ(frame.height, c.shownHeight);
        ASSERT_EQ(frame.rgba.size(), static_cast<std::size_t>(frame.width * frame.height * 4));
        // The bright ball is in the picture, and the last row is drawn (opaque), not left empty.
        int bright = 0;
        for (std::size_t i = 0; i < frame.rgba.size(); i += 4) bright += frame.rgba[i + 1] > 200;
        EXPECT_GT(bright, frame.width * frame.height / 500);
        EXPECT_EQ(frame.rgba[frame.rgba.size() - 1], 255);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace desktop_tests
