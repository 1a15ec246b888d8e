// CleanStream: applies the log's editing characters to one stream.
#include <algorithm>

#include "logprint/logprint.h"

namespace {

constexpr std::uint8_t kBackspace = 8, kLineFeed = 10, kCarriageReturn = 13, kCtrlP = 16;

}  // namespace

void CleanStream(std::vector<std::uint8_t>& stream, std::size_t& length) {
  std::vector<std::uint8_t>& work = log_state.WorkBuffer;
  const std::size_t count = std::min(length, stream.size());
  work.clear();
  // Every character gives at most two, so the work buffer never grows inside
  // the loop.
  work.reserve(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t c = stream[i] == kCtrlP ? kCarriageReturn : stream[i];
    if (c == kBackspace) {
      if (!work.empty()) work.pop_back();
      continue;
    }
    work.push_back(c);
    if (c == kCarriageReturn) work.push_back(kLineFeed);
  }
  // The cleaned characters become the stream; exchanging the buffers gives
  // the same contents as copying them back, without a second copy of a long
  // stream, and leaves the raw buffer to be reused by the next cleaning.
  stream.swap(work);
  length = stream.size();
}
