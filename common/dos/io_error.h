// Turns the pending I/O result into a flag and a short message in words.
#pragma once

#include <cstdint>
#include <string_view>

#include "bounded_string.h"

struct IoErrorState {
  std::int16_t IoResultCode = 0;
  bool IoErrorFlag = false;
  BoundedString<30> IoErrorMessage = "none";
  BoundedString<5> IoErrorNumberText;
};
extern IoErrorState io_errors;

// io_error.cpp
// Takes the pending code (LastIoResult) and describes it; call right after
// the one file operation it reports on.
void ReportIoError();
