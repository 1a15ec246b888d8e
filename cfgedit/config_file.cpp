// The configuration file: 17 DOS text lines, the connection type stored as one
// letter and the sound switch as one digit, every other setting as its text.
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "cfgedit.h"

namespace {

constexpr std::string_view kProductLine = "DOODLIX";
constexpr std::string_view kFormatLine = "1.0";
constexpr int kConnectionSetting = 1;
constexpr int kSoundSetting = kSettingCount;
constexpr int kHeaderLines = 2;
// How far a load reads. Doodlix skips what a line holds past the setting,
// however long the line, and so does the load, up to 1 MiB: far beyond any
// configuration (17 lines of a line record's 255 characters take 4369
// bytes), while a kernel file without end (/proc/self/pagemap) or a huge
// file is still read no further than that. A whole number of the units
// kernel files are read in (a read of pagemap must be a multiple of 8).
constexpr std::size_t kLongestConfigLines = (kHeaderLines + kSettingCount) * (255 + 2);
constexpr std::size_t kConfigReadLimit = 1024 * 1024;
static_assert(kConfigReadLimit >= kLongestConfigLines && kConfigReadLimit % 8 == 0);

// The stored codes of the two coded settings; the last entry of each table is
// what every other value is written as and every other line is read as.
struct Code {
  std::string_view value, line;
};
constexpr Code kConnectionCodes[] = {{kConnectionWords[0], "D"},
                                     {kConnectionWords[1], "H"},
                                     {kConnectionWords[2], "A"},
                                     {kConnectionWords[3], "C"}};
constexpr Code kSoundCodes[] = {{kSoundWords[0], "1"}, {kSoundWords[1], "0"}};

template <std::size_t N>
std::string_view LineForValue(const Code (&codes)[N], std::string_view value) {
  for (const Code& code : codes) {
    if (code.value == value) return code.line;
  }
  return codes[N - 1].line;
}

template <std::size_t N>
std::string_view ValueForLine(const Code (&codes)[N], std::string_view line) {
  for (const Code& code : codes) {
    if (code.line == line) return code.value;
  }
  return codes[N - 1].value;
}

// The lines as bytes in memory: what a file written from them holds.
void WriteToFile(std::string& bytes, std::string_view text) { bytes += text; }
void EndFileLine(std::string& bytes) { bytes += "\r\n"; }

// The same lines go to a text file, to a file being replaced or to memory.
template <class File>
void WriteFileLine(File& file, std::string_view text) {
  WriteToFile(file, text);
  EndFileLine(file);
}

template <class File>
void WriteLines(File& file) {
  WriteFileLine(file, kProductLine);
  WriteFileLine(file, kFormatLine);
  WriteFileLine(file,
                LineForValue(kConnectionCodes, editor.SettingValues[kConnectionSetting].view()));
  for (int k = kConnectionSetting + 1; k < kSoundSetting; ++k) {
    WriteFileLine(file, editor.SettingValues[k].view());
  }
  WriteFileLine(file, LineForValue(kSoundCodes, editor.SettingValues[kSoundSetting].view()));
}

// False when the read failed; its code stays pending.
bool ReadConfigLine(TextFile& file, BoundedString<20>& line) {
  ReadTextLine(file, line);
  return PeekIoResult() == 0;
}

}  // namespace

// Failures stay pending for the caller, which writes, commits and only then
// looks at the result (the save command).
void WriteConfigLines(TextFile& file) { WriteLines(file); }

void WriteConfigLines(FileReplacement& replacement) { WriteLines(replacement); }

std::string ConfigFileBytes() {
  std::string bytes;
  WriteLines(bytes);
  return bytes;
}

// A read that fails ends the reading at once with its code left pending, so
// that a disk read error never stops the editor with the edits unsaved: the
// caller decides what the settings read so far are worth.
void ReadConfigLines(TextFile& file) {
  BoundedString<20> line;
  for (int header = 0; header < kHeaderLines; ++header) {
    if (!ReadConfigLine(file, line)) return;
  }
  for (int k = 1; k <= kSettingCount; ++k) {
    if (!ReadConfigLine(file, line)) return;
    if (k == kConnectionSetting) {
      editor.SettingValues[k] = ValueForLine(kConnectionCodes, line.view());
    } else if (k == kSoundSetting) {
      editor.SettingValues[k] = ValueForLine(kSoundCodes, line.view());
    } else {
      editor.SettingValues[k] = line;
    }
  }
}

// A name that reaches anything but a regular file (a device, a pipe, a
// socket, a directory) is refused before it is opened, and once more after
// (the name may have changed in between); the file is then read without
// ever waiting, and no further than its 17 lines can reach.
void OpenConfigForReading(TextFile& file, std::string_view name) {
  if (DenotesDevice(name)) {
    SetIoResult(dos_code::kAccessDenied);
    return;
  }
  AssignFile(file, name);
  OpenForReading(file);
  if (PeekIoResult() != 0) return;
  struct stat info {};
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    CloseFile(file);
    ClearIoResult();
    SetIoResult(dos_code::kAccessDenied);
    return;
  }
  fcntl(file.fd, F_SETFL, fcntl(file.fd, F_GETFL) | O_NONBLOCK);
  LimitReading(file, kConfigReadLimit);
}

bool DenotesDevice(std::string_view name) {
  if (!DeviceNamed(name).host_file) return true;
  int code = 0;
  const std::string path = HostPath(name, &code);
  struct stat info {};
  if (code != 0 || stat(path.c_str(), &info) != 0) return false;
  return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}
