// Opening a path with its symbolic links followed here, part by part, so
// that the rule of shared sticky directories holds whatever the kernel's
// fs.protected_symlinks says: a link in a sticky directory that every user
// may write (/tmp's kind) is followed only when its owner is the user or the
// directory's owner. Another user could otherwise plant one there that leads
// the program into a file of the user's own.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>

#include "dos.h"
#include "host_io.h"
#include "replacement_internal.h"

namespace {

// The most links one path may go through, the kernel's own limit.
constexpr int kMostLinks = 40;
// A name that became a link between the look and the open is looked at again.
constexpr int kTries = 3;

// The parts of a path; a slash at its end makes the last part a directory.
void PrependParts(std::string_view path, std::deque<std::string>& parts) {
  std::deque<std::string> added;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) added.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  if (!path.empty() && path.back() == '/') added.emplace_back(".");
  parts.insert(parts.begin(), added.begin(), added.end());
}

bool LinkMayBeFollowed(int directory_fd, const struct stat& link) {
  struct stat directory {};
  if (fstat(directory_fd, &directory) != 0) return false;
  const bool shared_sticky =
      (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared_sticky || link.st_uid == geteuid() || link.st_uid == directory.st_uid;
}

// The links of /proc (/dev/stdout's /proc/self/fd/1) lead to open files,
// pipes among them, that no path names: the kernel follows those itself.
bool OnProcFileSystem(int fd) {
  struct statfs file_system {};
  return fstatfs(fd, &file_system) == 0 && file_system.f_type == PROC_SUPER_MAGIC;
}

int Failing(int error_number) {
  errno = error_number;
  return -1;
}

int OpenRoot(bool absolute) { return open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC); }

// Where a walk has got to: the directory of the last part and its name.
struct Reached {
  Descriptor directory;
  std::string name;
  bool kernel_follows = false;  // the last part is a link of /proc
  bool refused = false;         // a link the rule does not let through
};

// Goes through a link in the directory: false with errno set.
bool FollowLink(Reached& at, const std::string& part, bool last, std::deque<std::string>& parts) {
  if (OnProcFileSystem(at.directory.get())) {
    if (last) {
      at.name = part;
      at.kernel_follows = true;
      return true;
    }
    const int fd = openat(at.directory.get(), part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    at.directory.reset(fd);
    return true;
  }
  char target[PATH_MAX];
  const ssize_t length = readlinkat(at.directory.get(), part.c_str(), target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
    if (length >= 0) errno = length == 0 ? ENOENT : ENAMETOOLONG;
    return false;
  }
  const std::string_view text(target, static_cast<std::size_t>(length));
  if (text.front() == '/') at.directory.reset(OpenRoot(true));
  if (at.directory.get() < 0) return false;
  PrependParts(text, parts);
  return true;
}

// Walks the path to its last part, which need not exist; 0, or -1 with
// errno set (EACCES for a link the rule refuses, ELOOP past the limit).
int Reach(const std::string& path, Reached& at) {
  std::deque<std::string> parts;
  PrependParts(path, parts);
  if (parts.empty() && !path.empty()) parts.emplace_back(".");
  if (parts.empty()) return Failing(ENOENT);
  at.directory.reset(OpenRoot(path.front() == '/'));
  if (at.directory.get() < 0) return -1;
  int links = 0;
  while (!parts.empty()) {
    const std::string part = parts.front();
    parts.pop_front();
    const bool last = parts.empty();
    struct stat entry {};
    if (fstatat(at.directory.get(), part.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !last) return -1;
      at.name = part;
      return 0;
    }
    if (S_ISLNK(entry.st_mode)) {
      if (!LinkMayBeFollowed(at.directory.get(), entry)) {
        at.refused = true;
        return Failing(EACCES);
      }
      if (++links > kMostLinks) return Failing(ELOOP);
      if (!FollowLink(at, part, last, parts)) return -1;
      if (at.kernel_follows) return 0;
      continue;
    }
    if (last) {
      at.name = part;
      return 0;
    }
    if (!S_ISDIR(entry.st_mode)) return Failing(ENOTDIR);
    const int fd =
        openat(at.directory.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    at.directory.reset(fd);
  }
  return 0;
}

}  // namespace

int OpenFollowingLinkRule(const std::string& host_path, int flags, mode_t mode) {
  for (int attempt = 0;; ++attempt) {
    Reached at;
    if (Reach(host_path, at) != 0) return -1;
    const int follow = at.kernel_follows ? 0 : O_NOFOLLOW;
    const int fd = RetryingOnInterrupt([&] {
      return openat(at.directory.get(), at.name.c_str(), flags | follow | O_CLOEXEC, mode);
    });
    if (fd >= 0 || errno != ELOOP || attempt + 1 == kTries) return fd;
  }
}

bool LinkRuleRefuses(const std::string& host_path) {
  Reached at;
  return Reach(host_path, at) != 0 && at.refused;
}
