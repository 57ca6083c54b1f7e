#pragma once
// Small sound and picture files made in memory for the tests: WAV in any
// sample format, PNG (stored, uncompressed deflate blocks) and MPEG-1
// layer III frames of silence.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace mediatest {

inline void PutLE(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
inline void PutBE(std::string& out, uint32_t value) {
  for (int i = 3; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A RIFF/WAVE file. formatTag 1 is integer PCM, 3 is IEEE float; `data` is
// the sample bytes as they go into the file.
inline std::string Wav(int rate, int channels, int bitsPerSample, const std::string& data, int formatTag = 1) {
  std::string out = "RIFF";
  PutLE(out, static_cast<uint32_t>(36 + data.size()), 4);
  out += "WAVEfmt ";
  PutLE(out, 16, 4);
  PutLE(out, static_cast<uint32_t>(formatTag), 2);
  PutLE(out, static_cast<uint32_t>(channels), 2);
  PutLE(out, static_cast<uint32_t>(rate), 4);
  PutLE(out, static_cast<uint32_t>(rate * channels * bitsPerSample / 8), 4);
  PutLE(out, static_cast<uint32_t>(channels * bitsPerSample / 8), 2);
  PutLE(out, static_cast<uint32_t>(bitsPerSample), 2);
  out += "data";
  PutLE(out, static_cast<uint32_t>(data.size()), 4);
  return out + data;
}

// 16-bit samples as file bytes.
inline std::string Pcm16(const std::vector<int16_t>& samples) {
  std::string out;
  for (int16_t s : samples) PutLE(out, static_cast<uint16_t>(s), 2);
  return out;
}

// A 16-bit mono tone: `count` samples of a sine at `hz`.
inline std::vector<int16_t> Tone(int count, int rate, double hz, double amplitude = 12000) {
  std::vector<int16_t> samples(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
  return samples;
}

inline std::string ToneWav(int count = 2205, int rate = 22050, double hz = 440) {
  return Wav(rate, 1, 16, Pcm16(Tone(count, rate, hz)));
}

inline uint32_t Crc32(const std::string& bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

inline std::string PngChunk(const std::string& type, const std::string& data) {
  std::string out;
  PutBE(out, static_cast<uint32_t>(data.size()));
  std::string body = type + data;
  out += body;
  PutBE(out, Crc32(body));
  return out;
}

// An 8-bit RGBA PNG; `rgba` holds width * height * 4 bytes, rows top down.
inline std::string Png(int width, int height, const std::vector<uint8_t>& rgba) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // filter: none
    raw.append(reinterpret_cast<const char*>(rgba.data()) + static_cast<size_t>(y) * width * 4,
               static_cast<size_t>(width) * 4);
  }
  std::string z = "\x78\x01";  // zlib header, no compression
  size_t pos = 0;
  do {
    const size_t len = std::min<size_t>(65535, raw.size() - pos);
    const bool last = pos + len == raw.size();
    z += static_cast<char>(last ? 1 : 0);
    PutLE(z, static_cast<uint32_t>(len), 2);
    PutLE(z, static_cast<uint32_t>(~len & 0xFFFF), 2);
    z.append(raw, pos, len);
    pos += len;
  } while (pos < raw.size());
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBE(z, (b << 16) | a);

  std::string ihdr;
  PutBE(ihdr, static_cast<uint32_t>(width));
  PutBE(ihdr, static_cast<uint32_t>(height));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter set, no interlace
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", z) + PngChunk("IEND", "");
}

// A picture whose pixel (x, y) is (x * 16, y * 16, seed, 255).
inline std::vector<uint8_t> Pattern(int width, int height, uint8_t seed) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      rgba.push_back(static_cast<uint8_t>(x * 16));
      rgba.push_back(static_cast<uint8_t>(y * 16));
      rgba.push_back(seed);
      rgba.push_back(255);
    }
  return rgba;
}

inline std::string PatternPng(int width = 8, int height = 6, uint8_t seed = 7) {
  return Png(width, height, Pattern(width, height, seed));
}

// MPEG-1 layer III, 128 kbit/s, 44100 Hz, stereo, no CRC: 417-byte frames
// whose side information and main data are all zero decode to silence,
// 1152 samples per channel each.
inline std::string MpegSilence(int frames) {
  std::string out;
  for (int i = 0; i < frames; ++i) {
    out += std::string("\xFF\xFB\x90\x00", 4);
    out += std::string(413, '\0');
  }
  return out;
}

}  // namespace mediatest
