// Fuzz target: any bytes as the log, taken apart by GatherSide and cleaned
// by CleanInto on both paths, against the plain reference. The buffers have
// exactly the room the two steps may use, so a store past it shows; the
// cleaning goes in two steps, the second onto what the first kept, as a side
// pass cleans block after block.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "logprint.h"
#include "plain_decoding.h"
#include "program_state.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Text(const std::vector<std::uint8_t>& bytes, std::size_t count) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)};
}

void CheckSide(const std::uint8_t* data, std::size_t size, bool remote) {
  const std::string side = plain_decoding::Side(std::string(data, data + size), remote);
  std::vector<std::uint8_t> raw(size + kStoreSlack);
  const std::size_t count = GatherSide(data, size, remote, raw.data());
  Check(Text(raw, count) == side);
  // The first byte of the log chooses where the cleaning is cut in two.
  const std::size_t cut = size == 0 ? 0 : data[0] % (count + 1);
  std::vector<std::uint8_t> work(2 * count + kStoreSlack);
  const Cleaned first = CleanInto(raw.data(), cut, work.data(), 0, 0);
  const Cleaned second = CleanInto(raw.data() + cut, count - cut, work.data(), first.count, 0);
  Check(Text(work, second.count) == plain_decoding::Clean(side));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ResetProgramState();
  for (const bool vector_paths : {true, false}) {
    log_state.vector_paths = vector_paths;
    CheckSide(data, size, false);
    CheckSide(data, size, true);
  }
  return 0;
}
