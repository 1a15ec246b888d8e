// Mouse events as keys: the screen areas where a mouse action gives the keys
// the keyboard would.
#include "console.h"

namespace {

const MouseArea* FirstArea(std::span<const MouseArea> areas, const MouseEvent& event,
                           MouseAction action) {
  for (const MouseArea& area : areas) {
    if (area.action == action && event.column >= area.left && event.column <= area.right &&
        event.row >= area.top && event.row <= area.bottom)
      return &area;
  }
  return nullptr;
}

}  // namespace

const MouseArea* MouseAreaFor(std::span<const MouseArea> areas, const MouseEvent& event) {
  const MouseArea* area = FirstArea(areas, event, event.action);
  if (area == nullptr && event.action == MouseAction::kDoubleClick)
    area = FirstArea(areas, event, MouseAction::kClick);
  return area;
}
