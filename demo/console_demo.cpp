// A program for the tests and the benchmark, never installed: paints a known
// screen (all 256 glyphs, all colour pairs, a frame of each style, a pop-up
// over them), echoes the codes of the keys it reads, and ends in the ways a
// real program can.
//
// Keys: q quits, e stops with run-time error 101, h and s hide and show the
// cursor, l changes one line, r repaints the whole screen, b beeps, k
// crashes (SIGSEGV), o overflows the stack.
// Arguments: --plain writes plain lines without taking the screen; --sleep
// paints and then pauses; --plain-sleep pauses without taking the screen.
#include <csignal>
#include <cstdio>
#include <string>

#include "console.h"
#include "dos.h"
#include "popup.h"
#include "program.h"
#include "program_stop.h"
#include "terminal_program.h"

namespace {

constexpr const char* kHexDigits = "0123456789ABCDEF";
constexpr int kGlyphTop = 3, kGlyphLeft = 2, kColourLeft = 40, kFrameTop = 12;
constexpr int kKeyCountRow = 23, kLastKeyRow = 24, kHelpRow = 25, kChangingRow = 20;

struct DemoState {
  int keys_read = 0;
  int line_changes = 0;
  bool inverted = false;
};
DemoState demo;

void PutText(int column, int row, std::string_view text, std::uint8_t attribute) {
  for (char c : text) SetCell(column++, row, static_cast<std::uint8_t>(c), attribute);
}

void FillLine(int row, std::uint8_t attribute) {
  for (int column = 1; column <= kScreenColumns; ++column) SetCell(column, row, ' ', attribute);
}

void PaintGlyphs() {
  for (int code = 0; code < 256; ++code) {
    SetCell(kGlyphLeft + code % 32, kGlyphTop + code / 32, static_cast<std::uint8_t>(code), 0x07);
  }
}

void PaintColours() {
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      SetCell(kColourLeft + foreground, kGlyphTop + background,
              static_cast<std::uint8_t>(kHexDigits[foreground]), Attribute(foreground, background));
    }
  }
}

void PaintFrame(int style, int left) {
  const FrameSet& f = kFrameStyles[static_cast<std::size_t>(style)];
  const int right = left + 7, bottom = kFrameTop + 4;
  const std::uint8_t attribute = Attribute(kYellow, kBlack);
  for (int column = left + 1; column < right; ++column) {
    SetCell(column, kFrameTop, f.horizontal, attribute);
    SetCell(column, bottom, f.horizontal, attribute);
  }
  for (int row = kFrameTop + 1; row < bottom; ++row) {
    SetCell(left, row, f.vertical, attribute);
    SetCell(right, row, f.vertical, attribute);
  }
  SetCell(left, kFrameTop, f.top_left, attribute);
  SetCell(right, kFrameTop, f.top_right, attribute);
  SetCell(right, bottom, f.bottom_right, attribute);
  SetCell(left, bottom, f.bottom_left, attribute);
  std::string label = "S";
  label += std::to_string(style);
  PutText(left + 2, kFrameTop + 2, label, 0x07);
}

void PaintStatus(const std::string& last_key) {
  FillLine(kKeyCountRow, 0x07);
  PutText(1, kKeyCountRow, "Keys read: " + std::to_string(demo.keys_read), 0x07);
  FillLine(kLastKeyRow, 0x07);
  PutText(1, kLastKeyRow, "Last key: " + last_key, 0x0F);
}

void PaintScreen() {
  const std::uint8_t plain = demo.inverted ? 0x70 : 0x07;
  for (int row = 1; row <= kScreenRows; ++row) FillLine(row, plain);
  FillLine(1, Attribute(kWhite, kBlue));
  PutText(2, 1, demo.inverted ? "console_demo (repainted)" : "console_demo",
          Attribute(kWhite, kBlue));
  PaintGlyphs();
  PaintColours();
  for (int style = 1; style <= 4; ++style) PaintFrame(style, 2 + (style - 1) * 10);
  FillLine(kHelpRow, Attribute(kBlack, kLightGrey));
  PutText(1, kHelpRow, "q quit  e error  h hide  s show  l line  r repaint  b beep",
          Attribute(kBlack, kLightGrey));
  PaintStatus("none");
  InitPopups();
  OpenPopup(60, 13, 76, 15, kWhite, kBlue, 2, kYellow);
  WriteText("Pop-up");
}

// Calls itself until the stack runs out: a real stack overflow, whose
// SIGSEGV finds no stack left to run a handler on but its own.
[[gnu::noinline]] int OverflowStack(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth < 0) return 0;
  return OverflowStack(depth + 1) + frame[0];
}

void ChangeLine() {
  ++demo.line_changes;
  PutText(1, kChangingRow, "Line changed " + std::to_string(demo.line_changes) + " times", 0x0E);
}

// Reads one key and shows its codes; false when the demo should end.
bool HandleKey() {
  const std::uint8_t code = ReadKeyCode();
  std::string shown = std::to_string(code);
  if (code == 0) shown.append(" ").append(std::to_string(ReadKeyCode()));
  ++demo.keys_read;
  PaintStatus(shown);
  switch (code) {
    case 'q':
      return false;
    case 'e':
      StopWithRuntimeError(101);
    case 'h':
      HideCursor();
      break;
    case 's':
      ShowCursor();
      break;
    case 'l':
      ChangeLine();
      break;
    case 'b':
      Beep();
      break;
    case 'k':
      std::raise(SIGSEGV);
      break;
    case 'o':
      OverflowStack(0);
      break;
    case 'r':
      demo.inverted = !demo.inverted;
      PaintScreen();
      PaintStatus(shown);
      break;
    default:
      break;
  }
  return true;
}

void RunPlain() {
  WriteLine("Plain: caf\x82 \xC9\xCD\xBB \x01 end");
  WriteText("second line");
  WriteLine();
}

void Body() {
  const std::string mode = Argument(1);
  if (mode == "--plain") return RunPlain();
  if (mode == "--plain-sleep") {
    WriteLine("Sleeping");
    Pause(5000);
    WriteLine("Slept");
    return;
  }
  TakeScreen();
  PaintScreen();
  if (mode == "--sleep") Pause(30000);
  while (HandleKey()) {
  }
  ClosePopup();  // the whole screen is the window again, for the closing line
  GiveBackScreen();
  WriteLine("console_demo done");
}

}  // namespace

int main(int argc, char** argv) {
  const bool plain = argc > 1 && std::string(argv[1]).rfind("--plain", 0) == 0;
  const ProgramOptions options{"console_demo"};
  return plain ? RunPlainProgram(argc, argv, options, Body)
               : RunTerminalProgram(argc, argv, options, Body);
}
