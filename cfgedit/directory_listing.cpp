// F3 and the load command's file list: the files matching CurrentPath, five
// names to a row.
#include <cstdint>
#include <string>
#include <string_view>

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
constexpr int kNamesPerRow = 5;
// A DOS name of 8 + 3 characters and its dot fills the field exactly.
constexpr int kNameField = 12;
constexpr int kPathMaximum = 39;
constexpr int kSearchMaximum = 5;
// Search attributes: ordinary and read-only files.
constexpr int kListedAttributes = kAttributeReadOnly;

// Both separators end a directory part, so "C:\WORK\" and "/tmp/" alike
// need no separator of their own before the file pattern.
bool EndsInSeparator(std::string_view path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// The name left-aligned in its field; a longer host name is written whole,
// so that the user can read (and type) the name the file really has.
void WriteListedName(std::string_view name) {
  std::string shown = ScreenTextFromHost(name);
  if (shown.size() < static_cast<std::size_t>(kNameField))
    shown.append(kNameField - shown.size(), ' ');
  WriteText(shown);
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

void ShowListingAndWait() {
  ClearWindow();
  ListDirectory();
  WriteLine();
  WriteText(kAnyKeyPrompt);
  // One character only: an extended key's scan code is left for the next read.
  editor.LastKey = ReadKeyCode();
}

}  // namespace

void ListDirectory() {
  int listed_count = 0;
  BoundedString<65> search_pattern = BuildSearchPattern();
  WriteText(kHeader);
  WriteLine(search_pattern.view());
  WriteLine();
  SearchArea search_area;
  int result = FindFirstEntry(search_pattern.view(), kListedAttributes, search_area);
  while (result == 0) {
    if (listed_count % kNamesPerRow == 0) {
      WriteLine();
    } else {
      WriteText(kNameSeparator);
    }
    ++listed_count;
    WriteListedName(search_area.Name);
    result = FindNextEntry(search_area);
  }
  WriteLine();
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
