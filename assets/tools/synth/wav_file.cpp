/*
 * Writes and reads 16-bit mono WAV files by way of one byte string in memory. WriteWav builds the
 * header and samples there and then stores them in one go, while ReadWav loads the whole file and
 * walks its chunks. The small helpers fix the byte order, so the files don't depend on the
 * machine.
 */
#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace mmsynth {

namespace {
// WAV numbers are stored low byte first.
void Put32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void Put16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v & 0xff));
  b.push_back(static_cast<char>(v >> 8));
}
// The caller must make sure that four bytes exist at this position. The cast to uint8_t keeps a
// byte above 127 from being sign-extended into the higher bits.
uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}
uint16_t Get16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
}  // namespace

bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string b;
  b.reserve(44 + dataBytes);
  b += "RIFF";
  // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36.
  Put32(b, 36 + dataBytes);
  b += "WAVEfmt ";
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, static_cast<uint32_t>(sampleRate));
  Put32(b, static_cast<uint32_t>(sampleRate) * 2);
  Put16(b, 2);
  Put16(b, 16);
  b += "data";
  Put32(b, dataBytes);
  for (float s : samples) {
    float c = std::clamp(s, -1.0f, 1.0f);
    // Scaling by 32767 keeps 1.0 within range, as 32768 wouldn't fit in 16 bits.
    Put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
  }
  // Write next to the target, then rename, so a failed run leaves no half file.
  std::string tmp = path + ".part";
  {
    // The surrounding block closes the stream before the rename, so the buffered bytes have been
    // handed over by then.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
    if (!out) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

std::vector<float> ReadWav(const std::string& path, int* sampleRate) {
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> out;
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return out;
  size_t at = 12;
  bool formatOk = false;
  while (at + 8 <= b.size()) {
    std::string id = b.substr(at, 4);
    uint32_t len = Get32(b, at + 4);
    size_t body = at + 8;
    // A chunk that claims more than the file holds is cut to what is there, which keeps the reads
    // below inside the string.
    if (body + len > b.size()) len = static_cast<uint32_t>(b.size() - body);
    if (id == "fmt " && len >= 16) {
      // Requires PCM, one channel and 16 bits. A data chunk is accepted only after such a format
      // chunk.
      formatOk = Get16(b, body) == 1 && Get16(b, body + 2) == 1 && Get16(b, body + 14) == 16;
      if (sampleRate) *sampleRate = static_cast<int>(Get32(b, body + 4));
    } else if (id == "data" && formatOk) {
      out.resize(len / 2);
      for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(Get16(b, body + 2 * i)) / 32768.0f;
      return out;
    }
    // Chunks are padded to an even size, so one of 5 bytes takes up 6.
    at = body + len + (len & 1);
  }
  return {};
}

}  // namespace mmsynth
