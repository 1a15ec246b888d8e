// F5: save the configuration under a name the user takes or types, with the
// ".cfg" extension forced and a question before an existing file is replaced.
//
// The file the name reaches gets the new contents only once they are
// complete, so a full disk or a read-only directory leaves the old file and
// the edits in memory as they were.
#include <string>
#include <string_view>

#include "cfgedit.h"
#include "console.h"
#include "io_error.h"
#include "popup.h"

namespace {

constexpr PopupFrame kSavePopup{20, 12, 60, 16, kMagenta, kLightGrey, kDoubleLineFrame, kWhite};
constexpr std::string_view kSaveTitle = "     <---- Save Configure File ---->";
constexpr std::string_view kOverwriteQuestion = "File is Present on Disk, CONTINUE [Y/N]? ";
// The same question for the file last loaded or saved when another program
// has written it since: a Y would overwrite that program's change.
constexpr std::string_view kChangedQuestion = "File Changed on Disk, CONTINUE [Y/N]? ";
static_assert(kChangedQuestion.size() <=
                  static_cast<std::size_t>(kSavePopup.right - kSavePopup.left + 1),
              "the question fits its row of the pop-up");
constexpr std::string_view kExtensionWarning = "<<PLEASE Don't Specify an extension>>";
constexpr int kWarningPause = 2000;
// The code shown when a name leads to a device or a pipe: writing into one
// would keep nothing, or wait forever for a reader.
constexpr int kDeviceRefused = dos_code::kAccessDenied;

// Offers the last name with the cursor on its first character. Returns false
// when the user left with Esc; otherwise ConfigFileName holds the name to
// save (taken with Enter, or typed after any other key blanked the offer).
bool OfferName() {
  // A long host path shows as its tail, so that the offer stays on its row.
  const std::string shown = ShownName(editor.ConfigFileName.view(), ColumnsLeftInRow());
  const std::size_t length = shown.size();
  WriteText(shown);
  for (std::size_t i = 0; i < length; ++i) WriteText('\b');
  ReadKeyInto(editor.LastKey);
  if (editor.LastKey == kKeyEsc) return false;
  if (editor.LastKey == kKeyEnter) {
    WriteLine();
    return true;
  }
  for (std::size_t i = 0; i < length; ++i) WriteText(' ');
  for (std::size_t i = 0; i < length; ++i) WriteText('\b');
  editor.ConfigFileName = ReadLine(kFileNameMaximum);
  return true;
}

// True when the name reaches the file last loaded or saved, and that file is
// not as it was then: written in place, replaced or touched by another program.
bool ChangedSinceKnown(std::string_view name) {
  if (!editor.known_file.known) return false;
  int code = 0;
  const std::string path = HostPath(name, &code);
  if (code != 0 || AbsoluteHostPath(path) != editor.known_path.view()) return false;
  return IdentityOfName(name) != editor.known_file;
}

// Asks before anything that stands under the name is replaced; LastKey is
// "Y" when the save may go on. A file the user may not read is still there:
// it is asked about, never taken for a new one.
void AskBeforeReplacing() {
  editor.LastKey = 'Y';
  const std::string_view name = editor.ConfigFileName.view();
  if (!NameIsPresent(name)) return;
  WriteText(ChangedSinceKnown(name) ? kChangedQuestion : kOverwriteQuestion);
  ReadKeyInto(editor.LastKey);
  editor.LastKey = UpperCaseKey(editor.LastKey);
}

// Shows the failure and leaves LastKey at Esc, so that the quit flow goes
// back to the command loop rather than end with the edits unsaved.
void ReportSaveFailure(int code) {
  SetIoResult(code);
  ReportIoError();
  ShowIoError();
  editor.LastKey = kKeyEsc;
}

// A name already listed is not listed again; beyond ten names further ones
// are dropped (the file itself is saved).
void RecordSavedName() {
  for (int i = 1; i <= editor.UpdatedCount; ++i) {
    if (editor.SavedBaseName.view() == editor.UpdatedFiles[i].view()) return;
  }
  if (editor.UpdatedCount == kUpdatedFilesCapacity) return;
  ++editor.UpdatedCount;
  editor.UpdatedFiles[editor.UpdatedCount] = editor.SavedBaseName;
}

bool IsNoName(const ConfigName& name) { return name.empty() || name == kEscapeMarker; }

// Once a name is known: the extension forced, the question before an
// existing file is replaced, the writing and the record of the name.
void SaveUnderName() {
  if (IsNoName(editor.ConfigFileName)) {
    editor.ConfigFileName.Clear();
    return;
  }
  StripExtension(true);
  editor.SavedBaseName = editor.ConfigFileName;
  editor.ConfigFileName.Append(kConfigExtension);
  AskBeforeReplacing();
  if (editor.LastKey != 'Y') return;
  const bool was_modified = editor.Modified;
  editor.Modified = false;
  const int code = SaveSettingsAs(editor.ConfigFileName.view());
  if (code != 0) {
    editor.Modified = was_modified;
    ReportSaveFailure(code);
    return;
  }
  RecordSavedName();
}

}  // namespace

int SaveSettingsAs(std::string_view name) {
  if (DenotesDevice(name)) return kDeviceRefused;
  FileReplacement replacement;
  const ReplacementGuard guard(replacement);
  OpenReplacement(replacement, name);
  int code = LastIoResult();
  // What was opened is what was checked: a name that reaches a device or a
  // pipe by now is refused all the same.
  if (code == 0 && replacement.target == FileReplacement::Target::kAsItStands) {
    code = kDeviceRefused;
  }
  if (code == 0) {
    WriteConfigLines(replacement);
    code = LastIoResult();
  }
  if (code == 0) {
    CommitReplacement(replacement);
    code = LastIoResult();
  }
  if (code == 0) RememberFileOnDisk(name, replacement.written);
  return code;
}

void RememberFileOnDisk(std::string_view name, const FileIdentity& identity) {
  int code = 0;
  const std::string path = HostPath(name, &code);
  editor.known_file = code == 0 ? identity : FileIdentity{};
  editor.known_path = AbsoluteHostPath(path);
}

void StripExtension(bool warn) {
  const std::string_view name = editor.ConfigFileName.view();
  const std::size_t separator = name.find_last_of("\\/");
  const std::size_t dot = name.find('.', separator == std::string_view::npos ? 0 : separator + 1);
  if (dot == std::string_view::npos) return;
  editor.ConfigFileName.Truncate(dot);
  if (!warn) return;
  WriteLine(kExtensionWarning);
  Beep();
  Pause(kWarningPause);
}

void SaveConfig() {
  if (!editor.ConfigFileName.empty()) StripExtension(false);
  OpenPopup(kSavePopup);
  MoveCursor(1, 1);
  WriteLine(kSaveTitle);
  WriteText(kFileNamePrompt);
  bool have_name = true;
  if (editor.ConfigFileName.empty()) {
    editor.ConfigFileName = ReadLine(kFileNameMaximum);
  } else {
    have_name = OfferName();
  }
  if (have_name) SaveUnderName();
  ClosePopup();
}
