// The log's decoding done the plain way, a byte at a time, as the format
// states it: what the tests and the fuzz target hold the real decoding to.
#pragma once

#include <cstdint>
#include <string>

namespace plain_decoding {

// Ctrl-P counts as CR, CR gains a LF, Backspace takes back the last
// character written, if there is one.
inline std::string Clean(const std::string& raw) {
  std::string clean;
  for (char byte : raw) {
    char c = byte == 16 ? 13 : byte;
    if (c == 8) {
      if (!clean.empty()) clean.pop_back();
      continue;
    }
    clean.push_back(c);
    if (c == 13) clean.push_back(10);
  }
  return clean;
}

// The characters of one side: bytes with bit 7 set are the remote side's,
// the others the local side's.
inline std::string Side(const std::string& log, bool remote) {
  std::string side;
  for (char byte : log) {
    auto value = static_cast<std::uint8_t>(byte);
    if ((value >= 128) == remote) side.push_back(static_cast<char>(value & 0x7F));
  }
  return side;
}

}  // namespace plain_decoding
