#include "engine/VideoContainer.h"

#include <cstring>

namespace engine {

namespace {

struct Box {
    char type[5] = {};
    const std::uint8_t* body = nullptr;
    std::size_t bodySize = 0;
};

std::uint64_t BigEndian(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// The box at data[pos], or false when its header or its size does not fit in size.
bool ReadBox(const std::uint8_t* data, std::size_t size, std::size_t pos, Box& box,
             std::size_t& next) {
    if (size - pos < 8) return false;
    std::uint64_t length = BigEndian(data + pos, 4);
    std::size_t header = 8;
    if (length == 1) {  // a 64-bit size follows the type
        if (size - pos < 16) return false;
        length = BigEndian(data + pos + 8, 8);
        header = 16;
    } else if (length == 0) {  // runs to the end
        length = size - pos;
    }
    if (length < header || length > size - pos) return false;
    std::memcpy(box.type, data + pos + 4, 4);
    box.body = data + pos + header;
    box.bodySize = static_cast<std::size_t>(length) - header;
    next = pos + static_cast<std::size_t>(length);
    return true;
}

bool Is(const Box& box, const char* type) { return std::memcmp(box.type, type, 4) == 0; }

// Calls visit on each box of a container's body; false when the boxes do not fill it exactly.
template <typename Visit>
bool ForEachBox(const std::uint8_t* data, std::size_t size, Visit visit) {
    for (std::size_t pos = 0; pos < size;) {
        Box box;
        if (!ReadBox(data, size, pos, box, pos)) return false;
        visit(box);
    }
    return true;
}

bool HasVideoHandler(const Box& media) {
    bool video = false;
    ForEachBox(media.body, media.bodySize, [&](const Box& box) {
        // A full box: version and flags, a pre-defined word, then the handler type.
        if (Is(box, "hdlr") && box.bodySize >= 12 && std::memcmp(box.body + 8, "vide", 4) == 0)
            video = true;
    });
    return video;
}

bool HasVideoTrack(const Box& movie) {
    bool video = false;
    ForEachBox(movie.body, movie.bodySize, [&](const Box& track) {
        if (!Is(track, "trak")) return;
        ForEachBox(track.body, track.bodySize, [&](const Box& media) {
            if (Is(media, "mdia") && HasVideoHandler(media)) video = true;
        });
    });
    return video;
}

bool Fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

}  // namespace

bool VideoContainer::IsPlayableMp4(const std::uint8_t* data, std::size_t size, std::string* error) {
    if (!data || size == 0) return Fail(error, "no video data");
    Box first;
    std::size_t next = 0;
    if (!ReadBox(data, size, 0, first, next) || !Is(first, "ftyp"))
        return Fail(error, "not an MP4 file");
    bool video = false, media = false;
    if (!ForEachBox(data, size, [&](const Box& box) {
            if (Is(box, "moov") && HasVideoTrack(box)) video = true;
            if (Is(box, "mdat") || Is(box, "moof")) media = true;
        }))
        return Fail(error, "the MP4 file is cut off or damaged");
    if (!video) return Fail(error, "the MP4 file holds no video track");
    if (!media) return Fail(error, "the MP4 file holds no media data");
    return true;
}

}  // namespace engine
