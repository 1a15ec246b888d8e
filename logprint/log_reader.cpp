// ReadLog: splits the connection log into the local and the remote stream.
#include "logprint/logprint.h"

namespace {

// The bytes the log has read ahead and not yet handed out, taken as read.
// AtEndOfFile has just refilled the byte file's buffer if it was empty, so
// this hands out exactly the bytes ReadByte would give one at a time, in the
// same order, and leaves a failed read pending in the same way.
std::pair<const std::uint8_t*, std::size_t> TakeBufferedBytes(ByteFile& log) {
  const std::uint8_t* bytes = log.buffer.data() + log.buffer_pos;
  std::size_t count = log.buffer_end - log.buffer_pos;
  log.buffer_pos = log.buffer_end;
  return {bytes, count};
}

}  // namespace

void SplitLogBytes(const std::uint8_t* bytes, std::size_t count) {
  StreamBuffer& local = log_state.LocalStream;
  StreamBuffer& remote = log_state.RemoteStream;
  // Room for every byte on either side, plus the one byte the loop below
  // writes past the end of each side; the sizes are set right after.
  local.resize(log_state.LocalLength + count + 1);
  remote.resize(log_state.RemoteLength + count + 1);
  std::uint8_t* next_local = local.data() + log_state.LocalLength;
  std::uint8_t* next_remote = remote.data() + log_state.RemoteLength;
  // Bit 7 tells the side, the low seven bits are the character. Each byte is
  // stored on both sides and only the side it belongs to moves on, which
  // keeps the loop free of branches.
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = bytes[i];
    const std::size_t remote_side = byte >> 7;
    *next_local = byte;
    *next_remote = static_cast<std::uint8_t>(byte & 0x7F);
    next_local += remote_side ^ 1;
    next_remote += remote_side;
  }
  log_state.LocalLength = static_cast<std::size_t>(next_local - local.data());
  log_state.RemoteLength = static_cast<std::size_t>(next_remote - remote.data());
  local.resize(log_state.LocalLength);
  remote.resize(log_state.RemoteLength);
}

void ReadLog(ByteFile& log) {
  log_state.LocalStream.clear();
  log_state.RemoteStream.clear();
  log_state.LocalLength = 0;
  log_state.RemoteLength = 0;
  while (!AtEndOfFile(log)) {
    auto [bytes, count] = TakeBufferedBytes(log);
    SplitLogBytes(bytes, count);
  }
  log_state.LogTime = FileTimeStamp(log);
  CloseFile(log);
}
