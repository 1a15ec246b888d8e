// PrintSide: one side of the log streamed from the log to the printout.
// Each block is gathered and cleaned on its own, on any thread, into a pair:
// the Backspaces that reach below its start, and the characters that stay.
// The main thread composes the pairs in order onto what it still holds.
#include <algorithm>
#include <cstring>

#include "logprint.h"

namespace {

// Reads the block, gathers the side's characters and cleans them from an
// empty start.
void CleanSideOfBlock(const BlockWork& work, BlockBuffers& buffers, BlockSlot& slot) {
  slot.read = ReadLogBlock(*work.input, slot.index, buffers.bytes);
  slot.cleaned.size = 0;
  slot.backspaces_below = 0;
  if (slot.read.outcome != LogRead::Outcome::kWhole) return;
  const std::size_t count =
      GatherSide(buffers.bytes.begin(), buffers.bytes.size, work.remote, buffers.side.begin());
  const Cleaned cleaned = CleanInto(buffers.side.begin(), count, slot.cleaned.begin(), 0, 0);
  slot.cleaned.size = cleaned.count;
  slot.backspaces_below = cleaned.backspaces_below;
}

// Keeps characters at the end of what the pass holds: held ones are moved
// to the front once the front has room for them, so every character is
// moved at most about once.
void Hold(SideBuffers& side, const std::uint8_t* characters, std::size_t count) {
  if (count == 0) return;
  ByteBuffer& pending = side.pending;
  std::size_t& start = side.pending_start;
  const std::size_t held = pending.size - start;
  if (start > 0 && start >= held) {
    std::memmove(pending.begin(), pending.begin() + start, held);
    pending.size = held;
    start = 0;
  }
  pending.Reserve(pending.size + count);
  std::memcpy(pending.end(), characters, count);
  pending.size += count;
}

// Composes a block's pair onto what the pass holds: its Backspaces take back
// held characters, never one already handed on (the floor), even where the
// log was rewritten since the pre-pass and holds more Backspaces than the
// reach allowed for. Then everything but the last `reach` characters, which
// later Backspaces may still take back, is handed to the printout.
void TakeCleanedBlock(SideBuffers& side, Printout& printout, const BlockSlot& slot,
                      std::uint64_t reach) {
  ByteBuffer& pending = side.pending;
  std::size_t held = pending.size - side.pending_start;
  const std::size_t taken_back = std::min(slot.backspaces_below, held);
  pending.size -= taken_back;
  held -= taken_back;
  const std::uint64_t total = std::uint64_t{held} + slot.cleaned.size;
  const std::uint64_t final_count = total > reach ? total - reach : 0;
  const auto from_held = static_cast<std::size_t>(std::min<std::uint64_t>(final_count, held));
  AppendStreamCharacters(printout, pending.begin() + side.pending_start, from_held);
  side.pending_start += from_held;
  const auto from_block = static_cast<std::size_t>(final_count - from_held);
  AppendStreamCharacters(printout, slot.cleaned.begin(), from_block);
  Hold(side, slot.cleaned.begin() + from_block, slot.cleaned.size - from_block);
}

}  // namespace

void PrintSide(PrintRun& run, bool remote) {
  const RunBuffer<std::uint64_t>& reach = remote ? run.reach.remote : run.reach.local;
  run.side.pending.size = 0;
  run.side.pending_start = 0;
  run.printout.column = 0;
  const std::size_t blocks = LogBlockCount(run.input);
  StartBlockPass(run.passes, {CleanSideOfBlock, &run.input, remote}, blocks);
  for (std::size_t k = 0; k < blocks; ++k) {
    BlockSlot& slot = TakeBlock(run.passes, k);
    if (slot.read.outcome != LogRead::Outcome::kWhole)
      StopOnUnreadBlock(run.input, slot.read, true);
    TakeCleanedBlock(run.side, run.printout, slot, reach[k]);
    ReleaseBlock(run.passes, slot);
  }
  const ByteBuffer& pending = run.side.pending;
  AppendStreamCharacters(run.printout, pending.begin() + run.side.pending_start,
                         pending.size - run.side.pending_start);
  EndStreamLines(run.printout);
}
