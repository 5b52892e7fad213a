/*
 * Generates the game's sounds from short note lists instead of audio files. Get looks in a cache
 * first; on a miss it runs the recipe of that name, which hands its notes to Synth to be mixed
 * into one buffer and wrapped in a clip. Later requests for a name share the same clip object, so
 * a change to it reaches every holder. The cache has no lock, so calls must not overlap across
 * threads.
 */
#include "content/sounds/SoundFactory.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/Math.h"

namespace content {

namespace {
constexpr int kRate = 22050;

// Times are in seconds from the start of the clip and frequencies in hertz. The pitch glides
// linearly between the two frequencies; equal values give a steady tone.
struct Note {
    float start, length, freqFrom, freqTo, volume;
};

// Sine-and-square voices with a short attack and an exponential tail.
engine::AudioClipPtr Synth(const std::string& name, float seconds, const std::vector<Note>& notes,
                           float square = 0.2f) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = kRate;
    // The buffer starts silent and its length is fixed here: 0.18 s at 22050 samples per second
    // gives 3969 samples.
    std::vector<float> levels(static_cast<std::size_t>(seconds * kRate), 0.0f);
    for (const Note& n : notes) {
        // Phase is accumulated sample by sample, so the wave stays continuous while the pitch
        // glides.
        double phase = 0;
        int from = static_cast<int>(n.start * kRate);
        int count = static_cast<int>(n.length * kRate);
        // Notes running past the clip's end are cut off. A zero count skips the loop and with it
        // the division by count; start must not be negative, as the lower bound is not checked.
        for (int i = 0; i < count && from + i < static_cast<int>(levels.size()); ++i) {
            float t = static_cast<float>(i) / static_cast<float>(count);
            float f = n.freqFrom + (n.freqTo - n.freqFrom) * t;
            phase += 2.0 * engine::kPi * f / kRate;
            float s = static_cast<float>(std::sin(phase));
            float sq = s >= 0 ? 1.0f : -1.0f;
            // The attack ramps up over about 110 samples (5 ms) to avoid a click. The decay
            // follows the note's relative position, so long and short notes alike fall to about 2%
            // (e^-4) by their end.
            float env =
                std::min(1.0f, static_cast<float>(i) / (0.005f * kRate)) * std::exp(-4.0f * t);
            // Adding lets overlapping notes mix, and the sum may pass 1 until Assign clamps it. A
            // square of 0.2 blends 80% sine with 20% square wave.
            levels[static_cast<std::size_t>(from + i)] +=
                n.volume * env * ((1 - square) * s + square * sq);
        }
    }
    clip->Assign(levels);  // clamped
    return clip;
}

engine::AudioClipPtr Music() {
    // A cheerful eight-bar loop: bass on the beat, a bell melody on top.
    const float beat = 0.25f;
    const float scale[] = {523.25f, 587.33f, 659.25f, 783.99f, 880.0f, 1046.5f};
    // These are indexes into scale, so each must stay within 0 to 5; there is one per beat, 32 in
    // all.
    const int melody[] = {0, 2, 4, 2, 3, 4, 5, 4, 2, 3, 1, 2, 0, 1, 2, 4,
                          3, 2, 1, 0, 2, 4, 3, 1, 0, 2, 4, 5, 4, 2, 1, 0};
    // One bass pitch per bar, repeated on its four beats: bar 2, k = 2 is beat 10, starting at 2.5
    // s.
    const float bass[] = {130.81f, 130.81f, 174.61f, 196.0f, 130.81f, 164.81f, 174.61f, 196.0f};
    std::vector<Note> notes;
    for (int i = 0; i < 32; ++i)
        notes.push_back({static_cast<float>(i) * beat, beat * 0.95f, scale[melody[i]],
                         scale[melody[i]], 0.16f});
    for (int b = 0; b < 8; ++b)
        for (int k = 0; k < 4; ++k)
            notes.push_back(
                {static_cast<float>(b * 4 + k) * beat, beat * 0.8f, bass[b], bass[b], 0.14f});
    // 32 beats of 0.25 s make an 8 s clip; the last melody note ends at 7.9875 s, so nothing is
    // cut at the loop point.
    return Synth("music", 32 * beat, notes, 0.1f);
}

const std::map<std::string, std::function<engine::AudioClipPtr()>>& Recipes() {
    // The table holds functions, not clips, so a sound is synthesised only when it is asked for.
    static const std::map<std::string, std::function<engine::AudioClipPtr()>> r = {
        {"jump1",
         [] {
             return Synth("jump1", 0.18f, {{0, 0.18f, 320, 640, 0.5f}});
         }},
        {"jump2",
         [] {
             return Synth("jump2", 0.18f, {{0, 0.18f, 360, 720, 0.5f}});
         }},
        {"jump3",
         [] {
             return Synth("jump3", 0.18f, {{0, 0.18f, 280, 560, 0.5f}});
         }},
        {"die1",
         [] {
             return Synth("die1", 0.6f, {{0, 0.6f, 440, 110, 0.6f}}, 0.5f);
         }},
        {"die2",
         [] {
             return Synth("die2", 0.6f, {{0, 0.6f, 392, 98, 0.6f}}, 0.5f);
         }},
        {"coin",
         [] {
             return Synth("coin", 0.25f,
                          {{0, 0.08f, 988, 988, 0.4f}, {0.07f, 0.18f, 1319, 1319, 0.4f}});
         }},
        {"respawn",
         [] {
             return Synth("respawn", 0.5f,
                          {{0, 0.15f, 523, 523, 0.4f},
                           {0.12f, 0.15f, 659, 659, 0.4f},
                           {0.24f, 0.25f, 784, 784, 0.4f}});
         }},
        {"double",
         [] {
             return Synth("double", 0.4f,
                          {{0, 0.2f, 660, 990, 0.45f}, {0.18f, 0.2f, 990, 1320, 0.45f}});
         }},
        {"shield",
         [] {
             // Pure sine: the second voice enters 0.1 s later and glides between pitches 1.5 times
             // those of the first.
             return Synth("shield", 0.7f,
                          {{0, 0.7f, 300, 1200, 0.4f}, {0.1f, 0.6f, 450, 1800, 0.2f}}, 0.0f);
         }},
        {"coinplatforms",
         [] {
             return Synth("coinplatforms", 0.5f,
                          {{0, 0.12f, 1046, 1046, 0.35f},
                           {0.1f, 0.12f, 1175, 1175, 0.35f},
                           {0.2f, 0.12f, 1319, 1319, 0.35f},
                           {0.3f, 0.2f, 1568, 1568, 0.35f}});
         }},
        {"unlock",
         [] {
             return Synth("unlock", 1.0f,
                          {{0, 0.4f, 523, 523, 0.3f},
                           {0.1f, 0.5f, 659, 659, 0.3f},
                           {0.2f, 0.6f, 784, 784, 0.3f},
                           {0.3f, 0.7f, 1046, 1046, 0.3f}},
                          0.0f);
         }},
        {"music", Music},
    };
    return r;
}
}  // namespace

engine::AudioClipPtr SoundFactory::Get(const std::string& name) {
    static std::map<std::string, engine::AudioClipPtr> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    // An unknown name throws here, before the cache is written, so a failed request leaves no
    // empty entry behind.
    auto clip = Recipes().at(name)();
    cache[name] = clip;
    return clip;
}

}  // namespace content
