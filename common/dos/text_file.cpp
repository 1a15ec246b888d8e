// Text files: the DOS file record, reading DOS lines, and the write
// statements handed to the device the name denotes.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "ascii.h"
#include "dos.h"
#include "text_file_internal.h"

namespace {

// One read request: big enough that a file costs few system calls.
constexpr std::size_t kReadSize = 64 * 1024;
using ascii::kCarriageReturn, ascii::kLineFeed;
// The DOS end-of-file mark: it ends the text and is never passed over.
constexpr int kEndOfText = ascii::kCtrlZ;
// The physical end of the data (or a failed read), which acts like kEndOfText.
constexpr int kNoMoreData = -1;

void MarkClosed(TextFile& file) {
  file.mode = TextFile::Mode::kClosed;
  file.fd = -1;
  std::string().swap(file.buffer);
  file.buffer_pos = 0;
  file.at_physical_end = false;
}

// Opening an open file closes it first, as DOS did.
void CloseIfOpen(TextFile& file) {
  if (file.mode != TextFile::Mode::kClosed) CloseFile(file);
}

// Opens the file's device the way mode asks.
void OpenAs(TextFile& file, TextFile::Mode mode, bool (*open)(TextFile&)) {
  if (!file.assigned) return SetIoResult(dos_code::kFileNotAssigned);
  CloseIfOpen(file);
  if (open(file)) file.mode = mode;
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

// One write statement: blanks up to the width, then the item.
void WriteItem(TextFile& file, std::string_view item, int width) {
  if (!IsOpenFor(file, TextFile::Mode::kOutput, dos_code::kNotOpenForOutput)) return;
  file.device->write_statement(file, BlanksBefore(item, width), item);
}

bool FillBuffer(TextFile& file) {
  if (file.at_physical_end || file.fd < 0 || file.bytes_left == 0) {
    file.at_physical_end = true;
    return false;
  }
  const std::size_t wanted = std::min(kReadSize, file.bytes_left);
  file.buffer.resize(wanted);
  ssize_t count;
  do {
    count = read(file.fd, file.buffer.data(), wanted);
  } while (count < 0 && errno == EINTR);
  if (count < 0) SetIoResult(errno == EAGAIN ? dos_code::kAccessDenied : dos_code::kDiskReadError);
  file.buffer.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  file.buffer_pos = 0;
  file.at_physical_end = count <= 0;
  file.bytes_left -= file.buffer.size();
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

}  // namespace

void AssignFile(TextFile& file, std::string_view name) {
  CloseIfOpen(file);
  file = TextFile{};
  file.Name = name;
  file.full_name = name;
  file.device = &DeviceNamed(name);
  file.assigned = true;
}

void OpenForReading(TextFile& file) {
  OpenAs(file, TextFile::Mode::kInput, file.device->open_for_reading);
}

void LimitReading(TextFile& file, std::size_t bytes) {
  file.bytes_left = std::min(bytes, file.bytes_left);
}

void OpenForWriting(TextFile& file) {
  OpenAs(file, TextFile::Mode::kOutput, file.device->open_for_writing);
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
  if (file.device->write_block(file, bytes)) return true;
  const int error = errno;
  SetIoResult(dos_code::kDiskWriteError);
  errno = error;
  return false;
}

void CloseFile(TextFile& file) {
  if (!file.assigned) return SetIoResult(dos_code::kFileNotAssigned);
  if (file.mode == TextFile::Mode::kClosed) return SetIoResult(dos_code::kFileNotOpen);
  file.device->close(file);
  MarkClosed(file);
}

void EraseFile(TextFile& file) {
  if (!file.assigned) return SetIoResult(dos_code::kFileNotAssigned);
  if (!file.device->host_file) return SetIoResult(dos_code::kAccessDenied);
  CloseIfOpen(file);
  int code = 0;
  const std::string path = HostPath(file.full_name, &code);
  if (code != 0) return SetIoResult(code);
  if (unlink(path.c_str()) != 0) SetIoResult(DosCodeForPath(errno, path));
}
