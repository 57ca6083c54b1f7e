#include "platform/audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace platform {

namespace {
std::atomic<uint64_t> g_nextPlayerId{1};

double Now() {
  Engine* e = Engine::Current();
  return e ? e->time() : 0.0;
}
}  // namespace

// --- AudioPlayer --------------------------------------------------------------

AudioPlayer::AudioPlayer() : id_(g_nextPlayerId++) {}

AudioPlayer::AudioPlayer(const AudioPlayer& o)
    : ComponentOf<AudioPlayer>(o),
      playOnAwake(o.playOnAwake),
      clip_(o.clip_),
      loop_(o.loop_),
      pitch_(o.pitch_),
      volume_(o.volume_),
      id_(g_nextPlayerId++) {}

AudioPlayer::~AudioPlayer() {
  if (system_) system_->Remove(this);
}

void AudioPlayer::Awake() {
  Register();
  if (playOnAwake) Play();
}

void AudioPlayer::Register() {
  if (!system_ && !destroyed())
    if (Engine* e = Engine::Current()) AudioSystem::Of(*e).Add(this);
}

void AudioPlayer::OnDestroy() {
  Stop();
  if (system_) system_->Remove(this);
}

double AudioPlayer::PositionAt(double now, bool* ended) const {
  if (ended) *ended = false;
  if (!playing_ || paused_ || !clip_) return basePosition_;
  const double len = clip_->length();
  double p = basePosition_ + std::max(0.0, now - baseTime_) * pitch_;
  if (p < len) return p;
  if (loop_ && len > 0) return std::fmod(p, len);
  if (ended) *ended = true;
  return 0;
}

void AudioPlayer::Rebase() {
  bool ended = false;
  const double now = Now();
  basePosition_ = PositionAt(now, &ended);
  baseTime_ = now;
  if (ended) {
    playing_ = false;
    paused_ = false;
    basePosition_ = 0;
    Jumped();
  }
}

void AudioPlayer::SetClip(std::shared_ptr<AudioClip> clip) {
  clip_ = std::move(clip);
  playing_ = paused_ = false;
  basePosition_ = 0;
  Jumped();
}

void AudioPlayer::SetLoop(bool on) {
  Rebase();  // a clip that already ran past its end ends now, not later
  loop_ = on;
}

float AudioPlayer::time() const { return static_cast<float>(PositionAt(Now(), nullptr)); }

void AudioPlayer::SetTime(float seconds) {
  Rebase();
  const double len = clip_ ? clip_->length() : 0.0;
  basePosition_ = std::clamp(static_cast<double>(seconds), 0.0, len);
  if (!std::isfinite(seconds)) basePosition_ = 0;
  Jumped();
}

void AudioPlayer::SetPitch(float p) {
  Rebase();
  pitch_ = std::isfinite(p) ? std::clamp(p, 0.f, 3.f) : 1.f;
}

void AudioPlayer::SetVolume(float v) { volume_ = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }

void AudioPlayer::Play() {
  if (!clip_ || clip_->length() <= 0) return;
  Rebase();
  if (playing_ && !paused_) return;
  playing_ = true;
  paused_ = false;
  if (basePosition_ >= clip_->length()) basePosition_ = 0;
  baseTime_ = Now();
  Jumped();
  Register();
  if (system_) system_->Started(*this);
}

void AudioPlayer::Pause() {
  Rebase();
  if (!playing_ || paused_) return;
  paused_ = true;
  Jumped();
}

void AudioPlayer::Stop() {
  playing_ = paused_ = false;
  basePosition_ = 0;
  Jumped();
}

bool AudioPlayer::isPlaying() const {
  if (!playing_ || paused_) return false;
  bool ended = false;
  PositionAt(Now(), &ended);
  return !ended;
}

bool AudioPlayer::isPaused() const { return playing_ && paused_; }

bool AudioPlayer::audible() const { return isPlaying() && IsActiveAndEnabled(); }

void AudioPlayer::Advance() {
  if (!playing_ || paused_) return;
  bool ended = false;
  PositionAt(Now(), &ended);
  if (ended) Rebase();
}

AudioVoiceState AudioPlayer::State() const {
  AudioVoiceState s;
  s.id = id_;
  s.clip = clip_;
  s.position = PositionAt(Now(), nullptr);
  s.pitch = pitch_;
  s.volume = volume_;
  s.loop = loop_;
  s.playing = isPlaying();
  s.audible = s.playing && IsActiveAndEnabled();
  s.generation = generation_;
  return s;
}

// --- AudioSystem --------------------------------------------------------------

AudioSystem::~AudioSystem() {
  for (AudioPlayer* p : players_) p->system_ = nullptr;
}

AudioSystem& AudioSystem::Install(Engine& engine, std::unique_ptr<AudioOutput> output) {
  AudioSystem& s = Of(engine);
  s.output_ = std::move(output);
  return s;
}

AudioSystem& AudioSystem::Of(Engine& engine) {
  if (auto* s = engine.GetSystem<AudioSystem>()) return *s;
  return *engine.AddSystem(std::make_unique<AudioSystem>(engine));
}

AudioSystem* AudioSystem::Current() {
  Engine* e = Engine::Current();
  return e ? e->GetSystem<AudioSystem>() : nullptr;
}

void AudioSystem::Add(AudioPlayer* p) {
  if (std::find(players_.begin(), players_.end(), p) == players_.end()) players_.push_back(p);
  p->system_ = this;
}

void AudioSystem::Remove(AudioPlayer* p) {
  players_.erase(std::remove(players_.begin(), players_.end(), p), players_.end());
  p->system_ = nullptr;
}

void AudioSystem::Started(const AudioPlayer& p) {
  if (output_) output_->Started(p, engine_.time());
}

void AudioSystem::Animate() {
  std::vector<AudioVoiceState> voices;
  voices.reserve(players_.size());
  for (AudioPlayer* p : players_) {
    p->Advance();
    voices.push_back(p->State());
  }
  if (output_) output_->Update(voices);
}

}  // namespace platform
