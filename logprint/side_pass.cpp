// PrintSide: one side of the log streamed from the log to the printout.
#include <cstring>

#include "logprint.h"

namespace {

// Room in Pending for the cleaned characters of one more block: held ones
// are moved to the front once the front has room for them, so every
// character is moved at most about once.
void MakeRoomForBlock(std::size_t raw_count) {
  ByteBuffer& pending = log_state.Pending;
  std::size_t& start = log_state.PendingStart;
  const std::size_t held = pending.size - start;
  if (start > 0 && start >= held) {
    std::memmove(pending.begin(), pending.begin() + start, held);
    pending.size = held;
    start = 0;
  }
  pending.Reserve(pending.size + 2 * raw_count + kReadSlack);
}

// Hands on every cleaned character but the last `hold`, which later
// Backspaces of the side may still take back.
void HandOn(std::size_t hold) {
  const ByteBuffer& pending = log_state.Pending;
  const std::size_t held = pending.size - log_state.PendingStart;
  if (held <= hold) return;
  const std::size_t final_count = held - hold;
  AppendStreamCharacters(pending.begin() + log_state.PendingStart, final_count);
  log_state.PendingStart += final_count;
}

void PassBlock(const std::span<const std::uint8_t> block, bool remote, std::uint64_t reach) {
  ByteBuffer& raw = log_state.SideBytes;
  raw.Reserve(block.size() + kReadSlack);
  const std::size_t count = GatherSide(block.data(), block.size(), remote, raw.begin());
  MakeRoomForBlock(count);
  ByteBuffer& pending = log_state.Pending;
  // A Backspace never reaches past PendingStart unless nothing was handed
  // on, which is what the reach guarantees; so cleaning can run on the
  // whole buffer and stop at 0 as on a whole stream.
  pending.size = CleanInto(raw.begin(), count, pending.begin(), pending.size);
  HandOn(reach > pending.size ? pending.size : static_cast<std::size_t>(reach));
}

}  // namespace

void PrintSide(bool remote) {
  const std::vector<std::uint64_t>& reach = remote ? log_state.RemoteReach : log_state.LocalReach;
  log_state.Pending.size = 0;
  log_state.PendingStart = 0;
  log_state.Column = 0;
  for (std::size_t k = 0; k < LogBlockCount(); ++k) PassBlock(LogBlock(k), remote, reach[k]);
  HandOn(0);
  EndStreamLines();
}
