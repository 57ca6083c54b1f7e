#pragma once
// Sound players and the engine's audio system.
//
// An AudioPlayer is a component holding one clip and one voice: loading a
// clip, or starting another, cuts off what it was playing. Its playback time
// follows the engine clock (seconds of clip = seconds of clock x pitch), so
// it is exact on the virtual clock and independent of the frame phase in
// which it is read. A non-looping clip ends at its length (time back to 0,
// not playing); a looping one wraps.
//
// The component's enabled flag is a mute switch: a disabled player (or one
// on an inactive object) makes no sound but otherwise behaves as usual — it
// accepts clips, starts, keeps time and reports isPlaying — so enabling it
// makes whatever it is playing audible at once.
//
// The AudioSystem (one per engine) advances the players once per frame and
// hands their state to an AudioOutput: the SDL mixer in the game, a recorder
// on the virtual clock in tests (platform/headless/audio_headless.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_clip.h"
#include "platform/engine.h"

namespace platform {

class AudioPlayer;
class AudioSystem;

// One player's state as the output sees it at the end of a frame.
struct AudioVoiceState {
  uint64_t id = 0;                         // stable for the player's life
  std::shared_ptr<const AudioClip> clip;   // null: silent
  double position = 0;                     // seconds into the clip
  float pitch = 1;
  float volume = 1;
  bool loop = false;
  bool playing = false;
  bool audible = false;                    // playing, enabled and active
  // Changes whenever playback jumps (play, resume, seek, stop, new clip);
  // between changes the output may run its own cursor.
  uint64_t generation = 0;
};

// What the audio system feeds. All calls come from the main thread.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // A player began playing (from stopped, or resumed from a pause).
  virtual void Started(const AudioPlayer& player, double engineTime) = 0;
  // Every live player, once per frame.
  virtual void Update(const std::vector<AudioVoiceState>& voices) = 0;
};

class AudioPlayer : public ComponentOf<AudioPlayer> {
 public:
  AudioPlayer();
  AudioPlayer(const AudioPlayer& other);  // copies settings, not playback
  ~AudioPlayer() override;

  // Scene settings.
  bool playOnAwake = false;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // Stops playback and rewinds, even for the clip already loaded.
  void SetClip(std::shared_ptr<AudioClip> clip);
  bool loop() const { return loop_; }
  void SetLoop(bool on);
  // Seconds into the clip; SetTime clamps to [0, length].
  float time() const;
  void SetTime(float seconds);
  // Clamped to [0, 3]; 0 holds the time still.
  float pitch() const { return pitch_; }
  void SetPitch(float p);
  // Clamped to [0, 1].
  float volume() const { return volume_; }
  void SetVolume(float v);

  // Plays from the current time: from where a pause left it, from 0 after a
  // stop or the end of the clip. Does nothing while already playing or
  // without a clip.
  void Play();
  // Holds the time; the player no longer counts as playing.
  void Pause();
  // Ends playback and rewinds to 0.
  void Stop();
  bool isPlaying() const;
  bool isPaused() const;
  // Playing, enabled and on an active object.
  bool audible() const;

  uint64_t id() const { return id_; }
  // Applies a natural end of the clip; the audio system calls it each frame.
  void Advance();
  AudioVoiceState State() const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  // Position now, from the base position and the clock since it was taken.
  double PositionAt(double now, bool* ended) const;
  void Rebase();  // folds the running time into the base position
  void Jumped() { ++generation_; }
  void Register();

  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  float pitch_ = 1;
  float volume_ = 1;
  uint64_t id_;
  // Playback.
  bool playing_ = false;
  bool paused_ = false;
  double basePosition_ = 0;
  double baseTime_ = 0;
  uint64_t generation_ = 0;
  AudioSystem* system_ = nullptr;
};

class AudioSystem : public System {
 public:
  explicit AudioSystem(Engine& engine) : engine_(engine) {}
  ~AudioSystem() override;

  // The engine's audio system, made on first use; replaces its output.
  // A null output keeps time without sound or records.
  static AudioSystem& Install(Engine& engine, std::unique_ptr<AudioOutput> output);
  // The engine's system, made (without output) when missing.
  static AudioSystem& Of(Engine& engine);
  // The current engine's system, or null when there is none yet.
  static AudioSystem* Current();

  AudioOutput* output() const { return output_.get(); }
  const std::vector<AudioPlayer*>& players() const { return players_; }

  void Animate() override;

 private:
  friend class AudioPlayer;
  void Add(AudioPlayer* p);
  void Remove(AudioPlayer* p);
  void Started(const AudioPlayer& p);

  Engine& engine_;
  std::unique_ptr<AudioOutput> output_;
  std::vector<AudioPlayer*> players_;
};

}  // namespace platform
