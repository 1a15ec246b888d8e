// What the displays' waits share: the console's Ctrl-Break request ends a
// wait for a key or a pause early; any other signal does not.
#pragma once

#include <csignal>

// Whether the request is set; a display given none never sees one.
bool BreakPending(const volatile std::sig_atomic_t* break_requested);
// Sleeps for the whole time, going on after each signal that cuts the sleep
// short, unless the Ctrl-Break request is then set.
void SleepUnlessBreak(int milliseconds, const volatile std::sig_atomic_t* break_requested);
