#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace adhost {

// The files of the web page's folder, served at "/" as a phone's browser wants them: with a
// validator (a strong ETag of the content) and Cache-Control, compressed where the browser
// accepts it. A file is sent only when its real path, links resolved, lies inside the folder.
class PageFiles {
  public:
    // What one request gets.
    struct Reply {
        int status = 404;
        std::string contentType, cacheControl, etag, contentEncoding;
        std::shared_ptr<const std::string> body;  // empty for 304 and refusals
    };

    explicit PageFiles(const std::string& root);

    // path: the request's decoded path; version: its "v" parameter; ifNoneMatch and
    // acceptEncoding: those headers as sent.
    Reply Get(const std::string& path, const std::string& version, const std::string& ifNoneMatch,
              const std::string& acceptEncoding);
    void Register(httplib::Server& server);

    // The version a page names an asset by (its "?v="), and the heart of its ETag: FNV-1a, 64
    // bits, as 16 hex digits. The web build computes the same.
    static std::string ContentVersion(const std::string& bytes);

  private:
    struct File {
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        std::string version;
        std::shared_ptr<const std::string> identity, gzip, brotli;
    };
    std::optional<std::filesystem::path> Resolve(const std::string& path) const;
    std::shared_ptr<const File> Load(const std::filesystem::path& file);

    std::filesystem::path root_;  // canonical; empty when the folder cannot be resolved
    std::mutex mutex_;
    std::map<std::filesystem::path, std::shared_ptr<const File>> files_;
};

}  // namespace adhost
