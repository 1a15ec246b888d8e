// F2: edit the highlighted setting with its own editor: a choice of fixed
// words, one captured character, or free text typed into the highlight bar.
#include <span>

#include "cfgedit/cfgedit.h"
#include "common/console.h"
#include "popup/popup.h"

namespace {

// The entry field in the highlight bar, list-window coordinates.
constexpr int kBarRow = 6;
constexpr int kEntryColumn = 46;
constexpr int kEntryWidth = 21;
constexpr int kFreeTextMaximum = 20;
// What the free-text editor wipes before the list is drawn again.
constexpr int kWipeColumn = 40;
constexpr int kWipeWidth = 26;

// The one-line question pop-ups sit on screen row 23, framed along 22 and 24.
constexpr int kQuestionRow = 23;
constexpr int kQuestionText = 0, kQuestionBackground = 7, kQuestionFrameColour = 4;
constexpr int kChoiceFrameStyle = 3, kCharacterFrameStyle = 2;
constexpr int kBracketColour = 14, kKeyColour = 1;

struct Choice {
  std::uint8_t key;
  std::string_view value;
};
constexpr Choice kConnectionChoices[] = {{'D', "Direct"}, {'H', "Host"}, {'A', "Alone"}, {'C', "Caller"}};
constexpr Choice kPortChoices[] = {{'1', "1"}, {'2', "2"}};
constexpr Choice kBaudChoices[] = {{'3', "300"}, {'1', "1200"}, {'2', "2400"}};
constexpr Choice kSoundChoices[] = {{'Y', "Yes"}, {'N', "No"}};

struct ChoiceEditor {
  int setting;
  int left, right;  // the pop-up's window on row 23
  std::string_view question;
  bool coloured_keys;  // written with WriteKeyPrompt, else plain
  bool upper_case;     // the key is upper-cased before it is tested
  bool list_redrawn;   // the list is drawn again under the open pop-up
  std::span<const Choice> choices;
};
constexpr ChoiceEditor kChoiceEditors[] = {
    {1, 18, 64, "Press [D]irect, [H]ost, [A]lone, or [C]aller. ", true, true, true, kConnectionChoices},
    {8, 23, 57, "Communications Port [1] or [2]? ", true, false, false, kPortChoices},
    {9, 21, 59, "Baud Rate: [3]00, [1]200, or [2]400? ", true, false, false, kBaudChoices},
    {15, 22, 58, "Do You Want Sound To Be On? [Y/N]: ", false, true, false, kSoundChoices},
};

constexpr int kFirstCharacterSetting = 11, kLastCharacterSetting = 14;
constexpr int kCharacterLeft = 25, kCharacterRight = 55;
constexpr std::string_view kCharacterQuestion = "    Enter a character...";

bool EndsChoice(const ChoiceEditor& editor_kind, std::uint8_t key) {
  if (key == kKeyEnter || key == kKeyEsc) return true;
  for (const Choice& choice : editor_kind.choices) {
    if (choice.key == key) return true;
  }
  return false;
}

void StoreSetting(std::string_view value) {
  editor.SettingValues[editor.CurrentSetting] = value;
  BuildLines();
  editor.Modified = true;
}

void OpenEntryField() {
  SetTextColour(15);
  SetBackground(3);
  MoveCursor(kEntryColumn, kBarRow);
  WriteText(' ', kEntryWidth);
  MoveCursor(kEntryColumn, kBarRow);
}

void RunChoiceEditor(const ChoiceEditor& kind) {
  OpenPopup(kind.left, kQuestionRow, kind.right, kQuestionRow, kQuestionText, kQuestionBackground,
            kChoiceFrameStyle, kQuestionFrameColour);
  if (kind.coloured_keys) {
    WriteKeyPrompt(kind.question, kBracketColour, kKeyColour);
  } else {
    WriteText(kind.question);
  }
  if (kind.list_redrawn) {
    DrawSettingsList();
    HideCursor();
  }
  do {
    ReadKeyInto(editor.LastKey);
    if (kind.upper_case) editor.LastKey = UpperCaseKey(editor.LastKey);
  } while (!EndsChoice(kind, editor.LastKey));
  ClosePopup();
  for (const Choice& choice : kind.choices) {
    if (choice.key == editor.LastKey) StoreSetting(choice.value);
  }
  DrawSettingsList();
}

// Any key that gives a character ends the wait; both characters of an
// extended key are passed over.
void RunCharacterEditor() {
  OpenPopup(kCharacterLeft, kQuestionRow, kCharacterRight, kQuestionRow, kQuestionText,
            kQuestionBackground, kCharacterFrameStyle, kQuestionFrameColour);
  WriteText(kCharacterQuestion);
  editor.LastKey = 0;
  while (editor.LastKey == 0) {
    ReadKeyInto(editor.LastKey);
    if (editor.LastKey == 0) {
      ReadKeyInto(editor.LastKey);
      editor.LastKey = 0;
    }
  }
  ClosePopup();
  if (editor.LastKey != kKeyEnter && editor.LastKey != kKeyEsc) {
    StoreSetting(std::string_view(reinterpret_cast<const char*>(&editor.LastKey), 1));
  }
  DrawSettingsList();
}

// Modified is set whatever was typed, Esc and an empty entry included.
void RunFreeTextEditor() {
  SetTextColour(15);
  editor.EditBuffer = ReadLine(kFreeTextMaximum);
  if (!(editor.EditBuffer == kEscapeMarker) && !editor.EditBuffer.empty()) {
    editor.SettingValues[editor.CurrentSetting] = editor.EditBuffer;
  }
  BuildLines();
  SetBackground(0);
  MoveCursor(kWipeColumn, kBarRow);
  WriteText(' ', kWipeWidth);
  MoveCursor(kWipeColumn, kBarRow);
  DrawSettingsList();
  editor.Modified = true;
}

}  // namespace

void EditSetting() {
  OpenEntryField();
  for (const ChoiceEditor& kind : kChoiceEditors) {
    if (kind.setting == editor.CurrentSetting) {
      RunChoiceEditor(kind);
      return;
    }
  }
  if (editor.CurrentSetting >= kFirstCharacterSetting && editor.CurrentSetting <= kLastCharacterSetting) {
    RunCharacterEditor();
  } else {
    RunFreeTextEditor();
  }
}
