// The DOS result codes and the run-time error codes, the one place they are
// written: the DOS services leave them, the console and the program's entry
// stop with them, and the reports name them.
#pragma once

namespace dos_code {
// The DOS error codes of the file functions.
inline constexpr int kFileNotFound = 2, kPathNotFound = 3, kTooManyOpenFiles = 4, kAccessDenied = 5,
                     kInvalidHandle = 6, kInvalidDrive = 15, kNoMoreFiles = 18;
// The codes the file services give for their own failures.
inline constexpr int kDiskReadError = 100, kDiskWriteError = 101, kFileNotAssigned = 102,
                     kFileNotOpen = 103, kNotOpenForInput = 104, kNotOpenForOutput = 105;
// The run-time error of a program that ran out of memory.
inline constexpr int kOutOfMemory = 203;
}  // namespace dos_code
