/*
 * Converts between raw bytes and Base64 text. One alphabet serves both directions: the encoder
 * indexes it, and the decoder looks characters up in a reverse table built from it at compile
 * time. Both pack three bytes or four characters at a time into a 32-bit value and treat a short
 * last group apart.
 */
#include "shell/base64.h"

#include <array>
#include <cstdint>

namespace Lumora::UI {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> DecodeTable() {
  std::array<int8_t, 256> t{};
  // -1 marks a byte outside the alphabet; 0 cannot, being the value of 'A'.
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr auto kDecode = DecodeTable();
}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int have = 0;     // sextets in acc
  int padding = 0;  // "=" seen
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      ++padding;
      // A full group resets have to 0, so "=" straight after one fails, as it does at the start.
      if (padding > 2 || have < 2) return std::nullopt;
      continue;
    }
    int8_t v = kDecode[static_cast<uint8_t>(c)];
    if (v < 0 || padding) return std::nullopt;
    acc = acc << 6 | uint32_t(v);
    if (++have == 4) {
      out += char(acc >> 16);
      out += char(acc >> 8);
      out += char(acc);
      acc = 0;
      have = 0;
    }
  }
  if (padding) {
    // "xx==" or "xxx=": the group must be completed by its padding exactly.
    if (have + padding != 4) return std::nullopt;
    if (have == 2) {
      // Two characters hold 12 bits, 8 of them data. The spare bits must be zero: "QQ==" gives
      // "A", "QR==" fails.
      if (acc & 0xF) return std::nullopt;
      out += char(acc >> 4);
    } else {
      if (acc & 0x3) return std::nullopt;
      out += char(acc >> 10);
      out += char(acc >> 2);
    }
  } else if (have) {
    return std::nullopt;
  }
  return out;
}

}  // namespace Lumora::UI
