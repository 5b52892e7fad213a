#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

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
    // Writes one whole line (with its newline) to an open log file.
    using LineWriter = std::function<void(const std::string& line)>;
    // Opens a file for appending; throws std::runtime_error when it cannot, or when what has that
    // name is not a regular file. The front end brings it, since opening safely needs the system.
    using LogOpener = std::function<LineWriter(const std::string& path)>;
    // Appends to the file through what open returns, starting a new file past the limit.
    static Sink FileSink(const std::string& path, const LogOpener& open);

  private:
    struct Entry {
        int id;
        Sink sink;
    };
    static std::vector<Entry>& Sinks();
};

}  // namespace engine
