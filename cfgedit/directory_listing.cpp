// F3 and the load command's file list: the files matching CurrentPath, five
// names to a row (or as many as long host names allow), a window at a time.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cfgedit.h"
#include "code_page.h"
#include "console.h"
#include "dos.h"
#include "popup.h"

namespace {

constexpr std::string_view kHeader = "Directory : ";
constexpr std::string_view kAllFiles = "*.*";
constexpr std::string_view kNameSeparator = " : ";
constexpr std::string_view kPathPrompt = "Enter Path: ";
constexpr std::string_view kSearchPrompt = "Enter Search String,(ei: *.CFG): ";
constexpr std::string_view kAnyKeyPrompt = "Press Any Key...";
// Wide enough for a full row of five names (72 columns).
constexpr PopupFrame kDirectoryPopup{4, 6, 77, 20, kWhite, kBlue, kDoubleLineFrame, kYellow};
constexpr std::size_t kNamesPerRow = 5;
// A DOS name of 8 + 3 characters and its dot fills the field exactly.
constexpr std::size_t kNameField = 12;
constexpr int kSearchMaximum = 5;
// Search attributes: ordinary and read-only files.
constexpr int kListedAttributes = kAttributeReadOnly;

// Both separators end a directory part, so "C:\WORK\" and "/tmp/" alike
// need no separator of their own before the file pattern.
bool EndsInSeparator(std::string_view path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

BoundedString<65> BuildSearchPattern() {
  BoundedString<65> pattern = editor.CurrentPath;
  if (pattern.empty() || EndsInSeparator(pattern.view())) pattern.Append(kAllFiles);
  return pattern;
}

// CurrentPath from a typed path and the search string asked for next.
void SetPathAndSearch(const BoundedString<40>& path) {
  editor.CurrentPath = path;
  if (!EndsInSeparator(path.view())) editor.CurrentPath.Append('\\');
  WriteText(kSearchPrompt);
  BoundedString<80> search = ReadLine(kSearchMaximum);
  if (search.empty() || search == kEscapeMarker) {
    editor.CurrentPath.Append(kAllFiles);
  } else {
    editor.CurrentPath.Append(search.view());
  }
}

// Rows written since the user last saw the window. When every row of the
// window is unseen, the next row end would scroll one away unread: the
// listing pauses first. Esc at a pause ends the listing there.
struct ListingPager {
  int unseen_rows;
  bool ended = false;
};

ListingPager StartPager() { return {CursorRow()}; }

// On a fresh row: "Press Any Key..." while the window shows every unseen
// row, then the row blanked again. Any key but Esc lets the listing go on;
// Esc ends it. The whole key is taken, so that no scan code is left to
// answer a later question.
void PauseIfWindowFull(ListingPager& pager) {
  if (pager.ended || pager.unseen_rows < WindowHeight()) return;
  WriteText(kAnyKeyPrompt);
  const std::uint8_t key = ReadKeyCode();
  if (key == 0) ReadKeyCode();
  WriteText('\r');
  WriteText(std::string(kAnyKeyPrompt.size(), ' '));
  WriteText('\r');
  pager.unseen_rows = 1;
  pager.ended = key == kKeyEsc;
}

void EndListingRow(ListingPager& pager) {
  if (CursorColumn() == 1) PauseIfWindowFull(pager);
  if (pager.ended) return;
  WriteLine();
  ++pager.unseen_rows;
}

// The names the search finds, as the screen shows them.
std::vector<std::string> ShownMatches(std::string_view pattern) {
  std::vector<std::string> names;
  SearchArea search_area;
  int result = FindFirstEntry(pattern, kListedAttributes, search_area);
  while (result == 0) {
    names.push_back(ScreenTextFromHost(search_area.Name));
    result = FindNextEntry(search_area);
  }
  return names;
}

// Five fields of 12 while every name fits one (the DOS look); otherwise as
// many equal columns as the longest name allows, at least one. A row never
// reaches the window's last column, where the cursor would wrap onto the
// next row.
struct ListingLayout {
  std::size_t columns;
  std::size_t field;
};

ListingLayout LayoutFor(const std::vector<std::string>& names, std::size_t window_width) {
  std::size_t longest = 0;
  for (const std::string& name : names) longest = std::max(longest, name.size());
  if (longest <= kNameField) return {kNamesPerRow, kNameField};
  const std::size_t row_width = window_width - 1;
  const std::size_t field = std::min(longest, row_width);
  const std::size_t columns = (row_width + kNameSeparator.size()) / (field + kNameSeparator.size());
  return {std::max<std::size_t>(columns, 1), field};
}

// The name left-aligned in its field; one longer than a whole row is cut
// there and ends in "...", so that no name is split across rows.
void WriteListedName(const std::string& name, std::size_t field) {
  std::string shown = name;
  if (shown.size() > field)
    shown = shown.substr(0, field - kCutMark.size()) + std::string(kCutMark);
  shown.resize(field, ' ');
  WriteText(shown);
}

void ListNames(const std::vector<std::string>& names, ListingPager& pager) {
  const ListingLayout layout = LayoutFor(names, static_cast<std::size_t>(WindowWidth()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i % layout.columns == 0) {
      EndListingRow(pager);
      PauseIfWindowFull(pager);
      if (pager.ended) return;
    } else {
      WriteText(kNameSeparator);
    }
    WriteListedName(names[i], layout.field);
  }
  EndListingRow(pager);
}

void ListDirectoryPaged(ListingPager& pager) {
  BoundedString<65> search_pattern = BuildSearchPattern();
  WriteText(kHeader);
  WriteText(search_pattern.view());
  EndListingRow(pager);
  EndListingRow(pager);
  ListNames(ShownMatches(search_pattern.view()), pager);
}

// Esc at one of the listing's pauses ends the command there, as if it had
// been the key after the whole listing.
void ShowListingAndWait() {
  ClearWindow();
  ListingPager pager = StartPager();
  ListDirectoryPaged(pager);
  if (pager.ended) {
    editor.LastKey = kKeyEsc;
    return;
  }
  // The empty row before the prompt, unless the window is already full of
  // unseen rows: the prompt then takes the fresh row, and no second one waits.
  if (pager.unseen_rows < WindowHeight()) EndListingRow(pager);
  WriteText(kAnyKeyPrompt);
  // One character only: an extended key's scan code is left for the next read.
  editor.LastKey = ReadKeyCode();
}

}  // namespace

void ListDirectory() {
  ListingPager pager = StartPager();
  ListDirectoryPaged(pager);
}

void DirectoryCommand() {
  OpenPopup(kDirectoryPopup);
  MoveCursor(1, 1);
  WriteText(kPathPrompt);
  BoundedString<40> path = ReadLine(kPathMaximum);
  if (path != kEscapeMarker) {
    if (path.empty()) {
      editor.CurrentPath = kAllFiles;
    } else {
      SetPathAndSearch(path);
    }
    ShowListingAndWait();
  }
  ClosePopup();
}
