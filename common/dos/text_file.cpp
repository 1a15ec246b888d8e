// Text files and devices: reading DOS lines and byte-exact buffered writing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "ascii.h"
#include "dos.h"
#include "printer_device.h"
#include "text_file_internal.h"

namespace {

// One read or write request: big enough that a file costs few system calls.
constexpr std::size_t kBufferSize = 64 * 1024;
using ascii::kCarriageReturn, ascii::kLineFeed;
// The DOS end-of-file mark: it ends the text and is never passed over.
constexpr int kEndOfText = ascii::kCtrlZ;
// The physical end of the data (or a failed read), which acts like kEndOfText.
constexpr int kNoMoreData = -1;

void MarkClosed(TextFile& file) {
  file.mode = TextFile::Mode::kClosed;
  file.device = DeviceKind::kNone;
  file.fd = -1;
  std::string().swap(file.buffer);
  file.buffer_pos = 0;
  file.at_physical_end = false;
}

void MarkOpen(TextFile& file, TextFile::Mode mode, DeviceKind device, int fd) {
  MarkClosed(file);
  file.mode = mode;
  file.device = device;
  file.fd = fd;
}

// Opening an open file closes it first, as DOS did.
void CloseIfOpen(TextFile& file) {
  if (file.mode != TextFile::Mode::kClosed) CloseFile(file);
}

// The host path for the file's name; false (code left) when it has none.
bool FileHostPath(const TextFile& file, std::string& path) {
  int code = 0;
  path = HostPath(file.full_name, &code);
  SetIoResult(code);
  return code == 0;
}

// Hands the buffered output to the host; false when that failed (the bytes
// are dropped).
bool WriteBuffer(TextFile& file) {
  bool written = file.buffer.empty() || WriteAll(file.fd, file.buffer);
  file.buffer.clear();
  return written;
}

// Checks that the file is open the way the operation needs; leaves the code otherwise.
bool IsOpenFor(const TextFile& file, TextFile::Mode mode, int wrong_mode_code) {
  int code = 0;
  if (!file.assigned) {
    code = dos_code::kFileNotAssigned;
  } else if (file.mode == TextFile::Mode::kClosed) {
    code = dos_code::kFileNotOpen;
  } else if (file.mode != mode) {
    code = wrong_mode_code;
  }
  SetIoResult(code);
  return code == 0;
}

void FlushOutput(TextFile& file) {
  if (!WriteBuffer(file)) SetIoResult(dos_code::kDiskWriteError);
}

// One write statement: blanks up to the width, then the item.
void WriteItem(TextFile& file, std::string_view item, int width) {
  if (!IsOpenFor(file, TextFile::Mode::kOutput, dos_code::kNotOpenForOutput)) return;
  const std::size_t blanks = BlanksBefore(item, width);
  switch (file.device) {
    case DeviceKind::kNull:
      return;
    case DeviceKind::kConsole: {
      std::string statement(blanks, ' ');
      statement += item;
      if (!WriteAll(file.fd, statement)) SetIoResult(dos_code::kDiskWriteError);
      return;
    }
    default:
      file.buffer.append(blanks, ' ');
      file.buffer += item;
      if (file.buffer.size() >= kBufferSize) FlushOutput(file);
  }
}

bool FillBuffer(TextFile& file) {
  if (file.at_physical_end || file.fd < 0) {
    file.at_physical_end = true;
    return false;
  }
  file.buffer.resize(kBufferSize);
  ssize_t count;
  do {
    count = read(file.fd, file.buffer.data(), kBufferSize);
  } while (count < 0 && errno == EINTR);
  if (count < 0) SetIoResult(dos_code::kDiskReadError);
  file.buffer.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  file.buffer_pos = 0;
  file.at_physical_end = count <= 0;
  return count > 0;
}

int PeekChar(TextFile& file) {
  if (file.buffer_pos >= file.buffer.size() && !FillBuffer(file)) return kNoMoreData;
  return static_cast<unsigned char>(file.buffer[file.buffer_pos]);
}

// Passes over the rest of the line through its CR and a LF right after it;
// the end of the text stops it.
void SkipRestOfLine(TextFile& file) {
  for (;;) {
    int c = PeekChar(file);
    if (c == kNoMoreData || c == kEndOfText) return;
    ++file.buffer_pos;
    if (c == kCarriageReturn) {
      if (PeekChar(file) == kLineFeed) ++file.buffer_pos;
      return;
    }
  }
}

void OpenDevice(TextFile& file, DeviceKind device, TextFile::Mode mode) {
  if (device == DeviceKind::kPrinter) {
    if (mode == TextFile::Mode::kInput) {
      SetIoResult(dos_code::kAccessDenied);
      return;
    }
    file.fd = -1;
    OpenPrinter(file);
    if (file.fd >= 0) MarkOpen(file, mode, device, file.fd);
    return;
  }
  if (device == DeviceKind::kNull) {
    MarkOpen(file, mode, device, -1);
    file.at_physical_end = true;
    return;
  }
  // The console writes straight to standard output; flushing what the C
  // library holds first keeps the order of everything the program wrote.
  std::fflush(stdout);
  MarkOpen(file, mode, device, mode == TextFile::Mode::kInput ? STDIN_FILENO : STDOUT_FILENO);
}

// Gives the host handle back; false when the host reported a failure.
bool ReleaseHandle(TextFile& file) {
  switch (file.device) {
    case DeviceKind::kPrinter:
      ClosePrinter(file);
      return true;
    case DeviceKind::kConsole:
    case DeviceKind::kNull:
      return true;
    default:
      return close(file.fd) == 0;
  }
}

}  // namespace

void AssignFile(TextFile& file, std::string_view name) {
  CloseIfOpen(file);
  file = TextFile{};
  file.Name = name;
  file.full_name = name;
  file.assigned = true;
}

void OpenForReading(TextFile& file) {
  if (!file.assigned) return SetIoResult(dos_code::kFileNotAssigned);
  CloseIfOpen(file);
  if (DeviceKind device = DeviceFromName(file.full_name); device != DeviceKind::kNone) {
    return OpenDevice(file, device, TextFile::Mode::kInput);
  }
  const int fd = OpenFileForReading(file.full_name);
  if (fd >= 0) MarkOpen(file, TextFile::Mode::kInput, DeviceKind::kNone, fd);
}

void OpenForWriting(TextFile& file) {
  if (!file.assigned) return SetIoResult(dos_code::kFileNotAssigned);
  CloseIfOpen(file);
  if (DeviceKind device = DeviceFromName(file.full_name); device != DeviceKind::kNone) {
    return OpenDevice(file, device, TextFile::Mode::kOutput);
  }
  std::string path;
  if (!FileHostPath(file, path)) return;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return SetIoResult(DosCodeForPath(errno, path));
  MarkOpen(file, TextFile::Mode::kOutput, DeviceKind::kNone, fd);
}

std::string ReadTextLineRaw(TextFile& file, std::size_t capacity) {
  std::string line;
  if (!IsOpenFor(file, TextFile::Mode::kInput, dos_code::kNotOpenForInput)) return line;
  while (line.size() < capacity) {
    int c = PeekChar(file);
    if (c == kNoMoreData || c == kEndOfText || c == kCarriageReturn) break;
    line.push_back(static_cast<char>(c));
    ++file.buffer_pos;
  }
  SkipRestOfLine(file);
  return line;
}

bool AtEndOfText(TextFile& file) {
  if (!IsOpenFor(file, TextFile::Mode::kInput, dos_code::kNotOpenForInput)) return true;
  int c = PeekChar(file);
  return c == kNoMoreData || c == kEndOfText;
}

void WriteToFile(TextFile& file, std::string_view text, int width) { WriteItem(file, text, width); }

void WriteToFile(TextFile& file, char c, int width) {
  WriteItem(file, std::string_view(&c, 1), width);
}

void WriteToFile(TextFile& file, long number, int width) {
  WriteItem(file, std::to_string(number), width);
}

void EndFileLine(TextFile& file) { WriteItem(file, "\r\n", 0); }

bool WriteFileBlock(TextFile& file, std::string_view bytes) {
  if (!IsOpenFor(file, TextFile::Mode::kOutput, dos_code::kNotOpenForOutput)) return false;
  if (file.device == DeviceKind::kNull) return true;
  if (WriteBuffer(file) && WriteAll(file.fd, bytes)) return true;
  const int error = errno;
  SetIoResult(dos_code::kDiskWriteError);
  errno = error;
  return false;
}

void CloseFile(TextFile& file) {
  if (!file.assigned) return SetIoResult(dos_code::kFileNotAssigned);
  if (file.mode == TextFile::Mode::kClosed) return SetIoResult(dos_code::kFileNotOpen);
  bool output = file.mode == TextFile::Mode::kOutput;
  if (output) FlushOutput(file);
  if (!ReleaseHandle(file)) {
    SetIoResult(output ? dos_code::kDiskWriteError : DosCodeFromErrno(errno));
  }
  MarkClosed(file);
}

void EraseFile(TextFile& file) {
  if (!file.assigned) return SetIoResult(dos_code::kFileNotAssigned);
  if (DeviceFromName(file.full_name) != DeviceKind::kNone) {
    return SetIoResult(dos_code::kAccessDenied);
  }
  CloseIfOpen(file);
  std::string path;
  if (!FileHostPath(file, path)) return;
  if (unlink(path.c_str()) != 0) SetIoResult(DosCodeForPath(errno, path));
}
