// GatherSide: the log's bytes taken apart by side.
#include <bit>

#include "logprint.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LOGPRINT_X86_GATHER 1
#endif

namespace {

// Bit 7 tells the side, the low seven bits are the character. Each byte is
// stored and only a byte of the side moves on, which keeps the loop free of
// branches (one byte of slack).
std::size_t GatherBytewise(const std::uint8_t* bytes, std::size_t count, bool remote,
                           std::uint8_t* to) {
  const std::size_t wanted = remote ? 1 : 0;
  std::uint8_t* next = to;
  for (std::size_t i = 0; i < count; ++i) {
    *next = static_cast<std::uint8_t>(bytes[i] & 0x7F);
    next += static_cast<std::size_t>(bytes[i] >> 7) == wanted ? 1 : 0;
  }
  return static_cast<std::size_t>(next - to);
}

#ifdef LOGPRINT_X86_GATHER
// For each pattern of 8 bits (bit k for byte k), the positions of the set
// bits in order; 0x80 selects nothing.
struct GatherTable {
  std::uint8_t order[256][8];
};

constexpr GatherTable MakeGatherTable() {
  GatherTable table{};
  for (int pattern = 0; pattern < 256; ++pattern) {
    int found = 0;
    for (int k = 0; k < 8; ++k) {
      if ((pattern >> k) & 1) table.order[pattern][found++] = static_cast<std::uint8_t>(k);
    }
    for (int k = found; k < 8; ++k) table.order[pattern][k] = 0x80;
  }
  return table;
}

constexpr GatherTable kGatherTable = MakeGatherTable();

// Gathers the bytes picked by the pattern out of 8 and stores all 8 (slack of 8).
__attribute__((target("ssse3"))) inline std::uint8_t* StorePicked(__m128i eight, unsigned pattern,
                                                                  std::uint8_t* to) {
  const __m128i order =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kGatherTable.order[pattern]));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(eight, order));
  return to + std::popcount(pattern);
}

// Sixteen bytes at a time: their top bits pick, out of a table, how to
// gather the side's bytes in order; sixteen bytes all of the side are one
// store, and sixteen of the other side none.
__attribute__((target("ssse3,popcnt"))) std::size_t GatherBlockwise(const std::uint8_t* bytes,
                                                                    std::size_t count, bool remote,
                                                                    std::uint8_t* to) {
  const __m128i low_seven = _mm_set1_epi8(0x7F);
  const unsigned flip = remote ? 0 : 0xFFFF;
  std::uint8_t* next = to;
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const unsigned picked = static_cast<unsigned>(_mm_movemask_epi8(block)) ^ flip;
    if (picked == 0) continue;
    const __m128i characters = _mm_and_si128(block, low_seven);
    if (picked == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(next), characters);
      next += 16;
      continue;
    }
    next = StorePicked(characters, picked & 0xFF, next);
    next = StorePicked(_mm_srli_si128(characters, 8), picked >> 8, next);
  }
  return static_cast<std::size_t>(next - to) + GatherBytewise(bytes + i, count - i, remote, next);
}

bool HasBlockwiseGather() {
  return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
}
#endif

}  // namespace

std::size_t GatherSide(const std::uint8_t* bytes, std::size_t count, bool remote,
                       std::uint8_t* to) {
#ifdef LOGPRINT_X86_GATHER
  if (log_state.vector_paths && HasBlockwiseGather()) {
    return GatherBlockwise(bytes, count, remote, to);
  }
#endif
  return GatherBytewise(bytes, count, remote, to);
}
