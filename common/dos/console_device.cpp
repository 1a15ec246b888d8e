// "CON" and "-": the program's standard input and output. Each write
// statement reaches the output when it ends, and the close leaves the
// program's streams open.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "text_file_internal.h"

namespace {

// Flushing what the C library holds first keeps the order of everything
// the program wrote.
bool OpenStandardInput(TextFile& file) {
  std::fflush(stdout);
  file.fd = STDIN_FILENO;
  return true;
}

bool OpenStandardOutput(TextFile& file) {
  std::fflush(stdout);
  file.fd = STDOUT_FILENO;
  return true;
}

void WriteStatementAtOnce(TextFile& file, std::size_t blanks, std::string_view item) {
  std::string statement(blanks, ' ');
  statement += item;
  if (!WriteAll(file.fd, statement)) SetIoResult(dos_code::kDiskWriteError);
}

bool WriteBlockAtOnce(TextFile& file, std::string_view bytes) { return WriteAll(file.fd, bytes); }

void KeepStandardStreams(TextFile&) {}

}  // namespace

const TextDevice kConsoleDevice{
    .open_for_reading = OpenStandardInput,
    .open_for_writing = OpenStandardOutput,
    .write_statement = WriteStatementAtOnce,
    .write_block = WriteBlockAtOnce,
    .close = KeepStandardStreams,
    .host_file = false,
    .standard_output = true,
    .runs_command = false,
};
