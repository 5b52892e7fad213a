#pragma once
#include <string>

namespace testing_support {

// The boxes of a small MP4 as a video checker sees them: the file type, a movie box with one
// track of the given handler ("vide", "soun") and a media data box. No frame in it decodes.
std::string TestMp4(const std::string& handler = "vide");

}  // namespace testing_support
