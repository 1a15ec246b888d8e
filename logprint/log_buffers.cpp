// The log's buffers: the program's log state, and the memory of its streams.
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "logprint.h"

LogState log_state;

void* AllocateStreamMemory(std::size_t bytes) {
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

void FreeStreamMemory(void* block) noexcept { std::free(block); }

void ByteBuffer::Reserve(std::size_t bytes) {
  if (bytes <= capacity) return;
  const std::size_t grown = std::max(bytes, 2 * capacity);
  std::unique_ptr<std::uint8_t[], Release> larger(
      static_cast<std::uint8_t*>(AllocateStreamMemory(grown)));
  if (size > 0) std::memcpy(larger.get(), data.get(), size);
  data = std::move(larger);
  capacity = grown;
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
