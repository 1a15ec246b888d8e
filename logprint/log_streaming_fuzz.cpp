// Fuzz target: the streaming printer against the plain reference, byte for
// byte. The first byte chooses the block size and the paths, so that block
// edges fall anywhere in a short log; the second the threads that work on
// the blocks and write the printout, and the size of its writes, so that
// their edges fall anywhere too; the rest is the log.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "logprint.h"
#include "plain_decoding.h"
#include "program_state.h"
#include "program_stop.h"

namespace {

// Writes each input to one memory file, prints it into another through log_state and aborts when
// the result differs from the plain decoding. Both descriptors last for the whole process and
// serve every input in turn.
int MemoryFile(const char* name) {
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) std::abort();
  return fd;
}

const int kLogFd = MemoryFile("fuzz_log");

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The printout goes to a new file of a directory of its own, removed with
// the directory when the fuzzer ends. The fuzzer works in that directory
// and names the printout relative to it, as a user names an output: a name
// longer than a file record holds is refused, and the temporary directory
// may lie deep.
std::string MakePrintoutDirectory() {
  std::string directory = std::filesystem::temp_directory_path() / "log_streaming_fuzz.XXXXXX";
  if (mkdtemp(directory.data()) == nullptr || chdir(directory.c_str()) != 0) std::abort();
  return directory;
}

const std::string kPrintoutDirectory = MakePrintoutDirectory();
const std::string kPrintoutPath = "printout.prn";

void RemovePrintoutDirectory() {
  unlink(kPrintoutPath.c_str());
  rmdir(kPrintoutDirectory.c_str());
}

std::string ReadPrintout() {
  std::ifstream file(kPrintoutPath, std::ios::binary);
  if (!file) std::abort();
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Print() {
  AssignFile(log_state.LogFile, FdPath(kLogFd));
  OpenByteFile(log_state.LogFile);
  if (LastIoResult() != 0) std::abort();
  PrintLog();
  ReleaseLogInput();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit(RemovePrintoutDirectory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string log(reinterpret_cast<const char*>(data) + 2, size - 2);
  if (ftruncate(kLogFd, 0) != 0 ||
      pwrite(kLogFd, log.data(), log.size(), 0) != static_cast<ssize_t>(log.size())) {
    std::abort();
  }
  ResetProgramState();
  unlink(kPrintoutPath.c_str());
  log_state.block_bytes = 1 + data[0] % 32;
  log_state.vector_paths = data[0] < 128;
  log_state.pass_workers = data[1] % 4;
  log_state.printout_writer = (data[1] & 4) != 0;
  log_state.write_bytes = 1 + (data[1] >> 3) * 13;
  const char* argv[] = {"logprint", kPrintoutPath.c_str()};
  SetArguments(2, argv);
  try {
    Print();
  } catch (const ProgramStop& stop) {
    // A stop is a fault here: the log and the printout are sound.
    std::fprintf(stderr, "the run stopped with %d: %s\n", stop.exit_code, stop.message.c_str());
    std::abort();
  }
  const std::string printout = ReadPrintout();
  const std::string header = printout.substr(0, printout.find("\r\n") + 2);
  if (printout != plain_decoding::Printout(log, header)) std::abort();
  // Nothing of the run is left allocated.
  if (stream_memory.live_blocks != 0) std::abort();
  return 0;
}
