// Byte files: an existing file read byte by byte through a large buffer, and its time stamp.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "dos.h"

namespace {

// A log of many megabytes must read at about disk speed, a byte per call.
constexpr std::size_t kBufferSize = 64 * 1024;

bool IsOpen(const ByteFile& file) {
  if (!file.assigned) {
    SetIoResult(dos_code::kFileNotAssigned);
  } else if (file.fd < 0) {
    SetIoResult(dos_code::kFileNotOpen);
  }
  return file.assigned && file.fd >= 0;
}

// False at the end of the file or after a failed read (its code left).
bool FillBuffer(ByteFile& file) {
  if (file.at_end) return false;
  ssize_t count;
  do {
    count = read(file.fd, file.buffer.data(), file.buffer.size());
  } while (count < 0 && errno == EINTR);
  if (count < 0) SetIoResult(dos_code::kDiskReadError);
  file.buffer_pos = 0;
  file.buffer_end = count > 0 ? static_cast<std::size_t>(count) : 0;
  file.at_end = count <= 0;
  return count > 0;
}

bool HasByte(ByteFile& file) { return file.buffer_pos < file.buffer_end || FillBuffer(file); }

void MarkClosed(ByteFile& file) {
  file.fd = -1;
  std::vector<std::uint8_t>().swap(file.buffer);
  file.buffer_pos = file.buffer_end = 0;
  file.at_end = false;
}

}  // namespace

void AssignFile(ByteFile& file, std::string_view name) {
  if (file.fd >= 0) CloseFile(file);
  file = ByteFile{};
  file.Name = name;
  file.assigned = true;
}

// Reading is all the programs do with a byte file, so only read access is
// asked: a log on a read-only medium or without write permission still opens.
void OpenByteFile(ByteFile& file) {
  if (!file.assigned) return SetIoResult(dos_code::kFileNotAssigned);
  if (file.fd >= 0) CloseFile(file);
  const int fd = OpenFileForReading(file.Name.view());
  if (fd < 0) return;
  MarkClosed(file);
  file.fd = fd;
  file.buffer.resize(kBufferSize);
}

// Reading past the end is a read error, as on DOS; the byte is then 0.
std::uint8_t ReadByte(ByteFile& file) {
  if (!IsOpen(file)) return 0;
  if (!HasByte(file)) {
    SetIoResult(dos_code::kDiskReadError);
    return 0;
  }
  return file.buffer[file.buffer_pos++];
}

std::span<const std::uint8_t> ReadByteBlock(ByteFile& file) {
  if (!IsOpen(file) || !HasByte(file)) return {};
  std::span<const std::uint8_t> block(file.buffer.data() + file.buffer_pos,
                                      file.buffer_end - file.buffer_pos);
  file.buffer_pos = file.buffer_end;
  return block;
}

bool AtEndOfFile(ByteFile& file) {
  if (!IsOpen(file)) return true;
  return !HasByte(file);
}

void CloseFile(ByteFile& file) {
  if (!IsOpen(file)) return;
  if (close(file.fd) != 0) SetIoResult(DosCodeFromErrno(errno));
  MarkClosed(file);
}

// A time outside what the packed form holds (before 1980, after 2107) is
// unreadable for DOS and gives 0, like a file that cannot be asked.
std::uint32_t FileTimeStamp(ByteFile& file) {
  struct stat info {};
  if (file.fd < 0 || fstat(file.fd, &info) != 0) return 0;
  std::tm local{};
  if (localtime_r(&info.st_mtime, &local) == nullptr) return 0;
  return PackTimeStamp({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec});
}
