/*
 * Turns slot ids into file names that are safe inside one folder, and moves cached bytes to and
 * from disk through the engine's file port. Both name builders share one escaping step, and an
 * empty slot id gives an empty name, which callers must treat as "no file". Reads take a byte cap
 * from the caller, while a picture is only looked up at first and read later, through the same
 * capped read. No state is kept between calls.
 */
#include "promo/HouseAdFiles.h"

#include <cstdio>

#include "engine/PictureAsset.h"
#include "engine/ports/FileSystem.h"
#include "promo/HouseAdLimits.h"

namespace promo {

namespace {
std::uint64_t Fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}
bool Kept(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}
}  // namespace

// Escaping keeps separators and dots out of the name: "a/b" becomes "a%2Fb". Since '%' and '~' are
// escaped too, an id that already contains "%2F" cannot collide with one containing '/', nor a
// short id with a shortened one.
std::string HouseAdFiles::SafeStem(const std::string& slotId) {
    if (slotId.empty()) return {};
    const bool tooLong = slotId.size() > HouseAdLimits::kMaxSlotIdBytes;
    const std::string& part = tooLong ? slotId.substr(0, HouseAdLimits::kMaxSlotIdBytes) : slotId;
    std::string out;
    for (char ch : part) {
        const auto c = static_cast<unsigned char>(ch);
        if (Kept(c)) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    // The hash covers the whole id, so long ids that share their first kMaxSlotIdBytes bytes still
    // get different names. Changing the hash or the escaping orphans files already cached.
    if (tooLong) {
        char hash[24];
        std::snprintf(hash, sizeof hash, "~%016llx",
                      static_cast<unsigned long long>(Fnv1a(slotId)));
        out += hash;
    }
    return out;
}

// The stamp is part of the name, so slot "shop" with stamp 12 gives "shop12.png" and a new stamp
// misses the old picture.
std::string HouseAdFiles::PictureName(const std::string& slotId, std::int32_t updateTime) {
    std::string stem = SafeStem(slotId);
    return stem.empty() ? std::string() : stem + std::to_string(updateTime) + ".png";
}

std::string HouseAdFiles::VideoName(const std::string& slotId) {
    std::string stem = SafeStem(slotId);
    return stem.empty() ? std::string() : stem + ".mp4";
}

bool HouseAdFiles::WriteAtomically(engine::FileSystem& files, const std::string& path,
                                   const void* data, std::size_t size, std::string* error) {
    std::string why;
    const auto slash = path.find_last_of('/');
    // The parent folder must exist before the write, and a failure there skips it. A path with no
    // folder part, or directly under the root, needs none.
    const bool done = (slash == std::string::npos || slash == 0 ||
                       files.MakeFolder(path.substr(0, slash), why)) &&
                      files.WriteAtomically(path, data, size, why);
    if (!done && error) *error = why;
    return done;
}

std::optional<std::vector<std::uint8_t>> HouseAdFiles::Read(engine::FileSystem& files,
                                                            const std::string& path,
                                                            std::size_t maxBytes,
                                                            std::string* error) {
    std::string why;
    // The port reads neither the file nor a folder on its way through a link: a cache folder
    // swapped for a link would lead the reads out of the data folder.
    auto bytes = files.Read(path, maxBytes, why);
    if (!bytes && error) *error = why;
    return bytes;
}

std::shared_ptr<engine::PictureAsset> HouseAdFiles::CachedPicture(engine::FileSystem& files,
                                                                  const std::string& path,
                                                                  int minSide) {
    std::string why;
    if (path.empty()) return nullptr;
    const auto there = files.Stat(path, why);
    if (!there || there->kind != engine::FileSystem::Kind::File) return nullptr;
    // A file that does not decode when shown makes the asset Failed, which its owner reports.
    return engine::PictureAsset::FromSource(
        path,
        [path, &files](std::string* error) -> std::shared_ptr<const std::vector<std::uint8_t>> {
            auto bytes = Read(files, path, HouseAdLimits::kMaxPictureBytes, error);
            if (!bytes) return nullptr;
            return std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
        },
        minSide);
}

}  // namespace promo
