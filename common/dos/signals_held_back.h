// Holding the signals back around a step that a handler must see whole.
#pragma once

#include <signal.h>

// Every signal that can be held back waits for the guard's end, so that a
// handler never finds a step half done: a temporary file created but not yet
// recorded, a printer command started but not yet in the printer jobs.
class SignalsHeldBack {
 public:
  SignalsHeldBack() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old_mask_);
  }
  ~SignalsHeldBack() { sigprocmask(SIG_SETMASK, &old_mask_, nullptr); }
  // The mask the guard found, for a child started meanwhile.
  const sigset_t& old_mask() const { return old_mask_; }
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

 private:
  sigset_t old_mask_{};
};
