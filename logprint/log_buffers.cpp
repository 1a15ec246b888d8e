// The log's buffers: the program's log state, and the memory of its streams,
// counted while it lives.
#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "logprint.h"

LogState log_state;
StreamMemory stream_memory;

namespace {

void* AllocateUncounted(std::size_t bytes) {
  // Huge pages are 2 MiB; smaller blocks gain nothing from them.
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (bytes < 2 * kHugePage) {
    if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) return block;
    throw std::bad_alloc();
  }
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* block = std::aligned_alloc(kHugePage, rounded);
  if (block == nullptr) throw std::bad_alloc();
  // Only a hint: without huge pages the block works the same.
  madvise(block, rounded, MADV_HUGEPAGE);
  return block;
}

}  // namespace

void* AllocateStreamMemory(std::size_t bytes) {
  void* block = AllocateUncounted(bytes);
  ++stream_memory.live_blocks;
  return block;
}

void FreeStreamMemory(void* block) noexcept {
  if (block == nullptr) return;
  --stream_memory.live_blocks;
  std::free(block);
}

void AllocateLogBuffers(std::uint64_t log_size) {
  // Either side may hold the whole log, and reading writes a few bytes past
  // the end of each. Reserving does not touch the memory, so only what the
  // log fills counts against the machine.
  const auto size = static_cast<std::size_t>(log_size);
  log_state.LocalStream.reserve(size + kReadSlack);
  log_state.RemoteStream.reserve(size + kReadSlack);
  log_state.WorkBuffer.reserve(size);
}

void FreeLogBuffers() {
  StreamBuffer().swap(log_state.LocalStream);
  log_state.LocalLength = 0;
  StreamBuffer().swap(log_state.WorkBuffer);
  StreamBuffer().swap(log_state.RemoteStream);
  log_state.RemoteLength = 0;
}
