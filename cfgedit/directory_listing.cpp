// F3 and the load command's file list: the files matching CurrentPath, five
// names to a row.
#include <cstdint>
#include <string>
#include <string_view>

#include "cfgedit.h"
#include "console.h"
#include "dos.h"
#include "code_page.h"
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

// The length of the UTF-8 sequence a lead byte starts, or 0 when it starts none.
int SequenceLength(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Decodes the character at name[pos]; gives its length in bytes (0 when the
// bytes there are no well-formed UTF-8) and its code point.
int DecodeUtf8(std::string_view name, std::size_t pos, char32_t& code_point) {
  auto lead = static_cast<std::uint8_t>(name[pos]);
  int length = SequenceLength(lead);
  if (length == 0 || pos + static_cast<std::size_t>(length) > name.size()) return 0;
  code_point = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    auto next = static_cast<std::uint8_t>(name[pos + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  bool overlong = (length == 3 && code_point < 0x800) || (length == 4 && code_point < 0x10000);
  bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  return overlong || surrogate || code_point > 0x10FFFF ? 0 : length;
}

// A host name as the screen can show it: its UTF-8 characters as their
// code-page bytes, and "?" for each character code page 437 lacks, each
// malformed byte and each control character, which the console would act
// on (line feed, BEL, backspace) and so disturb the listing.
std::string ShownName(std::string_view name) {
  std::string shown;
  for (std::size_t pos = 0; pos < name.size();) {
    auto byte = static_cast<std::uint8_t>(name[pos]);
    int shown_byte = byte;
    int length = 1;
    if (byte >= 0x80) {
      char32_t code_point = 0;
      length = DecodeUtf8(name, pos, code_point);
      shown_byte = length == 0 ? -1 : Cp437FromUnicode(code_point);
      if (length == 0) length = 1;
    }
    bool printable = shown_byte >= 32 && shown_byte != 127;
    shown.push_back(printable ? static_cast<char>(shown_byte) : '?');
    pos += static_cast<std::size_t>(length);
  }
  return shown;
}

// The name left-aligned in its field; a longer host name is written whole,
// so that the user can read (and type) the name the file really has.
void WriteListedName(std::string_view name) {
  std::string shown = ShownName(name);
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
