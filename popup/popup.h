// Framed pop-up windows that open over the screen and give it back unchanged
// when they close, up to three deep.
#pragma once

#include <array>
#include <cstdint>

#include "common/screen.h"

inline constexpr int kMaxPopupLevel = 3;

struct PopupLevelRecord {
  std::int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  std::int16_t TextColour = 0, Background = 0;
};

struct PopupState {
  std::uint8_t PopupLevel = 0;
  // [1..3]; index 0 unused so that a record's index is its level.
  std::array<PopupLevelRecord, kMaxPopupLevel + 1> Records{};
  std::int16_t PopupTextColour = 0, PopupBackground = 0;
  // The screen as it was just before each level opened; [1..3].
  std::array<ScreenImage, kMaxPopupLevel + 1> PopupSaveAreas{};
};
extern PopupState popups;

// Frame characters (code page 437) of the frame styles 1 to 4.
struct FrameSet {
  std::uint8_t horizontal, vertical, top_left, top_right, bottom_right, bottom_left;
};
extern const std::array<FrameSet, 5> kFrameStyles;

// popup_stack.cpp
void InitPopups();
void OpenPopup(int left, int top, int right, int bottom, int text_colour, int background,
               int frame_style, int frame_colour);
void ClosePopup();
