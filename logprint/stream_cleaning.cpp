// CleanInto: applies the log's editing characters to a side's characters.
#include <bit>
#include <cstring>

#include "ascii.h"
#include "logprint.h"

namespace {

using ascii::kBackspace, ascii::kCarriageReturn, ascii::kCtrlP, ascii::kLineFeed;

// Sixteen bytes compared at once: most of a stream is plain text, copied a
// block at a time up to the next editing character.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t kBlock = sizeof(Bytes16);

bool IsEditingCharacter(std::uint8_t c) {
  return c == kBackspace || c == kCarriageReturn || c == kCtrlP;
}

// The position of the first editing character in the block, or kBlock.
std::size_t FirstEditingCharacter(const Bytes16& block) {
  const auto found = (block == kBackspace) | (block == kCarriageReturn) | (block == kCtrlP);
  std::uint64_t halves[2];
  std::memcpy(halves, &found, sizeof halves);
  static_assert(std::endian::native == std::endian::little, "the byte order of a half is assumed");
  if (halves[0] != 0) return static_cast<std::size_t>(std::countr_zero(halves[0])) / 8;
  if (halves[1] != 0) return 8 + static_cast<std::size_t>(std::countr_zero(halves[1])) / 8;
  return kBlock;
}

// Copies plain characters a byte at a time: the plain path, which the
// vector path is held to, and the vector path's tail.
void CopyPlainRunBytewise(const std::uint8_t* raw, std::size_t count, std::uint8_t* work,
                          std::size_t& i, std::size_t& j) {
  while (i < count && !IsEditingCharacter(raw[i])) work[j++] = raw[i++];
}

// Copies plain characters from raw[i] to work[j] up to the next editing
// character or the end; a whole block is stored each time, so work needs
// kBlock bytes of room past what it keeps.
void CopyPlainRun(const std::uint8_t* raw, std::size_t count, std::uint8_t* work, std::size_t& i,
                  std::size_t& j) {
  while (i + kBlock <= count) {
    Bytes16 block;
    std::memcpy(&block, raw + i, kBlock);
    std::memcpy(work + j, &block, kBlock);
    const std::size_t plain = FirstEditingCharacter(block);
    i += plain;
    j += plain;
    if (plain < kBlock) return;
  }
  CopyPlainRunBytewise(raw, count, work, i, j);
}

}  // namespace

Cleaned CleanInto(const std::uint8_t* raw, std::size_t count, std::uint8_t* work,
                  std::size_t cleaned, std::size_t floor) {
  std::size_t i = 0, j = cleaned, below = 0;
  for (;;) {
    if (log_state.vector_paths) {
      CopyPlainRun(raw, count, work, i, j);
    } else {
      CopyPlainRunBytewise(raw, count, work, i, j);
    }
    if (i == count) return {j, below};
    // A Backspace takes back the last cleaned character, if there is one
    // above the floor; a carriage return or Ctrl-P is written as CR LF.
    if (raw[i++] == kBackspace) {
      if (j > floor) {
        --j;
      } else {
        ++below;
      }
    } else {
      work[j++] = kCarriageReturn;
      work[j++] = kLineFeed;
    }
  }
}
