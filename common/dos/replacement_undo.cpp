// The record a signal handler uses to undo a replacement being committed,
// so that an ending signal leaves neither a temporary file nor a half-written
// file behind.
#include <fcntl.h>
#include <sys/stat.h>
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

namespace {

ReplacementUndo::Removal& RemovalOf(UndoSlot slot) {
  return slot == UndoSlot::kNewContents ? replacement_undo.new_contents
                                        : replacement_undo.old_bytes;
}

void Remove(ReplacementUndo::Removal& removal) {
  if (removal.armed == 0) return;
  removal.armed = 0;
  unlinkat(removal.directory_fd, removal.name, 0);
}

}  // namespace

void ArmRemoval(UndoSlot slot, int directory_fd, const std::string& name) {
  ReplacementUndo::Removal& removal = RemovalOf(slot);
  removal.armed = 0;
  const std::size_t length = std::min(name.size(), sizeof removal.name - 1);
  std::copy_n(name.data(), length, removal.name);
  removal.name[length] = '\0';
  removal.directory_fd = directory_fd;
  removal.armed = 1;
}

void DisarmRemoval(UndoSlot slot) { RemovalOf(slot).armed = 0; }

void ArmInPlaceUndo(int fd, int copy_fd) {
  replacement_undo.in_place = 0;
  replacement_undo.file_fd = fd;
  replacement_undo.copy_fd = copy_fd;
  replacement_undo.in_place = 1;
}

void DisarmInPlaceUndo() { replacement_undo.in_place = 0; }

bool OverwriteFileFrom(int fd, int from) {
  struct stat source {};
  const bool written =
      fstat(from, &source) == 0 && lseek(fd, 0, SEEK_SET) == 0 && CopyWholeFile(from, fd);
  const bool cut =
      written && RetryingOnInterrupt([&] { return ftruncate(fd, source.st_size); }) == 0;
  return cut && RetryingOnInterrupt([&] { return fsync(fd); }) == 0;
}

// A file caught in place is put back from its copy first; the copy goes
// only once the file is whole again, so that a mixed file always has it.
void AbandonReplacementOnSignal() {
  if (replacement_undo.in_place != 0) {
    replacement_undo.in_place = 0;
    const bool whole = replacement_undo.copy_fd >= 0 &&
                       OverwriteFileFrom(replacement_undo.file_fd, replacement_undo.copy_fd);
    if (!whole) replacement_undo.old_bytes.armed = 0;
  }
  Remove(replacement_undo.new_contents);
  Remove(replacement_undo.old_bytes);
}
