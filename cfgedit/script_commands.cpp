// The options without the screen: --print, --get, --set and --check on
// configurations named as the editor takes its argument, the file work done
// by the very routines of the editor's load and save.
#include <cerrno>
#include <cstring>
#include <string>

#include "cfgedit.h"
#include "host_io.h"
#include "io_error.h"
#include "program_stop.h"

namespace {

constexpr std::string_view kMessagePrefix = "cfgedit: ";
constexpr int kFailed = 1;

void Say(std::string_view message) {
  WriteEveryByte(script.messages_fd, std::string(kMessagePrefix) + std::string(message) + "\n");
}

// Standard output that cannot be written (a full disk) is a failure.
int WriteOutput(std::string_view text) {
  if (WriteEveryByte(script.output_fd, text)) return 0;
  Say(std::string("write error: ") + std::strerror(errno));
  return kFailed;
}

// The name as the editor takes its argument: any extension of its last part
// replaced by ".cfg".
void TakeConfigName(std::string_view name) {
  editor.ConfigFileName = name;
  StripExtension(false);
  editor.ConfigFileName.Append(kConfigExtension);
}

std::string ShownConfigName() { return EscapedBytes(editor.ConfigFileName.view()); }

// "cfgedit: modem.cfg: File not found."
int FileFailure(int code) {
  SetIoResult(code);
  ReportIoError();
  Say(ShownConfigName() + ": " + io_errors.IoErrorMessage.str());
  return kFailed;
}

// The configuration ConfigFileName names, as the editor loads it at start;
// a file that is missing counts only when missing_is_new (the built-in
// settings then).
int LoadTakenName(bool missing_is_new) {
  ResetSettings();
  const ConfigFileRead read = ReadConfigFile();
  if (read.code == 0 || (missing_is_new && read.code == dos_code::kFileNotFound)) return 0;
  return FileFailure(read.code);
}

int LoadNamed(std::string_view name) {
  TakeConfigName(name);
  return LoadTakenName(false);
}

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted + "\"";
}

std::string Notation(const SettingKey& key) {
  return ValueNotation(key, editor.SettingValues[key.setting].view());
}

int PrintSettings() {
  if (const int status = LoadNamed(script.names.front()); status != 0) return status;
  std::string text = script.json ? "{\n" : "";
  for (const SettingKey& key : kSettingKeys) {
    if (script.json) {
      text += "  " + JsonString(key.key) + ": " + JsonString(Notation(key));
      text += key.setting == kSettingCount ? "\n" : ",\n";
    } else {
      text += std::string(key.key) + "=" + Notation(key) + "\n";
    }
  }
  if (script.json) text += "}\n";
  return WriteOutput(text);
}

int GetSetting() {
  if (const int status = LoadNamed(script.names.front()); status != 0) return status;
  return WriteOutput(Notation(*script.key) + "\n");
}

// Every value is read before any file is opened: one bad value, and
// nothing is written.
bool ReadChangedValues(std::vector<BoundedString<20>>& values) {
  bool all_valid = true;
  for (const SettingChange& change : script.changes) {
    BoundedString<20> value;
    const std::string problem = ValueFromNotation(*change.key, change.text, value);
    if (!problem.empty()) {
      Say(std::string(change.key->key) + ": " + problem);
      all_valid = false;
    }
    values.push_back(value);
  }
  return all_valid;
}

// A file whose load would lose or shift what it holds (line feeds alone, a
// value cut, an end-of-file mark before the last line, lines beyond the
// 17th, another product or version line) is not rewritten behind the
// user's back: the problems are named and nothing is written.
int RefuseLossyFile() {
  ConfigCheck check;
  const int code = CheckConfigFile(editor.ConfigFileName.view(), check);
  if (code != 0) return code == dos_code::kFileNotFound ? 0 : FileFailure(code);
  bool lossy = false;
  for (const ConfigProblem& problem : check.problems) {
    if (!problem.rewrite_loses) continue;
    Say(ShownConfigName() + ": line " + std::to_string(problem.line) + ": " + problem.text);
    lossy = true;
  }
  if (!lossy) return 0;
  Say(ShownConfigName() + ": not changed, since saving it would lose what those lines hold");
  return kFailed;
}

int SetSettings() {
  std::vector<BoundedString<20>> values;
  if (!ReadChangedValues(values)) return kFailed;
  TakeConfigName(script.names.front());
  if (const int status = RefuseLossyFile(); status != 0) return status;
  if (const int status = LoadTakenName(true); status != 0) return status;
  for (std::size_t i = 0; i < values.size(); ++i) {
    editor.SettingValues[script.changes[i].key->setting] = values[i];
  }
  const int code = SaveSettingsAs(editor.ConfigFileName.view());
  return code == 0 ? 0 : FileFailure(code);
}

// "modem.cfg: line 3: ..." for each problem of each file.
int CheckFiles() {
  int status = 0;
  for (const std::string& name : script.names) {
    TakeConfigName(name);
    ConfigCheck check;
    const int code = CheckConfigFile(editor.ConfigFileName.view(), check);
    if (code != 0) {
      status = FileFailure(code);
      continue;
    }
    std::string lines;
    for (const ConfigProblem& problem : check.problems) {
      lines +=
          ShownConfigName() + ": line " + std::to_string(problem.line) + ": " + problem.text + "\n";
    }
    if (!check.problems.empty()) status = kFailed;
    if (WriteOutput(lines) != 0) return kFailed;
  }
  return status;
}

int RunScript() {
  switch (script.mode) {
    case ScriptMode::kPrint:
      return PrintSettings();
    case ScriptMode::kGet:
      return GetSetting();
    case ScriptMode::kSet:
      return SetSettings();
    case ScriptMode::kCheck:
      return CheckFiles();
    case ScriptMode::kNone:
      break;
  }
  return 0;
}

}  // namespace

void ScriptMain() {
  if (const int status = RunScript(); status != 0) StopProgram(status);
}
