// F4 and the start-up load: replaces the configuration in memory with a file's.
#include <cstdint>
#include <string>
#include <string_view>

#include "cfgedit.h"
#include "console.h"
#include "dos.h"
#include "io_error.h"
#include "popup.h"

namespace {

constexpr std::string_view kConfigPattern = "*.cfg";
constexpr std::string_view kEraseWarning = "Configure Filer Currently in Memory will Be erased...";
constexpr std::string_view kContinuePrompt = "Continue[Y/N]";
// The file list fills the upper part of the screen; the question stands
// below it, so that the names stay in view while the user types one.
constexpr PopupFrame kFileListPopup{4, 5, 77, 17, kWhite, kGreen, kDoubleHorizontalFrame, kBlack};
constexpr PopupFrame kQuestionPopup{13,    19, 67, 23, kMagenta, kLightGrey, kDoubleVerticalFrame,
                                    kBlack};

// What a load replaces, kept so that a file that breaks off while it is read
// gives the user back the configuration they had.
struct LoadSnapshot {
  decltype(EditorState::SettingValues) settings;
  bool modified;
  ConfigName file_name;
};

LoadSnapshot TakeSnapshot() {
  return {editor.SettingValues, editor.Modified, editor.ConfigFileName};
}

void RestoreSnapshot(const LoadSnapshot& snapshot) {
  editor.SettingValues = snapshot.settings;
  editor.Modified = snapshot.modified;
  editor.ConfigFileName = snapshot.file_name;
  BuildLines();
}

// The interactive load's file list, warning and question; true when the
// user answered "Y". Both pop-ups stay open for the name that follows.
bool ConfirmLoad() {
  OpenPopup(kFileListPopup);
  MoveCursor(1, 1);
  editor.CurrentPath = kConfigPattern;
  ListDirectory();
  OpenPopup(kQuestionPopup);
  MoveCursor(1, 1);
  WriteLine(kEraseWarning);
  WriteText(kContinuePrompt);
  ReadKeyInto(editor.LastKey);
  WriteLine();
  WriteLine();
  return UpperCaseKey(editor.LastKey) == 'Y';
}

void OpenConfigFile(TextFile& file) { OpenConfigForReading(file, editor.ConfigFileName.view()); }

// The name in ConfigFileName, its extension cut off and ".cfg" appended, is
// read; Modified is cleared once the name is accepted. A file that opened but
// could not be read whole leaves a mixture of two configurations, which a
// later save would write over the file: the one in memory before the load
// comes back instead. Any failure is shown.
void LoadFromFile(bool warn, const LoadSnapshot& before) {
  StripExtension(warn);
  editor.Modified = false;
  editor.ConfigFileName.Append(kConfigExtension);
  const ConfigFileRead read = ReadConfigFile();
  if (read.broke_off) {
    RestoreSnapshot(before);
  } else {
    BuildLines();
  }
  if (read.code == 0) return;
  SetIoResult(read.code);
  ReportIoError();
  ShowIoError();
}

// Every setting is one blank from the confirmation on, whatever follows;
// the snapshot serves only a file that breaks off while it is read.
LoadSnapshot ClearForLoad() {
  LoadSnapshot before = TakeSnapshot();
  ResetSettings();
  BuildLines();
  return before;
}

// The name is what the user typed or the first argument; with none, nothing
// is read.
void LoadNamedFile(std::string_view name, bool warn, const LoadSnapshot& before) {
  editor.ConfigFileName = name;
  if (editor.ConfigFileName.empty() || editor.ConfigFileName == kEscapeMarker) {
    editor.ConfigFileName.Clear();
    return;
  }
  LoadFromFile(warn, before);
}

void LoadInteractively() {
  if (ConfirmLoad()) {
    LoadSnapshot before = ClearForLoad();
    WriteText(kFileNamePrompt);
    LoadNamedFile(ReadLine(kFileNameMaximum).view(), true, before);
  }
  ClosePopup();
  ClosePopup();
}

void LoadAtStartUp() {
  LoadSnapshot before = ClearForLoad();
  // The command line names a host path, taken whole.
  LoadNamedFile(Argument(1), false, before);
  editor.AutoLoadPending = false;
}

}  // namespace

ConfigFileRead ReadConfigFile() {
  TextFile file;
  OpenConfigFile(file);
  const int open_code = LastIoResult();
  if (open_code != 0) return {open_code, false};
  ReadConfigLines(file);
  const int read_code = LastIoResult();
  if (read_code == 0) {
    RememberFileOnDisk(editor.ConfigFileName.view(), IdentityOfDescriptor(file.fd));
  }
  CloseFile(file);
  const int close_code = LastIoResult();
  if (read_code != 0) return {read_code, true};
  return {close_code, false};
}

void LoadConfig() {
  if (editor.AutoLoadPending) {
    LoadAtStartUp();
  } else {
    LoadInteractively();
  }
}
