// Fuzzing the configuration reader: any bytes load without a crash or a read
// past a buffer, every setting stays within its capacity, the two coded
// settings hold one of their words, and what was read survives a write and
// a second read unchanged.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cfgedit.h"
#include "program_state.h"

namespace {

struct FuzzFiles {
  std::string input, output;
};
FuzzFiles fuzz_files;

using Settings = std::array<std::string, kSettingCount + 1>;

void Check(bool condition) {
  if (!condition) std::abort();
}

void WriteInput(const std::uint8_t* data, std::size_t size) {
  const int fd = open(fuzz_files.input.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Check(fd >= 0);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    Check(n > 0);
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

void ReadSettingsFrom(const std::string& name) {
  TextFile file;
  AssignFile(file, name);
  OpenForReading(file);
  Check(LastIoResult() == 0);
  ReadConfigLines(file);
  CloseFile(file);
  Check(LastIoResult() == 0);
}

Settings CurrentSettings() {
  Settings values;
  for (int k = 1; k <= kSettingCount; ++k) values[k] = editor.SettingValues[k].str();
  return values;
}

void CheckSettings(const Settings& values) {
  for (int k = 1; k <= kSettingCount; ++k) Check(values[k].size() <= 20);
  Check(values[1] == "Direct" || values[1] == "Host" || values[1] == "Alone" ||
        values[1] == "Caller");
  Check(values[kSettingCount] == "Yes" || values[kSettingCount] == "No");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Under TMPDIR when it is set, so that a run can keep its scratch files apart.
  std::string directory =
      (std::filesystem::temp_directory_path() / "config_file_fuzz-XXXXXX").string();
  Check(mkdtemp(directory.data()) != nullptr);
  fuzz_files = {directory + "/in.cfg", directory + "/out.cfg"};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ResetProgramState();
  WriteInput(data, size);
  ReadSettingsFrom(fuzz_files.input);
  const Settings first = CurrentSettings();
  CheckSettings(first);

  TextFile out;
  AssignFile(out, fuzz_files.output);
  OpenForWriting(out);
  WriteConfigLines(out);
  CloseFile(out);
  Check(LastIoResult() == 0);
  ResetProgramState();
  ReadSettingsFrom(fuzz_files.output);
  Check(CurrentSettings() == first);
  return 0;
}
