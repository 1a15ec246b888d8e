// The options of a run without the screen as the command line gives them:
// what each asks for, and the usage errors, each with its message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfgedit.h"
#include "command_line.h"
#include "program_state.h"

namespace {

// The command line read as the program reads it: the runtime's parser with
// the program's own options, then the request.
std::string Read(const std::vector<const char*>& arguments) {
  // The request is read into the global script, which the tests look at after this call, so the
  // program's state is reset before each reading and a case does not depend on the one before it.
  ResetProgramState();
  // The program's name goes first, as in a real argv, since the parser takes the whole array and
  // its count.
  std::vector<const char*> argv = {"cfgedit"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const ParsedCommandLine parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data(),
                                                    {kScriptFlags, kScriptOptionsWithValue});
  // A mismatch is only recorded here: the fatal ASSERT form needs a function that returns void,
  // and this one returns the problem text.
  EXPECT_EQ(parsed.action, ParsedCommandLine::Action::kRun);
  // The first word is the program's name put in above, so the words passed on start at the second.
  return ReadScriptRequest(parsed.options,
                           std::vector<std::string>(parsed.words.begin() + 1, parsed.words.end()));
}

// The changes as "key=value" texts.
std::vector<std::string> Changes() {
  std::vector<std::string> changes;
  // Order and repeats are kept, and the text is the one typed, not the converted value. The key is
  // followed without a null check, so this is for use after a reading that was accepted.
  for (const SettingChange& change : script.changes) {
    changes.push_back(std::string(change.key->key) + "=" + change.text);
  }
  return changes;
}

TEST(ScriptOptionsTest, WhatEachCommandLineAsksFor) {
  struct Case {
    std::vector<const char*> arguments;
    ScriptMode mode;
    bool json;
    const char* key;  // --get's, or ""
    std::vector<std::string> changes;
    std::vector<std::string> names;
  };
  // The last word is the NAME and the words before it are further changes for --set. A change
  // splits at its first "=", so "dial-command=ATDT=5" gives the text "ATDT=5". A key given twice
  // stays twice, in order, and "--" lets "-odd" be a name.
  const Case cases[] = {
      {{"--print", "modem"}, ScriptMode::kPrint, false, "", {}, {"modem"}},
      {{"modem", "--print"}, ScriptMode::kPrint, false, "", {}, {"modem"}},
      {{"--print", "--json", "modem.cfg"}, ScriptMode::kPrint, true, "", {}, {"modem.cfg"}},
      {{"--json", "--print", "/srv/m"}, ScriptMode::kPrint, true, "", {}, {"/srv/m"}},
      {{"--get", "port", "modem"}, ScriptMode::kGet, false, "port", {}, {"modem"}},
      {{"--get=sound", "modem"}, ScriptMode::kGet, false, "sound", {}, {"modem"}},
      {{"--set", "port=1", "modem"}, ScriptMode::kSet, false, "", {"port=1"}, {"modem"}},
      {{"--set", "port=1", "baud-rate=2400", "sound=", "modem"},
       ScriptMode::kSet,
       false,
       "",
       {"port=1", "baud-rate=2400", "sound="},
       {"modem"}},
      {{"--set", "port=1", "--set=dial-command=ATDT=5", "modem"},
       ScriptMode::kSet,
       false,
       "",
       {"port=1", "dial-command=ATDT=5"},
       {"modem"}},
      {{"--set", "port=1", "--", "-odd"}, ScriptMode::kSet, false, "", {"port=1"}, {"-odd"}},
      {{"--set", "port=1", "port=2", "m"},
       ScriptMode::kSet,
       false,
       "",
       {"port=1", "port=2"},
       {"m"}},
      {{"--check", "a", "b.cfg", "c"}, ScriptMode::kCheck, false, "", {}, {"a", "b.cfg", "c"}},
      {{"--print", "--print", "m"}, ScriptMode::kPrint, false, "", {}, {"m"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    EXPECT_EQ(Read(c.arguments), "");
    EXPECT_EQ(script.mode, c.mode);
    EXPECT_EQ(script.json, c.json);
    // The key is null when no --get was given; the empty text stands for that here.
    EXPECT_EQ(script.key == nullptr ? "" : script.key->key, std::string_view(c.key));
    EXPECT_EQ(Changes(), c.changes);
    EXPECT_EQ(script.names, c.names);
  }
}

TEST(ScriptOptionsTest, UsageErrors) {
  struct Case {
    std::vector<const char*> arguments;
    std::string problem;
  };
  // Each line gets one message, even where two could be thought of. Two modes that clash are named
  // in the order typed. In "port=1 modem m" the last word is the NAME, so "modem" is judged as a
  // change. The escape byte comes back as "#27", so the message does not act on the terminal that
  // shows it.
  const Case cases[] = {
      {{"--print"}, "missing NAME"},
      {{"--check"}, "missing NAME"},
      {{"--get", "port"}, "missing NAME"},
      {{"--set", "port=1"}, "missing NAME"},
      {{"--print", "a", "b"}, "--print takes one NAME"},
      {{"--get", "port", "a", "b"}, "--get takes one NAME"},
      {{"--print", ""}, "an empty NAME"},
      {{"--check", "a", ""}, "an empty NAME"},
      {{"--get", "portt", "m"}, "unknown key 'portt'"},
      {{"--get", "Port", "m"}, "unknown key 'Port'"},
      {{"--get", "port", "--get", "sound", "m"}, "--get takes one KEY"},
      {{"--set", "portt=1", "m"}, "unknown key 'portt'"},
      {{"--set", "=1", "m"}, "unknown key ''"},
      {{"--set", "port", "m"}, "'port' is not KEY=VALUE"},
      {{"--set", "port=1", "modem", "m"}, "'modem' is not KEY=VALUE"},
      {{"--set", "port=1", "\x1b[2J=1", "m"}, "unknown key '#27[2J'"},
      {{"--print", "--get", "port", "m"}, "--print and --get do not go together"},
      {{"--check", "--set", "port=1", "m"}, "--check and --set do not go together"},
      {{"--set", "port=1", "--print", "m"}, "--set and --print do not go together"},
      {{"--json", "m"}, "--json goes with --print only"},
      {{"--json", "--get", "port", "m"}, "--json goes with --print only"},
      {{"--check", "--json", "m"}, "--json goes with --print only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    // Only the message is compared; what script holds after a refusal is not looked at.
    EXPECT_EQ(Read(c.arguments), c.problem);
  }
}

}  // namespace
