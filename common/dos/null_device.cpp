// "NUL": the character device that discards what is written and reads as
// empty.
#include "text_file_internal.h"

namespace {

bool OpenNothing(TextFile& file) {
  file.fd = -1;
  file.at_physical_end = true;
  return true;
}

void DiscardStatement(TextFile&, std::size_t, std::string_view) {}

bool DiscardBlock(TextFile&, std::string_view) { return true; }

void CloseNothing(TextFile&) {}

}  // namespace

const TextDevice kNullDevice{
    .open_for_reading = OpenNothing,
    .open_for_writing = OpenNothing,
    .write_statement = DiscardStatement,
    .write_block = DiscardBlock,
    .close = CloseNothing,
    .host_file = false,
    .standard_output = false,
    .runs_command = false,
};
