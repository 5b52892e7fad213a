#include "engine/EngineLog.h"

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

std::vector<EngineLog::Entry>& EngineLog::Sinks() {
    static std::vector<Entry> sinks;
    return sinks;
}

void EngineLog::Write(LogLevel level, const std::string& message) {
    if (level == LogLevel::Error) ++g_errors;
    // A sink may add or remove sinks; iterate over a copy.
    auto sinks = Sinks();
    for (auto& e : sinks) e.sink(level, message);
}

int EngineLog::AddSink(Sink sink) {
    Sinks().push_back({g_nextId, std::move(sink)});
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

EngineLog::Sink EngineLog::FileSink(const std::string& path, FileSystem& files) {
    // Runs append to the file; once it is past the limit it becomes path.1 (replacing an older
    // one) and a new file starts, so the log never holds much more than twice the limit.
    std::string error;
    std::shared_ptr<FileSystem::AppendFile> file = files.OpenAppend(path, error);
    if (file && file->size() > kFileLimitBytes) {
        file.reset();
        if (files.Rename(path, path + ".1", error)) file = files.OpenAppend(path, error);
    }
    if (!file) throw std::runtime_error(error);
    return [file](LogLevel level, const std::string& msg) {
        file->Append('[' + std::string(LevelName(level)) + "] " + msg + '\n');
    };
}

}  // namespace engine
