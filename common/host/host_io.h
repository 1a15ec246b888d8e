// System calls done the way every caller needs them.
#pragma once

#include <cerrno>
#include <string_view>

// host_io.cpp
// Writes every byte, writing again after a signal and after a short write.
// False when the host refused, with errno telling why; async-signal-safe.
bool WriteEveryByte(int fd, std::string_view bytes);

// A system call made again for as long as a signal interrupts it (EINTR);
// gives what the last attempt gave, errno telling why it failed.
template <class Call>
auto RetryingOnInterrupt(Call call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}
