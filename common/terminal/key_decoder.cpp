// The PC key stream from terminal bytes: typed characters, Esc and Alt, and
// every control sequence, control string, mouse report and paste parsed
// whole, in their 7-bit and 8-bit forms.
#include "key_decoder.h"

#include <algorithm>
#include <string_view>

#include "ascii.h"
#include "code_page.h"

namespace {

using ascii::kBackspace, ascii::kBell, ascii::kCtrlC, ascii::kDelete, ascii::kEscape;

constexpr std::uint8_t kCancel = 0x18, kSubstitute = 0x1A;  // abort a control string
constexpr std::uint8_t kFirstPrintable = 0x20;
// The 8-bit controls (C1) that introduce what ESC [, ESC O, ESC ] ... do,
// and the string terminator.
constexpr std::uint8_t kC1First = 0x80, kC1Last = 0x9F;
constexpr std::uint8_t kC1Csi = 0x9B, kC1Ss3 = 0x8F, kC1Terminator = 0x9C;
// What ends a paste, after its CSI.
constexpr std::string_view kPasteEnd = "201~";
// Bits a byte takes on the line: a start bit, eight data bits and a stop bit.
constexpr int kBitsPerByte = 10;
// The byte times each wait allows at a line's speed.
constexpr int kByteTimesAllowed = 4;

bool IsC1(int code) { return code >= kC1First && code <= kC1Last; }

bool IsStringOpener(std::uint8_t byte) {
  return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// The 7-bit form of an 8-bit introducer: '[' for CSI, ']' for OSC and so on.
std::uint8_t SevenBitForm(int c1) { return static_cast<std::uint8_t>(c1 - 0x40); }

bool IsBackspace(const KeyDecoder& d, int byte) {
  return byte == kDelete || byte == kBackspace || byte == d.options.erase_character;
}

void Reset(KeyDecoder& d) {
  const KeyDecoderOptions options = d.options;
  d = KeyDecoder{};
  d.options = options;
}

// The next byte of a UTF-8 character: the character once it is complete, 0
// while more must come, -1 when the bytes are no character (the partial one
// is dropped).
long AddUtf8Byte(Utf8Bytes& utf8, std::uint8_t byte) {
  if (utf8.have == 0) {
    utf8.need = Utf8SequenceLength(byte);
    if (utf8.need < 2) return -1;
  } else if ((byte & 0xC0) != 0x80) {
    utf8 = Utf8Bytes{};
    return -1;
  }
  utf8.bytes[static_cast<std::size_t>(utf8.have++)] = byte;
  if (utf8.have < utf8.need) return 0;
  char32_t code_point = 0;
  const std::string_view bytes(reinterpret_cast<const char*>(utf8.bytes.data()),
                               static_cast<std::size_t>(utf8.have));
  const bool valid = DecodeUtf8(bytes, 0, code_point) == utf8.have;
  utf8 = Utf8Bytes{};
  return valid ? static_cast<long>(code_point) : -1;
}

void FeedGround(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out);

// An 8-bit control, raw or in UTF-8: CSI, SS3 and the string openers start
// what their 7-bit forms start; the others are nothing.
void FeedC1(KeyDecoder& d, int c1) {
  const bool alt = d.alt;
  Reset(d);
  if (c1 == kC1Csi) {
    d.stage = DecoderStage::kCsi;
  } else if (c1 == kC1Ss3) {
    d.stage = DecoderStage::kSs3;
  } else if (c1 != kC1Terminator && IsStringOpener(SevenBitForm(c1))) {
    d.stage = DecoderStage::kString;
  } else {
    return;
  }
  d.alt = alt;
  d.opener = static_cast<std::uint8_t>(c1);
}

// A whole UTF-8 character typed, after an Esc (Alt) or not.
void AddTypedCharacter(KeyDecoder& d, char32_t code_point, DecodedKeys& out) {
  if (IsC1(static_cast<int>(code_point))) return FeedC1(d, static_cast<int>(code_point));
  const bool alt = d.alt;
  Reset(d);
  // No character beyond ASCII has an Alt code: Alt with one is nothing.
  if (alt) return;
  if (const int code = Cp437FromUnicode(code_point); code > 0)
    out.Add(KeyStroke::Char(static_cast<std::uint8_t>(code)));
}

void FeedUtf8(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  const long code_point = AddUtf8Byte(d.utf8, byte);
  if (code_point > 0) return AddTypedCharacter(d, static_cast<char32_t>(code_point), out);
  if (code_point == 0) return;
  // Cut short: the partial character is dropped and the byte read for itself.
  Reset(d);
  FeedGround(d, byte, out);
}

// A byte of 128 or more with nothing under way but perhaps an Esc: an 8-bit
// control, or the first byte of a UTF-8 character; anything else is stray.
void FeedHighByte(KeyDecoder& d, std::uint8_t byte) {
  if (IsC1(byte)) return FeedC1(d, byte);
  Utf8Bytes utf8;
  if (AddUtf8Byte(utf8, byte) != 0) return Reset(d);
  d.stage = DecoderStage::kUtf8;
  d.utf8 = utf8;
}

// A byte typed with nothing under way.
void FeedGround(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  if (byte == kEscape) {
    d.stage = DecoderStage::kEscape;
  } else if (byte == kCtrlC) {
    out.Add(KeyStroke::Break());
  } else if (IsBackspace(d, byte)) {
    out.Add(KeyStroke::Char(kBackspace));
  } else if (byte == 0) {
    out.Add(KeyStroke::Extended(kCtrlAtScan));
  } else if (byte < 0x80) {
    out.Add(KeyStroke::Char(byte));
  } else {
    FeedHighByte(d, byte);
  }
}

// Esc and then a byte that opens no sequence: Alt with that key. A control
// character after Esc is Esc and the control character; any other key the
// PC has no Alt code for (Alt+!, Alt+Space, Alt+e acute) gives nothing.
void FeedAltKey(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  if (const std::uint8_t scan = AltScanCode(byte); scan != 0) {
    out.Add(KeyStroke::Extended(scan));
  } else if (byte < kFirstPrintable) {
    out.Add(KeyStroke::Char(kEscape));
    FeedGround(d, byte, out);
  } else if (byte >= 0x80) {
    d.alt = true;
    FeedHighByte(d, byte);
  }
}

// The whole control sequence: one key, its mouse event, a paste begun, or nothing.
void FinishCsi(KeyDecoder& d, std::uint8_t final_byte, DecodedKeys& out) {
  const ControlSequence sequence{
      std::string_view(d.parameters.data(), static_cast<std::size_t>(d.parameter_count)),
      d.intermediate, final_byte, d.malformed, d.alt};
  const bool paste = StartsPaste(sequence);
  if (!paste) AddSequenceKeys(sequence, out);
  Reset(d);
  if (paste) d.stage = DecoderStage::kPaste;
}

// A byte that cannot stand inside a sequence: the sequence is dropped and
// the byte read for itself.
void Abandon(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  Reset(d);
  FeedGround(d, byte, out);
}

void AddParameter(KeyDecoder& d, std::uint8_t byte) {
  d.digits_only = d.digits_only && byte >= '0' && byte <= '9';
  if (d.intermediate != 0 || d.parameter_count >= static_cast<int>(d.parameters.size())) {
    d.malformed = true;
    return;
  }
  d.parameters[static_cast<std::size_t>(d.parameter_count++)] = static_cast<char>(byte);
}

// rxvt ends its shifted keys with '$', an intermediate byte by the
// standard: it is the end when a single number comes before it. A number
// longer than the room for parameters counts whole, so that an overlong
// sequence with other bytes in it runs on to its own final byte.
bool IsRxvtShiftEnd(const KeyDecoder& d, std::uint8_t byte) {
  return byte == '$' && d.intermediate == 0 && d.parameter_count > 0 && d.digits_only;
}

void FeedCsi(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  if (d.length == 0 && byte == '[') {
    d.stage = DecoderStage::kLinuxFunction;
    return;
  }
  if (d.length == 0 && byte == 'M') {
    d.stage = DecoderStage::kMouseBytes;
    return;
  }
  ++d.length;
  if (byte >= 0x30 && byte <= 0x3F) {
    AddParameter(d, byte);
  } else if (IsRxvtShiftEnd(d, byte) || (byte >= 0x40 && byte <= 0x7E)) {
    FinishCsi(d, byte, out);
  } else if (byte >= 0x20 && byte <= 0x2F) {
    d.intermediate = byte;
  } else {
    Abandon(d, byte, out);
  }
}

void FeedSs3(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  ++d.length;
  if (byte >= '0' && byte <= '9' && d.parameter_count < 2) {
    AddParameter(d, byte);
  } else if (byte >= 0x20 && byte <= 0x7E) {
    AddSs3Keys(std::string_view(d.parameters.data(), static_cast<std::size_t>(d.parameter_count)),
               byte, d.alt, out);
    Reset(d);
  } else {
    Abandon(d, byte, out);
  }
}

// The Linux console's F1-F5: Esc [ [ A to Esc [ [ E.
void FeedLinuxFunction(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  if (byte < 0x20 || byte > 0x7E) return Abandon(d, byte, out);
  if (byte >= 'A' && byte <= 'E') {
    const auto key = static_cast<TerminalKey>(static_cast<int>(TerminalKey::kF1) + byte - 'A');
    AddScan(out, PcScanCode(key, d.alt ? modifier::kAlt : 0));
  }
  Reset(d);
}

// PuTTY's SCO F1 is CSI M with nothing after it.
void AddScoF1(const KeyDecoder& d, DecodedKeys& out) {
  AddScan(out, PcScanCode(ScoFunctionKey('M'), d.alt ? modifier::kAlt : 0));
}

// One value of an X10 mouse report; false once it was the last and the
// report is done.
bool StoreMouseValue(KeyDecoder& d, int value, DecodedKeys& out) {
  d.mouse_values[static_cast<std::size_t>(d.length)] = value;
  if (++d.length < 3) return true;
  const int button = d.mouse_values[0];
  AddMouseReport(button, d.mouse_values[1], d.mouse_values[2], (button & 3) != 3, out);
  Reset(d);
  return false;
}

// An X10 mouse report after CSI M: button, column and row, each a byte from
// 32 up, or in the UTF-8 form (1005) two bytes for a value of 96 and more.
// A lead byte without its second byte is a value of its own (an X10 report
// beyond column 161).
void FeedMouseBytes(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  if (d.utf8.have == 1) {
    const std::uint8_t lead = d.utf8.bytes[0];
    d.utf8 = Utf8Bytes{};
    if ((byte & 0xC0) == 0x80) {
      StoreMouseValue(d, (((lead & 0x1F) << 6) | (byte & 0x3F)) - kFirstPrintable, out);
      return;
    }
    if (!StoreMouseValue(d, lead - kFirstPrintable, out)) return FeedGround(d, byte, out);
  }
  if (byte < kFirstPrintable) {
    if (d.length == 0) AddScoF1(d, out);
    return Abandon(d, byte, out);
  }
  if (Utf8SequenceLength(byte) == 2) {
    d.utf8.bytes[0] = byte;
    d.utf8.have = 1;
    return;
  }
  StoreMouseValue(d, byte - kFirstPrintable, out);
}

// The body of a control string, which ends at BEL or ST (ESC \, or the
// 8-bit ST raw or in UTF-8) and is dropped at CAN and SUB. Its UTF-8
// characters are followed, so that a byte inside one is never its end.
void FeedString(KeyDecoder& d, std::uint8_t byte) {
  if (d.utf8.have > 0 || Utf8SequenceLength(byte) > 1) {
    const long code_point = AddUtf8Byte(d.utf8, byte);
    if (code_point == kC1Terminator) return Reset(d);
    // More to come, a character of the string, or a broken one's last byte;
    // a byte that cut a character short stands for itself.
    if (code_point >= 0 || (byte & 0xC0) == 0x80) return;
  }
  if (byte == kEscape) {
    d.stage = DecoderStage::kStringEscape;
  } else if (byte == kBell || byte == kCancel || byte == kSubstitute || byte == kC1Terminator) {
    Reset(d);
  } else {
    ++d.length;
  }
}

void FeedEscape(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out);

// Esc inside a control string: ST (Esc \) ends it; any other byte ends it
// too and starts a sequence of its own, as terminals do.
void FeedStringEscape(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  Reset(d);
  if (byte == '\\') return;
  d.stage = DecoderStage::kEscape;
  FeedEscape(d, byte, out);
}

// A character of a paste: only the printable ones are kept, as pasted
// characters; control characters (Ctrl-C and Esc among them) are nothing.
void AddPastedCharacter(int code, DecodedKeys& out) {
  if (code >= kFirstPrintable && code != kDelete)
    out.Add(KeyStroke::Pasted(static_cast<std::uint8_t>(code)));
}

void FeedPastedText(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  if (d.utf8.have == 0 && byte < 0x80) return AddPastedCharacter(byte, out);
  const long code_point = d.utf8.have == 0 && IsC1(byte) ? byte : AddUtf8Byte(d.utf8, byte);
  if (code_point == kC1Csi) {
    d.paste_csi = true;
  } else if (code_point > 0 && !IsC1(static_cast<int>(code_point))) {
    AddPastedCharacter(Cp437FromUnicode(static_cast<char32_t>(code_point)), out);
  } else if (code_point < 0 && byte < 0x80) {
    AddPastedCharacter(byte, out);  // a character cut short, then an ASCII one
  }
}

// Inside a paste everything is text up to the end marker (CSI 201 ~). An
// escape sequence in the pasted text is dropped up to where it differs from
// the marker.
void FeedPaste(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  if (d.paste_csi) {
    if (byte == static_cast<std::uint8_t>(kPasteEnd[static_cast<std::size_t>(d.paste_matched)])) {
      if (++d.paste_matched == static_cast<int>(kPasteEnd.size())) Reset(d);
      return;
    }
    d.paste_csi = false;
    d.paste_matched = 0;
  } else if (d.paste_escape) {
    d.paste_escape = false;
    if (byte == '[') {
      d.paste_csi = true;
      return;
    }
  }
  if (byte == kEscape) {
    d.utf8 = Utf8Bytes{};
    d.paste_escape = true;
    return;
  }
  FeedPastedText(d, byte, out);
}

void FeedEscape(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  d.opener = byte;
  d.length = 0;
  if (byte == '[') {
    d.stage = DecoderStage::kCsi;
  } else if (byte == 'O') {
    d.stage = DecoderStage::kSs3;
  } else if (IsStringOpener(byte)) {
    d.stage = DecoderStage::kString;
  } else if (byte == kEscape) {
    d.stage = DecoderStage::kEscapeEscape;
  } else {
    Reset(d);
    FeedAltKey(d, byte, out);
  }
}

// Esc Esc and a sequence: Alt with that sequence's key (rxvt's Alt). Esc Esc
// and anything else: the first Esc stands alone.
void FeedEscapeEscape(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  if (byte == '[' || byte == 'O' || byte == kC1Csi || byte == kC1Ss3) {
    d.alt = true;
  } else {
    out.Add(KeyStroke::Char(kEscape));
  }
  FeedEscape(d, byte, out);
}

// Only the introducer of a sequence or string has come (ESC [, ESC O, ESC ],
// CSI...), or CSI M with nothing after it.
bool OnlyIntroducer(const KeyDecoder& d) {
  switch (d.stage) {
    case DecoderStage::kCsi:
    case DecoderStage::kSs3:
    case DecoderStage::kString:
    case DecoderStage::kMouseBytes:
      return d.length == 0 && d.utf8.have == 0;
    default:
      return false;
  }
}

int WindowMs(const KeyDecoder& d) {
  switch (d.stage) {
    case DecoderStage::kGround:
      return -1;
    case DecoderStage::kEscape:
    case DecoderStage::kEscapeEscape:
      return d.options.escape_ms;
    case DecoderStage::kUtf8:
      return d.options.utf8_ms;
    case DecoderStage::kPaste:
      return d.options.paste_ms;
    case DecoderStage::kMouseBytes:
      // CSI M alone is PuTTY's SCO F1 as well as the start of a mouse report,
      // whose three bytes come in the same write: the key must not wait long.
      return OnlyIntroducer(d) ? d.options.introducer_ms : d.options.sequence_ms;
    default:
      // After ESC [, ESC O or a string's opener the wait is as long as inside
      // the parameters: Alt+[, Alt+O and Alt+] have no use, so waiting costs
      // nothing, and a link that stalls between the introducer and the rest
      // never splits a sequence into keys.
      return d.options.sequence_ms;
  }
}

}  // namespace

KeyDecoderOptions OptionsForLineSpeed(int bits_per_second) {
  KeyDecoderOptions options;
  if (bits_per_second <= 0) return options;
  const int byte_ms = (kBitsPerByte * 1000 + bits_per_second - 1) / bits_per_second;
  const int allowed = kByteTimesAllowed * byte_ms;
  for (int* wait : {&options.escape_ms, &options.introducer_ms, &options.sequence_ms,
                    &options.utf8_ms, &options.paste_ms})
    *wait = std::max(*wait, allowed);
  return options;
}

DecodedKeys FeedByte(KeyDecoder& d, std::uint8_t byte, int gap_ms) {
  DecodedKeys out;
  if (const int window = WindowMs(d); window >= 0 && gap_ms > window) out = FlushKeys(d);
  switch (d.stage) {
    case DecoderStage::kGround:
      FeedGround(d, byte, out);
      break;
    case DecoderStage::kEscape:
      FeedEscape(d, byte, out);
      break;
    case DecoderStage::kEscapeEscape:
      FeedEscapeEscape(d, byte, out);
      break;
    case DecoderStage::kCsi:
      FeedCsi(d, byte, out);
      break;
    case DecoderStage::kSs3:
      FeedSs3(d, byte, out);
      break;
    case DecoderStage::kLinuxFunction:
      FeedLinuxFunction(d, byte, out);
      break;
    case DecoderStage::kMouseBytes:
      FeedMouseBytes(d, byte, out);
      break;
    case DecoderStage::kString:
      FeedString(d, byte);
      break;
    case DecoderStage::kStringEscape:
      FeedStringEscape(d, byte, out);
      break;
    case DecoderStage::kUtf8:
      FeedUtf8(d, byte, out);
      break;
    case DecoderStage::kPaste:
      FeedPaste(d, byte, out);
      break;
  }
  return out;
}

DecodedKeys FlushKeys(KeyDecoder& d) {
  DecodedKeys out;
  if (d.stage == DecoderStage::kEscape) {
    out.Add(KeyStroke::Char(kEscape));
  } else if (d.stage == DecoderStage::kEscapeEscape) {
    out.Add(KeyStroke::Char(kEscape));
    out.Add(KeyStroke::Char(kEscape));
  } else if (d.stage == DecoderStage::kMouseBytes && OnlyIntroducer(d)) {
    AddScoF1(d, out);
  } else if (OnlyIntroducer(d) && d.opener < 0x80) {
    // What a person types as Alt+[, Alt+O or Alt+]: its Alt key.
    const bool alt = d.alt;
    const std::uint8_t opener = d.opener;
    Reset(d);
    if (alt) out.Add(KeyStroke::Char(kEscape));
    FeedAltKey(d, opener, out);
  }
  Reset(d);
  return out;
}

int PendingWaitMs(const KeyDecoder& d) { return WindowMs(d); }
