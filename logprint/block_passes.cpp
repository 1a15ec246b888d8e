// The passes over the log's blocks: worker threads read and work on the
// blocks ahead while the main thread takes them one after the other, in
// their order, from a ring of slots.
#include "logprint.h"

namespace {

using State = BlockSlot::State;

BlockSlot& SlotOf(BlockPasses& passes, std::size_t index) {
  return passes.slots[index % passes.slots.size()];
}

// The next block may be worked on: the pass has one, and its slot is free
// (the main thread has taken the block before it in that slot).
bool NextBlockReady(BlockPasses& passes) {
  return passes.next_block < passes.block_count &&
         SlotOf(passes, passes.next_block).state == State::kFree;
}

// A worker: takes the next block whose slot is free, works on it with the
// lock let go, and leaves it done, until the passes stop.
void* WorkOnBlocks(void* worker_pointer) {
  PassWorker& worker = *static_cast<PassWorker*>(worker_pointer);
  BlockPasses& passes = *worker.passes;
  std::unique_lock lock(passes.mutex);
  for (;;) {
    passes.slot_freed.wait(lock, [&] { return passes.stopping || NextBlockReady(passes); });
    if (passes.stopping) return nullptr;
    BlockSlot& slot = SlotOf(passes, passes.next_block);
    slot.index = passes.next_block++;
    slot.state = State::kWorking;
    --passes.free_slots;
    const BlockWork work = passes.work;
    lock.unlock();
    work.work(work, worker.buffers, slot);
    lock.lock();
    slot.state = State::kDone;
    passes.block_done.notify_one();
  }
}

void MakeRoomForABlock(BlockBuffers& buffers, std::size_t block_bytes) {
  buffers.bytes.Reserve(block_bytes);
  buffers.side.Reserve(block_bytes + kStoreSlack);
}

}  // namespace

BlockPasses::~BlockPasses() {
  {
    const std::lock_guard lock(mutex);
    stopping = true;
  }
  slot_freed.notify_all();
  for (std::size_t k = 0; k < worker_count; ++k) pthread_join(workers[k].thread, nullptr);
}

void StartBlockPasses(BlockPasses& passes, std::size_t workers, std::uint64_t log_size) {
  workers = std::min(workers, kMostPassWorkers);
  // A log shorter than a block needs no more room than itself.
  const auto block_bytes =
      static_cast<std::size_t>(std::min<std::uint64_t>(log_state.block_bytes, log_size));
  // Two slots a worker: one it works on, one done and waiting to be taken.
  passes.slots.resize(workers > 0 ? 2 * workers : 1);
  passes.free_slots = passes.slots.size();
  for (BlockSlot& slot : passes.slots) slot.cleaned.Reserve(2 * block_bytes + kStoreSlack);
  MakeRoomForABlock(passes.own, block_bytes);
  for (std::size_t k = 0; k < workers; ++k) {
    PassWorker& worker = passes.workers[k];
    worker.passes = &passes;
    MakeRoomForABlock(worker.buffers, block_bytes);
    if (!StartRunThread(worker.thread, WorkOnBlocks, &worker)) break;
    ++passes.worker_count;
  }
}

void StartBlockPass(BlockPasses& passes, const BlockWork& work, std::size_t block_count) {
  {
    const std::lock_guard lock(passes.mutex);
    passes.work = work;
    passes.block_count = block_count;
    passes.next_block = 0;
  }
  passes.slot_freed.notify_all();
}

BlockSlot& TakeBlock(BlockPasses& passes, std::size_t index) {
  if (passes.worker_count == 0) {
    BlockSlot& slot = passes.slots[0];
    slot.index = index;
    passes.work.work(passes.work, passes.own, slot);
    return slot;
  }
  BlockSlot& slot = SlotOf(passes, index);
  std::unique_lock lock(passes.mutex);
  // A block no worker has taken yet is worked on here rather than waited
  // for, so the main thread never waits for a worker that sleeps.
  if (slot.state == State::kFree && passes.next_block == index) {
    ++passes.next_block;
    slot.index = index;
    slot.state = State::kWorking;
    --passes.free_slots;
    lock.unlock();
    passes.work.work(passes.work, passes.own, slot);
    lock.lock();
    slot.state = State::kDone;
  }
  passes.block_done.wait(lock, [&] { return slot.state == State::kDone && slot.index == index; });
  return slot;
}

void ReleaseBlock(BlockPasses& passes, BlockSlot& slot) {
  if (passes.worker_count == 0) return;
  bool wake = false;
  {
    const std::lock_guard lock(passes.mutex);
    slot.state = State::kFree;
    // The workers are woken once half the slots are free, not for each:
    // a wake-up costs the main thread more than a block's composing.
    wake = ++passes.free_slots == passes.slots.size() / 2;
  }
  if (wake) passes.slot_freed.notify_all();
}
