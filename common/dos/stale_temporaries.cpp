// Temporary files that a kill left beside a file (SIGKILL, a crash, a lost
// power: no handler ran) go at the next replacement of that file, once they
// are old enough that no replacement still under way can own them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "dos.h"
#include "replacement_internal.h"

namespace {

// Longer than any replacement takes, however slow the disk.
constexpr time_t kStaleSeconds = 10 * 60;

bool IsStale(int directory_fd, const char* name, time_t now) {
  struct stat entry {};
  return fstatat(directory_fd, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(entry.st_mode) &&
         entry.st_uid == geteuid() && now - entry.st_mtime >= kStaleSeconds;
}

}  // namespace

void RemoveStaleTemporaries(int directory_fd, std::string_view target_name) {
  const int listing_fd = openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return;
  DIR* listing = fdopendir(listing_fd);
  if (listing == nullptr) {
    close(listing_fd);
    return;
  }
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(listing)) {
    if (!IsTemporaryNameOf(entry->d_name, target_name)) continue;
    if (IsStale(directory_fd, entry->d_name, now)) unlinkat(directory_fd, entry->d_name, 0);
  }
  closedir(listing);
}
