// What the parts of a file replacement share and nothing else sees.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>

// No DOS code: the rename cannot keep everything the old file has, so the
// file is written in place instead.
inline constexpr int kWriteInPlace = -1;

// replacement_by_rename.cpp
// A new file of the host path, as a plain create would make it: written under
// a temporary name beside it and renamed to it without replacing anything
// that appeared meanwhile. 0 or the DOS code.
int CreateByRename(const std::string& host_path, std::string_view contents);
// Replaces the file that old_fd reached (old: what fstat said of it) by a
// temporary file renamed over it, with its owner, group, mode and extended
// attributes (ACLs and security labels among them). 0, the DOS code, or
// kWriteInPlace when the rename cannot keep all of that or cannot be made.
int ReplaceByRename(int old_fd, const struct stat& old, std::string_view contents);

// replacement_in_place.cpp
// Overwrites the file old_fd reached; its old bytes are kept until the new
// ones are written and flushed, and put back on any failure. 0 or the DOS code.
int WriteInPlace(int old_fd, const struct stat& old, std::string_view contents);

// replacement_undo.cpp
// What AbandonReplacementOnSignal undoes: the temporary file `name` of the
// directory, or the old bytes of a file written in place (they must stay
// where they are until DisarmUndo).
void ArmTemporaryUndo(int directory_fd, const std::string& name);
void ArmInPlaceUndo(int fd, std::string_view old_bytes);
void DisarmUndo();
// Writes the bytes over the file from its start and cuts it after them,
// then flushes it; async-signal-safe. False when any step failed.
bool OverwriteFile(int fd, const char* bytes, std::size_t size);
