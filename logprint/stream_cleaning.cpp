// CleanStream: applies the log's editing characters to one stream.
#include <algorithm>
#include <cstring>

#include "logprint/logprint.h"

namespace {

constexpr std::uint8_t kBackspace = 8, kLineFeed = 10, kCarriageReturn = 13, kCtrlP = 16;

bool IsEditingCharacter(std::uint8_t c) {
  return c == kBackspace || c == kCarriageReturn || c == kCtrlP;
}

// Sixteen bytes compared at once: most of a stream is plain text, and long
// runs of it are then copied whole.
typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));

bool HasEditingCharacter(const std::uint8_t* sixteen) {
  Bytes16 block;
  std::memcpy(&block, sixteen, sizeof block);
  auto found = (block == kBackspace) | (block == kCarriageReturn) | (block == kCtrlP);
  std::uint64_t halves[2];
  std::memcpy(halves, &found, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// The position of the first editing character at or after from, or count.
std::size_t NextEditingCharacter(const std::uint8_t* stream, std::size_t from, std::size_t count) {
  while (from + sizeof(Bytes16) <= count && !HasEditingCharacter(stream + from)) {
    from += sizeof(Bytes16);
  }
  while (from < count && !IsEditingCharacter(stream[from])) ++from;
  return from;
}

}  // namespace

void CleanStream(StreamBuffer& stream, std::size_t& length) {
  StreamBuffer& work = log_state.WorkBuffer;
  const std::size_t count = std::min(length, stream.size());
  // Every character gives at most two, so the work buffer has room for all;
  // emptied first, growing it copies nothing.
  work.clear();
  work.resize(2 * count);
  const std::uint8_t* raw = stream.data();
  std::size_t i = 0, j = 0;
  while (i < count) {
    const std::size_t run_end = NextEditingCharacter(raw, i, count);
    if (run_end > i) std::memcpy(work.data() + j, raw + i, run_end - i);
    j += run_end - i;
    if (run_end == count) break;
    i = run_end + 1;
    // A Backspace takes back the last cleaned character, if there is one;
    // a carriage return or Ctrl-P is written as CR LF.
    if (raw[run_end] == kBackspace) {
      if (j > 0) --j;
    } else {
      work[j++] = kCarriageReturn;
      work[j++] = kLineFeed;
    }
  }
  work.resize(j);
  // The cleaned characters become the stream; exchanging the buffers gives
  // the same contents as copying them back, without a second copy of a long
  // stream, and leaves the raw buffer to be reused by the next cleaning.
  stream.swap(work);
  length = stream.size();
}
