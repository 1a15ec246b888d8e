// Fuzz target: any byte stream, with pauses, through the key decoder. Only
// valid PC keys come out, no byte of a complete control sequence or string
// (7-bit or 8-bit) arrives as a character, and inside a paste only its
// printable characters come out.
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
constexpr std::uint8_t kC1First = 0x80, kC1Last = 0x9F, kC1Terminator = 0x9C;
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
      return Check(key.code != 0);  // 0 is the mark of an extended key
    case KeyStroke::Kind::kPasted:
      return Check(key.code >= 0x20 && key.code != 0x7F);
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

// The last byte of a control sequence whose body (after ESC [ or CSI, ESC O
// or SS3) starts at `body`, or 0 when none is complete there. rxvt's '$'
// ends one after a number.
std::size_t SequenceEnd(const std::vector<TimedByte>& in, std::size_t body, bool ss3) {
  bool only_digits = true;
  int digits = 0;
  for (std::size_t i = body; i < in.size(); ++i) {
    const std::uint8_t b = in[i].byte;
    if (b < 0x20 || b > 0x7E) return 0;
    if (ss3) {
      if (IsDigit(b) && digits < 2) {
        ++digits;
        continue;
      }
      return i;
    }
    if (b >= 0x40 || (b == '$' && only_digits && i > body)) return i;
    only_digits = only_digits && IsDigit(b);
  }
  return 0;
}

// The last byte of a control string whose body starts at `body`: up to BEL,
// Esc \ or ST (raw, or as UTF-8); 0 when none is complete there, or when
// other bytes of 128 and more come first, whose UTF-8 characters may hold
// the byte of ST.
std::size_t StringEnd(const std::vector<TimedByte>& in, std::size_t body) {
  for (std::size_t i = body; i < in.size(); ++i) {
    const std::uint8_t b = in[i].byte;
    if (b == 0x07 || b == kC1Terminator) return i;
    if (b == 0x18 || b == 0x1A) return 0;
    if (b == kEsc) return i + 1 < in.size() && in[i + 1].byte == '\\' ? i + 1 : 0;
    if (b == 0xC2 && i + 1 < in.size() && in[i + 1].byte == kC1Terminator) return i + 1;
    if (b >= 0x80) return 0;
  }
  return 0;
}

bool IsString(std::uint8_t opener) {
  return opener == ']' || opener == 'P' || opener == '_' || opener == '^' || opener == 'X';
}

// An introducer at `start`: ESC and its 7-bit opener, or an 8-bit control
// (raw, or as UTF-8) where the decoder stood at rest or after an Esc; its
// opener in the 7-bit form and where the body starts.
struct Introducer {
  std::uint8_t opener = 0;
  std::size_t body = 0;
};

bool AtRest(DecoderStage stage) {
  return stage == DecoderStage::kGround || stage == DecoderStage::kEscape ||
         stage == DecoderStage::kEscapeEscape;
}

Introducer IntroducerAt(const std::vector<TimedByte>& in, const std::vector<DecoderStage>& stages,
                        std::size_t start) {
  const std::uint8_t b = in[start].byte;
  const bool pair = start + 1 < in.size();
  if (b == kEsc && pair) return {in[start + 1].byte, start + 2};
  if (!AtRest(stages[start])) return {};
  if (b >= kC1First && b <= kC1Last) return {static_cast<std::uint8_t>(b - 0x40), start + 1};
  const std::uint8_t next = pair ? in[start + 1].byte : 0;
  if (b == 0xC2 && next >= kC1First && next <= kC1Last)
    return {static_cast<std::uint8_t>(next - 0x40), start + 2};
  return {};
}

// A complete sequence gives nothing of its own before its last byte and at most one key
// at it; a character it gives is never its own final byte, except where the
// sequence names a character by number (CSI u, CSI 27;m;n ~). A complete
// string gives nothing at all. Inside a paste this does not apply.
void CheckSequencesWhole(const std::vector<TimedByte>& in, const std::vector<DecoderStage>& stages,
                         const std::vector<std::vector<KeyStroke>>& keys_at) {
  for (std::size_t start = 0; start + 1 < in.size(); ++start) {
    if (stages[start] == DecoderStage::kPaste) continue;
    const Introducer introducer = IntroducerAt(in, stages, start);
    const std::uint8_t opener = introducer.opener;
    const bool string = IsString(opener);
    if (introducer.body == 0 || introducer.body >= in.size()) continue;
    if (!string && opener != '[' && opener != 'O') continue;
    const std::size_t end =
        string ? StringEnd(in, introducer.body) : SequenceEnd(in, introducer.body, opener == 'O');
    if (end == 0 || !Whole(in, start + 1, end)) continue;
    // Within the introducer only an Esc before this one can end, standing alone.
    for (std::size_t i = start + 1; i < introducer.body; ++i) {
      for (const KeyStroke& key : keys_at[i]) Check(key == KeyStroke::Char(kEsc));
    }
    for (std::size_t i = introducer.body; i < end; ++i) Check(keys_at[i].empty());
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

// Inside a paste (unless it ended by its time-out there) nothing but its
// printable characters comes out: no Ctrl-Break, no Esc, no key.
void CheckPastes(const std::vector<DecoderStage>& stages, const std::vector<bool>& flushed,
                 const std::vector<std::vector<KeyStroke>>& keys_at) {
  for (std::size_t i = 0; i < stages.size(); ++i) {
    if (stages[i] != DecoderStage::kPaste || flushed[i]) continue;
    for (const KeyStroke& key : keys_at[i]) Check(key.kind == KeyStroke::Kind::kPasted);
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
  std::vector<DecoderStage> stages(in.size());
  std::vector<bool> flushed(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const int wait = PendingWaitMs(decoder);
    if (wait >= 0 && in[i].gap_ms > wait) {
      const DecodedKeys flush = FlushKeys(decoder);
      Check(flush.count <= 3);
      for (int k = 0; k < flush.count; ++k) CheckKey(flush.keys[static_cast<std::size_t>(k)]);
      flushed[i] = true;
    }
    stages[i] = decoder.stage;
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
  CheckSequencesWhole(in, stages, keys_at);
  CheckPastes(stages, flushed, keys_at);
  return 0;
}
