// Fuzzing the check of configuration files: any bytes are checked without a
// crash, the answer does not depend on how the bytes are split into blocks,
// every problem names a line from 1 to 18 in the order of the file, and a
// file found without a problem loads and saves into one without a problem.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cfgedit.h"
#include "program_state.h"

namespace {

std::string fuzz_file;

void Check(bool condition) {
  if (!condition) std::abort();
}

std::vector<ConfigProblem> ProblemsOf(std::string_view bytes, std::size_t block) {
  ConfigCheck check;
  for (std::size_t start = 0; start < bytes.size(); start += block) {
    CheckConfigBytes(check, bytes.substr(start, block));
  }
  FinishConfigCheck(check);
  return check.problems;
}

void WriteFile(std::string_view bytes) {
  const int fd = open(fuzz_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Check(fd >= 0);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    Check(n > 0);
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string directory =
      (std::filesystem::temp_directory_path() / "config_check_fuzz-XXXXXX").string();
  Check(mkdtemp(directory.data()) != nullptr);
  fuzz_file = directory + "/in.cfg";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ResetProgramState();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<ConfigProblem> problems = ProblemsOf(bytes, bytes.size() + 1);
  const std::size_t block = size == 0 ? 1 : 1 + data[0] % 7;
  Check(ProblemsOf(bytes, block) == problems);
  int last_line = 1;
  for (const ConfigProblem& problem : problems) {
    Check(problem.line >= last_line && problem.line <= 18 && !problem.text.empty());
    last_line = problem.line;
  }
  if (!problems.empty()) return 0;
  WriteFile(bytes);
  editor.ConfigFileName = fuzz_file;
  Check(ReadConfigFile().code == 0);
  Check(SaveSettingsAs(editor.ConfigFileName.view()) == 0);
  ConfigCheck saved;
  Check(CheckConfigFile(fuzz_file, saved) == 0);
  Check(saved.problems.empty());
  return 0;
}
