/*
 * Walks the chunks of a WAV or PNG held in memory and returns the first problem found, or an empty
 * string. Each walker compares a chunk's declared size with the bytes left before touching its
 * body, which the integer readers rely on because they do no bounds checks. The WAV walk finishes
 * at the first data chunk, while the PNG walk gathers image data until IEND and only then inflates
 * it.
 */
#include "server/content_media.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace server {
namespace {

uint32_t Le32(std::string_view b, size_t at) {
  // The top byte is widened before its shift because a uint8_t promotes to int, where a value of
  // 0x80 or more shifted by 24 would not fit.
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t Le16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t Be32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 | static_cast<uint8_t>(b[at + 1]) << 16 |
         static_cast<uint8_t>(b[at + 2]) << 8 | static_cast<uint8_t>(b[at + 3]);
}

}  // namespace

std::string WavProblem(std::string_view b) {
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return "not a WAV file";
  bool format = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string_view id = b.substr(at, 4);
    const uint32_t size = Le32(b, at + 4);
    // Comparing with the remaining bytes avoids adding to an untrusted size; the loop condition
    // keeps the subtraction from wrapping.
    if (size > b.size() - at - 8) return "the " + std::string(id) + " chunk runs past the end of the file";
    if (id == "fmt ") {
      if (size < 16) return "the format chunk is too short";
      const uint16_t kind = Le16(b, at + 8), channels = Le16(b, at + 10), bits = Le16(b, at + 22);
      const uint32_t rate = Le32(b, at + 12);
      if (kind != 1) return "not PCM sound";
      if (channels < 1 || channels > 2 || rate < 8000 || rate > 96000 || (bits != 8 && bits != 16)) {
        return "an unusual format (" + std::to_string(channels) + " channels, " + std::to_string(rate) + " Hz, " +
               std::to_string(bits) + " bits)";
      }
      format = true;
    } else if (id == "data") {
      if (!format) return "sound data before its format";
      if (size == 0) return "no sound in it";
      return {};
    }
    // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
  return format ? "no sound data" : "no format chunk";
}

std::string PngProblem(std::string_view b) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (b.size() < 8 || b.substr(0, 8) != kSignature) return "not a PNG picture";
  uint32_t width = 0, height = 0;
  int bits = 0, colour = 0;
  std::string data;
  bool header = false;
  for (size_t at = 8; at + 12 <= b.size();) {
    const uint32_t size = Be32(b, at);
    const std::string_view id = b.substr(at + 4, 4);
    if (size > b.size() - at - 12) return "the " + std::string(id) + " chunk runs past the end of the file";
    const std::string_view body = b.substr(at + 8, size);
    const uint32_t crc = Be32(b, at + 8 + size);
    // The checksum covers the chunk's type and body but not its length field.
    if (crc32(crc32(0, reinterpret_cast<const Bytef*>(id.data()), 4), reinterpret_cast<const Bytef*>(body.data()),
              static_cast<uInt>(body.size())) != crc) {
      return "the " + std::string(id) + " chunk is damaged";
    }
    if (!header) {
      if (id != "IHDR" || size != 13) return "the header does not come first";
      width = Be32(body, 0);
      height = Be32(body, 4);
      bits = static_cast<uint8_t>(body[8]);
      colour = static_cast<uint8_t>(body[9]);
      // These limits also bound the pixel buffer allocated at IEND, to about 67 MB for four
      // channels.
      if (width == 0 || height == 0 || width > 4096 || height > 4096) return "an unusable size";
      if (bits != 8 || (colour != 0 && colour != 2 && colour != 4 && colour != 6)) return "an unusual pixel format";
      if (body[12] != 0) return "interlaced";
      header = true;
    } else if (id == "IDAT") {
      // The IDAT chunks are pieces of one zlib stream, so they are joined before inflating.
      data.append(body);
    } else if (id == "IEND") {
      const int channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : 4;
      // Each row starts with a filter byte: 10 by 2 pixels in RGB need 2 * (1 + 30) = 62 bytes.
      const uLongf expected = static_cast<uLongf>(height) * (1 + static_cast<uLongf>(width) * channels);
      // The spare byte lets a result one byte too long inflate and be reported as the wrong size;
      // anything longer fails in uncompress.
      std::vector<Bytef> pixels(expected + 1);
      uLongf got = pixels.size();
      if (uncompress(pixels.data(), &got, reinterpret_cast<const Bytef*>(data.data()), data.size()) != Z_OK) {
        return "its image data does not inflate";
      }
      if (got != expected) return "its image data has the wrong size";
      return {};
    }
    at += 12 + size;
  }
  return "it ends before its last chunk";
}

}  // namespace server
