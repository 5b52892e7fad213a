#pragma once

namespace engine {

// "A full collection of released memory": hands freed heap pages back to the system.
struct MemoryCollector {
    static void Collect();
    static int collections;
};

}  // namespace engine
