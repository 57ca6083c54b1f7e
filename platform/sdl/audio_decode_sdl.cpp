// Sound decoding from memory: WAV through SDL's own reader, MPEG through
// libmpg123 (mpeg_decode.h), and, for built-in files only, anything else
// SDL_mixer reads. Every clip comes out as 16-bit samples at the data's own
// channel count.
//
// WAV and MPEG decoding touch no shared state and may run on any thread.
// SDL_mixer decodes into the format of an open audio device, so the other
// built-in formats open one (with whatever audio driver SDL picks; tests set
// SDL_AUDIODRIVER=dummy) and must be decoded on the main thread.
#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/audio_clip.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/sdl/mpeg_decode.h"
#include "platform/sdl/sdl_thread_state.h"

namespace platform {

namespace {

// Converts interleaved samples of any SDL format to 16-bit, keeping the rate
// and channel count.
std::shared_ptr<AudioClip> ToClip(const uint8_t* data, uint32_t length, SDL_AudioFormat format, int channels,
                                  int rate, std::string name) {
  if (!data || length == 0 || channels <= 0 || rate <= 0 || length > static_cast<uint32_t>(INT_MAX / 8))
    return nullptr;
  SDL_AudioCVT cvt;
  const int built = SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS,
                                      static_cast<Uint8>(channels), rate);
  if (built < 0) return nullptr;
  std::vector<uint8_t> work(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
  std::memcpy(work.data(), data, length);
  size_t outBytes = length;
  if (built == 1) {
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&cvt) != 0) return nullptr;
    outBytes = static_cast<size_t>(cvt.len_cvt);
  }
  const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(channels);
  outBytes -= outBytes % frameBytes;
  if (outBytes == 0) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = rate;
  clip->channels = channels;
  clip->samples.resize(outBytes / sizeof(int16_t));
  std::memcpy(clip->samples.data(), work.data(), outBytes);
  return clip;
}

uint32_t LittleEndian32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 4; i-- > 0;) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// SDL reads a WAV file whose sound data is cut short as a shorter sound; a
// cut file is refused here instead.
bool WavIsWhole(std::string_view bytes) {
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint64_t length = LittleEndian32(bytes, at + 4);
    if (bytes.substr(at, 4) == "data") return length <= bytes.size() - at - 8;
    at += 8 + length + (length & 1);
  }
  return false;
}

std::shared_ptr<AudioClip> DecodeWav(std::string_view bytes, std::string name) {
  ReleaseSdlThreadStateAtExit();  // WAV decoding runs on worker threads
  if (bytes.size() < 12 || bytes.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  if (bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE" || !WavIsWhole(bytes)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  SDL_AudioSpec spec;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) return nullptr;
  auto clip = ToClip(buffer, length, spec.format, spec.channels, spec.freq, std::move(name));
  SDL_FreeWAV(buffer);
  return clip;
}

// An ID3 tag or an MPEG audio frame header at the start.
bool LooksLikeMpeg(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "ID3") return true;
  if (bytes.size() < 4) return false;
  const auto b0 = static_cast<uint8_t>(bytes[0]);
  const auto b1 = static_cast<uint8_t>(bytes[1]);
  const auto b2 = static_cast<uint8_t>(bytes[2]);
  const bool sync = b0 == 0xFF && (b1 & 0xE0) == 0xE0;
  const bool version = (b1 & 0x18) != 0x08;   // 01 is reserved
  const bool layer = (b1 & 0x06) != 0x00;     // 00 is reserved
  const bool bitrate = (b2 & 0xF0) != 0xF0;   // 1111 is invalid
  const bool rate = (b2 & 0x0C) != 0x0C;      // 11 is reserved
  return sync && version && layer && bitrate && rate;
}

// Length in bytes of the MPEG audio frame whose header starts at `at`; 0 for
// no valid header, SIZE_MAX for a free-format frame (its length is not in
// the header).
size_t MpegFrameLength(std::string_view bytes, size_t at) {
  if (at + 4 > bytes.size()) return 0;
  const auto b1 = static_cast<uint8_t>(bytes[at + 1]);
  const auto b2 = static_cast<uint8_t>(bytes[at + 2]);
  if (static_cast<uint8_t>(bytes[at]) != 0xFF || (b1 & 0xE0) != 0xE0) return 0;
  const int version = (b1 >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  const int layer = 4 - ((b1 >> 1) & 3);
  const int bitrateIndex = b2 >> 4, rateIndex = (b2 >> 2) & 3, padding = (b2 >> 1) & 1;
  if (version == 1 || layer == 4 || bitrateIndex == 15 || rateIndex == 3) return 0;
  if (bitrateIndex == 0) return SIZE_MAX;
  static constexpr int kBitrates[5][15] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer I
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 layer II
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 layer III
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2 layer I
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2 layers II, III
  };
  static constexpr int kRates[3] = {44100, 48000, 32000};
  const bool mpeg1 = version == 3;
  const int table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
  const long bitrate = kBitrates[table][bitrateIndex] * 1000L;
  const long rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  if (layer == 1) return static_cast<size_t>((12 * bitrate / rate + padding) * 4);
  const long perFrame = (layer == 3 && !mpeg1) ? 72 : 144;
  return static_cast<size_t>(perFrame * bitrate / rate + padding);
}

// The decoder reads an MPEG file whose last frame is cut short as a shorter
// sound; a cut file is refused here instead. Frames are walked from after an
// ID3v2 tag until the bytes stop looking like frames (a trailing tag).
bool MpegIsWhole(std::string_view bytes) {
  size_t at = 0;
  if (bytes.size() >= 10 && bytes.substr(0, 3) == "ID3") {
    size_t tag = 0;
    for (size_t i = 6; i < 10; ++i) tag = (tag << 7) | (static_cast<uint8_t>(bytes[i]) & 0x7F);
    at = 10 + tag + ((static_cast<uint8_t>(bytes[5]) & 0x10) ? 10 : 0);
  }
  size_t frames = 0;
  while (at < bytes.size()) {
    const size_t length = MpegFrameLength(bytes, at);
    if (length == SIZE_MAX) return true;  // free format: nothing to check against
    if (length == 0) return frames > 0;
    if (length > bytes.size() - at) return false;
    at += length;
    ++frames;
  }
  return frames > 0;
}

// SDL_mixer decodes only while it has an audio device open. Unless one is
// open already, it is opened for the one decode and closed again: decoding
// MPEG sound is rare, and the game's sound output has a device of its own.
class MixerForDecoding {
 public:
  MixerForDecoding() {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) != 0) {
      ready_ = true;
      return;
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Report(std::string("the audio system does not start: ") + SDL_GetError());
        return;
      }
      startedAudio_ = true;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
      Report(std::string("the audio device does not open: ") + Mix_GetError());
      return;
    }
    opened_ = ready_ = true;
  }
  ~MixerForDecoding() {
    if (opened_) Mix_CloseAudio();
    if (startedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  MixerForDecoding(const MixerForDecoding&) = delete;
  MixerForDecoding& operator=(const MixerForDecoding&) = delete;
  bool ready() const { return ready_; }

 private:
  static void Report(const std::string& why) {
    static bool reported = false;  // once a run: every later decode would say the same
    if (reported) return;
    reported = true;
    Log::Error("MPEG sound cannot be decoded: " + why);
  }
  bool ready_ = false;
  bool opened_ = false;
  bool startedAudio_ = false;
};

std::shared_ptr<AudioClip> DecodeWithMixer(std::string_view bytes, std::string name) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  MixerForDecoding mixer;
  if (!mixer.ready()) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (!chunk) return nullptr;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  auto clip = ToClip(chunk->abuf, chunk->alen, format, channels, freq, std::move(name));
  Mix_FreeChunk(chunk);
  return clip;
}

std::string Extension(const std::string& file) {
  const size_t dot = file.find_last_of('.');
  return dot == std::string::npos ? std::string() : file.substr(dot);
}

}  // namespace

std::shared_ptr<AudioClip> DecodeAudio(std::string_view bytes, AudioFormat format, std::string name) {
  switch (format) {
    case AudioFormat::WAV: return DecodeWav(bytes, std::move(name));
    case AudioFormat::MPEG:
      if (!LooksLikeMpeg(bytes)) return nullptr;
      if (!MpegIsWhole(bytes)) {
        Log::Warning("The MPEG sound \"" + name + "\" is cut short and is not used");
        return nullptr;
      }
      return DecodeMpegFrames(bytes, std::move(name));
  }
  return nullptr;
}

std::shared_ptr<AudioClip> LoadAudioResource(std::string_view path) {
  static std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> cache;
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  std::shared_ptr<AudioClip> clip;
  if (auto file = Resources::Find(path, ResourceKind::Audio)) {
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    const std::string ext = Extension(*file);
    if (ext == ".wav") {
      clip = DecodeWav(bytes, std::string(path));
    } else if (ext == ".mp3") {
      clip = DecodeAudio(bytes, AudioFormat::MPEG, std::string(path));
    } else {
      clip = DecodeWithMixer(bytes, std::string(path));
    }
    if (!clip) Log::Warning("The sound at \"" + std::string(path) + "\" (" + *file + ") cannot be decoded");
  } else {
    Log::Warning("No sound at \"" + std::string(path) + "\"");
  }
  cache.emplace(std::string(path), clip);
  return clip;
}

}  // namespace platform
