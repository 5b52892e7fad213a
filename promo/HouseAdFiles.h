#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class FileSystem;
class PictureAsset;
}  // namespace engine

namespace promo {

// File names and file access of the house-advert cache. Slot ids come from the host, so they pass
// through one encoder before they become part of a path, wherever a name is built.
struct HouseAdFiles {
    // A name that stays inside the cache folder: letters, digits, '-' and '_' are kept, every
    // other byte becomes "%XX" (so "/", ".", NUL and control characters cannot survive), and an
    // id longer than HouseAdLimits::kMaxSlotIdBytes is cut and given a hash of the whole id.
    // Empty for an empty id: such an advert has no file.
    static std::string SafeStem(const std::string& slotId);
    // slotId + updateTime + ".png" and slotId + ".mp4", encoded; empty when the id is empty.
    static std::string PictureName(const std::string& slotId, std::int32_t updateTime);
    static std::string VideoName(const std::string& slotId);

    // Writes to a temporary name beside the file and renames it over the file, so a crash never
    // leaves half a file under the real name. Creates the folder. False with a reason on failure.
    static bool WriteAtomically(engine::FileSystem& files, const std::string& path,
                                const void* data, std::size_t size, std::string* error = nullptr);
    // The one reader of cached pictures, the house adverts' and the more-games tiles': null when
    // nothing is kept at path; otherwise the picture, read through the file port with the
    // picture cap and decoded only when it is shown, refused below minSide on a side.
    static std::shared_ptr<engine::PictureAsset> CachedPicture(engine::FileSystem& files,
                                                               const std::string& path,
                                                               int minSide = 1);
    // The whole file, or nothing when it is missing, unreadable or longer than maxBytes.
    static std::optional<std::vector<std::uint8_t>> Read(engine::FileSystem& files,
                                                         const std::string& path,
                                                         std::size_t maxBytes,
                                                         std::string* error = nullptr);
};

}  // namespace promo
