// skypaw-icons DIR: draws the web page's icons into DIR (the web build runs it): icon-192.png,
// icon-512.png, icon-maskable-512.png, apple-touch-icon.png and favicon.ico.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "content/scenes/Scenes.h"
#include "engine/Resources.h"
#include "platform/posix/PosixFileSystem.h"
#include "tools/icons/IconArt.h"

namespace {

// A path that cannot be opened leaves the stream failed, so the write does nothing and good()
// reports it. Empty bytes count as a failure too, although the file has been created by then.
bool Save(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return bytes.size() > 0 && out.good();
}

// An ICO file holding one PNG, as every browser reads it.
std::vector<std::uint8_t> Ico(const std::vector<std::uint8_t>& png, int side) {
    // The directory entry stores the length in 32 bits, low byte first: 1000 bytes become 232, 3,
    // 0, 0.
    const auto size = static_cast<std::uint32_t>(png.size());
    // Six bytes of file header and sixteen of directory entry make the 22 given as the image's
    // offset; a second image would move it. Width and height have one byte each, so 32 is stored
    // as it is, while 256 would wrap to 0, which the format reads as 256.
    std::vector<std::uint8_t> ico = {0,
                                     0,
                                     1,
                                     0,
                                     1,
                                     0,  // reserved, type icon, one image
                                     static_cast<std::uint8_t>(side),
                                     static_cast<std::uint8_t>(side),
                                     0,
                                     0,
                                     1,
                                     0,
                                     32,
                                     0,  // no palette, one plane, 32 bits
                                     static_cast<std::uint8_t>(size),
                                     static_cast<std::uint8_t>(size >> 8),
                                     static_cast<std::uint8_t>(size >> 16),
                                     static_cast<std::uint8_t>(size >> 24),
                                     22,
                                     0,
                                     0,
                                     0};  // the image starts after this header
    ico.insert(ico.end(), png.begin(), png.end());
    return ico;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: skypaw-icons DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // With an error code the call does not throw; a directory that cannot be made shows up as the
    // first failed Save.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The loader reads through this object, so it is handed over before LoadDesignerData, and as a
    // local of main it lasts through all the drawing.
    platform::PosixFileSystem files;  // the designer data is read without an engine
    engine::Resources::UseFiles(&files);
    content::LoadDesignerData();
    using Shape = tools::IconArt::Shape;
    const struct {
        const char* name;
        int side;
        Shape shape;
    } icons[] = {{"icon-192.png", 192, Shape::Rounded},
                 {"icon-512.png", 512, Shape::Rounded},
                 {"icon-maskable-512.png", 512, Shape::FullBleed},
                 {"apple-touch-icon.png", 180, Shape::FullBleed}};
    // The first failure ends the program with 1, leaving the icons already written in place; wrong
    // usage gives 2.
    for (const auto& icon : icons)
        if (!Save(dir / icon.name, tools::IconArt::Draw(icon.side, icon.shape).EncodePng())) {
            std::cerr << "skypaw-icons: cannot write " << (dir / icon.name).string() << "\n";
            return 1;
        }
    // The side passed to Ico must match the one drawn, as the header repeats it.
    if (!Save(dir / "favicon.ico", Ico(tools::IconArt::Draw(32, Shape::Rounded).EncodePng(), 32))) {
        std::cerr << "skypaw-icons: cannot write the favicon\n";
        return 1;
    }
    return 0;
}
