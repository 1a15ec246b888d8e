// The host file a name reaches: opened by its host path, written through a
// buffer, closed with the host's verdict.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "text_file_internal.h"

namespace {

bool OpenForReadingByName(TextFile& file) {
  file.fd = OpenFileForReading(file.full_name);
  return file.fd >= 0;
}

// Creates the file or empties it.
bool OpenForWritingByName(TextFile& file) {
  int code = 0;
  const std::string path = HostPath(file.full_name, &code);
  if (code != 0) {
    SetIoResult(code);
    return false;
  }
  file.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file.fd < 0) SetIoResult(DosCodeForPath(errno, path));
  return file.fd >= 0;
}

// A close the host refuses loses written bytes (101); for a file read, the
// code says what the host said.
void CloseHostFile(TextFile& file) {
  const bool output = file.mode == TextFile::Mode::kOutput;
  if (output) FlushOutput(file);
  if (close(file.fd) != 0)
    SetIoResult(output ? dos_code::kDiskWriteError : DosCodeFromErrno(errno));
}

}  // namespace

const TextDevice kFileDevice{
    .open_for_reading = OpenForReadingByName,
    .open_for_writing = OpenForWritingByName,
    .write_statement = BufferStatement,
    .write_block = WriteAfterBuffer,
    .close = CloseHostFile,
    .host_file = true,
    .standard_output = false,
    .runs_command = false,
};
