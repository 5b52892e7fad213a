#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class FileSystem;

enum class LogLevel { Info, Warning, Error };

// The engine log: every line goes to each registered sink; error lines are counted.
class EngineLog {
  public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void Log(const std::string& message) { Write(LogLevel::Info, message); }
    static void LogWarning(const std::string& message) { Write(LogLevel::Warning, message); }
    static void LogError(const std::string& message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, const std::string& message);

    // Returns an id to remove the sink with.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    static void ClearSinks();

    static int ErrorCount();
    static void ResetCounts();

    // Ready-made sinks.
    static Sink StderrSink(bool infoLines);
    static constexpr std::uintmax_t kFileLimitBytes = 1u << 20;
    // Appends to the file, starting a new one past the limit; throws std::runtime_error when it
    // cannot be opened or what has that name is not a regular file. A full disk loses lines,
    // never the game. Each entry is one line, "<stamp()> [level] <OneLine(message)>".
    static Sink FileSink(const std::string& path, FileSystem& files,
                         std::function<std::string()> stamp = {});

    // The longest entry a log file line holds.
    static constexpr std::size_t kMaxLineBytes = 400;
    // An entry as one line: its line breaks written as \n and \r, and past maxBytes cut (never
    // inside a character) with its whole length said.
    static std::string OneLine(const std::string& message, std::size_t maxBytes = kMaxLineBytes);
    // A moment as the log files' lines start: local time to the millisecond and the zone's
    // offset, "2027-01-05 05:35:00.123 +0100".
    static std::string TimeStamp(std::chrono::system_clock::time_point utc,
                                 std::chrono::seconds offset);

  private:
    struct Entry {
        int id;
        Sink sink;
    };
    static std::vector<Entry>& Sinks();
};

}  // namespace engine
