// The DOS directory search: the regular files of a directory whose names match a wildcard pattern.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "dos.h"

namespace {

// The pattern's directory part, up to and including its last separator or
// drive colon, and its name part.
struct SplitPattern {
  std::string directory, name;
};

SplitPattern Split(std::string_view pattern) {
  pattern = pattern.substr(0, pattern.find('\0'));
  std::size_t end = pattern.find_last_of("\\/:");
  if (end == std::string_view::npos) return {"", std::string(pattern)};
  return {std::string(pattern.substr(0, end + 1)), std::string(pattern.substr(end + 1))};
}

// Ordinary files only; a symbolic link counts as what it points to.
bool IsListedFile(int directory_fd, const dirent& entry) {
  if (entry.d_name[0] == '.') return false;
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  return fstatat(directory_fd, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

// 0 with the matching names, or the DOS code for a directory that cannot be listed.
int CollectMatches(const std::string& directory, std::string_view name_pattern,
                   std::vector<std::string>& matches) {
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) {
    return errno == ENOENT ? dos_code::kPathNotFound : DosCodeFromErrno(errno);
  }
  while (const dirent* entry = readdir(listing)) {
    if (MatchesPattern(name_pattern, entry->d_name) && IsListedFile(dirfd(listing), *entry)) {
      matches.emplace_back(entry->d_name);
    }
  }
  closedir(listing);
  return 0;
}

}  // namespace

// The whole search is made here and sorted, so a listing is the same each
// time. The search leaves no pending code: its result is all callers look at.
int FindFirstEntry(std::string_view pattern, int /*attributes*/, SearchArea& area) {
  area = SearchArea{};
  SplitPattern parts = Split(pattern);
  int code = 0;
  std::string directory = HostPath(parts.directory, &code);
  if (code == 0) code = CollectMatches(directory, parts.name, area.matches);
  if (code != 0) return code;
  std::sort(area.matches.begin(), area.matches.end());
  return FindNextEntry(area);
}

int FindNextEntry(SearchArea& area) {
  if (area.next >= area.matches.size()) return dos_code::kNoMoreFiles;
  area.Name = area.matches[area.next++];
  return 0;
}
