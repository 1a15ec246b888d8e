// Framed pop-up windows that open over the screen and give it back unchanged
// when they close, up to three deep.
#pragma once

#include <array>
#include <cstdint>

#include "screen.h"

inline constexpr int kMaxPopupLevel = 3;

struct PopupLevelRecord {
  std::int16_t left = 0, top = 0, right = 0, bottom = 0;
  std::int16_t text_colour = 0, background = 0;
};

struct PopupState {
  std::uint8_t PopupLevel = 0;
  // [1..3]; index 0 unused so that a record's index is its level.
  std::array<PopupLevelRecord, kMaxPopupLevel + 1> records{};
  std::int16_t PopupTextColour = 0, PopupBackground = 0;
  // The screen as it was just before each level opened; [1..3].
  std::array<ScreenImage, kMaxPopupLevel + 1> PopupSaveAreas{};
};
extern PopupState popups;

// The frame styles of OpenPopup by their lines.
enum FrameStyle : int {
  kSingleLineFrame = 1,
  kDoubleLineFrame = 2,
  kDoubleHorizontalFrame = 3,  // double horizontal, single vertical lines
  kDoubleVerticalFrame = 4,    // single horizontal, double vertical lines
};

// Where a dialogue's pop-up stands and how it looks, kept as data beside the
// dialogue's texts; the window is the text window inside the frame.
struct PopupFrame {
  int left, top, right, bottom;
  int text_colour, background;
  int frame_style, frame_colour;
};

// Frame characters (code page 437) of the frame styles 1 to 4.
struct FrameSet {
  std::uint8_t horizontal, vertical, top_left, top_right, bottom_right, bottom_left;
};
extern const std::array<FrameSet, 5> kFrameStyles;

// popup_stack.cpp
void InitPopups();
void OpenPopup(int left, int top, int right, int bottom, int text_colour, int background,
               int frame_style, int frame_colour);
// The same for a frame kept as data.
void OpenPopup(const PopupFrame& frame);
void ClosePopup();
