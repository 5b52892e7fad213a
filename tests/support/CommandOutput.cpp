/*
 * Gathers a program's results for tests to check: a shell command's standard output, the JSON on
 * the last filled line of such output, and the error lines of a log. A command that cannot start,
 * unreadable JSON or a missing log gives an empty or discarded result, not an exception.
 */
#include "support/CommandOutput.h"

#include <array>
#include <cstdio>
#include <fstream>

namespace testsupport {

std::string CommandOutput(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) out += buf.data();
    pclose(p);
    return out;
}

nlohmann::json LastJsonLine(const std::string& output) {
    const auto end = output.find_last_not_of('\n');
    if (end == std::string::npos) return nlohmann::json::value_t::discarded;
    const auto start = output.rfind('\n', end);
    // With "a\n{}\n\n", end is 3 and start is 1, so parsing begins at 2.
    return nlohmann::json::parse(output.substr(start == std::string::npos ? 0 : start + 1, end + 1),
                                 nullptr, false);
}

std::vector<std::string> ErrorLinesBesideTheFeed(const std::string& logPath) {
    std::vector<std::string> out;
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);) {
        const std::string kError = "[error] ";
        if (line.rfind(kError, 0) != 0) continue;
        const std::string text = line.substr(kError.size());
        if (text.rfind("Xml Download Error(", 0) == 0 ||
            text.rfind("Advert XML source was empty! From link: ", 0) == 0)
            continue;
        out.push_back(line);
    }
    return out;
}

}  // namespace testsupport
