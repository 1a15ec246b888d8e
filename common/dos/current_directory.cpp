// The current drive and directory: there is one drive, "C:", the host's root.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "dos.h"

namespace {

// Drive numbers: 0 the current drive, 1 = A:, 2 = B:, 3 = C:.
constexpr int kDriveC = 3;

bool IsDrivePrefix(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

// Another drive does not exist and has no directory: empty.
std::string GetCurrentDirectory(int drive) {
  if (drive != kCurrentDrive && drive != kDriveC) return {};
  std::string path(PATH_MAX, '\0');
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return {};
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return path;
}

// A failure leaves 3, or 5 when the directory exists but may not be entered:
// the editor shows any code alike, and the reason stays visible to others.
void ChangeDirectory(std::string_view path) {
  path = path.substr(0, path.find('\0'));
  if (path.empty()) return;
  if (IsDrivePrefix(path) && path.size() == 2) {
    if (path[0] != 'C' && path[0] != 'c') SetIoResult(dos_code::kInvalidDrive);
    return;
  }
  int code = 0;
  std::string host_path = HostPath(path, &code);
  if (code != 0) return SetIoResult(code);
  if (chdir(host_path.c_str()) != 0) {
    bool denied = errno == EACCES || errno == EPERM;
    SetIoResult(denied ? dos_code::kAccessDenied : dos_code::kPathNotFound);
  }
}

// "." and a leading "./" name the current directory itself.
std::string AbsoluteHostPath(const std::string& host_path) {
  if (host_path.starts_with('/')) return host_path;
  std::string here = GetCurrentDirectory(kCurrentDrive);
  if (here.empty()) return host_path;
  std::string_view rest = host_path;
  while (rest.starts_with("./")) rest.remove_prefix(2);
  if (rest.empty() || rest == ".") return here;
  return (here.back() == '/' ? here : here + "/") + std::string(rest);
}
