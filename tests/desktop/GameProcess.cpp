/*
 * Starts the game as a child process, waits for it to end and collects its exit code, output and
 * screenshot. Each object owns a temporary folder, made by the constructor and removed by the
 * destructor. Runs of one object are given the same data folder, so a later run can meet what an
 * earlier one saved there, while screenshot and output files are numbered per run.
 */
#include "desktop/GameProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "support/GameCommand.h"

namespace desktop_tests {

namespace fs = std::filesystem;

namespace {
// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
}  // namespace

GameProcess::GameProcess() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() /
           ("skypaw-desktop-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(dir_ / "data");
}

GameProcess::~GameProcess() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

GameProcess::Outcome GameProcess::Run(double seconds, const std::vector<std::string>& flags) {
    Outcome o;
    int n = ++runs_;
    fs::path shot = dir_ / ("shot" + std::to_string(n) + ".png");
    fs::path out = dir_ / ("out" + std::to_string(n) + ".txt");
    fs::path err = dir_ / ("err" + std::to_string(n) + ".txt");
    std::vector<std::string> given{
        "--data-dir", (dir_ / "data").string(), "--seed",       "7",          "--offline",
        "--seconds",  std::to_string(seconds),  "--screenshot", shot.string()};
    given.insert(given.end(), flags.begin(), flags.end());
    std::vector<std::string> args = testsupport::GameArgv(given);
    // Everything the child needs is made before the fork: only plain system calls run after it.
    std::vector<char*> argv;
    // These pointers reach into the strings in args, so args must stay unchanged until execve.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string outPath = out.string(), errPath = err.string();
    pid_t pid = fork();
    if (pid == 0) {
        int fo = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int fe = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fo >= 0) dup2(fo, 1);
        if (fe >= 0) dup2(fe, 2);
        execve(argv[0], argv.data(), environ);
        // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which exit would run and flush a second time.
        _exit(127);
    }
    int status = 0;
    // A failed fork or a child killed by a signal leaves exitCode at -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        o.exitCode = WEXITSTATUS(status);
    o.out = ReadAll(out);
    o.err = ReadAll(err);
    std::string png = ReadAll(shot);
    if (auto pic = engine::Picture::Decode(reinterpret_cast<const std::uint8_t*>(png.data()),
                                           png.size())) {
        o.screenshot = std::move(*pic);
        o.hasScreenshot = true;
    }
    return o;
}

}  // namespace desktop_tests
