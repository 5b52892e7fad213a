#include "engine/Picture.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/ports/FileSystem.h"

// Static so another translation unit can carry its own copy of stb without clashing symbols.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
// Pictures come from the network: no decoder we do not need gets to see them.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
// The decoder's state is allocated unzeroed and some damaged files make it read fields they never
// set: zeroed, such a read is at least the same every time and never stale heap.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(pointer, size) std::realloc(pointer, size)
#define STBI_FREE(pointer) std::free(pointer)
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace engine {

namespace {

std::optional<Picture> Fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return std::nullopt;
}

bool HasValidPixels(const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0) return false;
    if (picture.width > INT_MAX / 4 / picture.height) return false;
    return picture.rgba.size() ==
           static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4u;
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// stb stops reading at IEND and fills missing JPEG data with zeros, so a cut-off file could
// decode into a half-grey picture. Both formats are checked for a complete end first.
bool PngIsComplete(const std::uint8_t* data, std::size_t size) {
    std::size_t pos = 8;  // after the signature
    while (size - pos >= 12) {
        const std::size_t length = BigEndian32(data + pos);
        if (length > size - pos - 12) return false;
        const bool end = std::memcmp(data + pos + 4, "IEND", 4) == 0;
        pos += 12 + length;
        if (end) return true;
    }
    return false;
}

bool JpegIsComplete(const std::uint8_t* data, std::size_t size) {
    // Scan data never holds a bare 0xFF marker, so the image is whole when an end-of-image
    // marker follows the last start-of-scan (an earlier one may belong to an embedded thumbnail).
    std::size_t lastScan = 0, lastEnd = 0;
    for (std::size_t i = 0; i + 1 < size; ++i) {
        if (data[i] != 0xFF) continue;
        if (data[i + 1] == 0xDA) lastScan = i + 1;
        if (data[i + 1] == 0xD9) lastEnd = i + 1;
    }
    return lastEnd > lastScan;
}

// This stb's JPEG reader trusts the Huffman tables: code counts adding up to more than 256 codes
// write past its tables, and a scan that names a table no segment defined makes it search a table
// it never built, reading past its end. Walk the segments (and the scans between them) and refuse
// such a file.
// A scan header: the component count, a selector and a table byte per component, then the spectral
// start, its end and the approximation bits. Like the reader, a progressive scan decodes with the
// DC table only in a first DC pass and with the AC table only in an AC pass.
bool ScanTablesAreDefined(const std::uint8_t* header, std::size_t size, bool progressive,
                          unsigned dcTables, unsigned acTables) {
    if (size < 1) return false;
    const std::size_t components = header[0];
    if (size < 1 + 2 * components + 3) return false;
    const std::uint8_t spectralStart = header[1 + 2 * components];
    const std::uint8_t approximationHigh = header[1 + 2 * components + 2] >> 4;
    const bool usesDc = !progressive || (spectralStart == 0 && approximationHigh == 0);
    const bool usesAc = !progressive || spectralStart != 0;
    for (std::size_t c = 0; c < components; ++c) {
        const std::uint8_t tables = header[2 + 2 * c];
        const unsigned dc = tables >> 4, ac = tables & 15u;
        if (usesDc && (dc > 3 || !(dcTables >> dc & 1u))) return false;
        if (usesAc && (ac > 3 || !(acTables >> ac & 1u))) return false;
    }
    return true;
}

bool JpegTablesAreSafe(const std::uint8_t* data, std::size_t size) {
    // The reader takes any run of fill bytes before the start marker.
    std::size_t pos = 0;
    while (pos < size && data[pos] == 0xFF) ++pos;
    if (pos == 0 || pos >= size || data[pos] != 0xD8) return true;  // not read as a JPEG at all
    ++pos;
    // Bit t of a mask: table t of that class is defined.
    unsigned dcTables = 0, acTables = 0;
    bool progressive = false;
    while (pos + 1 < size) {
        if (data[pos] != 0xFF) return false;
        const std::uint8_t marker = data[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD9) return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        if (pos + 3 >= size) return false;
        const std::size_t length = (static_cast<std::size_t>(data[pos + 2]) << 8) | data[pos + 3];
        if (length < 2 || pos + 2 + length > size) return false;
        const std::size_t end = pos + 2 + length;
        if (marker == 0xC2) progressive = true;
        if (marker == 0xC4) {
            for (std::size_t t = pos + 4; t < end;) {
                if (t + 17 > end) return false;
                std::size_t codes = 0;
                for (int i = 1; i <= 16; ++i) codes += data[t + static_cast<std::size_t>(i)];
                if (codes > 256) return false;
                const unsigned tableClass = data[t] >> 4, id = data[t] & 15u;
                if (tableClass > 1 || id > 3) return false;
                (tableClass == 0 ? dcTables : acTables) |= 1u << id;
                t += 17 + codes;
            }
        }
        if (marker == 0xDA &&
            !ScanTablesAreDefined(data + pos + 4, length - 2, progressive, dcTables, acTables))
            return false;
        pos = end;
        if (marker == 0xDA) {
            // Entropy-coded data runs to the next marker that is neither a stuffed byte nor a
            // restart.
            while (pos + 1 < size && !(data[pos] == 0xFF && data[pos + 1] != 0x00 &&
                                       !(data[pos + 1] >= 0xD0 && data[pos + 1] <= 0xD7)))
                ++pos;
        }
    }
    return true;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0xFFFFFFFFu) {
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

void PutBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A palette picture may use indices past the end of its palette, and this stb then reads
// palette entries it never set (stack memory) into the pixels. Such a file gets a palette with an
// entry for every index its bit depth can name, the missing ones opaque black (as other readers
// pad it); nullopt when the palette is already whole or the file has none (the usual case).
std::optional<std::vector<std::uint8_t>> WithWholePalette(const std::uint8_t* data,
                                                          std::size_t size) {
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, kPng, 8) != 0) return std::nullopt;
    std::size_t entries = 0;  // the palette the bit depth calls for; 0 until IHDR says
    for (std::size_t pos = 8; size - pos >= 12;) {
        const std::size_t length = BigEndian32(data + pos);
        if (length > size - pos - 12) return std::nullopt;
        const std::uint8_t* type = data + pos + 4;
        const std::uint8_t* body = data + pos + 8;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 10) {
            const unsigned depth = body[8], colour = body[9];
            if (colour != 3 || depth == 0 || depth > 8) return std::nullopt;
            entries = std::size_t{1} << depth;
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            if (entries == 0 || length % 3 != 0 || length / 3 >= entries) return std::nullopt;
            std::vector<std::uint8_t> out(data, data + pos);
            PutBigEndian32(out, static_cast<std::uint32_t>(entries * 3));
            const std::size_t start = out.size();
            out.insert(out.end(), type, type + 4);
            out.insert(out.end(), body, body + length);
            out.resize(start + 4 + entries * 3, 0);
            PutBigEndian32(out, ~Crc32(out.data() + start, out.size() - start));
            out.insert(out.end(), body + length + 4, data + size);
            return out;
        } else if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) {
            return std::nullopt;  // no palette before the pixels: stb refuses the file itself
        }
        pos += 12 + length;
    }
    return std::nullopt;
}

bool IsComplete(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return PngIsComplete(data, size);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return JpegIsComplete(data, size);
    return true;  // not a format we read; stb refuses it below
}

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

struct WorkAllowance {
    std::mutex mutex;
    std::condition_variable freed;
    std::size_t used = 0;
};

WorkAllowance& Allowance() {
    static WorkAllowance allowance;
    return allowance;
}

thread_local int t_workHeld = 0;

}  // namespace

Picture::Work::Work(std::size_t pixelBytes) {
    if (t_workHeld++ > 0) return;
    bytes_ = std::max<std::size_t>(pixelBytes, 1);
    WorkAllowance& a = Allowance();
    std::unique_lock lock(a.mutex);
    a.freed.wait(lock, [&] { return a.used == 0 || a.used + bytes_ <= kWorkAllowanceBytes; });
    a.used += bytes_;
}

Picture::Work::~Work() {
    --t_workHeld;
    if (bytes_ == 0) return;
    WorkAllowance& a = Allowance();
    {
        std::lock_guard lock(a.mutex);
        a.used -= bytes_;
    }
    a.freed.notify_all();
}

std::size_t Picture::WorkInProgressBytes() {
    std::lock_guard lock(Allowance().mutex);
    return Allowance().used;
}

std::optional<Picture> Picture::Decode(const std::uint8_t* data, std::size_t size,
                                       std::string* error) {
    if (!data || size == 0) return Fail(error, "no picture data");
    if (size > static_cast<std::size_t>(INT_MAX)) return Fail(error, "picture data too large");
    const int length = static_cast<int>(size);

    if (!IsComplete(data, size)) return Fail(error, "picture data is truncated");
    if (!JpegTablesAreSafe(data, size)) return Fail(error, "damaged JPEG tables");
    const auto claimed = Probe(data, size, error);
    if (!claimed) return std::nullopt;
    const Work work(static_cast<std::size_t>(claimed->width) *
                    static_cast<std::size_t>(claimed->height) * 4u);
    const auto padded = WithWholePalette(data, size);
    if (padded && padded->size() > static_cast<std::size_t>(INT_MAX))
        return Fail(error, "picture data too large");
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = padded
                          ? stbi_load_from_memory(padded->data(), static_cast<int>(padded->size()),
                                                  &width, &height, &channels, 4)
                          : stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (!pixels) return Fail(error, std::string("cannot decode picture: ") + stbi_failure_reason());
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.assign(
        pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    stbi_image_free(pixels);
    return picture;
}

std::optional<Picture::Size> Picture::Probe(const std::uint8_t* data, std::size_t size,
                                            std::string* error) {
    auto fail = [error](std::string reason) -> std::optional<Size> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    if (!data || size == 0) return fail("no picture data");
    if (size > static_cast<std::size_t>(INT_MAX)) return fail("picture data too large");
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels))
        return fail(std::string("not a picture: ") + stbi_failure_reason());
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        static_cast<long>(width) * height > kMaxPixels)
        return fail("picture too large: " + std::to_string(width) + "x" + std::to_string(height) +
                    " (at most " + std::to_string(kMaxSide) + " a side and " +
                    std::to_string(kMaxPixels) + " pixels)");
    return Size{width, height};
}

Picture Picture::ScaledToFit(Picture picture, int maxWidth, int maxHeight) {
    const int w = picture.width, h = picture.height;
    if (!HasValidPixels(picture) || maxWidth <= 0 || maxHeight <= 0 ||
        (w <= maxWidth && h <= maxHeight))
        return picture;
    const double k =
        std::min(static_cast<double>(maxWidth) / w, static_cast<double>(maxHeight) / h);
    const int nw = std::clamp(static_cast<int>(w * k), 1, maxWidth);
    const int nh = std::clamp(static_cast<int>(h * k), 1, maxHeight);
    Picture out;
    out.width = nw;
    out.height = nh;
    out.rgba.resize(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh) * 4u);
    // Each new pixel averages the block of old ones it covers; blocks tile the picture exactly.
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(nw) * 4u);
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(nw));
    std::vector<int> column(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x)
        column[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long long>(x) * nw / w);
    int y = 0;
    for (int ny = 0; ny < nh; ++ny) {
        const int yEnd = static_cast<int>(static_cast<long long>(ny + 1) * h / nh);
        std::fill(sums.begin(), sums.end(), std::uint64_t{0});
        std::fill(counts.begin(), counts.end(), 0u);
        for (; y < yEnd; ++y) {
            const std::uint8_t* row = picture.rgba.data() + static_cast<std::size_t>(y) *
                                                                static_cast<std::size_t>(w) * 4u;
            for (int x = 0; x < w; ++x) {
                const std::size_t c = static_cast<std::size_t>(column[static_cast<std::size_t>(x)]);
                const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4u;
                for (std::size_t i = 0; i < 4; ++i) sums[c * 4u + i] += p[i];
                ++counts[c];
            }
        }
        std::uint8_t* outRow =
            out.rgba.data() + static_cast<std::size_t>(ny) * static_cast<std::size_t>(nw) * 4u;
        for (std::size_t c = 0; c < static_cast<std::size_t>(nw); ++c) {
            const std::uint64_t n = std::max<std::uint64_t>(counts[c], 1u);
            for (std::size_t i = 0; i < 4; ++i)
                outRow[c * 4u + i] = static_cast<std::uint8_t>((sums[c * 4u + i] + n / 2) / n);
        }
    }
    return out;
}

std::vector<std::uint8_t> Picture::EncodePng() const {
    std::vector<std::uint8_t> out;
    if (!HasValidPixels(*this)) return out;
    if (!stbi_write_png_to_func(&AppendBytes, &out, width, height, 4, rgba.data(), width * 4))
        out.clear();
    return out;
}

bool Picture::SavePng(const std::string& path, FileSystem& files) const {
    const std::vector<std::uint8_t> png = EncodePng();
    if (png.empty()) return false;
    std::string why;
    return files.WriteAtomically(path, png.data(), png.size(), why);
}

}  // namespace engine
