// Memory and worst frame of the pictures the game takes from outside, with every picture decoded
// whole on arrival and kept (as the game did before its picture memory), and through the picture
// memory (decoded in the background while shown, at the size shown, within its budget).
//
//   picture_bench SCENARIO MODE [FOLDER]
//   SCENARIO: tiles (64 more-games tiles, 4096x4096 PNGs), cache2000 / cache10000 (cached adverts
//   at the next start), large31 (31 cached 4096x4096 pictures); MODE: before | after.
// Each run is one process, so its peak resident memory is its own. bench/picture-memory.sh runs
// them all.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/FalseWarnings.h"
#include "engine/Picture.h"
#include "engine/PictureAsset.h"
#include "engine/PictureMemory.h"
#include "engine/WorkerThreads.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

double PeakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// A picture with a little structure, so its PNG is small but not trivial.
Bytes MakePng(int w, int h, int seed) {
    engine::Picture p;
    p.width = w;
    p.height = h;
    p.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* px = &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                static_cast<std::size_t>(x)) *
                               4u];
            px[0] = static_cast<std::uint8_t>(seed * 37 + (y / 256) * 40);
            px[1] = static_cast<std::uint8_t>((x / 256) * 30);
            px[2] = 120;
            px[3] = 255;
        }
    return p.EncodePng();
}

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct Scenario {
    int count;
    int side;           // of each picture
    bool files;         // cached files at the next start, or downloaded bytes
    int visible;        // displays on screen at once
    int boxW, boxH;     // where each is drawn, in pixels
    int framesPerStep;  // how long the screen stays before the next pictures come into view
};

Scenario Pick(const std::string& name) {
    if (name == "tiles") return {64, 4096, false, 12, 230, 230, 20};
    if (name == "cache2000") return {2000, 400, true, 2, 480, 200, 30};
    if (name == "cache10000") return {10000, 400, true, 2, 480, 200, 30};
    return {31, 4096, true, 2, 480, 200, 30};  // large31
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: picture_bench tiles|cache2000|cache10000|large31 before|after [FOLDER]\n");
        return 2;
    }
    const std::string name = argv[1], mode = argv[2];
    const fs::path folder =
        argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / ("picture-bench-" + name);
    const Scenario s = Pick(name);

    // The input: files written once and reused, or encoded bytes as the host sends them.
    std::vector<std::string> paths;
    std::vector<Bytes> downloads;
    fs::create_directories(folder);
    for (int i = 0; i < s.count; ++i) {
        SKYPAW_FALSE_RESTRICT_WARNING_OFF
        const std::string path = (folder / ("p" + std::to_string(i) + ".png")).string();
        SKYPAW_FALSE_RESTRICT_WARNING_ON
        if (s.files) {
            if (!fs::exists(path)) {
                Bytes png = MakePng(s.side, s.side, i);
                std::ofstream(path, std::ios::binary)
                    .write(reinterpret_cast<const char*>(png.data()),
                           static_cast<std::streamsize>(png.size()));
            }
            paths.push_back(path);
        } else {
            downloads.push_back(MakePng(s.side, s.side, i));
        }
    }
    const std::size_t encoded =
        s.files ? static_cast<std::size_t>(fs::file_size(paths[0])) : downloads[0].size();
    const double baseMiB = PeakMiB();

    double worstMs = 0, loadMs = 0;
    const int steps = std::min(s.count, 64) / std::max(1, s.visible) + 1;
    std::size_t held = 0;
    if (mode == "before") {
        // Every picture decoded whole as it arrives, on the main thread, and kept.
        std::vector<std::shared_ptr<const engine::Picture>> kept;
        const auto t0 = Clock::now();
        for (int i = 0; i < s.count; ++i) {
            Bytes bytes = s.files ? ReadAll(paths[static_cast<std::size_t>(i)])
                                  : downloads[static_cast<std::size_t>(i)];
            if (auto p = engine::Picture::Decode(bytes.data(), bytes.size()))
                kept.push_back(std::make_shared<const engine::Picture>(std::move(*p)));
        }
        loadMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        worstMs = loadMs;  // it all happens in one frame
        for (auto& k : kept) held += k->bytes();
    } else {
        engine::WorkerThreads work(2);
        engine::PictureMemory memory(work);
        std::vector<std::shared_ptr<engine::PictureAsset>> assets;
        const auto t0 = Clock::now();
        for (int i = 0; i < s.count; ++i) {
            if (s.files) {
                const std::string path = paths[static_cast<std::size_t>(i)];
                std::error_code ec;
                if (!fs::is_regular_file(path, ec)) continue;  // the load's one look at the disk
                assets.push_back(engine::PictureAsset::FromSource(path, [path](std::string*) {
                    return std::make_shared<const Bytes>(ReadAll(path));
                }));
            } else {
                assets.push_back(
                    engine::PictureAsset::FromBytes(downloads[static_cast<std::size_t>(i)]));
            }
        }
        loadMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        worstMs = loadMs;
        // The screen at 60 frames a second: a few displays, the next pictures coming into view.
        for (int step = 0; step < steps; ++step)
            for (int f = 0; f < s.framesPerStep; ++f) {
                const auto f0 = Clock::now();
                for (int v = 0; v < s.visible; ++v) {
                    const std::size_t k =
                        static_cast<std::size_t>((step * s.visible + v) % s.count);
                    memory.Show(assets[k], s.boxW, s.boxH);
                }
                work.Pump();
                memory.Pump();
                worstMs = std::max(
                    worstMs, std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
                std::this_thread::sleep_for(std::chrono::microseconds(16667));
            }
        while (work.pending() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            work.Pump();
        }
        held = memory.held();
    }
    std::printf(
        "%-10s %-6s pictures=%d of %dx%d (%zu KB encoded)  load_ms=%.1f  worst_frame_ms=%.1f  "
        "decoded_held_MiB=%.1f  peak_rss_MiB=%.1f (inputs alone %.1f)\n",
        name.c_str(), mode.c_str(), s.count, s.side, s.side, encoded / 1024, loadMs, worstMs,
        static_cast<double>(held) / (1024.0 * 1024.0), PeakMiB(), baseMiB);
    return 0;
}
