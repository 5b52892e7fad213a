#pragma once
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
    // never the game.
    static Sink FileSink(const std::string& path, FileSystem& files);

  private:
    struct Entry {
        int id;
        Sink sink;
    };
    static std::vector<Entry>& Sinks();
};

}  // namespace engine
