/*
 * Plays a video file through a video element that is not added to the page, and gives its pictures
 * to C++ on request. The constructor opens a player and keeps just its number; the element, blob
 * address, canvas and error text stay on the JavaScript side under that number. Browser callbacks
 * raise a frame counter, and a picture is copied only when the counter has moved since the last
 * copy. Pictures and texts cross over in malloc memory that the C++ side must free.
 */
#include "platform/web/WebVideo.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

// clang-format off
// Players live in Module.skypawVideos by number. The file is read from the data folder into a
// blob the element plays; nothing is fetched.
EM_JS(int, skypaw_video_open, (const char* path, int maxSide), {
    const videos = Module.skypawVideos || (Module.skypawVideos = {next : 1});
    const id = videos.next++;
    const entry = {error : "", frame : -1, taken : -1, canvas : null, url : null};
    videos[id] = entry;
    try {
        // The whole file is read into memory here; a missing file throws and ends in the catch
        // below.
        const bytes = FS.readFile(UTF8ToString(path));
        entry.url = URL.createObjectURL(new Blob([bytes], {
            type:
                "video/mp4"
        }));
    } catch (e) {
        // The number is returned even so: the error stays readable under it, and with no element
        // set no frame is ever given.
        entry.error = "cannot read the file";
        return id;
    }
    const video = document.createElement("video");
    video.muted = true;
    video.loop = true;
    video.playsInline = true;
    video.onerror = () => {
        const codes =
            [ "", "aborted", "network error", "cannot be decoded", "format not supported" ];
        entry.error = (video.error && codes[video.error.code]) || "does not play";
    };
    video.src = entry.url;
    entry.video = video;
    entry.maxSide = maxSide;
    const played = video.play();
    if (played && played.catch)
        played.catch(e => {
            if (!entry.error) entry.error = String(e.message || e);
        });
    const onFrame = () => {
        entry.frame++;
        if (video.requestVideoFrameCallback) video.requestVideoFrameCallback(onFrame);
    };
    if (video.requestVideoFrameCallback)
        video.requestVideoFrameCallback(onFrame);
    else
        video.ontimeupdate = onFrame;
    return id;
});

EM_JS(void, skypaw_video_close, (int id), {
    const entry = Module.skypawVideos && Module.skypawVideos[id];
    if (!entry) return;
    if (entry.video) {
        // Dropping the source and calling load() makes the element let go of the file before its
        // blob address is revoked.
        entry.video.pause();
        entry.video.removeAttribute("src");
        entry.video.load();
    }
    if (entry.url) URL.revokeObjectURL(entry.url);
    delete Module.skypawVideos[id];
});

EM_JS(char*, skypaw_video_error, (int id), {
    const entry = Module.skypawVideos && Module.skypawVideos[id];
    return entry && entry.error ? allocateUTF8(entry.error) : 0;
});

// Copies a new frame as RGBA into a buffer made with malloc: [width, height, pixels...].
EM_JS(int*, skypaw_video_frame, (int id), {
    const entry = Module.skypawVideos && Module.skypawVideos[id];
    if (!entry || entry.error || entry.frame === entry.taken) return 0;
    const video = entry.video;
    if (!video || video.readyState < 2 || !video.videoWidth) return 0;
    entry.taken = entry.frame;
    let w = video.videoWidth, h = video.videoHeight;
    const scale = Math.min(1, entry.maxSide / Math.max(w, h));
    w = Math.max(1, Math.round(w * scale));
    h = Math.max(1, Math.round(h * scale));
    if (!entry.canvas) entry.canvas = document.createElement("canvas");
    const canvas = entry.canvas;
    if (canvas.width !== w || canvas.height !== h) {
        // Setting a canvas size clears the canvas and resets its context, so it is done only when
        // the size changes.
        canvas.width = w;
        canvas.height = h;
    }
    const context = canvas.getContext("2d", {willReadFrequently : true});
    context.drawImage(video, 0, 0, w, h);
    const pixels = context.getImageData(0, 0, w, h).data;
    const out = _malloc(8 + pixels.length);
    if (!out) return 0;
    HEAP32[out >> 2] = w;
    HEAP32[(out >> 2) + 1] = h;
    HEAPU8.set(pixels, out + 8);
    return out;
});
// clang-format on

}  // namespace

// kMaxSide limits the longer side: 1920 by 1080 comes out as 1024 by 576, while a smaller video
// keeps its size.
WebVideo::WebVideo(const std::string& path) : id_(skypaw_video_open(path.c_str(), kMaxSide)) {}

WebVideo::~WebVideo() { skypaw_video_close(id_); }

VideoOpener WebVideo::Opener() {
    return [](const std::string& path) -> std::unique_ptr<VideoFrames> {
        return std::make_unique<WebVideo>(path);
    };
}

// False means no new picture, and out is left as it was.
bool WebVideo::TakeFrame(engine::Picture& out) {
    int* frame = skypaw_video_frame(id_);
    if (!frame) return false;
    out.width = frame[0];
    out.height = frame[1];
    // Two ints, width and height, come before the pixels.
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(frame + 2);
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(out.width) *
                                         static_cast<std::size_t>(out.height) * 4);
    std::free(frame);
    return true;
}

// Can turn true long after opening, because the browser reports decode and play errors later.
bool WebVideo::failed() const { return !error().empty(); }

std::string WebVideo::error() const {
    char* text = skypaw_video_error(id_);
    if (!text) return {};
    std::string why = text;
    std::free(text);
    return why;
}

}  // namespace platform
