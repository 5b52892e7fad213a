/*
 * Loads a document into memory byte for byte, and builds the base address for feed links from a
 * request's Host header.
 */
#include "tools/adhost/MediaFiles.h"

#include <fstream>
#include <iterator>

namespace adhost {

bool ReadDocument(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string BaseUrl(const std::string& hostHeader) {
    // Only a plain host and port is echoed into the feed.
    for (char c : hostHeader)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ':' || c == '-'))
            return "http://127.0.0.1:8765";
    return "http://" + (hostHeader.empty() ? std::string("127.0.0.1:8765") : hostHeader);
}

}  // namespace adhost
