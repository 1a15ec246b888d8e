// One reset for every global the programs own.
#include "program_state.h"

#include "cfgedit.h"
#include "console.h"
#include "dos.h"
#include "io_error.h"
#include "logprint.h"
#include "popup.h"
#include "printer_device.h"
#include "terminal_display.h"

// Assigns a freshly constructed value to each state global and zeroes both break flags; the
// headless start builds on this.
void ResetProgramState() {
  editor = EditorState{};
  script = ScriptState{};
  log_state = LogState{};
  popups = PopupState{};
  dos = DosState{};
  replacement_undo = ReplacementUndo{};
  emergency_copy = EmergencyCopy{};
  printer_jobs = PrinterJobs{};
  io_errors = IoErrorState{};
  console = ConsoleState{};
  BreakRequested = 0;
  BreakEchoed = 0;
  terminal_restore = TerminalRestoreState{};
}

// The reset has to come first: it replaces console, so after StartConsole it would discard
// anything the start had put there.
void StartHeadlessConsole(HeadlessDisplay& display) {
  ResetProgramState();
  StartConsole(display);
}
