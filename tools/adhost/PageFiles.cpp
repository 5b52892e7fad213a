#include "tools/adhost/PageFiles.h"

#include <httplib.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/FalseWarnings.h"

namespace adhost {

namespace fs = std::filesystem;

namespace {

constexpr std::pair<std::string_view, const char*> kTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript"},
    // Browsers compile WebAssembly as it streams in only when it is labelled as such.
    {".wasm", "application/wasm"},
    {".json", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".css", "text/css"},
    {".txt", "text/plain; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".jpg", "image/jpeg"},
    {".mp4", "video/mp4"},
};

// The page and its service worker are asked for by a fixed name, so the browser must ask again
// each time; an asset named with its version never changes.
constexpr const char* kRevalidate = "no-cache";
constexpr const char* kImmutable = "public, max-age=31536000, immutable";

const char* TypeOf(const fs::path& file) {
    const std::string ext = file.extension().string();
    for (const auto& [e, type] : kTypes)
        if (ext == e) return type;
    return "application/octet-stream";
}

// Pictures and videos are compressed already.
bool Compressible(std::string_view type) {
    return type.rfind("text/", 0) == 0 || type == "application/wasm" ||
           type == "application/json" || type == "application/manifest+json" ||
           type == "image/svg+xml";
}

std::optional<std::string> ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::shared_ptr<const std::string> Gzip(const std::string& data) {
    z_stream z{};
    // 15 + 16: a gzip wrapper rather than zlib's own.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END) return nullptr;
    return std::make_shared<const std::string>(std::move(out));
}

// Whether the Accept-Encoding header takes a coding (a q of 0 refuses it).
bool Accepts(const std::string& header, std::string_view coding) {
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find(',', at);
        if (end == std::string::npos) end = header.size();
        std::string_view item(header.data() + at, end - at);
        at = end + 1;
        const std::size_t semi = item.find(';');
        std::string_view name = item.substr(0, semi);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name != coding && name != "*") continue;
        if (semi == std::string_view::npos) return true;
        const std::string_view params = item.substr(semi);
        const std::size_t q = params.find("q=");
        if (q == std::string_view::npos) return true;
        return std::strtod(std::string(params.substr(q + 2)).c_str(), nullptr) > 0;
    }
    return false;
}

// Whether If-None-Match names this content, in any of its codings ("-gz", "-br").
bool Matches(const std::string& header, const std::string& version) {
    if (header.find('*') != std::string::npos) return true;
    for (std::size_t at = header.find('"'); at != std::string::npos;) {
        const std::size_t end = header.find('"', at + 1);
        if (end == std::string::npos) break;
        std::string_view tag(header.data() + at + 1, end - at - 1);
        for (std::string_view suffix : {"-gz", "-br"})
            if (tag.size() > suffix.size() && tag.substr(tag.size() - suffix.size()) == suffix)
                tag.remove_suffix(suffix.size());
        if (tag == version) return true;
        at = header.find('"', end + 1);
    }
    return false;
}

}  // namespace

PageFiles::PageFiles(const std::string& root) {
    std::error_code ec;
    const fs::path canonical = fs::canonical(root, ec);
    if (!ec && fs::is_directory(canonical, ec)) root_ = canonical;
}

std::string PageFiles::ContentVersion(const std::string& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::optional<fs::path> PageFiles::Resolve(const std::string& path) const {
    if (root_.empty() || path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        return std::nullopt;
    fs::path relative = fs::path(path.substr(1)).lexically_normal();
    for (const auto& part : relative)
        if (part == "..") return std::nullopt;
    if (relative.empty() || path.back() == '/') relative /= "index.html";
    std::error_code ec;
    // Links are followed, then the real path must still lie inside the folder: a link out of it
    // (to /etc, or a linked folder elsewhere) is refused as if the file were not there.
    const fs::path real = fs::canonical(root_ / relative, ec);
    if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
    const fs::path inside = real.lexically_relative(root_);
    if (inside.empty() || *inside.begin() == ".." || inside.is_absolute()) return std::nullopt;
    return real;
}

std::shared_ptr<const PageFiles::File> PageFiles::Load(const fs::path& file) {
    std::error_code ec;
    const auto modified = fs::last_write_time(file, ec);
    const auto size = fs::file_size(file, ec);
    if (ec) return nullptr;
    {
        std::lock_guard lock(mutex_);
        auto it = files_.find(file);
        if (it != files_.end() && it->second->modified == modified && it->second->size == size)
            return it->second;
    }
    auto bytes = ReadWhole(file);
    if (!bytes) return nullptr;
    auto loaded = std::make_shared<File>();
    loaded->modified = modified;
    loaded->size = size;
    loaded->version = ContentVersion(*bytes);
    loaded->identity = std::make_shared<const std::string>(std::move(*bytes));
    if (Compressible(TypeOf(file))) {
        // The build writes FILE.br (and may write FILE.gz) beside a file; a copy older than the
        // file is stale and not used.
        auto sibling = [&](const char* suffix) -> std::shared_ptr<const std::string> {
            SKYPAW_FALSE_RESTRICT_WARNING_OFF
            auto real =
                Resolve("/" + fs::path(file.string() + suffix).lexically_relative(root_).string());
            SKYPAW_FALSE_RESTRICT_WARNING_ON
            if (!real || fs::last_write_time(*real, ec) < modified || ec) return nullptr;
            auto data = ReadWhole(*real);
            return data ? std::make_shared<const std::string>(std::move(*data)) : nullptr;
        };
        loaded->brotli = sibling(".br");
        loaded->gzip = sibling(".gz");
        if (!loaded->gzip) loaded->gzip = Gzip(*loaded->identity);
        // A coding that does not shrink the file is not worth the client's work.
        for (auto* coded : {&loaded->brotli, &loaded->gzip})
            if (*coded && (*coded)->size() >= loaded->identity->size()) coded->reset();
    }
    std::lock_guard lock(mutex_);
    files_[file] = loaded;
    return loaded;
}

PageFiles::Reply PageFiles::Get(const std::string& path, const std::string& version,
                                const std::string& ifNoneMatch, const std::string& acceptEncoding) {
    Reply reply;
    const auto real = Resolve(path);
    if (!real) return reply;
    const auto file = Load(*real);
    if (!file) return reply;
    reply.contentType = TypeOf(*real);
    // Only the version the file has now makes the address immutable: a page naming an older one
    // is not promised that it will last.
    reply.cacheControl = !version.empty() && version == file->version ? kImmutable : kRevalidate;
    std::shared_ptr<const std::string> body = file->identity;
    std::string suffix;
    if (file->brotli && Accepts(acceptEncoding, "br")) {
        body = file->brotli;
        reply.contentEncoding = "br";
        suffix = "-br";
    } else if (file->gzip && Accepts(acceptEncoding, "gzip")) {
        body = file->gzip;
        reply.contentEncoding = "gzip";
        suffix = "-gz";
    }
    reply.etag = "\"" + file->version + suffix + "\"";
    if (!ifNoneMatch.empty() && Matches(ifNoneMatch, file->version)) {
        reply.status = 304;
        return reply;
    }
    reply.status = 200;
    reply.body = std::move(body);
    return reply;
}

void PageFiles::Register(httplib::Server& server) {
    server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Reply reply = Get(req.path, req.get_param_value("v"), req.get_header_value("If-None-Match"),
                          req.get_header_value("Accept-Encoding"));
        res.status = reply.status;
        if (reply.status == 404) {
            res.set_content("Not found\n", "text/plain; charset=utf-8");
            return;
        }
        res.set_header("Cache-Control", reply.cacheControl);
        res.set_header("ETag", reply.etag);
        if (Compressible(reply.contentType)) res.set_header("Vary", "Accept-Encoding");
        if (reply.status == 304) return;
        if (!reply.contentEncoding.empty())
            res.set_header("Content-Encoding", reply.contentEncoding);
        // Sent from a provider rather than the body, so the library does not compress it again.
        auto body = reply.body;
        res.set_content_provider(
            body->size(), reply.contentType,
            [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                return sink.write(body->data() + offset, length);
            });
    });
}

}  // namespace adhost
