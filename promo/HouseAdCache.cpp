#include "promo/HouseAdCache.h"

#include <algorithm>

#include "engine/Picture.h"
#include "engine/VideoContainer.h"
#include "engine/ports/FileSystem.h"
#include "promo/HouseAdFeed.h"
#include "promo/HouseAdFiles.h"
#include "promo/HouseAdLimits.h"

namespace promo {

namespace {
// The PNG stored for a picture. The cache is read back with the download's byte cap, and a PNG
// can be several times the size of the JPEG it came from: a picture whose PNG would be over the
// cap is stored smaller, so what is stored can always be read.
std::vector<std::uint8_t> EncodeForCache(engine::Picture picture) {
    constexpr int kMin = HouseAdCache::kMinSide;
    auto png = picture.EncodePng();
    while (png.size() > HouseAdLimits::kMaxPictureBytes && picture.width > kMin &&
           picture.height > kMin) {
        const int w = std::max(kMin, picture.width * 7 / 10);
        const int h = std::max(kMin, picture.height * 7 / 10);
        picture = engine::Picture::ScaledToFit(std::move(picture), w, h);
        png = picture.EncodePng();
    }
    if (png.size() > HouseAdLimits::kMaxPictureBytes) png.clear();
    return png;
}

bool IsPng(const std::vector<std::uint8_t>& bytes) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::equal(kSignature, kSignature + 8, bytes.begin());
}
}  // namespace

HouseAdCache::HouseAdCache(engine::FileSystem& files, std::string folder)
    : files_(files), folder_(std::move(folder)), feedPath_(folder_ + "advertCache.xml") {}

std::string HouseAdCache::PathFor(const BQHouseAd& ad) const {
    if (!ad.IsVideo()) return PicturePath(ad);
    const std::string name = HouseAdFiles::VideoName(ad.slotId);
    return name.empty() ? std::string() : folder_ + name;
}

std::string HouseAdCache::PicturePath(const BQHouseAd& ad) const {
    const std::string name = HouseAdFiles::PictureName(ad.slotId, ad.updateTime);
    return name.empty() ? std::string() : folder_ + name;
}

std::optional<std::string> HouseAdCache::ReadFeed(std::string& why) {
    why.clear();
    if (!files_.Stat(feedPath_, why)) return std::nullopt;
    auto bytes = HouseAdFiles::Read(files_, feedPath_, HouseAdLimits::kMaxFeedBytes, &why);
    if (!bytes) return std::nullopt;
    return HouseAdFeed::DecodeAscii(*bytes);
}

bool HouseAdCache::WriteFeed(const std::string& text, std::string& why) {
    return HouseAdFiles::WriteAtomically(files_, feedPath_, text.data(), text.size(), &why);
}

std::shared_ptr<engine::PictureAsset> HouseAdCache::Picture(const std::string& path) {
    return HouseAdFiles::CachedPicture(files_, path, kMinSide);
}

HouseAdCache::Stored HouseAdCache::Store(const std::vector<std::uint8_t>& bytes,
                                         const std::string& savePath, bool video) {
    Stored s;
    std::string why;
    if (video) {
        if (!engine::VideoContainer::IsPlayableMp4(bytes.data(), bytes.size(), &why)) {
            s.decodeError = "the video is not kept: " + why;
            return s;
        }
        if (!savePath.empty())
            s.written = HouseAdFiles::WriteAtomically(files_, savePath, bytes.data(), bytes.size(),
                                                      &s.writeError);
        return s;
    }
    const auto size = engine::Picture::Probe(bytes.data(), bytes.size(), &why);
    if (!size) {
        s.decodeError = "the picture does not decode: " + why;
        return s;
    }
    // Decoding and encoding again: one piece of work on a large picture, not two.
    const engine::Picture::Work work(static_cast<std::size_t>(size->width) *
                                     static_cast<std::size_t>(size->height) * 4u);
    auto pic = engine::Picture::Decode(bytes.data(), bytes.size(), &why);
    if (!pic) {
        s.decodeError = "the picture does not decode: " + why;
        return s;
    }
    if (savePath.empty()) return s;
    if (IsPng(bytes)) {
        // A PNG that decodes is stored as it came: within the cap already, and the same pixels.
        pic.reset();
        s.written = HouseAdFiles::WriteAtomically(files_, savePath, bytes.data(), bytes.size(),
                                                  &s.writeError);
        return s;
    }
    auto png = EncodeForCache(std::move(*pic));
    if (png.empty())
        s.writeError = "cannot encode " + savePath;
    else
        s.written =
            HouseAdFiles::WriteAtomically(files_, savePath, png.data(), png.size(), &s.writeError);
    return s;
}

bool HouseAdCache::CheckVideo(const std::string& path, std::string& why) {
    why.clear();
    std::string missing;
    if (!files_.Stat(path, missing) && missing.empty()) return false;  // the usual case
    // Read once, and the bytes read are what is checked.
    auto bytes = HouseAdFiles::Read(files_, path, HouseAdLimits::kMaxVideoBytes, &why);
    if (bytes && engine::VideoContainer::IsPlayableMp4(bytes->data(), bytes->size(), &why))
        return true;
    std::string ignored;
    files_.Remove(path, ignored);
    return false;
}

int HouseAdCache::RemoveLeftovers() { return files_.RemoveLeftoverWrites(folder_); }

}  // namespace promo
