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

// A stream's printed lines: pieces of 80 bytes, the last holding what
// remains, each followed by its CR LF and the two extra line ends.
inline std::string Lines(const std::string& clean) {
  std::string lines;
  for (std::size_t start = 0; start < clean.size(); start += 80) {
    lines += clean.substr(start, 80) + "\r\n\r\r\n\n\r\n";
  }
  return lines;
}

// The whole printout of a log, each section under the given header row.
inline std::string Printout(const std::string& log, const std::string& header) {
  const std::string title_end = "\r\n\r\r\n\n\r\n", form_feed = "\f\r\n";
  const std::string blanks(35, ' ');
  return header + blanks + "L O C A L" + title_end + Lines(Clean(Side(log, false))) + form_feed +
         header + blanks + "R E M O T E" + title_end + Lines(Clean(Side(log, true))) + form_feed;
}

}  // namespace plain_decoding
