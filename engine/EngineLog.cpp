/*
 * Fans each log line out to a process-wide list of callbacks and builds ready-made ones for stderr
 * and for an appending file. Write counts errors, then calls the sinks in the order they were
 * added; the file sink flattens each message with OneLine. The list, the id counter and the error
 * count are shared state without a lock, so callers must not use them from two threads at once.
 */
#include "engine/EngineLog.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "engine/ports/FileSystem.h"

namespace engine {

namespace {
int g_nextId = 1;
int g_errors = 0;
const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        default:
            return "info";
    }
}
}  // namespace

// A local static is built on first use, so static initialisers elsewhere can register sinks early.
std::vector<EngineLog::Entry>& EngineLog::Sinks() {
    static std::vector<Entry> sinks;
    return sinks;
}

void EngineLog::Write(LogLevel level, const std::string& message) {
    if (level == LogLevel::Error) ++g_errors;
    // A sink may add or remove sinks; iterate over a copy.
    auto sinks = Sinks();
    // Because of the copy, a sink removed during this loop still gets the current line, and one
    // added during it starts with the next.
    for (auto& e : sinks) e.sink(level, message);
}

int EngineLog::AddSink(Sink sink) {
    Sinks().push_back({g_nextId, std::move(sink)});
    // Ids only go up, even after ClearSinks, so an old id cannot remove a newer sink.
    return g_nextId++;
}

void EngineLog::RemoveSink(int id) {
    auto& s = Sinks();
    for (auto it = s.begin(); it != s.end(); ++it) {
        if (it->id == id) {
            s.erase(it);
            return;
        }
    }
}

void EngineLog::ClearSinks() { Sinks().clear(); }
int EngineLog::ErrorCount() { return g_errors; }
void EngineLog::ResetCounts() { g_errors = 0; }

EngineLog::Sink EngineLog::StderrSink(bool infoLines) {
    return [infoLines](LogLevel level, const std::string& msg) {
        if (level == LogLevel::Info && !infoLines) return;
        std::fprintf(stderr, "[%s] %s\n", LevelName(level), msg.c_str());
    };
}

std::string EngineLog::OneLine(const std::string& message, std::size_t maxBytes) {
    std::string line;
    line.reserve(std::min(message.size(), maxBytes) + 8);
    std::size_t used = 0;
    for (; used < message.size(); ++used) {
        const char c = message[used];
        const char* escaped = c == '\n' ? "\\n" : c == '\r' ? "\\r" : nullptr;
        const std::size_t width = escaped ? 2 : 1;
        // An escape counts as two bytes and goes in whole or not at all: with maxBytes 4, "abc", a
        // newline and "d" keep just "abc".
        if (line.size() + width > maxBytes) break;
        if (escaped)
            line += escaped;
        else
            line += c;
    }
    if (used == message.size()) return line;
    // Not inside a character: back to the start of the one that was cut.
    while (used > 0 && (static_cast<unsigned char>(message[used]) & 0xC0) == 0x80) {
        // One byte leaves both sides: UTF-8 continuation bytes and their lead byte are never
        // escaped.
        --used;
        line.pop_back();
    }
    // The note comes on top of maxBytes, so a cut line may be longer than that.
    return line + " ... (" + std::to_string(message.size()) + " bytes in all)";
}

std::string EngineLog::TimeStamp(std::chrono::system_clock::time_point utc,
                                 std::chrono::seconds offset) {
    using namespace std::chrono;
    // floor rounds down before 1970 too, which keeps the time of day from going negative.
    const auto local = floor<milliseconds>(utc) + offset;
    const auto day = floor<days>(local);
    const year_month_day ymd{day};
    const hh_mm_ss<milliseconds> hms{local - day};
    const long off = static_cast<long>(offset.count());
    // The sign is printed apart from the digits: -5400 seconds gives 90 minutes and "-0130".
    const long offMinutes = (off < 0 ? -off : off) / 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d.%03d %c%02ld%02ld",
                  static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                  static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()),
                  static_cast<int>(hms.subseconds().count()), off < 0 ? '-' : '+', offMinutes / 60,
                  offMinutes % 60);
    return buf;
}

EngineLog::Sink EngineLog::FileSink(const std::string& path, FileSystem& files,
                                    std::function<std::string()> stamp) {
    // Runs append to the file; once it is past the limit it becomes path.1 (replacing an older
    // one) and a new file starts, so the log never holds much more than twice the limit.
    std::string error;
    // Shared, because Write copies the sinks and every copy must append to the same open file.
    std::shared_ptr<FileSystem::AppendFile> file = files.OpenAppend(path, error);
    if (file && file->size() > kFileLimitBytes) {
        // Closed before the rename, which some platforms refuse for an open file. If the rename
        // fails, file stays null and the throw below reports it.
        file.reset();
        if (files.Rename(path, path + ".1", error)) file = files.OpenAppend(path, error);
    }
    if (!file) throw std::runtime_error(error);
    return [file, stamp = std::move(stamp)](LogLevel level, const std::string& msg) {
        file->Append((stamp ? stamp() + " " : std::string()) + '[' + LevelName(level) + "] " +
                     OneLine(msg) + '\n');
    };
}

}  // namespace engine
