// PrintLog: the printout of both streams, each under its own header, from
// the buffers of one run.
#include <string>

#include "logprint.h"

namespace {

constexpr std::string_view kLogTitle = "     D o o d l i x     L o g     F i l e     ";
// The section titles stand 35 blanks in from the left edge of the paper.
constexpr std::string_view kLocalTitle = "                                   L O C A L\r\n";
constexpr std::string_view kRemoteTitle = "                                   R E M O T E\r\n";
constexpr std::string_view kLineEnd = "\r\n";
// Rows 3 and 4 of a section: a carriage return, then a line feed, each
// followed by CR LF.
constexpr std::string_view kTitleEndRows = "\r\r\n\n\r\n";
constexpr std::string_view kFormFeedRow = "\f\r\n";

void PrintHeader(Printout& printout, const DateTime& time, std::string_view title) {
  // The seconds are never printed.
  AppendPrintout(printout,
                 "Time: " + std::to_string(time.Hour) + ":" + std::to_string(time.Minute));
  AppendPrintout(printout, kLogTitle);
  AppendPrintout(printout, "Date: " + std::to_string(time.Month) + "/" + std::to_string(time.Day) +
                               "/" + std::to_string(time.Year) + std::string(kLineEnd));
  AppendPrintout(printout, title);
  AppendPrintout(printout, kTitleEndRows);
}

void BeforePass(LogPass pass) {
  if (log_state.before_pass != nullptr) log_state.before_pass(pass);
}

void PrintSection(PrintRun& run, const DateTime& time, std::string_view title, bool remote) {
  PrintHeader(run.printout, time, title);
  BeforePass(remote ? LogPass::kRemoteSide : LogPass::kLocalSide);
  PrintSide(run, remote);
  AppendPrintout(run.printout, kFormFeedRow);
}

void PrintSections(PrintRun& run, const RunThreads& threads) {
  StartPrintout(run.printout, threads, run.input.size);
  const DateTime time = UnpackTimeStamp(log_state.LogTime);
  PrintSection(run, time, kLocalTitle, false);
  PrintSection(run, time, kRemoteTitle, true);
  FinishPrintout(run.printout);
}

}  // namespace

void PrintLog() {
  // A stop on the way leaves the old printout as it was, once the run's
  // threads have ended.
  const ReplacementGuard output(log_state.output_replacement);
  PrintRun run;
  PrepareLogInput(run.input);
  const RunThreads threads = RunThreadsFor(run.input.size);
  StartBlockPasses(run.passes, threads.pass_workers, run.input.size);
  BeforePass(LogPass::kBackspaceReach);
  MeasureBackspaceReach(run);
  // A read failure left pending while the log was read stops the program
  // here, before the output is opened: nothing is emptied and no print job
  // is started for a log that could not be read.
  StopOnIoError();
  OpenOutput();
  try {
    PrintSections(run, threads);
  } catch (...) {
    // The writer's thread ends first: then nothing writes to the output
    // while it is abandoned. Into a file or a pipe, what the run had handed
    // on is written, as a run without the thread writes it; a printer
    // command is ended, so that it never takes a partial job as whole.
    StopPrintoutWriter(run.printout.writer, !log_state.OutputFile.device->runs_command);
    AbandonOutput();
    throw;
  }
  CloseOutput();
  StopOnIoError();
}
