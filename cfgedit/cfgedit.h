// The configuration editor: its state and its routines, grouped by the file
// that defines them.
#pragma once

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ascii.h"
#include "bounded_string.h"
#include "console.h"
#include "dos.h"
#include "screen.h"

inline constexpr int kSettingCount = 15;
inline constexpr int kLineCount = 26;
inline constexpr int kUpdatedFilesCapacity = 10;
// What ReadLine gives when the user leaves it with Esc.
inline constexpr std::string_view kEscapeMarker = "^ESC^";

// Configuration file names as the save and load commands ask for them:
// at most 10 characters typed, the extension always the editor's own.
inline constexpr std::string_view kFileNamePrompt = "Enter FileName: ";
inline constexpr int kFileNameMaximum = 10;
inline constexpr std::string_view kConfigExtension = ".cfg";
// A directory path as F3 and F7 ask for it: at most 39 characters typed, so
// that it fits a BoundedString of 40 like CurrentPath.
inline constexpr int kPathMaximum = 39;
// A configuration name: a whole host path (the command line's name may be
// one) and the ".cfg" appended to it. A longer name is cut, but what is left
// is still longer than any path the host takes, so it never reaches another
// file: the open refuses it.
inline constexpr std::size_t kConfigNameCapacity = kHostPathMaximum + kConfigExtension.size();
using ConfigName = BoundedString<kConfigNameCapacity>;
// Marks a name shown cut to its room (code page 437 has no ellipsis).
inline constexpr std::string_view kCutMark = "...";

inline constexpr std::uint8_t kKeyEnter = ascii::kCarriageReturn, kKeyEsc = ascii::kEscape,
                              kKeyBackspace = ascii::kBackspace;
// An answer key with only "a" to "z" made capitals: the questions take
// their letters in either case.
constexpr std::uint8_t UpperCaseKey(std::uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - 'a' + 'A') : key;
}

// The configuration being edited. Arrays are indexed from 1 as the settings
// and lines are numbered; index 0 is unused.
struct ConfigTable {
  std::array<BoundedString<20>, kSettingCount + 1> SettingValues{};
  std::array<BoundedString<40>, kLineCount + 1> LineLabels{};
  std::array<BoundedString<40>, kLineCount + 1> LineValues{};
};

// The editor's program-wide state: one instance for the run; tests reset it
// with `editor = EditorState{};`.
struct EditorState : ConfigTable {
  int CurrentSetting = 1;  // 1..15; the highlighted line is CurrentSetting + 5
  bool Modified = false;
  bool AutoLoadPending = false;
  ConfigName ConfigFileName;
  std::array<ConfigName, kUpdatedFilesCapacity + 1> UpdatedFiles{};  // [1..10], names in full
  int UpdatedCount = 0;                                              // 0..10
  BoundedString<40> CurrentPath;
  std::uint8_t LastKey = 0;

  // Lifecycle.
  ScreenImage UserScreen{};
  int UserCursorColumn = 1, UserCursorRow = 1;
  int UserTextMode = 3;

  // Field editing: the text typed for a free-text setting.
  BoundedString<20> EditBuffer;
  // Save command: the name being saved, without extension.
  ConfigName SavedBaseName;
  // Load and save: the file the last load read or the last save wrote, as it
  // stood on disk then, and its whole host path, so that a save tells a change
  // that another program made since from the file the editor knows.
  FileIdentity known_file;
  ConfigName known_path;
};
extern EditorState editor;

// One editor command: everything the command loop, the key line of the main
// screen, its mouse areas and the help page of editor commands know of it.
// Each entry stands below in the group of the file whose routine it runs,
// and the command table at the end collects them. They are constants, so the
// main screen and the help page are built from them at compile time.
struct EditorCommand {
  std::uint8_t scan_code;
  std::string_view key_line_label;  // as the key line shows it; empty: not there
  std::string_view help_line;       // its line on the help page; empty: none
  void (*run)();                    // none: the key ends the command loop
  bool loop_redraws;                // the loop draws the list after it, not the command
};

// editor_main.cpp
// The program entry of cfgedit (run through RunTerminalProgram).
void EditorMain();
// EditorMain's start-up: the pop-ups, the defaults, the user's screen saved,
// the main screen painted and the configuration named on the command line
// loaded; the command loop then draws the list.
void StartUp();
void PaintMainScreen();

// main_screen.cpp
extern const ScreenImage MainScreenImage;

// config_table.cpp
extern const std::array<BoundedString<40>, kSettingCount + 1> FieldLabels;  // [1..15]
void ResetSettings();
void BuildLines();

// settings_list.cpp
// The list window inside the editor frame, screen coordinates. The highlight
// bar is its sixth row: there the commands write with window coordinates
// once DrawSettingsList has left the list window current.
inline constexpr int kListLeft = 2, kListTop = 9, kListRight = 79, kListBottom = 20;
inline constexpr int kBarWindowRow = 6;
inline constexpr int kBarScreenRow = kListTop + kBarWindowRow - 1;
void DrawSettingsList();
void ScrollUp();
void ScrollDown();
inline constexpr EditorCommand kScrollUpEntry{scan::kUp, {}, {}, ScrollUp, false};
inline constexpr EditorCommand kScrollDownEntry{scan::kDown, {}, {}, ScrollDown, false};

// command_loop.cpp
// Returns on F10 or Esc, with LastKey 68 or 27.
void CommandLoop();
inline constexpr EditorCommand kQuitEntry{
    scan::kF10, "F10-Quit", "F10 - QUIT, Terminates program and exits to DOS.", nullptr, false};

// line_input.cpp
BoundedString<80> ReadLine(int maximum_length);

// key_prompts.cpp
void WriteKeyPrompt(std::string_view text, int bracket_colour, int key_colour);
// Reads one key; in a question, a click on a bracketed key of the top pop-up
// answers with that key.
void ReadKeyInto(std::uint8_t& key);
void WaitForKey();
void ShowIoError();

// field_editing.cpp
void EditSetting();
inline constexpr EditorCommand kEditEntry{
    scan::kF2, "F2-Edit", " F2 - EDIT, Use to change a command value.", EditSetting, false};

// config_file.cpp
void WriteConfigLines(TextFile& file);
void WriteConfigLines(FileReplacement& replacement);
// The bytes WriteConfigLines writes.
std::string ConfigFileBytes();
void ReadConfigLines(TextFile& file);
// Opens a configuration to be read: a regular file only (anything else is
// refused as access denied, 5, and never opened for a read that could
// wait), read without waiting and no further than its 17 lines can reach.
// A failure leaves its code pending.
void OpenConfigForReading(TextFile& file, std::string_view name);
// The editor's own files never come from or go to a device: true for a DOS
// device name and for a host file that is no regular file (a pipe, whose
// open waits for the other side; a terminal; /dev/null), links followed.
// A directory is left to the open, which refuses it.
bool DenotesDevice(std::string_view name);

// save_command.cpp
void SaveConfig();
// The save without the screen: writes the settings in memory to the file the
// name reaches, the careful way (see CommitReplacement), and refuses a device
// or a pipe (5). 0 or the DOS code of the first step that failed; the old
// file is left whole whenever it is not 0.
int SaveSettingsAs(std::string_view name);
inline constexpr EditorCommand kSaveEntry{
    scan::kF5, "F5-Save", " F5 - SAVE, Saves CONFIGURE file in memory to disk.", SaveConfig, true};
// Cuts ConfigFileName at the first dot of its last part (after the last "\\"
// or "/"): a dot in a directory's name is no extension.
void StripExtension(bool warn);
// Remembers the file the name reaches as it stands on disk (identity: what a
// descriptor of it told), for the question of the next save.
void RememberFileOnDisk(std::string_view name, const FileIdentity& identity);

// shown_names.cpp
// A host name (UTF-8) as the screen shows it, in code-page glyphs ("?" for
// a character without one); longer than columns, its tail after "...".
std::string ShownName(std::string_view host_name, std::size_t columns);
// The columns left in the cursor's row of the window, the last one kept free
// so that a text written there does not wrap the cursor onto the next row.
std::size_t ColumnsLeftInRow();

// unsaved_edits.cpp
// Keeps the settings ready for an ending signal while they hold changes not
// yet saved (Modified): SIGHUP or SIGTERM then writes them to NAME-saved.cfg
// beside the file last loaded or saved (cfgedit-saved.cfg when there is
// none), numbered when taken, else in the current directory, else in the
// cache directory. The command loop calls it after every command.
void KeepUnsavedEdits();
// The editor ends in order: nothing is kept from here on.
void ForgetUnsavedEdits();

// load_command.cpp
void LoadConfig();
// What reading a configuration file gave: 0 or the DOS code of the first
// step that failed (the open, a read, the close), and whether the file
// broke off while its lines were read, leaving a part of it in the settings.
struct ConfigFileRead {
  int code = 0;
  bool broke_off = false;
};
// The load's file work without its dialogue, for F4, the start-up load and
// the options: the file ConfigFileName names read into the settings (a
// device or a pipe refused as access denied), no code left pending. It neither
// clears the settings first nor builds the display lines.
ConfigFileRead ReadConfigFile();
inline constexpr EditorCommand kLoadEntry{
    scan::kF4, "F4-Load", " F4 - LOAD, Loads a CONFIGURE file from disk.", LoadConfig, true};

// clear_command.cpp
void ClearCommand();
void ClearCurrentSetting();
void ClearAllSettings();
inline constexpr EditorCommand kClearEntry{
    scan::kF6, "F6-Clear", " F6 - CLEAR, Erase CONFIGURE file in memory.", ClearCommand, false};

// directory_listing.cpp
void DirectoryCommand();
void ListDirectory();
inline constexpr EditorCommand kDirectoryEntry{scan::kF3, "F3-Directory",
                                               " F3 - DIRECTORY, Displays directory from disk.",
                                               DirectoryCommand, true};

// change_directory.cpp
void ChangeDirectoryCommand();
// The key line names no F7.
inline constexpr EditorCommand kChangeDirectoryEntry{
    scan::kF7, {}, " F7 - Change Directory/Path.", ChangeDirectoryCommand, false};

// help_screens.cpp
void HelpMenu();
void ShowEditorCommands();
void ShowConfigureHelp();
// The help page names neither F1 nor the arrows.
inline constexpr EditorCommand kHelpEntry{scan::kF1, "F1-Help", {}, HelpMenu, false};

// The command table: every editor command, in the order of the key line and
// of the help page.
inline constexpr EditorCommand kEditorCommands[] = {
    kScrollUpEntry,         // Up
    kScrollDownEntry,       // Down
    kHelpEntry,             // F1
    kEditEntry,             // F2
    kDirectoryEntry,        // F3
    kLoadEntry,             // F4
    kSaveEntry,             // F5
    kClearEntry,            // F6
    kChangeDirectoryEntry,  // F7
    kQuitEntry,             // F10
};
inline constexpr std::size_t kEditorCommandCount = std::size(kEditorCommands);

// The key line in row 24 of the main screen: the commands' labels in the
// table's order from column 4, " / " between them. KeyLineColumns gives
// where each command's label starts, 0 for a command without one.
inline constexpr int kKeyLineRow = 24, kKeyLineColumn = 4;
inline constexpr std::string_view kKeyLineSeparator = " / ";
constexpr std::array<int, kEditorCommandCount> KeyLineColumns() {
  std::array<int, kEditorCommandCount> columns{};
  int column = kKeyLineColumn;
  for (std::size_t i = 0; i < kEditorCommandCount; ++i) {
    const std::string_view label = kEditorCommands[i].key_line_label;
    if (label.empty()) continue;
    columns[i] = column;
    column += static_cast<int>(label.size() + kKeyLineSeparator.size());
  }
  return columns;
}

// setting_keys.cpp
// A setting as the command-line options name it: its key, its number and
// how its value is written. A choice setting takes one of its words (in any
// letter case), free text 1 to 20 characters 32 to 126, a translation
// character one character.
enum class SettingKind { kChoice, kFreeText, kTranslation };
struct SettingKey {
  std::string_view key;
  int setting;
  SettingKind kind;
  std::span<const std::string_view> words;  // a choice's, in the order of its question
};
inline constexpr std::string_view kConnectionWords[] = {"Direct", "Host", "Alone", "Caller"};
inline constexpr std::string_view kPortWords[] = {"1", "2"};
inline constexpr std::string_view kBaudRateWords[] = {"300", "1200", "2400"};
inline constexpr std::string_view kSoundWords[] = {"Yes", "No"};
// In the order of the settings.
inline constexpr SettingKey kSettingKeys[kSettingCount] = {
    {"connection-type", 1, SettingKind::kChoice, kConnectionWords},
    {"modem-init", 2, SettingKind::kFreeText, {}},
    {"modem-init-2", 3, SettingKind::kFreeText, {}},
    {"dial-command", 4, SettingKind::kFreeText, {}},
    {"dial-suffix", 5, SettingKind::kFreeText, {}},
    {"hang-up", 6, SettingKind::kFreeText, {}},
    {"auto-answer", 7, SettingKind::kFreeText, {}},
    {"port", 8, SettingKind::kChoice, kPortWords},
    {"baud-rate", 9, SettingKind::kChoice, kBaudRateWords},
    {"download-path", 10, SettingKind::kFreeText, {}},
    {"pause-char", 11, SettingKind::kTranslation, {}},
    {"cr-char", 12, SettingKind::kTranslation, {}},
    {"ctrl-char", 13, SettingKind::kTranslation, {}},
    {"esc-char", 14, SettingKind::kTranslation, {}},
    {"sound", 15, SettingKind::kChoice, kSoundWords},
};
// The entry of a key (exactly as spelled), or null.
const SettingKey* SettingKeyNamed(std::string_view key);

// value_notation.cpp
// How the options write a setting's value, and read one back. A cleared
// setting (one blank) and an empty one are the empty text. A translation
// character stands as itself when it is 33 to 126, otherwise as "#" and its
// code ("#1", "#200"). Other values stand as they are, but for bytes that
// could drive a terminal or break a line: see EscapedBytes.
std::string ValueNotation(const SettingKey& key, std::string_view value);
// The value a command line's text gives the setting; on failure the value
// is left alone and the reason is given ("'3' is not 1 or 2"), else "".
// The empty text clears the setting. A translation character is never 13
// or 27, which the editor cannot store either, nor 26, the end-of-file
// mark, after which no reader takes another line.
std::string ValueFromNotation(const SettingKey& key, std::string_view text,
                              BoundedString<20>& value);
// Bytes as a line of output or a message shows them: control characters
// (0 to 31, 127 and the UTF-8 forms of 128 to 159) and bytes that are no
// part of well-formed UTF-8 as "#" and the byte's code; everything else,
// UTF-8 names included, as it is.
std::string EscapedBytes(std::string_view bytes);

// config_check.cpp
// Where a configuration file is not what Doodlix reads as meant: the line
// as the reader counts lines (each ended by its carriage return) and what is
// wrong there; rewrite_loses when a load and a save of the file would lose
// or shift what it holds, which the editor's reading cannot keep.
struct ConfigProblem {
  int line = 0;
  std::string text;
  bool rewrite_loses = false;
  friend bool operator==(const ConfigProblem&, const ConfigProblem&) = default;
};
// A file's bytes checked block by block, as the reader would meet them.
struct ConfigCheck {
  int line = 1;            // the line being read; past 17, the lines after them
  std::size_t length = 0;  // its characters so far
  std::string head;        // its first 20 characters, what a load keeps
  bool holds_line_feed = false;
  bool after_carriage_return = false;  // a line feed now belongs to the line end
  // The reader stops at the end-of-file mark (or, for the check, once the
  // whole file is one line); once settled, no further byte changes a problem.
  bool stopped = false, settled = false;
  int mark_problem = -1;  // the problem that names the mark, while bytes after it count
  bool bytes_after_lines = false, characters_after_lines = false;
  std::vector<ConfigProblem> problems;
};
void CheckConfigBytes(ConfigCheck& check, std::string_view bytes);
// After the last block: the line the bytes ended in, the lines missing or
// too many.
void FinishConfigCheck(ConfigCheck& check);
// The whole check of the file a name reaches (a device or a pipe refused as
// a load refuses it): 0, or the DOS code of its open or of a
// read, with the problems found so far.
int CheckConfigFile(std::string_view name, ConfigCheck& check);

// script_options.cpp
// The options that print, read, change or check configurations without the
// screen, as the command line gives them to ReadScriptRequest.
inline constexpr std::string_view kScriptFlags[] = {"--print", "--json", "--check"};
inline constexpr std::string_view kScriptOptionsWithValue[] = {"--get", "--set"};
enum class ScriptMode { kNone, kPrint, kGet, kSet, kCheck };
// One KEY=VALUE of --set: the setting, and its value as given.
struct SettingChange {
  const SettingKey* key = nullptr;
  std::string text;
};
// What the options ask for, and where the run writes: the program-wide
// state of a run without the screen (tests reset it with
// `script = ScriptState{};` and point the descriptors at files).
struct ScriptState {
  ScriptMode mode = ScriptMode::kNone;
  bool json = false;
  const SettingKey* key = nullptr;     // --get
  std::vector<SettingChange> changes;  // --set, in the order given
  std::vector<std::string> names;      // the configurations, as given
  int output_fd = STDOUT_FILENO;
  int messages_fd = STDERR_FILENO;
};
extern ScriptState script;
// Takes the options (in the order given, each with its value) and the
// operands into `script`; gives what makes the command line unusable
// ("unknown key 'portt'", "missing NAME"), or "" when it can run.
std::string ReadScriptRequest(const std::vector<std::pair<std::string, std::string>>& options,
                              const std::vector<std::string>& operands);

// script_commands.cpp
// The run of the options, through RunPlainProgram: --print, --get, --set or
// --check on the configurations named, never taking the screen. Ends with
// status 1 (StopProgram) after a bad value, a file that cannot be read or
// written, or a check that found problems; messages go to messages_fd as
// "cfgedit: ..." lines.
void ScriptMain();
