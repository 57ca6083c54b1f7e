#include "platform/sdl/mpeg_decode.h"

#include <mpg123.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/log.h"

namespace platform {

namespace {

// Ten minutes of 48 kHz stereo: longer is not a sound this game plays, and
// a hostile file may claim hours.
constexpr size_t kMaxSamples = size_t{48000} * 2 * 600;

struct HandleCloser {
  void operator()(mpg123_handle* h) const {
    mpg123_close(h);
    mpg123_delete(h);
  }
};

std::shared_ptr<AudioClip> Refuse(const std::string& name, const std::string& why) {
  Log::Warning("The MPEG sound \"" + name + "\" does not decode: " + why);
  return nullptr;
}

}  // namespace

std::shared_ptr<AudioClip> DecodeMpegFrames(std::string_view bytes, std::string name) {
  int err = MPG123_OK;
  std::unique_ptr<mpg123_handle, HandleCloser> h(mpg123_new(nullptr, &err));
  if (!h) return Refuse(name, mpg123_plain_strerror(err));
  // No messages of its own on stderr; errors are read back and logged here.
  mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // 16-bit output at whatever rate and channel count the stream has.
  mpg123_format_none(h.get());
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i) mpg123_format(h.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(h.get()) != MPG123_OK) return Refuse(name, mpg123_strerror(h.get()));
  if (mpg123_feed(h.get(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != MPG123_OK)
    return Refuse(name, mpg123_strerror(h.get()));

  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  std::vector<unsigned char> chunk(64 * 1024);
  for (;;) {
    size_t done = 0;
    const int rc = mpg123_read(h.get(), chunk.data(), chunk.size(), &done);
    if (rc == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(h.get(), &rate, &channels, &encoding);
      if (clip->sampleRate != 0 && (clip->sampleRate != rate || clip->channels != channels))
        return Refuse(name, "its format changes in the middle");
      clip->sampleRate = static_cast<int>(rate);
      clip->channels = channels;
    }
    if (done > 0) {
      const auto* samples = reinterpret_cast<const int16_t*>(chunk.data());
      clip->samples.insert(clip->samples.end(), samples, samples + done / sizeof(int16_t));
      if (clip->samples.size() > kMaxSamples) return Refuse(name, "it is longer than ten minutes");
    }
    if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) break;  // everything was fed at once
    if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) return Refuse(name, mpg123_strerror(h.get()));
  }
  if (clip->sampleRate <= 0 || clip->channels <= 0 || clip->samples.empty()) return Refuse(name, "it holds no sound");
  clip->samples.resize(clip->samples.size() - clip->samples.size() % static_cast<size_t>(clip->channels));
  return clip;
}

}  // namespace platform
