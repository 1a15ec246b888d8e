// DOS-style names on the Linux file system: separators, the drive, letter
// case and wildcards.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

#include "dos.h"
#include "name_text.h"

namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The entry of directory whose name differs from name only in case; when
// several do, the first in byte order, so the choice is repeatable. Empty
// when there is none.
std::string FindOtherCase(const std::string& directory, std::string_view name) {
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return {};
  std::vector<std::string> found;
  while (const dirent* entry = readdir(listing)) {
    if (SameIgnoringCase(entry->d_name, name)) found.emplace_back(entry->d_name);
  }
  closedir(listing);
  if (found.empty()) return {};
  return *std::min_element(found.begin(), found.end());
}

std::string JoinPath(const std::string& directory, std::string_view part) {
  if (directory.empty()) return std::string(part);
  if (directory.back() == '/') return directory + std::string(part);
  return directory + "/" + std::string(part);
}

// Walks the path part by part; a part missing as spelled is looked up in
// another case. Once a part is missing altogether, the rest stays as spelled.
std::string ResolveCase(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  std::string resolved = path.front() == '/' ? "/" : "";
  bool lost = false;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string_view part = std::string_view(path).substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    std::string spelled = JoinPath(resolved, part);
    if (lost || part == "." || part == ".." || Exists(spelled)) {
      resolved = spelled;
      continue;
    }
    std::string other = FindOtherCase(resolved, part);
    lost = other.empty();
    resolved = lost ? spelled : JoinPath(resolved, other);
  }
  if (path.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

// Glob matching without case: "*" any run, "?" one character.
bool MatchesFrom(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::string HostPath(std::string_view name, int* code) {
  if (code != nullptr) *code = 0;
  std::string path(UpToZero(name));
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    if (FoldCase(path[0]) != 'c') {
      if (code != nullptr) *code = dos_code::kInvalidDrive;
      return {};
    }
    path.erase(0, 2);
  }
  return ResolveCase(path);
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  pattern = UpToZero(pattern);
  if (pattern == "*.*") return true;
  if (MatchesFrom(pattern, name)) return true;
  // As on DOS, "NAME.*" also stands for the name without any extension.
  bool ends_in_any_extension = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*";
  return ends_in_any_extension && name.find('.') == std::string_view::npos &&
         MatchesFrom(pattern.substr(0, pattern.size() - 2), name);
}

namespace {

// A name that is there but that no read can open (a socket, a device
// without its driver, a link that leads round to itself) is denied, not
// missing: only a name with nothing under it is not found.
int ReadOpenFailureCode(int error_number, const std::string& path) {
  if (error_number == ENXIO || error_number == ENODEV || error_number == ELOOP) {
    return dos_code::kAccessDenied;
  }
  return DosCodeForPath(error_number, path);
}

}  // namespace

int OpenFileForReading(std::string_view name) {
  int code = 0;
  const std::string path = HostPath(name, &code);
  if (code != 0) {
    SetIoResult(code);
    return -1;
  }
  // A plain open of a named pipe waits until someone writes to it, which
  // would freeze the editor on a name it merely tests. Reads block as usual
  // once a writer has come; before that, the pipe reads as ended.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    SetIoResult(ReadOpenFailureCode(errno, path));
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    SetIoResult(dos_code::kAccessDenied);
    return -1;
  }
  return fd;
}
