// What the text-file services' files share and nothing else sees.
#pragma once

#include <string>
#include <string_view>

#include "dos.h"

// pipe_writes.cpp
// Writes every byte; a reader that has gone away makes it fail (EPIPE)
// instead of killing the program with SIGPIPE.
bool WriteAll(int fd, std::string_view bytes);

// text_file.cpp
void MarkClosed(TextFile& file);
void MarkOpen(TextFile& file, TextFile::Mode mode, DeviceKind device, int fd);
// Opening an open file closes it first, as DOS did.
void CloseIfOpen(TextFile& file);
// The host path for the file's name; false (code left) when it has none.
bool FileHostPath(const TextFile& file, std::string& path);
// Hands the buffered output to the host; false when that failed (the bytes are dropped).
bool WriteBuffer(TextFile& file);
