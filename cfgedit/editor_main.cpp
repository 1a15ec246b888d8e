// The program entry of cfgedit: take the screen, set the defaults, paint the
// main screen, load a configuration named on the command line, run the
// command loop, offer to save, give the user's screen back and say goodbye.
#include "cfgedit.h"
#include "code_page.h"
#include "console.h"
#include "dos.h"
#include "popup.h"

namespace {

constexpr std::string_view kProgramDate = "05/05/88";
constexpr std::string_view kProgramVersion = "1.00";
constexpr int kDateColumn = 2, kVersionColumn = 75, kHeaderRow = 2;

// The save question: a red one-line pop-up framed in yellow over rows 7 to 9.
constexpr PopupFrame kSaveQuestionPopup{26, 8, 56, 8, kBlack, kRed, kSingleLineFrame, kYellow};
constexpr std::string_view kSaveQuestion = " Save Latest Changes [Y/N]? ";

constexpr std::string_view kUpdatedFilesTitle = "Updated Files:";
constexpr int kUpdatedNameWidth = 8;
constexpr std::string_view kUpdatedNameSeparator = " : ";
constexpr std::string_view kClosingLine = "<< Configure Editor Done >>, Now RUN \"Doodlix\"!";

// The configuration table and the editor state as every run starts.
void SetDefaults() {
  editor.AutoLoadPending = ArgumentCount() >= 1;
  ResetSettings();
  BuildLines();
  editor.UpdatedCount = 0;
  editor.ConfigFileName.Clear();
  for (int i = 1; i <= kUpdatedFilesCapacity; ++i) editor.UpdatedFiles[i] = " ";
}

// What the exit gives back: the user's screen, cursor and text mode.
void SaveUserScreen() {
  CopyScreenTo(editor.UserScreen);
  editor.UserCursorColumn = CursorColumn();
  editor.UserCursorRow = CursorRow();
  editor.UserTextMode = TextModeAtStart();
}

void AskToSave() {
  OpenPopup(kSaveQuestionPopup);
  WriteText(kSaveQuestion);
  ReadKeyInto(editor.LastKey);
  ClosePopup();
  if (UpperCaseKey(editor.LastKey) == 'Y') SaveConfig();
}

// The command loop until the user quits and either declines to save or the
// save ends in a way that lets the program end (the key it left in LastKey).
void RunUntilQuit() {
  for (;;) {
    CommandLoop();
    if (!editor.Modified) return;
    AskToSave();
    KeepUnsavedEdits();
    const std::uint8_t answer = UpperCaseKey(editor.LastKey);
    if (answer == 'Y' || answer == 'N' || !editor.Modified) return;
  }
}

void WriteClosingLines() {
  if (editor.UpdatedCount != 0) {
    WriteLine(kUpdatedFilesTitle);
    for (int i = 1; i <= editor.UpdatedCount; ++i) {
      // Written as glyphs, so that the user's terminal shows a UTF-8 name as it is.
      WriteText(ScreenTextFromHost(editor.UpdatedFiles[i].view()), kUpdatedNameWidth);
      WriteText(kUpdatedNameSeparator);
    }
    WriteLine();
  }
  WriteLine(kClosingLine);
}

void Exit() {
  ForgetUnsavedEdits();
  SetTextMode(editor.UserTextMode);
  CopyScreenFrom(editor.UserScreen);
  MoveCursor(editor.UserCursorColumn, editor.UserCursorRow);
  GiveBackScreen();
  WriteClosingLines();
}

}  // namespace

void PaintMainScreen() {
  CopyScreenFrom(MainScreenImage);
  MoveCursor(kDateColumn, kHeaderRow);
  WriteText(kProgramDate);
  MoveCursor(kVersionColumn, kHeaderRow);
  WriteText(kProgramVersion);
}

void StartUp() {
  InitPopups();
  SetDefaults();
  SaveUserScreen();
  ShowCursor();
  SetTextColour(kLightGrey);
  SetBackground(kBlack);
  editor.Modified = false;
  editor.CurrentSetting = 1;
  TakeScreen();
  SetWindow(1, 1, kScreenColumns, kScreenRows);
  ClearWindow();
  PaintMainScreen();
  if (editor.AutoLoadPending) LoadConfig();
}

void EditorMain() {
  StartUp();
  RunUntilQuit();
  Exit();
}
