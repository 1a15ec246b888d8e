// The printer device: "LPT1".."LPT3" and "PRN" are the system print spooler.
//
// The printout is handed to `lp -s`, or to the shell command in the
// environment variable LOGPRINT_PRINTER when it is set, on its standard input.
// A command that cannot be started fails the open, one that fails (or ends
// before it took the whole printout) fails the close: each with a DOS code
// and one line on standard error naming the command.
#pragma once

#include <sys/types.h>

#include <array>
#include <csignal>
#include <string>

#include "dos.h"

// printer_device.cpp
// The printouts under way: each command's process, the leader of a process
// group of its own, for the handlers of the signals that end the program,
// and the pipe the printout goes through. Plain data, so that a handler may
// read it; the handler reads only `process`.
struct PrinterJob {
  volatile std::sig_atomic_t process = 0;  // 0 once the command is reaped
  int fd = -1;                             // the pipe's write end; -1: a free job
  std::string command;
};
// More printouts at once than any program opens; one more fails its open
// with kTooManyOpenFiles.
inline constexpr int kPrinterJobs = 4;
struct PrinterJobs {
  std::array<PrinterJob, kPrinterJobs> jobs;
};
extern PrinterJobs printer_jobs;
// The command the printout is handed to.
std::string PrinterCommand();
// The command's process of a printer file that is open, or -1.
pid_t PrinterProcess(const TextFile& file);
// Ends every printer command still running, and what it started, and reaps
// it: SIGTERM, SIGKILL after half a second. Async-signal-safe, for the one
// path every ending signal takes.
void EndPrintersOnSignal();
// Ends the command of an open printer file the same way and closes its pipe,
// for a program that fails while it prints: the command never sees the
// normal end of a printout cut short, so the spooler never prints it as a
// whole job. Leaves no code; the file's close then has nothing left to do.
void EndPrinterCommand(TextFile& file);
