// The mixer on its own: one-shots, pitch by resampling, clip rates, loops, stops and volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/AudioSource.h"
#include "engine/SceneObject.h"
#include "platform/gles/audio/AudioMixer.h"
#include "support/EngineFixture.h"

namespace desktop_tests {
namespace {

// A level read back from a 16-bit sample is within half a step of what was stored.
constexpr float kStep = 1.0f / 32767.0f;

using engine::AudioEvent;
using platform::AudioMixer;

// Every sample has the same level, so a mixed value shows the gain alone. The default rate matches
// the 48000 of the mixers below: one clip sample per output frame.
engine::AudioClipPtr Clip(int samples, float value, int rate = 48000) {
    auto c = std::make_shared<engine::AudioClip>();
    c->sampleRate = rate;
    c->Assign(std::vector<float>(static_cast<std::size_t>(samples), value));
    return c;
}

// Frames of a mixed buffer that are not silent (either channel).
int Audible(const std::vector<float>& stereo) {
    int n = 0;
    // Writing i + 1 < size() rather than subtracting from the unsigned size keeps an empty buffer
    // from wrapping round.
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2)
        n += (std::abs(stereo[i]) + std::abs(stereo[i + 1])) > 1e-6f;
    return n;
}

// The buffer is interleaved, left then right, hence two floats per frame. Voices move on with each
// call, so a second Mix continues where the first ended.
std::vector<float> Mix(AudioMixer& m, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    m.Mix(out.data(), frames);
    return out;
}

// The null source ties the voice to no AudioSource, and the closing false means it does not loop.
AudioEvent OneShot(engine::AudioClipPtr c, float volume = 1, float pitch = 1) {
    return {AudioEvent::Kind::OneShot, nullptr, std::move(c), volume, pitch, false};
}

TEST(AudioMixerTest, LevelsBecomeSamplesRoundedAndClamped) {
    using engine::AudioClip;
    struct Case {
        float level;
        std::int16_t sample;
    };
    // Halves round away from zero: 0.5 * 32767 = 16383.5 becomes 16384. The negative limit is
    // -32767, which keeps the range symmetric, and NaN becomes silence.
    for (const Case& c :
         {Case{0.0f, 0}, Case{1.0f, 32767}, Case{-1.0f, -32767}, Case{0.5f, 16384},
          Case{-0.5f, -16384}, Case{3.0f, 32767}, Case{-7.0f, -32767}, Case{std::nanf(""), 0},
          Case{std::numeric_limits<float>::infinity(), 32767}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(AudioClip::Sample(c.level), c.sample);
    }
    for (float level = -1.0f; level <= 1.0f; level += 0.01f)
        EXPECT_NEAR(AudioClip::Level(AudioClip::Sample(level)), level, kStep / 2);
}

TEST(AudioMixerTest, OneShotPlaysOnceAtItsVolumeOnBothChannels) {
    AudioMixer m(48000);
    // At full master volume the expected level is just clip times volume, here 0.5 * 0.5 = 0.25.
    m.masterVolume = 1;
    m.Apply(OneShot(Clip(100, 0.5f), 0.5f));
    auto out = Mix(m, 300);
    // Indexes 20 and 21 are the left and right samples of frame 10.
    EXPECT_NEAR(out[20], 0.25f, kStep);
    EXPECT_NEAR(out[21], 0.25f, kStep);
    EXPECT_EQ(Audible(out), 100);
    m.Update();
    EXPECT_EQ(m.voiceCount(), 0);
}

TEST(AudioMixerTest, PitchAndClipRateChangeTheLength) {
    AudioMixer m(48000);
    // The clip advances by pitch * clip rate / mixer rate per frame. The steps here are 2, 0.5 and
    // 0.25, so 100 samples last 50, 200 and 400 frames. Each buffer is longer than that, so the
    // voice ends before the next one is applied.
    m.Apply(OneShot(Clip(100, 0.5f), 1, 2.0f));
    EXPECT_EQ(Audible(Mix(m, 400)), 50);
    m.Apply(OneShot(Clip(100, 0.5f, 24000)));
    EXPECT_EQ(Audible(Mix(m, 400)), 200);
    m.Apply(OneShot(Clip(100, 0.5f, 24000), 1, 0.5f));
    EXPECT_EQ(Audible(Mix(m, 800)), 400);
}

TEST(AudioMixerTest, ResamplingInterpolatesBetweenSamples) {
    auto c = std::make_shared<engine::AudioClip>();
    c->sampleRate = 24000;
    c->Assign({0.0f, 1.0f, 0.0f, 1.0f});
    AudioMixer m(48000);
    m.masterVolume = 1;
    m.Apply(OneShot(c));
    auto out = Mix(m, 4);
    EXPECT_NEAR(out[2], 0.5f, kStep);  // halfway from the first sample to the second
    EXPECT_NEAR(out[4], 1.0f, kStep);
}

TEST(AudioMixerTest, VoicesAddUpAndClip) {
    AudioMixer m(48000);
    m.masterVolume = 1;
    m.Apply(OneShot(Clip(10, 0.3f)));
    m.Apply(OneShot(Clip(10, 0.4f)));
    // Ten frames use up both clips, so the next pair sounds alone: 0.8 + 0.8 = 1.6, held at 1.
    EXPECT_NEAR(Mix(m, 10)[0], 0.7f, kStep);
    m.Apply(OneShot(Clip(10, 0.8f)));
    m.Apply(OneShot(Clip(10, 0.8f)));
    EXPECT_FLOAT_EQ(Mix(m, 10)[0], 1.0f);
}

class MixerSourceTest : public testing_support::EngineFixture {};

TEST_F(MixerSourceTest, MusicLoopsFollowsItsSourceAndStopsWithAFade) {
    auto* o = engine::SceneObject::Create("Music");
    auto* src = o->AddComponent<engine::AudioSource>();
    Frame();
    AudioMixer m(48000);
    m.masterVolume = 1;
    m.Apply({AudioEvent::Kind::Play, src, Clip(64, 0.5f), 1, 1, true});
    // A gap at any of the loop's joins would lower this count.
    EXPECT_EQ(Audible(Mix(m, 1000)), 1000);

    // Playing again replaces the clip rather than layering it.
    m.Apply({AudioEvent::Kind::Play, src, Clip(64, 0.2f), 1, 1, true});
    // Gives anything left of the first clip time to end before voices are counted.
    Mix(m, 2000);
    m.Update();
    EXPECT_EQ(m.voiceCount(), 1);
    EXPECT_NEAR(Mix(m, 10)[0], 0.2f, kStep);

    // A volume change on the source is heard at once.
    src->volume = 0.5f;
    m.Update();
    EXPECT_NEAR(Mix(m, 10)[0], 0.1f, kStep);

    m.Apply({AudioEvent::Kind::Stop, src, nullptr, 1, 1, true});
    auto fading = Mix(m, 2000);
    int fade = Audible(fading);
    EXPECT_GT(fade, 0);
    EXPECT_LE(fade, static_cast<int>(AudioMixer::kStopFadeSeconds * 48000) + 1);
    // The count doubles as a position, since the sound starts at frame 0. The last audible frame
    // must be below a fifth of the 0.1 playing level, which an abrupt cut would fail.
    EXPECT_LT(std::abs(fading[static_cast<std::size_t>(fade - 1) * 2]), 0.1f * 0.2f);
    m.Update();
    EXPECT_EQ(m.voiceCount(), 0);
}

TEST_F(MixerSourceTest, ADestroyedSourceFallsSilent) {
    auto* o = engine::SceneObject::Create("Music");
    auto* src = o->AddComponent<engine::AudioSource>();
    Frame();
    AudioMixer m(48000);
    m.Apply({AudioEvent::Kind::Play, src, Clip(64, 0.5f), 1, 1, true});
    // No Stop event is sent: the mixer itself has to notice in Update that the source has gone.
    // The Mix that follows leaves time for the voice to run out before the second Update.
    engine::SceneObject::Destroy(o);
    Frame();
    m.Update();
    Mix(m, 2000);
    m.Update();
    EXPECT_EQ(m.voiceCount(), 0);
}

}  // namespace
}  // namespace desktop_tests
