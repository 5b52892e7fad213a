/*
 * Times how long a preference store on a temporary SQLite file takes to save 100 changed keys
 * while 100 other rows stay as they are. Changing the values happens with the clock paused, so
 * only Save is measured.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/PreferenceStore.h"
#include "platform/posix/SqliteKeyValueStore.h"

namespace {

// Save of 100 changed keys, commit included, on a real file: what the engine pays when it commits.
void BM_PreferenceStoreSave100(benchmark::State& state) {
    // mkdtemp replaces the six X's in place, so it needs this writable string, which then holds
    // the real folder name.
    std::string dir = (std::filesystem::temp_directory_path() / "prefs-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i) keys.push_back("key." + std::to_string(i));
    {
        engine::PreferenceStore store(platform::SqliteKeyValueStore::Open(dir + "/prefs.db"));
        for (const auto& key : keys)
            store.SetString(key + ".name", "player " + key);  // rows that stay untouched
        store.Save();

        int round = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // A new round number makes each value differ from the one saved before, so every key
            // really changes.
            ++round;
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (i % 2)
                    store.SetInt(keys[i], round);
                else
                    store.SetString(keys[i], "value " + std::to_string(round));
            }
            state.ResumeTiming();
            if (!store.Save()) {
                state.SkipWithError("Save failed");
                break;
            }
        }
        state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
    }
    // The inner block has ended, so the store is destroyed before its folder is deleted.
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PreferenceStoreSave100)->Unit(benchmark::kMicrosecond);

}  // namespace
