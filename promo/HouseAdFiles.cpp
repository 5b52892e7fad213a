#include "promo/HouseAdFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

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
    if (tooLong) {
        char hash[24];
        std::snprintf(hash, sizeof hash, "~%016llx",
                      static_cast<unsigned long long>(Fnv1a(slotId)));
        out += hash;
    }
    return out;
}

std::string HouseAdFiles::PictureName(const std::string& slotId, std::int32_t updateTime) {
    std::string stem = SafeStem(slotId);
    return stem.empty() ? std::string() : stem + std::to_string(updateTime) + ".png";
}

std::string HouseAdFiles::VideoName(const std::string& slotId) {
    std::string stem = SafeStem(slotId);
    return stem.empty() ? std::string() : stem + ".mp4";
}

bool HouseAdFiles::WriteAtomically(const std::string& path, const void* data, std::size_t size,
                                   std::string* error) {
    namespace fs = std::filesystem;
    static std::atomic<unsigned> serial{0};
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) return fail("cannot create " + target.parent_path().string() + ": " + ec.message());
    std::string temp = path + ".part" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return fail("cannot create " + temp + ": " + std::strerror(errno));
    const auto* p = static_cast<const char*>(data);
    std::size_t left = size;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string why = std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return fail("cannot write " + temp + ": " + why);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        return fail("cannot finish " + temp + ": " + why);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        return fail("cannot rename " + temp + " to " + path + ": " + why);
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> HouseAdFiles::Read(const std::string& path,
                                                            std::size_t maxBytes,
                                                            std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (error) *error = "not a file";
        return std::nullopt;
    }
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > maxBytes) {
        if (error)
            *error = ec ? ec.message() : "larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()))) {
        if (error) *error = "cannot read";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace promo
