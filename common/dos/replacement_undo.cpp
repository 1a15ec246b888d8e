// The record a signal handler uses to undo a replacement being committed,
// so that an ending signal leaves neither a temporary file nor a half-written
// file behind.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "dos.h"
#include "host_io.h"
#include "replacement_internal.h"

// Keeps one global record of how to undo the replacement under way: unlink a temporary file, or
// write old bytes back. The arming functions set the stage to nothing, fill the fields and set the
// new stage last, so a handler that interrupts them finds nothing to do rather than half a record.
// The handler's function clears the stage before it acts, so a second call does nothing.
ReplacementUndo replacement_undo;

void ArmTemporaryUndo(int directory_fd, const std::string& name) {
  replacement_undo.stage = ReplacementUndo::kNothing;
  const std::size_t length = std::min(name.size(), sizeof replacement_undo.temporary_name - 1);
  std::copy_n(name.data(), length, replacement_undo.temporary_name);
  replacement_undo.temporary_name[length] = '\0';
  replacement_undo.directory_fd = directory_fd;
  replacement_undo.stage = ReplacementUndo::kTemporaryFile;
}

void ArmInPlaceUndo(int fd, std::string_view old_bytes) {
  replacement_undo.stage = ReplacementUndo::kNothing;
  replacement_undo.file_fd = fd;
  replacement_undo.old_bytes = old_bytes.data();
  replacement_undo.old_size = old_bytes.size();
  replacement_undo.stage = ReplacementUndo::kFileInPlace;
}

void DisarmUndo() { replacement_undo.stage = ReplacementUndo::kNothing; }

bool OverwriteFile(int fd, const char* bytes, std::size_t size) {
  const bool written =
      lseek(fd, 0, SEEK_SET) == 0 && WriteEveryByte(fd, std::string_view(bytes, size));
  // Cuts off what a longer earlier content leaves behind: 3 bytes written over 22 would otherwise
  // keep 19 stale ones.
  const bool cut = ftruncate(fd, static_cast<off_t>(size)) == 0;
  return written && cut && fsync(fd) == 0;
}

void AbandonReplacementOnSignal() {
  const int stage = replacement_undo.stage;
  replacement_undo.stage = ReplacementUndo::kNothing;
  if (stage == ReplacementUndo::kTemporaryFile) {
    unlinkat(replacement_undo.directory_fd, replacement_undo.temporary_name, 0);
  } else if (stage == ReplacementUndo::kFileInPlace) {
    OverwriteFile(replacement_undo.file_fd, replacement_undo.old_bytes, replacement_undo.old_size);
  }
}
