// The options of a run without the screen, read from the command line.
#include <string>

#include "cfgedit.h"

// Turns the parsed options and operands into the shared script state that ScriptMain acts on.
// ReadScriptRequest clears that state, then ReadModes settles the mode, ReadNames separates names
// from further pairs according to it, and ReadChanges looks up the keys. Each step returns a
// problem text, empty for success, and the first problem stops the rest, leaving script partly
// filled.
ScriptState script;

namespace {

struct ModeOption {
  std::string_view name;
  ScriptMode mode;
};
// Searched in both directions, by NameOf for messages and by ModeOf for parsing; an option without
// an entry here reads as kNone.
constexpr ModeOption kModeOptions[] = {{"--print", ScriptMode::kPrint},
                                       {"--get", ScriptMode::kGet},
                                       {"--set", ScriptMode::kSet},
                                       {"--check", ScriptMode::kCheck}};

std::string_view NameOf(ScriptMode mode) {
  for (const ModeOption& option : kModeOptions) {
    if (option.mode == mode) return option.name;
  }
  return {};
}

ScriptMode ModeOf(std::string_view name) {
  for (const ModeOption& option : kModeOptions) {
    if (option.name == name) return option.mode;
  }
  return ScriptMode::kNone;
}

std::string Quoted(std::string_view word) { return "'" + EscapedBytes(word) + "'"; }

std::string UnknownKey(std::string_view key) { return "unknown key " + Quoted(key); }

// The options in order: one mode, --json beside --print alone; --get's key
// and --set's pairs as given.
std::string ReadModes(const std::vector<std::pair<std::string, std::string>>& options,
                      std::vector<std::string>& pairs, std::string& key) {
  for (const auto& [name, value] : options) {
    if (name == "--json") {
      script.json = true;
      continue;
    }
    const ScriptMode mode = ModeOf(name);
    // A second --get is refused because there is room for one key, whereas a repeated --set adds
    // another pair.
    if (mode == ScriptMode::kGet && script.mode == ScriptMode::kGet) return "--get takes one KEY";
    if (script.mode != ScriptMode::kNone && script.mode != mode) {
      return std::string(NameOf(script.mode)) + " and " + name + " do not go together";
    }
    script.mode = mode;
    if (mode == ScriptMode::kGet) key = value;
    if (mode == ScriptMode::kSet) pairs.push_back(value);
  }
  // Tested after the loop, so --json may stand before or after --print.
  if (script.json && script.mode != ScriptMode::kPrint) return "--json goes with --print only";
  return "";
}

// --print and --get take one NAME, --check one or more; --set's last
// operand is its NAME, those before it more KEY=VALUE pairs.
std::string ReadNames(const std::vector<std::string>& operands, std::vector<std::string>& pairs) {
  if (operands.empty()) return "missing NAME";
  if (script.mode == ScriptMode::kSet) {
    // With --set port=1 baud-rate=300 TEST, port=1 is already in pairs, baud-rate=300 is added and
    // TEST becomes the name. The check for no operands above keeps end() - 1 and back() valid.
    pairs.insert(pairs.end(), operands.begin(), operands.end() - 1);
    script.names = {operands.back()};
  } else {
    script.names = operands;
  }
  const bool one_name = script.mode == ScriptMode::kPrint || script.mode == ScriptMode::kGet;
  if (one_name && script.names.size() > 1) {
    return std::string(NameOf(script.mode)) + " takes one NAME";
  }
  for (const std::string& name : script.names) {
    if (name.empty()) return "an empty NAME";
  }
  return "";
}

std::string ReadChanges(const std::vector<std::string>& pairs) {
  for (const std::string& pair : pairs) {
    // Only the first equals sign divides the pair, so a value may contain more of them or be
    // empty. Values are not judged here; SetSettings does that.
    const std::size_t equals = pair.find('=');
    if (equals == std::string::npos) return Quoted(pair) + " is not KEY=VALUE";
    const std::string_view key = std::string_view(pair).substr(0, equals);
    const SettingKey* entry = SettingKeyNamed(key);
    if (entry == nullptr) return UnknownKey(key);
    // Repeated keys are kept in order, and SetSettings assigns them in turn: port=1 followed by
    // port=2 stores 2.
    script.changes.push_back({entry, pair.substr(equals + 1)});
  }
  return "";
}

}  // namespace

std::string ReadScriptRequest(const std::vector<std::pair<std::string, std::string>>& options,
                              const std::vector<std::string>& operands) {
  // The descriptors were chosen by the caller, so they are carried across the reset that drops the
  // previous request.
  const int output_fd = script.output_fd, messages_fd = script.messages_fd;
  script = ScriptState{};
  script.output_fd = output_fd;
  script.messages_fd = messages_fd;
  std::vector<std::string> pairs;
  std::string key;
  std::string problem = ReadModes(options, pairs, key);
  if (problem.empty()) problem = ReadNames(operands, pairs);
  if (problem.empty() && script.mode == ScriptMode::kGet) {
    script.key = SettingKeyNamed(key);
    if (script.key == nullptr) problem = UnknownKey(key);
  }
  // Pairs are gathered for --set alone, so this does nothing in the other modes.
  if (problem.empty()) problem = ReadChanges(pairs);
  return problem;
}
