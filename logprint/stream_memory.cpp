// The memory of a run's buffers, counted while it lives.
#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "logprint.h"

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
