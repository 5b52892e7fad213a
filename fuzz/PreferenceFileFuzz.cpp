// A preference file on disk may be anything: opening it never crashes and always yields a store.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/PreferenceStore.h"
#include "platform/posix/SqliteKeyValueStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The process id keeps fuzzers that run side by side out of each other's folder.
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("skypaw-fuzz-" + std::to_string(getpid()));
    // Emptied for each input, so nothing the previous store left in the folder can influence this
    // one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "prefs.db").string();
    {
        // The inner scope closes the stream, which flushes the bytes to disk before the store
        // opens the same path.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::PreferenceStore store(platform::SqliteKeyValueStore::Open(path));
    store.SetInt("probe", 1);
    store.Save();
    if (store.GetInt("probe") != 1) __builtin_trap();
    return 0;
}
