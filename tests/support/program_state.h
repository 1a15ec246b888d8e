// Every program-wide state back to how a program starts, so that a test or a
// fuzz input never sees what an earlier one left.
#pragma once

#include "headless_display.h"

// The editor, the log printer, the pop-up stack, the DOS services, the I/O
// error reporter, the console with its break flags and the terminal-restore
// record.
void ResetProgramState();
// ResetProgramState, then console start on the display.
void StartHeadlessConsole(HeadlessDisplay& display);
