// PrintSide: one side of the log streamed from the log to the printout.
#include <cstring>

#include "logprint.h"

namespace {

// Room in pending for the cleaned characters of one more block: held ones
// are moved to the front once the front has room for them, so every
// character is moved at most about once.
void MakeRoomForBlock(SideBuffers& side, std::size_t raw_count) {
  ByteBuffer& pending = side.pending;
  std::size_t& start = side.pending_start;
  const std::size_t held = pending.size - start;
  if (start > 0 && start >= held) {
    std::memmove(pending.begin(), pending.begin() + start, held);
    pending.size = held;
    start = 0;
  }
  pending.Reserve(pending.size + 2 * raw_count + kStoreSlack);
}

// Hands on every cleaned character but the last `hold`, which later
// Backspaces of the side may still take back.
void HandOn(SideBuffers& side, Printout& printout, std::size_t hold) {
  const ByteBuffer& pending = side.pending;
  const std::size_t held = pending.size - side.pending_start;
  if (held <= hold) return;
  const std::size_t final_count = held - hold;
  AppendStreamCharacters(printout, pending.begin() + side.pending_start, final_count);
  side.pending_start += final_count;
}

void PassBlock(PrintRun& run, const ByteBuffer& block, bool remote, std::uint64_t reach) {
  SideBuffers& side = run.side;
  ByteBuffer& raw = side.side_bytes;
  raw.Reserve(block.size + kStoreSlack);
  const std::size_t count = GatherSide(block.begin(), block.size, remote, raw.begin());
  MakeRoomForBlock(side, count);
  ByteBuffer& pending = side.pending;
  // The reach keeps a Backspace of a log that stays put from reaching past
  // pending_start; one that was rewritten since the pre-pass may hold more
  // Backspaces than the reach allowed for, and they stop there: what was
  // handed on is never taken back.
  pending.size = CleanInto(raw.begin(), count, pending.begin(), pending.size, side.pending_start);
  HandOn(side, run.printout, reach > pending.size ? pending.size : static_cast<std::size_t>(reach));
}

}  // namespace

void PrintSide(PrintRun& run, bool remote) {
  const RunBuffer<std::uint64_t>& reach = remote ? run.reach.remote : run.reach.local;
  run.side.pending.size = 0;
  run.side.pending_start = 0;
  run.printout.column = 0;
  for (std::size_t k = 0; k < LogBlockCount(run.input); ++k) {
    const LogRead read = ReadLogBlock(run.input, k, run.block);
    if (read.outcome != LogRead::Outcome::kWhole) StopOnUnreadBlock(run.input, read, true);
    PassBlock(run, run.block, remote, reach[k]);
  }
  HandOn(run.side, run.printout, 0);
  EndStreamLines(run.printout);
}
