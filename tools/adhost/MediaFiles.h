#pragma once
#include <string>

namespace adhost {

// The whole text of a document given on the command line; false with the reason when it cannot be
// read.
bool ReadDocument(const std::string& path, std::string& text, std::string& error);
// "http://" + the Host the caller asked for, so the feeds' addresses lead back here.
std::string BaseUrl(const std::string& hostHeader);

}  // namespace adhost
