/*
 * Draws whole numbers and floats from a 64-bit Mersenne Twister, the object's own or one the
 * caller passes in.
 */
#include "engine/RandomGenerator.h"

namespace engine {

int RandomGenerator::Range(std::mt19937_64& gen, int first, int second) {
    // Equal bounds return without a draw, so the generator's state stays as it was.
    if (first == second) return first;
    long long lo, hi;
    if (first < second) {
        lo = first;
        // The excluded bound moves one step towards first: Range(5, 2) draws from 3 to 5.
        hi = static_cast<long long>(second) - 1;
    } else {
        lo = static_cast<long long>(second) + 1;
        hi = first;
    }
    std::uniform_int_distribution<long long> d(lo, hi);
    return static_cast<int>(d(gen));
}

int RandomGenerator::Range(int first, int second) { return Range(gen_, first, second); }

float RandomGenerator::Range(float min, float max) {
    if (min > max) std::swap(min, max);
    std::uniform_real_distribution<float> d(min, max);
    return d(gen_);
}

float RandomGenerator::value() { return Range(0.0f, 1.0f); }

}  // namespace engine
