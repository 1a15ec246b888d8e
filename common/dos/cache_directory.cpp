// The user's cache directory, where a replacement keeps what finds no room
// beside the file: $XDG_CACHE_HOME/cfgedit, else ~/.cache/cfgedit.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dos.h"
#include "replacement_internal.h"

namespace {

constexpr std::string_view kProgramsFolder = "/cfgedit";

// The base directory: a relative $XDG_CACHE_HOME counts as unset, as the
// XDG base directory rules ask.
std::string CacheBase() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = getpwuid(geteuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.cache";
}

}  // namespace

std::string CacheDirectoryPath() {
  const std::string base = CacheBase();
  if (base.empty()) return {};
  return base + std::string(kProgramsFolder);
}

int OpenCacheDirectory() {
  const std::string base = CacheBase();
  if (base.empty()) {
    errno = ENOENT;
    return -1;
  }
  // Private: the old bytes of the user's files stand here.
  mkdir(base.c_str(), 0700);
  const std::string path = base + std::string(kProgramsFolder);
  mkdir(path.c_str(), 0700);
  return open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}
