/*
 * Computes each particle of a burst from the puff's settings, its start time and the current time,
 * and appends two triangles per particle to the caller's vertex list. Emit checks Alive, picks a
 * Look by kind, then draws each particle's random values from a seed that stays the same from
 * frame to frame. That fixed seed is what makes a particle follow one continuous path although
 * nothing is stored.
 */
#include "platform/gles/scene/PuffEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/ParticlePuff.h"
#include "engine/SceneObject.h"
#include "platform/gles/gl/ColorByte.h"

namespace platform {

using engine::Vec3;

namespace {

std::uint32_t Hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
// Advances the state and returns a value from 0 to 1, both ends included; 24 bits are used because
// a float holds them exactly.
float Unit(std::uint32_t& state) {
    state = Hash(state + 0x9e3779b9U);
    return static_cast<float>(state & 0xffffff) / static_cast<float>(0xffffff);
}

struct Look {
    float gravity;   // downward pull, units/s²
    float spreadUp;  // how much the directions lean upward (-1..1)
    float flatten;   // 1: directions lie in the ground plane
    float growth;    // size change over the life (+1 doubles, -1 shrinks to nothing)
    bool solid;
};

// Unknown kinds fall through to the last line, a soft, slightly falling burst.
Look LookFor(const std::string& kind) {
    if (kind == "dust") return {0.0f, 0.15f, 0.85f, 1.2f, false};
    if (kind == "smash") return {9.0f, 0.35f, 0.3f, -0.8f, true};
    if (kind == "coins") return {6.0f, 0.8f, 0.0f, -0.6f, true};
    if (kind == "change") return {0.0f, 0.0f, 0.0f, 0.4f, false};
    return {2.0f, 0.3f, 0.0f, -0.3f, false};
}

}  // namespace

bool PuffEmitter::Alive(const engine::ParticlePuff& puff, double now) {
    double age = now - puff.startTime();
    // The lifetime test also protects Emit's division of age by lifetime.
    return puff.lifetime > 0 && age >= 0 && age < puff.lifetime && puff.count > 0;
}

void PuffEmitter::Emit(const engine::ParticlePuff& puff, double now, Vec3 right, Vec3 up,
                       std::vector<SceneVertex>& out) {
    if (!Alive(puff, now)) return;
    const Look look = LookFor(puff.kind);
    float age = static_cast<float>(now - puff.startTime());
    float u = age / puff.lifetime;
    Vec3 origin = puff.transform()->position();
    // The start time seeds the burst: two puffs from one template still scatter differently.
    std::uint64_t bits;
    double st = puff.startTime();
    std::memcpy(&bits, &st, sizeof bits);
    // Folds both halves of the double together, so a change in either half changes the seed.
    std::uint32_t seed = static_cast<std::uint32_t>(bits) ^ static_cast<std::uint32_t>(bits >> 32);
    seed ^= Hash(static_cast<std::uint32_t>(puff.count) * 2654435761U);
    int count = std::min(puff.count, 256);
    Vec3 normal = engine::Normalize(engine::Cross(right, up));
    for (int i = 0; i < count; ++i) {
        // Each particle has its own state, and the order of the Unit calls below fixes which value
        // feeds what; adding a call in between alters the later ones.
        std::uint32_t st32 = Hash(seed + static_cast<std::uint32_t>(i) * 747796405U);
        float yaw = Unit(st32) * 2.0f * engine::kPi;
        // For dust the random part shrinks to ±0.15 around 0.15, so directions lean between 0 and
        // 0.3.
        float lean = (Unit(st32) * 2.0f - 1.0f) * (1.0f - look.flatten) + look.spreadUp;
        lean = std::clamp(lean, -1.0f, 1.0f);
        // Completes lean to a unit vector, so speed alone sets the distance.
        float horiz = std::sqrt(std::max(0.0f, 1.0f - lean * lean));
        Vec3 dir{std::cos(yaw) * horiz, lean, std::sin(yaw) * horiz};
        float speed = puff.speed * (0.55f + 0.45f * Unit(st32));
        // Fast at first, easing out, with the pull of gravity on top.
        float travel = speed * age * (1.0f - 0.45f * u);
        Vec3 p = origin + dir * travel - Vec3{0, 0.5f * look.gravity * age * age, 0};
        // Growth works over the whole life: dust ends at 2.2 times its starting size, smash at 0.2
        // times.
        float size =
            puff.size * (0.7f + 0.6f * Unit(st32)) * std::max(0.0f, 1.0f + look.growth * u);
        if (size <= 1e-4f) continue;
        // Halfway through, a solid particle still has 0.75 of its alpha and a soft one 0.25.
        float fade = look.solid ? 1.0f - u * u : (1.0f - u) * (1.0f - u);
        // Each particle varies its shade a little so a burst reads as many pieces.
        float shade = 0.85f + 0.3f * Unit(st32);
        engine::Color c = puff.color;
        std::uint8_t r = ColorByte(c.r * shade), g = ColorByte(c.g * shade),
                     b = ColorByte(c.b * shade), a = ColorByte(c.a * fade);
        float mode =
            static_cast<float>(look.solid ? SurfaceMode::SolidDisc : SurfaceMode::SoftDisc);
        // Size is a half extent: the quad spans twice that, with disc coordinates from -1 to 1.
        Vec3 rx = right * size, uy = up * size;
        auto v = [&](Vec3 q, float su, float sv) {
            return SceneVertex{q.x, q.y, q.z, normal.x, normal.y, normal.z, r,
                               g,   b,   a,   su,       sv,       mode};
        };
        SceneVertex v0 = v(p - rx - uy, -1, -1), v1 = v(p + rx - uy, 1, -1),
                    v2 = v(p + rx + uy, 1, 1), v3 = v(p - rx + uy, -1, 1);
        out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
    }
}

}  // namespace platform
