// The pop-up window stack: each level saves the whole screen when it opens
// and puts it back when it closes.
#include <algorithm>

#include "console.h"
#include "popup.h"

// Keeps up to three nested pop-ups in one shared state, where the level number is also the index
// of the level's record and saved screen. Opening clamps the window, takes the next index, saves
// the screen and only then draws. Closing runs the other way: it restores that image, steps down
// and puts the window of the level beneath back in force.
PopupState popups;

// Style 0 and styles above 4 draw no frame.
const std::array<FrameSet, 5> kFrameStyles{{
    {0, 0, 0, 0, 0, 0},
    {0xC4, 0xB3, 0xDA, 0xBF, 0xD9, 0xC0},
    {0xCD, 0xBA, 0xC9, 0xBB, 0xBC, 0xC8},
    {0xCD, 0xB3, 0xD5, 0xB8, 0xBE, 0xD4},
    {0xC4, 0xBA, 0xD6, 0xB7, 0xBD, 0xD3},
}};

namespace {

// The frame lies one cell outside the text window on every side.
void DrawFrame(const PopupLevelRecord& w, const FrameSet& frame, std::uint8_t attribute) {
  // A window of columns 10 to 12 and rows 5 to 6 gets its corners at columns 9 and 13, rows 4 and
  // 7.
  SetCell(w.left - 1, w.top - 1, frame.top_left, attribute);
  SetCell(w.right + 1, w.top - 1, frame.top_right, attribute);
  SetCell(w.right + 1, w.bottom + 1, frame.bottom_right, attribute);
  SetCell(w.left - 1, w.bottom + 1, frame.bottom_left, attribute);
  for (int x = w.left; x <= w.right; ++x) {
    SetCell(x, w.top - 1, frame.horizontal, attribute);
    SetCell(x, w.bottom + 1, frame.horizontal, attribute);
  }
  for (int y = w.top; y <= w.bottom; ++y) {
    SetCell(w.left - 1, y, frame.vertical, attribute);
    SetCell(w.right + 1, y, frame.vertical, attribute);
  }
}

void UseLevelColours(const PopupLevelRecord& record) {
  SetTextColour(record.text_colour);
  SetBackground(record.background);
  popups.PopupTextColour = record.text_colour;
  popups.PopupBackground = record.background;
}

}  // namespace

// Old records and images may stay, since an open overwrites both at its index before a close reads
// them.
void InitPopups() { popups.PopupLevel = 0; }

void OpenPopup(int left, int top, int right, int bottom, int text_colour, int background,
               int frame_style, int frame_colour) {
  // The limits keep the frame on the screen.
  left = std::max(left, 2);
  right = std::min(right, kScreenColumns - 1);
  top = std::max(top, 2);
  bottom = std::min(bottom, kScreenRows - 1);
  // A refused open takes no level, so a ClosePopup paired with it would close the third pop-up.
  if (popups.PopupLevel == kMaxPopupLevel) return;

  PopupLevelRecord& record = popups.records[++popups.PopupLevel];
  record = PopupLevelRecord{
      static_cast<std::int16_t>(left),        static_cast<std::int16_t>(top),
      static_cast<std::int16_t>(right),       static_cast<std::int16_t>(bottom),
      static_cast<std::int16_t>(text_colour), static_cast<std::int16_t>(background)};
  popups.PopupTextColour = record.text_colour;
  popups.PopupBackground = record.background;
  // Must come before the first drawn cell, or the frame would stay on the screen after closing.
  CopyScreenTo(popups.PopupSaveAreas[popups.PopupLevel]);

  // The range check also keeps the style within the table's indexes.
  if (frame_style >= 1 && frame_style <= 4) {
    DrawFrame(record, kFrameStyles[frame_style], Attribute(frame_colour, background));
  }
  // Colours and window are set before clearing, because the clearing uses both.
  SetTextColour(text_colour);
  SetBackground(background);
  SetWindow(left, top, right, bottom);
  ClearWindow();
  MoveCursor(1, 1);
}

void OpenPopup(const PopupFrame& frame) {
  OpenPopup(frame.left, frame.top, frame.right, frame.bottom, frame.text_colour, frame.background,
            frame.frame_style, frame.frame_colour);
}

void ClosePopup() {
  if (popups.PopupLevel == 0) return;
  // Restored before the level drops, while the level still indexes this pop-up's image.
  CopyScreenFrom(popups.PopupSaveAreas[popups.PopupLevel]);
  --popups.PopupLevel;
  if (popups.PopupLevel > 0) {
    const PopupLevelRecord& record = popups.records[popups.PopupLevel];
    UseLevelColours(record);
    SetWindow(record.left, record.top, record.right, record.bottom);
  } else {
    // No record exists for level 0, so the whole screen becomes the window and the closed pop-up's
    // colours stay set.
    SetWindow(1, 1, kScreenColumns, kScreenRows);
  }
  MoveCursor(1, 1);
}
