// The PCM mixer behind the sound device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio_mixer.h"

using platform::AudioClip;
using platform::AudioMixer;
using platform::AudioVoiceState;

namespace {

// Output samples back in clip units: below the limiter's knee the bus only
// applies its fixed headroom.
constexpr float kUnits = 32768.f / AudioMixer::kHeadroom;

// Frame i holds (i + 1) * 1000, so an output value tells which frame was read and even the first
// differs from silence. The second channel is negated to reveal swapped sides. Stay at 32 frames
// or fewer, or the value no longer fits 16 bits.
std::shared_ptr<AudioClip> Ramp(int frames, int rate, int channels = 1) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "ramp";
  clip->sampleRate = rate;
  clip->channels = channels;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) clip->samples.push_back(static_cast<int16_t>((i + 1) * 1000 * (c ? -1 : 1)));
  return clip;
}

// The id is 1 each time, so a test that mixes several voices must give the others their own.
// Volume, pitch and position keep the struct's defaults.
AudioVoiceState Voice(std::shared_ptr<AudioClip> clip, uint64_t generation = 1) {
  AudioVoiceState s;
  s.id = 1;
  s.clip = std::move(clip);
  s.playing = s.audible = true;
  s.generation = generation;
  return s;
}

// Left channel of n mixed frames, in sample units.
std::vector<float> Left(AudioMixer& m, size_t n) {
  // Mix writes interleaved stereo, so n frames need 2n floats. Calling this moves the mixer on by
  // n frames, and the next call continues from there.
  std::vector<float> out(n * 2);
  m.Mix(out.data(), n);
  std::vector<float> left;
  for (size_t i = 0; i < n; ++i) left.push_back(out[i * 2] * kUnits);
  return left;
}

TEST(AudioMixer, CopiesAtTheSameRateAndScalesByVolume) {
  AudioMixer m(1000);
  auto v = Voice(Ramp(4, 1000));
  v.volume = 0.5f;
  m.SetVoices({v});
  std::vector<float> out(6 * 2);
  m.Mix(out.data(), 6);
  const float expected[] = {500, 1000, 1500, 2000, 0, 0};  // ends, then silence
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(out[i * 2] * kUnits, expected[i], 0.01f) << i;
    EXPECT_NEAR(out[i * 2 + 1] * kUnits, expected[i], 0.01f) << "mono goes to both sides";
  }
}

TEST(AudioMixer, ResamplesForClipRateAndPitch) {
  struct Case {
    int clipRate;
    float pitch;
    std::vector<float> left;
  };
  // The step through the clip is clip rate / mixer rate * pitch. At 1000 Hz and pitch 2 it is 2,
  // reading frames 0, 2, 4 and 6. Both other cases step by 0.5, and the halfway reads are
  // interpolated: between 1000 and 2000 lies 1500.
  for (const Case& c : {Case{1000, 2.f, {1000, 3000, 5000, 7000}}, Case{500, 1.f, {1000, 1500, 2000, 2500}},
                        Case{1000, 0.5f, {1000, 1500, 2000, 2500}}}) {
    SCOPED_TRACE(::testing::Message() << c.clipRate << " Hz at pitch " << c.pitch);
    AudioMixer m(1000);
    auto v = Voice(Ramp(8, c.clipRate));
    v.pitch = c.pitch;
    m.SetVoices({v});
    auto left = Left(m, 4);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(left[i], c.left[i], 0.01f) << i;
  }
}

TEST(AudioMixer, LoopsWrapAndStereoKeepsItsSides) {
  AudioMixer m(1000);
  auto v = Voice(Ramp(3, 1000, 2));
  v.loop = true;
  m.SetVoices({v});
  std::vector<float> out(7 * 2);
  // Seven frames of a three-frame clip cross the loop point twice, with no gap or blended frame at
  // the seam.
  m.Mix(out.data(), 7);
  const float left[] = {1000, 2000, 3000, 1000, 2000, 3000, 1000};
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(out[i * 2] * kUnits, left[i], 0.01f);
    EXPECT_NEAR(out[i * 2 + 1] * kUnits, -left[i], 0.01f);
  }
}

TEST(AudioMixer, SilentVoicesKeepTheirPlaceAndJumpsSeek) {
  AudioMixer m(1000);
  auto clip = Ramp(10, 1000);
  auto v = Voice(clip);
  v.audible = false;  // a muted music player
  m.SetVoices({v});
  // The three muted frames still move the cursor, so the next audible frame is the fourth, 4000.
  for (float x : Left(m, 3)) EXPECT_EQ(x, 0.f);
  v.audible = true;
  v.position = 0.0005;  // the game's clock differs a little: no jump, no click
  m.SetVoices({v});
  EXPECT_NEAR(Left(m, 1)[0], 4000, 0.01f);
  // Only a changed generation makes the mixer take over the position. Above, generation stayed 1
  // and 0.0005 s was ignored; now 0.007 s at 1000 Hz is frame 7, value 8000, and mixing it leaves
  // the cursor at 0.008 s.
  v.generation = 2;  // a seek
  v.position = 0.007;
  m.SetVoices({v});
  EXPECT_NEAR(Left(m, 1)[0], 8000, 0.01f);
  EXPECT_NEAR(m.CursorSeconds(1), 0.008, 1e-9);
  v.playing = false;  // paused or stopped
  v.generation = 3;
  m.SetVoices({v});
  EXPECT_EQ(Left(m, 1)[0], 0.f);
  // A voice missing from the new list is dropped, and its cursor then reads -1.
  m.SetVoices({});
  EXPECT_EQ(m.CursorSeconds(1), -1);
}

TEST(AudioMixer, VoicesAddUpAndTheBusLimitsInsteadOfClipping) {
  AudioMixer m(1000);
  auto a = Voice(Ramp(2, 1000));
  auto b = Voice(Ramp(2, 1000));
  b.id = 2;
  m.SetVoices({a, b});
  EXPECT_NEAR(Left(m, 1)[0], 2000, 0.01f);
  // Copies a ramp for its rate and channel count, then swaps in a single loud sample.
  auto loud = std::make_shared<AudioClip>(*Ramp(1, 1000));
  loud->samples = {30000};
  auto c = Voice(loud);
  c.id = 3;
  auto d = Voice(loud);
  d.id = 4;
  m.SetVoices({c, d});
  std::vector<float> out(2);
  m.Mix(out.data(), 1);
  // Compared without kUnits, since the knee and ceiling are on the scale of the raw output.
  EXPECT_LT(out[0], AudioMixer::kCeiling);
  EXPECT_GT(out[0], AudioMixer::kKnee) << "limited, not squashed";
  EXPECT_LT(m.LimiterGain(), 1.f);
}

// A clip of a full-scale square wave: the loudest thing a player can hold.
std::shared_ptr<AudioClip> Square(int frames, int rate, int period, int16_t level = 32767) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "square";
  clip->sampleRate = rate;
  clip->channels = 1;
  // Integer division by half the period flips the sign: with period 10, five frames high, then
  // five low. A period below 2 would divide by zero.
  for (int i = 0; i < frames; ++i) clip->samples.push_back((i / (period / 2)) % 2 ? -level : level);
  return clip;
}

TEST(AudioMixer, NoCombinationOfPlayersGoesPastTheCeiling) {
  struct Case {
    const char* what;
    int players;
    float volume;
    int16_t level;
    bool limited;
  };
  // Before headroom, the limited cases add up to about 4, 4 and 1.04 times full scale. The single
  // clip must come out as its level times the headroom, which shows that the limiter left it
  // alone.
  for (const Case& c :
       {Case{"one full-scale clip fits the headroom", 1, 1.f, 32767, false},
        Case{"four full-scale clips", 4, 1.f, 32767, true}, Case{"eight players at half volume", 8, 0.5f, 32767, true},
        Case{"two clips just over the knee", 2, 1.f, 17000, true}}) {
    SCOPED_TRACE(c.what);
    AudioMixer m(8000);
    std::vector<AudioVoiceState> voices;
    for (int i = 0; i < c.players; ++i) {
      // The squares start with their high half, so the full sum arrives on the very first frame
      // and the limiter has no quiet lead-in.
      auto v = Voice(Square(8000, 8000, 20 + 6 * i, c.level));  // unrelated periods: peaks line up now and then
      v.id = static_cast<uint64_t>(i + 1);
      v.volume = c.volume;
      voices.push_back(v);
    }
    m.SetVoices(voices);
    std::vector<float> out(8000 * 2);
    m.Mix(out.data(), 8000);
    float peak = 0;
    for (float x : out) peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, AudioMixer::kCeiling);
    if (c.limited)
      EXPECT_GT(peak, AudioMixer::kKnee) << "the sum is loud, so the output should be near the ceiling";
    else
      EXPECT_NEAR(peak, c.level / 32768.f * AudioMixer::kHeadroom, 1e-4f);
  }
}

TEST(AudioMixer, QuietSoundsPassUntouchedAndTheGainRecoversAfterALoudOne) {
  AudioMixer m(1000);
  // The test mixes 1000 + 100 + 50 + 1000 = 2150 frames, so 3000 keep this clip sounding to the
  // end without a loop. A shorter one would let the gain recover over silence instead.
  auto quiet = Voice(Square(3000, 1000, 10, 12000));  // 12000 x headroom stays below the knee
  m.SetVoices({quiet});
  std::vector<float> out(1000 * 2);
  m.Mix(out.data(), 1000);
  for (size_t i = 0; i < 1000; ++i) ASSERT_NEAR(std::fabs(out[i * 2]) * kUnits, 12000, 0.5f) << i;
  EXPECT_EQ(m.LimiterGain(), 1.f);

  auto burst = Voice(Square(100, 1000, 10));
  burst.id = 2;
  // The quiet voice is handed in again with the same generation, so it goes on from its cursor
  // rather than restarting.
  m.SetVoices({quiet, burst});
  m.Mix(out.data(), 100);
  const float pressed = m.LimiterGain();
  EXPECT_LT(pressed, 0.95f);
  m.SetVoices({quiet});  // the burst is over: the quiet clip comes back up without a jump
  // 50 frames are 50 ms at this rate: long enough for the gain to rise, too short for it to get
  // back to 0.99. The further second below is enough.
  m.Mix(out.data(), 50);
  EXPECT_GT(m.LimiterGain(), pressed);
  EXPECT_LT(m.LimiterGain(), 0.99f) << "released gradually, not at once";
  m.Mix(out.data(), 1000);
  EXPECT_GT(m.LimiterGain(), 0.99f);
}

TEST(AudioMixer, EmptyOrBrokenClipsAreSilent) {
  AudioMixer m(1000);
  auto empty = std::make_shared<AudioClip>();
  auto v = Voice(empty);
  auto none = Voice(nullptr);
  none.id = 2;
  // Both voices are marked playing and audible, so the silence has to come from the clips: one
  // without samples, one null.
  m.SetVoices({v, none});
  for (float x : Left(m, 4)) EXPECT_EQ(x, 0.f);
}

}  // namespace
