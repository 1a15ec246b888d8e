// ReadLog: splits the connection log into the local and the remote stream.
#include "logprint/logprint.h"

void SplitLogByte(std::uint8_t byte) {
  // Bit 7 tells the side; the character is the low seven bits.
  if (byte >= 128) {
    log_state.RemoteStream.push_back(static_cast<std::uint8_t>(byte - 128));
    ++log_state.RemoteLength;
  } else {
    log_state.LocalStream.push_back(byte);
    ++log_state.LocalLength;
  }
}

void ReadLog(ByteFile& log) {
  log_state.LocalStream.clear();
  log_state.RemoteStream.clear();
  log_state.LocalLength = 0;
  log_state.RemoteLength = 0;
  while (!AtEndOfFile(log)) SplitLogByte(ReadByte(log));
  log_state.LogTime = FileTimeStamp(log);
  CloseFile(log);
}
