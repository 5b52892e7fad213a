/*
 * Counts each request, then trims the glibc heap through malloc_trim.
 */
#include "engine/MemoryCollector.h"

#include <malloc.h>

namespace engine {

int MemoryCollector::collections = 0;

void MemoryCollector::Collect() {
    ++collections;
    malloc_trim(0);
}

}  // namespace engine
