// The printer device: "LPT1".."LPT3" and "PRN" are the system print spooler.
//
// The printout is handed to `lp -s`, or to the shell command in the
// environment variable LOGPRINT_PRINTER when it is set, on its standard input.
#pragma once

#include "dos.h"

// printer_device.cpp
// Starts the spooler with a pipe to its standard input (file.fd, file.spooler_pid).
// A command that cannot be started leaves a DOS code pending and writes one
// line on standard error naming the command.
void OpenPrinter(TextFile& file);
// Closes the pipe and waits for the spooler; a command that fails leaves a
// DOS code pending and writes one line on standard error naming the command.
void ClosePrinter(TextFile& file);
// The command the printout is handed to.
std::string PrinterCommand();
