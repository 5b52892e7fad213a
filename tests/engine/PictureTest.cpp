/*
 * Checks that pictures survive being written as PNG and read back, and that the decoder refuses
 * cut, random, oversized or inconsistent data with an error text. Outside the corpus test, which
 * reads a folder, inputs are built in memory: random pixels go through the PNG encoder or the JPEG
 * writer, and small PNG builders assemble chunks by hand when a test needs particular headers or
 * palettes. The damaged JPEG cases start from a stream that is first shown to decode and then
 * change chosen bytes, so a refusal can be put down to those bytes. Tests share no state, and the
 * fixed seeds give the same bytes on every run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "engine/Picture.h"
#include "platform/posix/PosixFileSystem.h"

// Only to produce JPEG input; the engine writes PNG alone.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

using engine::Picture;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Each byte is the low eight bits of one generator output, alpha included, so swapped channels or
// rows would show in a comparison. The same size and seed give the same picture.
Picture Noise(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (auto& byte : picture.rgba) byte = static_cast<std::uint8_t>(random());
    return picture;
}

// The writer hands over its output in pieces, so the callback appends each piece to the vector
// passed as context. The four channels describe the input layout; JPEG keeps no alpha, and the
// result is lossy, so callers check whether it decodes and not its pixels.
Bytes EncodeJpeg(const Picture& picture) {
    Bytes out;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::uint8_t*>(data);
            static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes,
                                                 bytes + size);
        },
        &out, picture.width, picture.height, 4, picture.rgba.data(), 90);
    return out;
}

// The CRC that PNG chunks carry, worked out bit by bit from the low end. The term 0u - (crc & 1u)
// is all ones when the low bit is set and zero otherwise, so the polynomial is mixed in only for a
// set bit. The start at all ones and the final inversion are part of the PNG definition.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Type must point to at least four characters. The length field counts the payload alone, while
// the CRC covers type and payload, which is why start is taken after the length has been written.
void AppendChunk(Bytes& png, const char* type, const Bytes& payload) {
    auto put32 = [&png](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    put32(static_cast<std::uint32_t>(payload.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), payload.begin(), payload.end());
    put32(Crc32(png.data() + start, png.size() - start));
}

// A well-formed PNG that only claims a size; it has no pixel data at all.
Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    // PNG stores its integers high byte first: 9000 is 0x2328 and becomes 00 00 23 28.
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<std::uint8_t>(v >> shift));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IEND", {});
    return png;
}

// An 8-bit palette PNG of one row whose pixels are the given indices, with the given palette
// (RGB triples); its pixel data in one stored (uncompressed) deflate block.
Bytes PalettePng(const Bytes& indices, const Bytes& palette) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto width = static_cast<std::uint32_t>(indices.size());
    Bytes header;
    for (std::uint32_t v : {width, 1u})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<std::uint8_t>(v >> shift));
    // Depth 8 and colour type 3: each pixel is one byte that indexes the PLTE chunk.
    header.insert(header.end(), {8, 3, 0, 0, 0});
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "PLTE", palette);
    Bytes row = {0};  // filter: none
    row.insert(row.end(), indices.begin(), indices.end());
    // A stored block has a 16-bit length, and the filter byte counts too, so at most 65534 indices
    // fit.
    const auto n = static_cast<std::uint16_t>(row.size());
    // Two bytes of zlib header, then 0x01 for a final stored block, then the length and its
    // complement, each low byte first. Eight indices make a row of 9 bytes, giving 09 00 F6 FF; a
    // decoder compares the two halves.
    Bytes z = {0x78,
               0x01,
               0x01,
               static_cast<std::uint8_t>(n),
               static_cast<std::uint8_t>(n >> 8),
               static_cast<std::uint8_t>(~n),
               static_cast<std::uint8_t>(~n >> 8)};
    z.insert(z.end(), row.begin(), row.end());
    // The Adler-32 checksum that closes a zlib stream, taken over the uncompressed row. The sum of
    // sums b fills the high half, and the whole goes out high byte first, unlike the block length
    // above.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : row) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    for (int shift = 24; shift >= 0; shift -= 8)
        z.push_back(static_cast<std::uint8_t>(((b << 16) | a) >> shift));
    AppendChunk(png, "IDAT", z);
    AppendChunk(png, "IEND", {});
    return png;
}

// Leaves a stretch of the stack below the caller full of a pattern, so a decoder that reads stack
// memory it never wrote meets the pattern rather than whatever zeros happen to be there.
[[gnu::noinline]] void SoilTheStack() {
    // Volatile keeps the writes from being dropped as unused, and staying out of line gives the
    // array a frame of its own, which is released on return and can be reused by the next call.
    volatile std::uint8_t soil[64 << 10];
    for (std::size_t i = 0; i < sizeof soil; ++i) soil[i] = 0xA5;
}

}  // namespace

// PNG is lossless, so the decoded bytes must equal the source exactly, alpha included. The saved
// file must also match the bytes EncodePng returns, so decoding those bytes covers the file as
// well.
TEST(PictureTest, PngRoundTripKeepsEveryPixel) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "picture-test-roundtrip.png";
    for (auto [width, height] :
         {std::pair{1, 1}, std::pair{3, 2}, std::pair{17, 5}, std::pair{64, 64}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // The seed depends on the size, 95 for 3x2 and 532 for 17x5, so each size gets different
        // pixels.
        const Picture original = Noise(width, height, static_cast<unsigned>(width * 31 + height));
        const Bytes png = original.EncodePng();
        ASSERT_FALSE(png.empty());

        platform::PosixFileSystem files;
        ASSERT_TRUE(original.SavePng(file.string(), files));
        std::ifstream in(file, std::ios::binary);
        const Bytes saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(saved, png);

        std::string error;
        const auto decoded = Picture::Decode(png.data(), png.size(), &error);
        ASSERT_TRUE(decoded.has_value()) << error;
        EXPECT_EQ(decoded->width, width);
        EXPECT_EQ(decoded->height, height);
        EXPECT_EQ(decoded->rgba, original.rgba);
    }
    std::filesystem::remove(file);
}

// A 4x4 picture needs 64 bytes, and removing one leaves 63. Such a mismatch and a default picture
// both give an empty result, which is how EncodePng reports failure.
TEST(PictureTest, InconsistentPictureDoesNotEncode) {
    Picture picture = Noise(4, 4, 1);
    picture.rgba.pop_back();
    EXPECT_TRUE(picture.EncodePng().empty());
    EXPECT_TRUE(Picture{}.EncodePng().empty());
}

TEST(PictureTest, TruncatedDataFails) {
    const Picture source = Noise(32, 32, 7);
    const Bytes png = source.EncodePng();
    const Bytes jpeg = EncodeJpeg(source);
    ASSERT_TRUE(Picture::Decode(jpeg.data(), jpeg.size()).has_value())
        << "the uncut JPEG must decode";

    // Data is a reference, so the table holds no copies; png and jpeg must outlive it. Keep is how
    // many leading bytes the decoder gets.
    struct Case {
        const char* name;
        const Bytes& data;
        std::size_t keep;
    };
    // Twenty bytes end after the width in the header chunk: 8 of signature, 8 of length and type,
    // 4 of width. An empty end chunk takes 12 bytes, and the JPEG end marker takes 2, so those
    // cases lose nothing but the ending and must still fail.
    const Case cases[] = {
        {"png signature only", png, 8},
        {"png mid header", png, 20},
        {"png half", png, png.size() / 2},
        {"png without end chunk", png, png.size() - 12},
        {"png missing last byte", png, png.size() - 1},
        {"jpeg half", jpeg, jpeg.size() / 2},
        {"jpeg missing end marker", jpeg, jpeg.size() - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Picture::Decode(c.data.data(), c.keep, &error).has_value());
        EXPECT_NE(error, "");
    }
}

TEST(PictureTest, RandomBytesFail) {
    // One generator runs through all sizes, so changing the list or its order changes the data of
    // the later cases.
    std::mt19937 random(99);
    const Bytes pngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (std::size_t size : {1u, 7u, 100u, 4096u}) {
        for (bool withSignature : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + (withSignature ? " after a PNG signature" : ""));
            Bytes data = withSignature ? pngSignature : Bytes{};
            for (std::size_t i = 0; i < size; ++i)
                data.push_back(static_cast<std::uint8_t>(random()));
            std::string error;
            EXPECT_FALSE(Picture::Decode(data.data(), data.size(), &error).has_value());
            EXPECT_NE(error, "");
        }
    }
    // Null data of size zero must be turned down with a reason as well, not read.
    std::string error;
    EXPECT_FALSE(Picture::Decode(nullptr, 0, &error).has_value());
    EXPECT_NE(error, "");
}

TEST(PictureTest, PicturesOverTheSizeLimitAreRefusedBeforeDecoding) {
    struct Case {
        const char* name;
        Bytes data;
        const char* refusal;  // the size the error names; nullptr when accepted
    };
    // The limit is inclusive: a side of kMaxSide decodes. The header-only files hold no pixels, so
    // an error that names their size, and not missing data, shows that the check needs the header
    // alone. 8000x8000 passes the side limit but asks for 64,000,000 pixels.
    const Case cases[] = {
        {"8192x1 picture", Noise(Picture::kMaxSide, 1, 3).EncodePng(), nullptr},
        {"9000x1 picture", Noise(9000, 1, 4).EncodePng(), "9000x1"},
        {"1x9000 picture", Noise(1, 9000, 5).EncodePng(), "1x9000"},
        {"header claiming 9000x9000", PngHeaderOnly(9000, 9000), "9000x9000"},
        {"header claiming 8000x8000: sides allowed, area too large", PngHeaderOnly(8000, 8000),
         "8000x8000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto decoded = Picture::Decode(c.data.data(), c.data.size(), &error);
        EXPECT_EQ(decoded.has_value(), c.refusal == nullptr) << error;
        if (c.refusal) {
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        }
    }
}

TEST(PictureTest, JpegWithOverfullHuffmanTableIsRefused) {
    const Bytes jpeg = EncodeJpeg(Noise(16, 16, 3));
    ASSERT_TRUE(Picture::Decode(jpeg.data(), jpeg.size()).has_value());
    // Make the first Huffman table claim 16 x 255 codes: far more than a table can hold.
    Bytes bad = jpeg;
    std::size_t dht = 0;
    for (std::size_t i = 2; i + 1 < bad.size(); ++i)
        if (bad[i] == 0xFF && bad[i + 1] == 0xC4) {
            dht = i;
            break;
        }
    ASSERT_NE(dht, 0u);
    // After the two marker bytes and two length bytes comes the table's id at dht + 4, then
    // sixteen counts, one per code length, at dht + 5 to dht + 20. Raising them all to 255 claims
    // 4080 codes.
    for (int k = 1; k <= 16; ++k) bad[dht + 4 + static_cast<std::size_t>(k)] = 0xFF;
    std::string error;
    EXPECT_FALSE(Picture::Decode(bad.data(), bad.size(), &error).has_value());
    EXPECT_EQ(error, "damaged JPEG tables");
}

namespace {

// Where the first segment with this marker starts (its 0xFF), or 0.
std::size_t FindMarker(const Bytes& jpeg, std::uint8_t marker) {
    // The search starts behind the two-byte start marker, so 0 can never be a real hit and is free
    // to mean not found. It compares byte pairs and does not step from segment to segment.
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i;
    return 0;
}

}  // namespace

TEST(PictureTest, JpegNamingAnUndefinedHuffmanTableIsRefused) {
    // The writer defines DC and AC tables 0 and 1 in one segment, luma on 0 and chroma on 1, and
    // writes one scan of three components.
    const Bytes jpeg = EncodeJpeg(Noise(16, 16, 5));
    ASSERT_TRUE(Picture::Decode(jpeg.data(), jpeg.size()).has_value());
    const std::size_t scan = FindMarker(jpeg, 0xDA), tables = FindMarker(jpeg, 0xC4);
    ASSERT_NE(scan, 0u);
    ASSERT_NE(tables, 0u);
    ASSERT_EQ(jpeg[scan + 4], 3u) << "three components in the scan";
    // Behind the component count each component takes two bytes, its id and its table choice. The
    // first choice is therefore at scan + 6 and the third at scan + 10. The high half of that byte
    // picks the DC table, the low half the AC table.
    const std::size_t lumaTables = scan + 6, chromaTables = scan + 10;
    const std::size_t firstTableId = tables + 4;
    // A table is one id byte, 16 counts and its codes, so the next id follows 1 + 16 + 12 = 29
    // bytes later.
    const std::size_t secondTableId = firstTableId + 17 + 12;  // after the 12 DC codes of table 0

    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t value;
    };
    // The same value reads differently by place. In the scan 0x12 means DC table 1 and AC table 2;
    // in a table's id the high half is the class, so 0x12 there defines AC table 2 and 0x20 names
    // a class other than DC (0) or AC (1).
    const Case cases[] = {
        {"luma on DC and AC table 2, never defined", lumaTables, 0x22},
        {"luma on DC table 3, never defined", lumaTables, 0x30},
        {"chroma on AC table 2, never defined", chromaTables, 0x12},
        {"luma AC table 0 defined as AC table 2 instead", secondTableId, 0x12},
        {"luma DC table 0 defined as DC table 3 instead", firstTableId, 0x03},
        {"a table of class 2", firstTableId, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bad = jpeg;
        bad[c.at] = c.value;
        std::string error;
        EXPECT_FALSE(Picture::Decode(bad.data(), bad.size(), &error).has_value());
        EXPECT_EQ(error, "damaged JPEG tables");
    }

    // Tables named by a scan may be defined in any segment before it.
    Bytes moved = jpeg;
    // 0x11 picks DC and AC table 1, both defined. Only acceptance is checked, since the pixels
    // come out different.
    moved[lumaTables] = 0x11;
    EXPECT_TRUE(Picture::Decode(moved.data(), moved.size()).has_value())
        << "luma on the chroma tables is odd but sound";
}

TEST(PictureTest, TheCrashInputsOfThePictureFuzzerAreRefused) {
    int crashes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SKYPAW_PICTURE_CORPUS)) {
        const std::string name = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        SCOPED_TRACE(name);
        std::string error;
        const bool decoded = Picture::Decode(data.data(), data.size(), &error).has_value();
        // The file name decides what is expected: a name starting with crash_ must be refused with
        // this exact error, and any other file in the folder must decode. The count keeps an empty
        // folder from passing.
        if (name.rfind("crash_", 0) == 0) {
            ++crashes;
            EXPECT_FALSE(decoded);
            EXPECT_EQ(error, "damaged JPEG tables");
        } else {
            EXPECT_TRUE(decoded) << error;
        }
    }
    EXPECT_GT(crashes, 0) << "the corpus holds the crash inputs";
}

// Indices past the end of the palette read as opaque black, the same at every decode, and never
// as memory the file did not give.
TEST(PictureTest, PaletteIndicesPastThePaletteReadAsOpaqueBlack) {
    // The palette has two entries, so 2 is the first index past it and 255 the largest a byte can
    // hold. Valid indices stand at both ends to show that the pixels after the bad ones are still
    // right.
    const Bytes indices = {0, 1, 2, 7, 200, 255, 1, 0};
    const Bytes png = PalettePng(indices, {255, 0, 0, 0, 255, 0});  // red, green
    // Must stay directly before the decode, since another call in between could overwrite the
    // pattern.
    SoilTheStack();
    std::string error;
    const auto picture = Picture::Decode(png.data(), png.size(), &error);
    ASSERT_TRUE(picture) << error;
    ASSERT_EQ(picture->width, static_cast<int>(indices.size()));
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const std::uint8_t* p = &picture->rgba[i * 4];
        const Bytes expected = indices[i] == 0   ? Bytes{255, 0, 0, 255}
                               : indices[i] == 1 ? Bytes{0, 255, 0, 255}
                                                 : Bytes{0, 0, 0, 255};
        EXPECT_EQ(Bytes(p, p + 4), expected) << "pixel " << i << " (index " << +indices[i] << ")";
    }
}
