#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/PictureAsset.h"
#include "promo/BQHouseAd.h"

namespace engine {
class FileSystem;
}

namespace promo {

// The house-advert cache folder (HouseAds/ in the data folder) and every file the manager keeps
// there: the feed, and each advert's picture or video under the name HouseAdFiles gives it. All
// of it goes through the engine's file port, which follows no link below the data folder, so a
// folder or file swapped for a link is refused, never read, written or removed through. The
// Store and Check calls are meant for worker threads: they log nothing and say what happened.
class HouseAdCache {
  public:
    // What storing a download did.
    struct Stored {
        bool written = false;
        std::string decodeError;  // the download is no usable picture or video
        std::string writeError;   // the cache file was not written
    };

    HouseAdCache(engine::FileSystem& files, std::string folder);  // folder ends in '/'

    const std::string& folder() const { return folder_; }
    const std::string& feedPath() const { return feedPath_; }
    // Where an advert's picture or video is kept; empty when it has none (no slot id).
    std::string PathFor(const BQHouseAd& ad) const;
    std::string PicturePath(const BQHouseAd& ad) const;

    // The cached feed text (every byte above 127 read as '?'); nothing when there is no file,
    // with `why` empty, or when it cannot be read, with the reason.
    std::optional<std::string> ReadFeed(std::string& why);
    // Replaces the cached feed (creating the folder). False with the reason.
    bool WriteFeed(const std::string& text, std::string& why);
    // The cached picture at path, read and decoded when a display shows it; null when there is
    // none.
    std::shared_ptr<engine::PictureAsset> Picture(const std::string& path);
    // A downloaded picture (stored as PNG) or video (stored as it came, once it is found to be
    // one) kept at savePath; an empty savePath keeps nothing.
    Stored Store(const std::vector<std::uint8_t>& bytes, const std::string& savePath, bool video);
    // Whether the cached video at path is one. What else has the name (an older copy that kept
    // an error page) is removed so that the download that follows replaces it: the reason comes
    // back, empty when there was simply no file.
    bool CheckVideo(const std::string& path, std::string& why);
    // Temporary files of writes a killed game left in the folder; how many went.
    int RemoveLeftovers();

    // Pictures kept must pass GetLocalImage's minimum side ("more than 20 pixels").
    static constexpr int kMinSide = 21;

  private:
    engine::FileSystem& files_;
    std::string folder_, feedPath_;
};

}  // namespace promo
