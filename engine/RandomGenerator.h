#pragma once
#include <cstdint>
#include <random>

namespace engine {

// The engine's seeded random generator.
class RandomGenerator {
  public:
    explicit RandomGenerator(std::uint64_t seed = 1) : gen_(seed) {}
    void InitState(std::uint64_t seed) { gen_.seed(seed); }

    // Whole number between two bounds: the first is included and the second excluded, whichever
    // is larger; equal bounds give that value. Range(0, 100) gives 0..99, Range(85, -130) -129..85.
    int Range(int first, int second);
    // Float between two bounds, both included.
    float Range(float min, float max);
    float value();  // 0..1

    static int Range(std::mt19937_64& gen, int first, int second);

  private:
    std::mt19937_64 gen_;
};

}  // namespace engine
