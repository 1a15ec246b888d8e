// F2: edit the highlighted setting with its own editor: a choice of fixed
// words, one captured character, or free text typed into the highlight bar.
#include <span>

#include "cfgedit.h"
#include "console.h"
#include "popup.h"

namespace {

// The entry field in the highlight bar, list-window coordinates.
constexpr int kEntryColumn = 46;
constexpr int kEntryWidth = 21;
constexpr int kFreeTextMaximum = 20;
// What the free-text editor wipes before the list is drawn again.
constexpr int kWipeColumn = 40;
constexpr int kWipeWidth = 26;

// The one-line question pop-ups sit on screen row 23, framed along 22 and
// 24, below the editor frame, so that the list stays in view.
constexpr int kQuestionRow = 23;
constexpr PopupFrame QuestionPopup(int left, int right, int frame_style) {
  return {left, kQuestionRow, right, kQuestionRow, kBlack, kLightGrey, frame_style, kRed};
}
constexpr int kBracketColour = kYellow, kKeyColour = kBlue;

struct Choice {
  std::uint8_t key;
  std::string_view value;
};
// The words are the settings' own (cfgedit.h), in the order of the questions.
constexpr Choice kConnectionChoices[] = {{'D', kConnectionWords[0]},
                                         {'H', kConnectionWords[1]},
                                         {'A', kConnectionWords[2]},
                                         {'C', kConnectionWords[3]}};
constexpr Choice kPortChoices[] = {{'1', kPortWords[0]}, {'2', kPortWords[1]}};
constexpr Choice kBaudChoices[] = {
    {'3', kBaudRateWords[0]}, {'1', kBaudRateWords[1]}, {'2', kBaudRateWords[2]}};
constexpr Choice kSoundChoices[] = {{'Y', kSoundWords[0]}, {'N', kSoundWords[1]}};

struct ChoiceEditor {
  int setting;
  PopupFrame popup;
  std::string_view question;
  bool coloured_keys;  // written with WriteKeyPrompt, else plain
  bool upper_case;     // the key is upper-cased before it is tested
  bool list_redrawn;   // the list is drawn again under the open pop-up
  std::span<const Choice> choices;
};
constexpr ChoiceEditor kChoiceEditors[] = {
    {1, QuestionPopup(18, 64, kDoubleHorizontalFrame),
     "Press [D]irect, [H]ost, [A]lone, or [C]aller. ", true, true, true, kConnectionChoices},
    {8, QuestionPopup(23, 57, kDoubleHorizontalFrame), "Communications Port [1] or [2]? ", true,
     false, false, kPortChoices},
    {9, QuestionPopup(21, 59, kDoubleHorizontalFrame), "Baud Rate: [3]00, [1]200, or [2]400? ",
     true, false, false, kBaudChoices},
    {15, QuestionPopup(22, 58, kDoubleHorizontalFrame),
     "Do You Want Sound To Be On? [Y/N]: ", false, true, false, kSoundChoices},
};

constexpr int kFirstCharacterSetting = 11, kLastCharacterSetting = 14;
constexpr PopupFrame kCharacterPopup = QuestionPopup(25, 55, kDoubleLineFrame);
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
  SetTextColour(kWhite);
  SetBackground(kCyan);
  MoveCursor(kEntryColumn, kBarWindowRow);
  WriteText(' ', kEntryWidth);
  MoveCursor(kEntryColumn, kBarWindowRow);
}

void RunChoiceEditor(const ChoiceEditor& kind) {
  OpenPopup(kind.popup);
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
  OpenPopup(kCharacterPopup);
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
  SetTextColour(kWhite);
  editor.EditBuffer = ReadLine(kFreeTextMaximum);
  if (!(editor.EditBuffer == kEscapeMarker) && !editor.EditBuffer.empty()) {
    editor.SettingValues[editor.CurrentSetting] = editor.EditBuffer;
  }
  BuildLines();
  SetBackground(kBlack);
  MoveCursor(kWipeColumn, kBarWindowRow);
  WriteText(' ', kWipeWidth);
  MoveCursor(kWipeColumn, kBarWindowRow);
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
  if (editor.CurrentSetting >= kFirstCharacterSetting &&
      editor.CurrentSetting <= kLastCharacterSetting) {
    RunCharacterEditor();
  } else {
    RunFreeTextEditor();
  }
}
