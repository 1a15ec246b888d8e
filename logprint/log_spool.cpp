// A log that is not a regular file (a FIFO, a device, a pipe from another
// program) can be read only once, and the passes read it three times: it is
// copied into an anonymous temporary file first and then read like a regular
// log, so that memory stays small however much it gives.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host_io.h"
#include "logprint.h"
#include "program_stop.h"

namespace {

// Where the spool goes: $TMPDIR as usual, /tmp without it.
std::string SpoolDirectory() {
  const char* directory = std::getenv("TMPDIR");
  return directory != nullptr && *directory != '\0' ? directory : "/tmp";
}

[[noreturn]] void StopOnSpoolFailure(const std::string& directory, int error) {
  throw ProgramStop{DosCodeFromErrno(error),
                    "logprint: " + std::string(kLogFileName) +
                        " is no regular file, and the temporary file that holds it failed in " +
                        directory + ": " + std::strerror(error),
                    true};
}

// A file without a name, which nobody else can open and which goes with the
// program however it ends: O_TMPFILE where the file system has it, else a
// file made under a name of its own that is removed at once.
int MakeSpool(const std::string& directory) {
  const int fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = directory + "/logprint-spool-XXXXXX";
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) StopOnSpoolFailure(directory, errno);
  unlink(name.c_str());
  return named;
}

[[noreturn]] void StopOnEndlessLog(const SpoolLimit& limit) {
  throw ProgramStop{dos_code::kOutOfMemory,
                    "logprint: " + std::string(kLogFileName) +
                        " does not end: it is no regular file and gave more than " +
                        std::to_string(limit.bytes >> 20) +
                        " MiB, the most that is held of such a log (" + limit.reason + ")",
                    true};
}

// A named pipe that nobody has opened for writing yet reads as empty, and
// the log would print as an empty one: the spool waits first, as a plain
// open of the pipe would, until a writer has come and written or gone.
void WaitForAWriter(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
  pollfd ready{fd, POLLIN, 0};
  RetryingOnInterrupt([&] { return poll(&ready, 1, -1); });
}

}  // namespace

SpoolLimit LogSpoolLimit() {
  const std::uint64_t memory = static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) *
                               static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  SpoolLimit limit{memory / 4, "a quarter of the memory"};
  rlimit file_size{};
  if (getrlimit(RLIMIT_FSIZE, &file_size) == 0 && file_size.rlim_cur != RLIM_INFINITY &&
      file_size.rlim_cur < limit.bytes) {
    limit = {file_size.rlim_cur, "the file size limit"};
  }
  return limit;
}

void SpoolLog(LogInput& input) {
  const SpoolLimit limit = LogSpoolLimit();
  const std::string directory = SpoolDirectory();
  input.size = 0;
  WaitForAWriter(log_state.LogFile.fd);
  while (!AtEndOfFile(log_state.LogFile)) {
    const std::span<const std::uint8_t> block = ReadByteBlock(log_state.LogFile);
    if (input.size + block.size() > limit.bytes) StopOnEndlessLog(limit);
    // Made when the first bytes come: an empty log needs no file.
    if (input.spool_fd < 0) input.spool_fd = MakeSpool(directory);
    const std::string_view bytes(reinterpret_cast<const char*>(block.data()), block.size());
    if (!WriteEveryByte(input.spool_fd, bytes)) StopOnSpoolFailure(directory, errno);
    input.size += block.size();
  }
  input.fd = input.spool_fd;
}
