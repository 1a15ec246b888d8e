// Fuzz target: any byte stream, with pauses, through the key decoder. Only
// valid PC keys come out, and no byte of a complete control sequence or
// string arrives as a character.
//
// Input: the first byte picks the erase character; in the rest, 0xFF and a
// byte n stand for a pause of n milliseconds before the next byte.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "key_decoder.h"
#include "program_state.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr std::uint8_t kPause = 0xFF;
constexpr std::uint8_t kEsc = 0x1B;
// A pause shorter than every time-out leaves a sequence whole.
constexpr int kShortPauseMs = 20;

struct TimedByte {
  std::uint8_t byte;
  int gap_ms;
};

std::vector<TimedByte> TimedBytes(const std::uint8_t* data, std::size_t size) {
  std::vector<TimedByte> bytes;
  int gap = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == kPause && i + 1 < size) {
      gap += data[++i];
      continue;
    }
    bytes.push_back({data[i], gap});
    gap = 0;
  }
  return bytes;
}

// Every scan code the PC keyboard can give for the keys the decoder knows.
std::array<bool, 256> ValidScanCodes() {
  std::array<bool, 256> valid{};
  for (int key = static_cast<int>(TerminalKey::kUp); key <= static_cast<int>(TerminalKey::kF12);
       ++key) {
    for (int modifiers = 0; modifiers < 16; ++modifiers)
      valid[PcScanCode(static_cast<TerminalKey>(key), modifiers)] = true;
  }
  for (int c = 0; c < 128; ++c) valid[AltScanCode(c)] = true;
  for (int scan : {1, 3, 15, 148})
    valid[static_cast<std::size_t>(scan)] = true;  // Alt+Esc, Ctrl-@, Shift+Tab, Ctrl+Tab
  valid[0] = false;
  return valid;
}

const std::array<bool, 256> kValidScanCodes = ValidScanCodes();

void CheckKey(const KeyStroke& key) {
  switch (key.kind) {
    case KeyStroke::Kind::kCharacter:
      return;
    case KeyStroke::Kind::kExtended:
      return Check(kValidScanCodes[key.code]);
    case KeyStroke::Kind::kBreak:
      return Check(key.code == 0);
  }
  Check(false);
}

bool Whole(const std::vector<TimedByte>& in, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i <= to; ++i) {
    if (in[i].gap_ms > kShortPauseMs) return false;
  }
  return true;
}

bool IsDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }

// The last byte of a control sequence (Esc [ or Esc O) starting at `start`,
// or 0 when none is complete there. rxvt's '$' ends one after a number.
std::size_t SequenceEnd(const std::vector<TimedByte>& in, std::size_t start) {
  const bool ss3 = in[start + 1].byte == 'O';
  bool only_digits = true;
  int digits = 0;
  for (std::size_t i = start + 2; i < in.size(); ++i) {
    const std::uint8_t b = in[i].byte;
    if (b < 0x20 || b > 0x7E) return 0;
    if (ss3) {
      if (IsDigit(b) && digits < 2) {
        ++digits;
        continue;
      }
      return i;
    }
    if (b >= 0x40 || (b == '$' && only_digits && i > start + 2)) return i;
    only_digits = only_digits && IsDigit(b);
  }
  return 0;
}

// The last byte of a control string (Esc ] / P / _ / ^ / X up to BEL or
// Esc \) starting at `start`, or 0.
std::size_t StringEnd(const std::vector<TimedByte>& in, std::size_t start) {
  for (std::size_t i = start + 2; i < in.size(); ++i) {
    const std::uint8_t b = in[i].byte;
    if (b == 0x07) return i;
    if (b == 0x18 || b == 0x1A) return 0;
    if (b == kEsc) return i + 1 < in.size() && in[i + 1].byte == '\\' ? i + 1 : 0;
  }
  return 0;
}

bool IsString(std::uint8_t opener) {
  return opener == ']' || opener == 'P' || opener == '_' || opener == '^' || opener == 'X';
}

// A complete sequence gives nothing of its own before its last byte and at most one key
// at it; a character it gives is never its own final byte, except where the
// sequence names a character by number (CSI u, CSI 27;m;n ~). A complete
// string gives nothing at all.
void CheckSequencesWhole(const std::vector<TimedByte>& in,
                         const std::vector<std::vector<KeyStroke>>& keys_at) {
  for (std::size_t start = 0; start + 2 < in.size(); ++start) {
    if (in[start].byte != kEsc) continue;
    const std::uint8_t opener = in[start + 1].byte;
    const bool string = IsString(opener);
    if (!string && opener != '[' && opener != 'O') continue;
    const std::size_t end = string ? StringEnd(in, start) : SequenceEnd(in, start);
    if (end == 0 || !Whole(in, start + 1, end)) continue;
    // At the opener only an Esc before this one can end, standing alone.
    for (const KeyStroke& key : keys_at[start + 1]) Check(key == KeyStroke::Char(kEsc));
    for (std::size_t i = start + 2; i < end; ++i) Check(keys_at[i].empty());
    Check(keys_at[end].size() <= (string ? 0U : 1U));
    if (keys_at[end].empty()) continue;
    const KeyStroke& key = keys_at[end].front();
    const std::uint8_t final_byte = in[end].byte;
    const bool by_number = opener == '[' && (final_byte == 'u' || final_byte == '~');
    const bool printable =
        key.kind == KeyStroke::Kind::kCharacter && key.code >= 0x20 && key.code < 0x7F;
    Check(!printable || by_number || key.code != final_byte);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ResetProgramState();
  if (size == 0) return 0;
  constexpr int kEraseCharacters[] = {127, 8, 21, 0};
  KeyDecoder decoder;
  decoder.options.erase_character = kEraseCharacters[data[0] % 4];
  const std::vector<TimedByte> in = TimedBytes(data + 1, size - 1);
  std::vector<std::vector<KeyStroke>> keys_at(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const int wait = PendingWaitMs(decoder);
    if (wait >= 0 && in[i].gap_ms > wait) {
      const DecodedKeys flushed = FlushKeys(decoder);
      Check(flushed.count <= 3);
      for (int k = 0; k < flushed.count; ++k) CheckKey(flushed.keys[static_cast<std::size_t>(k)]);
    }
    const DecodedKeys decoded = FeedByte(decoder, in[i].byte, in[i].gap_ms);
    Check(decoded.count <= 3);  // never as many as the room for them: none lost
    for (int k = 0; k < decoded.count; ++k) {
      CheckKey(decoded.keys[static_cast<std::size_t>(k)]);
      keys_at[i].push_back(decoded.keys[static_cast<std::size_t>(k)]);
    }
  }
  const DecodedKeys last = FlushKeys(decoder);
  for (int k = 0; k < last.count; ++k) CheckKey(last.keys[static_cast<std::size_t>(k)]);
  Check(PendingWaitMs(decoder) == -1);
  CheckSequencesWhole(in, keys_at);
  return 0;
}
