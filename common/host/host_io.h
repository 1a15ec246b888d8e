// System calls done the way every caller needs them.
#pragma once

#include <string_view>

// host_io.cpp
// Writes every byte, writing again after a signal and after a short write.
// False when the host refused, with errno telling why; async-signal-safe.
bool WriteEveryByte(int fd, std::string_view bytes);
