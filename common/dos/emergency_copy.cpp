// The copy of edits not yet saved that an ending signal writes (a closed
// terminal's SIGHUP, a shutdown's SIGTERM), so that they survive the end of
// the program: a new file, under a name that never replaces anything, in the
// first place that takes it. The handler uses async-signal-safe calls only;
// the record changes only while the signals are held back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "dos.h"
#include "host_io.h"
#include "replacement_internal.h"
#include "signals_held_back.h"

EmergencyCopy emergency_copy;

namespace {

// Names tried in one place: NAME-saved.cfg, NAME-saved2.cfg, ...
constexpr int kMostNumbers = 99;

enum Outcome : sig_atomic_t { kNotTried = 0, kKept = 1, kLost = 2 };

// Text into a fixed buffer, cut where it does not fit; false when cut.
template <std::size_t N>
bool CopyText(char (&to)[N], std::string_view text) {
  const std::size_t length = std::min(text.size(), N - 1);
  std::copy_n(text.data(), length, to);
  to[length] = '\0';
  return length == text.size();
}

// A text built in a buffer by a signal handler, which may not allocate.
struct HandlerText {
  char text[PATH_MAX + NAME_MAX + 2] = {};
  std::size_t length = 0;
  void Append(const char* part) {
    while (*part != '\0' && length + 1 < sizeof text) text[length++] = *part++;
    text[length] = '\0';
  }
  void AppendNumber(int number) {
    char digits[12];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number > 0);
    while (count > 0) {
      const char digit[2] = {digits[--count], '\0'};
      Append(digit);
    }
  }
};

HandlerText NameNumbered(int number) {
  HandlerText name;
  name.Append(emergency_copy.stem);
  if (number > 1) name.AppendNumber(number);
  name.Append(emergency_copy.extension);
  return name;
}

bool WriteAndSync(int fd) {
  return WriteEveryByte(fd, std::string_view(emergency_copy.contents, emergency_copy.size)) &&
         RetryingOnInterrupt([&] { return fsync(fd); }) == 0;
}

// The copy in one directory; true once it is written and synced there.
bool WriteIn(int directory_fd, const char* directory) {
  for (int number = 1; number <= kMostNumbers; ++number) {
    const HandlerText name = NameNumbered(number);
    const int fd = RetryingOnInterrupt([&] {
      return openat(directory_fd, name.text, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
    });
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return false;
    const bool written = WriteAndSync(fd);
    close(fd);
    if (!written) {
      unlinkat(directory_fd, name.text, 0);
      return false;
    }
    SyncDirectory(directory_fd);
    HandlerText whole;
    whole.Append(directory);
    if (whole.length == 0 || whole.text[whole.length - 1] != '/') whole.Append("/");
    whole.Append(name.text);
    CopyText(emergency_copy.written, std::string_view(whole.text, whole.length));
    return true;
  }
  return false;
}

// The cache directory is made where missing, as a replacement makes it.
void MakeCacheDirectory() {
  mkdir(emergency_copy.cache_base, 0700);
  mkdir(emergency_copy.places[emergency_copy.place_count - 1], 0700);
}

void WriteMessage(int fd, const char* text, std::size_t length) {
  [[maybe_unused]] const bool written = WriteEveryByte(fd, std::string_view(text, length));
}

bool SameFile(int a, int b) {
  struct stat first {
  }, second{};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace

bool ArmEmergencyCopy(const EmergencyCopyPlan& plan) {
  const SignalsHeldBack held;
  emergency_copy.armed = 0;
  emergency_copy.outcome = kNotTried;
  const std::string cache = CacheDirectoryPath();
  std::vector<std::string> places = plan.directories;
  if (!cache.empty()) places.push_back(cache);
  if (plan.contents.size() > sizeof emergency_copy.contents ||
      places.size() > EmergencyCopy::kPlaces) {
    return false;
  }
  bool whole = CopyText(emergency_copy.stem, plan.stem) &&
               CopyText(emergency_copy.extension, plan.extension) &&
               CopyText(emergency_copy.kept_text, plan.kept_text) &&
               CopyText(emergency_copy.lost_text, plan.lost_text) &&
               CopyText(emergency_copy.cache_base, cache.substr(0, cache.rfind('/')));
  for (std::size_t i = 0; i < places.size(); ++i) {
    whole = CopyText(emergency_copy.places[i], places[i]) && whole;
  }
  emergency_copy.place_count = static_cast<int>(places.size());
  emergency_copy.cache_is_last = !cache.empty();
  std::copy(plan.contents.begin(), plan.contents.end(), emergency_copy.contents);
  emergency_copy.size = plan.contents.size();
  emergency_copy.armed = whole ? 1 : 0;
  return whole;
}

void DisarmEmergencyCopy() {
  const SignalsHeldBack held;
  emergency_copy.armed = 0;
}

void SettleEmergencyCopy(std::string_view given) {
  if (emergency_copy.armed == 0 || given.empty() || given.size() != emergency_copy.size) return;
  if (std::equal(given.begin(), given.end(), emergency_copy.contents)) emergency_copy.armed = 0;
}

void WriteEmergencyCopyOnSignal() {
  if (emergency_copy.armed == 0) return;
  emergency_copy.armed = 0;
  emergency_copy.outcome = kLost;
  for (int i = 0; i < emergency_copy.place_count; ++i) {
    if (emergency_copy.cache_is_last && i == emergency_copy.place_count - 1) MakeCacheDirectory();
    const char* directory = emergency_copy.places[i];
    const int directory_fd = open(directory, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory_fd < 0) continue;
    const bool kept = WriteIn(directory_fd, directory);
    close(directory_fd);
    if (kept) {
      emergency_copy.outcome = kKept;
      return;
    }
  }
}

// On standard error, and on the terminal too when standard error goes
// elsewhere: a user at the terminal reads it below the given-back screen.
void ReportEmergencyCopyOnSignal() {
  if (emergency_copy.outcome == kNotTried) return;
  HandlerText message;
  if (emergency_copy.outcome == kKept) {
    message.Append(emergency_copy.kept_text);
    message.Append(emergency_copy.written);
    message.Append("\n");
  } else {
    message.Append(emergency_copy.lost_text);
  }
  WriteMessage(STDERR_FILENO, message.text, message.length);
  if (isatty(STDOUT_FILENO) != 0 && !SameFile(STDOUT_FILENO, STDERR_FILENO)) {
    WriteMessage(STDOUT_FILENO, message.text, message.length);
  }
}
