// The temporary files of a replacement: hidden names of their own beside the
// file they stand in for, made never over anything, each recorded for the
// undo of an ending signal before a signal can find it.
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <ctime>
#include <string>

#include "dos.h"
#include "host_io.h"
#include "replacement_internal.h"
#include "signals_held_back.h"

namespace {

constexpr std::string_view kLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kRandomLength = 6;
// A dot, as much of the target's name as fits, a dot and the random part.
constexpr std::size_t kKeptNameLength = NAME_MAX - 2 - kRandomLength;
// Tries before a directory full of stale temporary files gives up.
constexpr int kNameTries = 100;

bool IsLetterOrDigit(char c) { return kLetters.find(c) != std::string_view::npos; }

// A random part with a capital, a small letter and a digit, which no word
// a person gives a file (.MODEM.cfg.backup, .MODEM.cfg.old123) has: the
// removal of stale temporary files never takes such a file for one.
bool LooksRandom(std::string_view part) {
  bool capital = false, small = false, digit = false;
  for (char c : part) {
    capital = capital || (c >= 'A' && c <= 'Z');
    small = small || (c >= 'a' && c <= 'z');
    digit = digit || (c >= '0' && c <= '9');
  }
  return capital && small && digit;
}

std::string KeptPart(std::string_view target_name) {
  return "." + std::string(target_name.substr(0, kKeptNameLength)) + ".";
}

// A file system without an exclusive rename gets a hard link, which never
// replaces anything either, and the temporary name goes.
int Rename(const TemporaryEntry& entry, const std::string& target, bool replace) {
  const int directory = entry.directory_fd;
  const char* name = entry.name.c_str();
  if (replace) {
    return RetryingOnInterrupt(
        [&] { return renameat(directory, name, directory, target.c_str()); });
  }
  if (RetryingOnInterrupt([&] {
        return renameat2(directory, name, directory, target.c_str(), RENAME_NOREPLACE);
      }) == 0) {
    return 0;
  }
  if (errno != EINVAL) return -1;
  if (RetryingOnInterrupt([&] { return linkat(directory, name, directory, target.c_str(), 0); }) !=
      0) {
    return -1;
  }
  unlinkat(directory, name, 0);
  return 0;
}

}  // namespace

// A capital, a small letter and a digit, then any three.
std::string RandomSuffix() {
  constexpr std::string_view kCapitals = kLetters.substr(26, 26), kSmall = kLetters.substr(0, 26),
                             kDigits = kLetters.substr(52);
  std::array<unsigned char, kRandomLength> random{};
  if (getrandom(random.data(), random.size(), GRND_NONBLOCK) !=
      static_cast<ssize_t>(random.size())) {
    for (std::size_t i = 0; i < random.size(); ++i) {
      random[i] = static_cast<unsigned char>((getpid() >> i) ^ (clock() >> (i * 3)));
    }
  }
  std::string suffix = {kCapitals[random[0] % kCapitals.size()], kSmall[random[1] % kSmall.size()],
                        kDigits[random[2] % kDigits.size()]};
  for (std::size_t i = 3; i < random.size(); ++i) suffix += kLetters[random[i] % kLetters.size()];
  return suffix;
}

std::string TemporaryName(std::string_view target_name) {
  return KeptPart(target_name) + RandomSuffix();
}

bool IsTemporaryNameOf(std::string_view entry, std::string_view target_name) {
  const std::string kept = KeptPart(target_name);
  if (entry.size() != kept.size() + kRandomLength || !entry.starts_with(kept)) return false;
  const std::string_view part = entry.substr(kept.size());
  for (char c : part) {
    if (!IsLetterOrDigit(c)) return false;
  }
  return LooksRandom(part);
}

int CreateTemporary(int directory_fd, std::string_view target_name, mode_t mode,
                    TemporaryEntry& entry) {
  entry.directory_fd = directory_fd;
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    std::string name = TemporaryName(target_name);
    const SignalsHeldBack held;
    entry.fd = RetryingOnInterrupt([&] {
      return openat(directory_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode);
    });
    if (entry.fd >= 0) {
      entry.name = std::move(name);
      ArmRemoval(entry.slot, directory_fd, entry.name);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int RenameTemporary(TemporaryEntry& entry, const std::string& target, bool replace) {
  const SignalsHeldBack held;
  if (Rename(entry, target, replace) != 0) return errno;
  DisarmRemoval(entry.slot);
  entry.name.clear();
  return 0;
}

void RemoveTemporary(TemporaryEntry& entry) {
  const SignalsHeldBack held;
  if (entry.fd >= 0) close(entry.fd);
  entry.fd = -1;
  if (entry.name.empty()) return;
  unlinkat(entry.directory_fd, entry.name.c_str(), 0);
  DisarmRemoval(entry.slot);
  entry.name.clear();
}
