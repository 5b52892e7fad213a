#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileSystem;

struct Picture {  // 32-bit RGBA, rows top to bottom
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    // Downloaded pictures are untrusted: anything larger is refused before any pixel memory is
    // taken. A few kilobytes of compressed data can claim any size, so the area is bounded too (64
    // MB of pixels).
    static constexpr int kMaxSide = 8192;
    static constexpr long kMaxPixels = 4096L * 4096L;

    // nullopt for truncated or unknown data, a side over kMaxSide or an area over kMaxPixels;
    // the reason goes to error when given.
    // Waits its turn (see Work) when other large pictures are being decoded.
    static std::optional<Picture> Decode(const std::uint8_t* data, std::size_t size,
                                         std::string* error = nullptr);

    // A decoder holds about twice a picture's pixels for a moment, and encoding one about as much:
    // work on large pictures on several threads at once would add those up. A Work holds a share
    // of one allowance for the whole process (the pixels of the largest picture allowed) while it
    // lives; one that would pass it waits until the others end, and one larger than the whole
    // allowance runs alone. Work made on a thread that already holds one does not wait again.
    static constexpr std::size_t kWorkAllowanceBytes = static_cast<std::size_t>(kMaxPixels) * 4u;
    class Work {
      public:
        explicit Work(std::size_t pixelBytes);
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;

      private:
        std::size_t bytes_ = 0;  // 0: nested in another on this thread
    };
    static std::size_t WorkInProgressBytes();  // for tests
    // The size a picture's header claims, with the same limits as Decode; only the start of the
    // data is needed (a PNG's first 33 bytes). nullopt with the reason otherwise.
    struct Size {
        int width = 0, height = 0;
    };
    static std::optional<Size> Probe(const std::uint8_t* data, std::size_t size,
                                     std::string* error = nullptr);
    // The picture made no larger than maxWidth x maxHeight, its proportions kept (each side at
    // least one pixel), by averaging the pixels each new one covers; unchanged when it fits.
    static Picture ScaledToFit(Picture picture, int maxWidth, int maxHeight);
    std::size_t bytes() const { return rgba.size(); }
    std::vector<std::uint8_t> EncodePng() const;  // empty on failure
    // Written whole through the file port, replacing what had the name; false when it was not.
    bool SavePng(const std::string& path, FileSystem& files) const;
};

}  // namespace engine
