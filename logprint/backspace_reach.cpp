// MeasureBackspaceReach: how far back each side's later Backspaces can reach,
// so that a side pass holds back only that many cleaned characters.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ascii.h"
#include "logprint.h"

namespace {

using ascii::kBackspace, ascii::kCarriageReturn, ascii::kCtrlP;
constexpr std::uint8_t kRemoteBit = 0x80;

// The bytes of one block that change a cleaned length, by side.
struct BlockCounts {
  std::uint64_t remote_bytes = 0, local_backspaces = 0, local_returns = 0, remote_backspaces = 0,
                remote_returns = 0;
};

bool IsReturn(std::uint8_t character) {
  return character == kCarriageReturn || character == kCtrlP;
}

void CountBytewise(const std::uint8_t* bytes, std::size_t count, BlockCounts& counts) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = bytes[i];
    const std::uint8_t character = byte & 0x7F;
    const bool remote = (byte & kRemoteBit) != 0;
    counts.remote_bytes += remote ? 1 : 0;
    (remote ? counts.remote_backspaces : counts.local_backspaces) += character == kBackspace;
    (remote ? counts.remote_returns : counts.local_returns) += IsReturn(character) ? 1 : 0;
  }
}

// Sixteen bytes compared at once, counted in byte lanes that are added up
// before they can overflow (every 255 steps).
using Lanes = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t kLanes = sizeof(Lanes);

std::uint64_t SumLanes(Lanes lanes) {
  std::uint64_t sum = 0;
  for (std::size_t k = 0; k < kLanes; ++k) sum += lanes[k];
  return sum;
}

// Adds 1 to each lane where the comparison held (it gives all bits set there).
template <class Mask>
Lanes Add(Lanes lanes, Mask held) {
  return lanes - reinterpret_cast<Lanes&>(held);
}

void CountBlockwise(const std::uint8_t* bytes, std::size_t count, BlockCounts& counts) {
  constexpr std::size_t kStepsBeforeOverflow = 255;
  std::size_t i = 0;
  while (i + kLanes <= count) {
    Lanes remote{}, local_bs{}, local_cr{}, remote_bs{}, remote_cr{};
    for (std::size_t step = 0; step < kStepsBeforeOverflow && i + kLanes <= count;
         ++step, i += kLanes) {
      Lanes v;
      std::memcpy(&v, bytes + i, kLanes);
      remote = Add(remote, v >= kRemoteBit);
      local_bs = Add(local_bs, v == kBackspace);
      local_cr = Add(local_cr, (v == kCarriageReturn) | (v == kCtrlP));
      remote_bs = Add(remote_bs, v == (kRemoteBit | kBackspace));
      remote_cr =
          Add(remote_cr, (v == (kRemoteBit | kCarriageReturn)) | (v == (kRemoteBit | kCtrlP)));
    }
    counts.remote_bytes += SumLanes(remote);
    counts.local_backspaces += SumLanes(local_bs);
    counts.local_returns += SumLanes(local_cr);
    counts.remote_backspaces += SumLanes(remote_bs);
    counts.remote_returns += SumLanes(remote_cr);
  }
  CountBytewise(bytes + i, count - i, counts);
}

// Going back from the end: the rest of a side after block k can take back as
// many cleaned characters as its deepest fall below where it starts. Block
// k+1 falls at most by its Backspaces, and what follows it falls reach[k+1]
// below where block k+1 leaves the length.
void FillReach(const std::vector<SideChange>& changes, RunBuffer<std::uint64_t>& reach) {
  reach.Reserve(changes.size());
  reach.size = changes.size();
  if (changes.empty()) return;
  reach[changes.size() - 1] = 0;
  for (std::size_t k = changes.size(); k-- > 1;) {
    const SideChange& next = changes[k];
    const std::uint64_t fall = reach[k] + next.backspaces;
    reach[k - 1] = std::max(next.backspaces, fall > next.added ? fall - next.added : 0);
  }
}

// Reads the block and counts what it does to each side.
void CountBlock(const BlockWork& work, BlockBuffers& buffers, BlockSlot& slot) {
  slot.read = ReadLogBlock(*work.input, slot.index, buffers.bytes);
  if (slot.read.outcome != LogRead::Outcome::kWhole) return;
  const ByteBuffer& block = buffers.bytes;
  BlockCounts c;
  if (log_state.vector_paths) {
    CountBlockwise(block.begin(), block.size, c);
  } else {
    CountBytewise(block.begin(), block.size, c);
  }
  const std::uint64_t local_bytes = block.size - c.remote_bytes;
  slot.local = {local_bytes - c.local_backspaces + c.local_returns, c.local_backspaces};
  slot.remote = {c.remote_bytes - c.remote_backspaces + c.remote_returns, c.remote_backspaces};
}

}  // namespace

void MeasureBackspaceReach(PrintRun& run) {
  const std::size_t blocks = LogBlockCount(run.input);
  std::vector<SideChange> local(blocks), remote(blocks);
  StartBlockPass(run.passes, {CountBlock, &run.input, false}, blocks);
  for (std::size_t k = 0; k < blocks; ++k) {
    BlockSlot& slot = TakeBlock(run.passes, k);
    if (slot.read.outcome != LogRead::Outcome::kWhole)
      StopOnUnreadBlock(run.input, slot.read, false);
    local[k] = slot.local;
    remote[k] = slot.remote;
    ReleaseBlock(run.passes, slot);
  }
  FillReach(local, run.reach.local);
  FillReach(remote, run.reach.remote);
}
