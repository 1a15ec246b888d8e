// The pending I/O result code and the automatic stop on it.
#include "dos.h"
#include "program_stop.h"

DosState dos;

int LastIoResult() {
  int code = dos.PendingIoResult;
  dos.PendingIoResult = 0;
  return code;
}

int PeekIoResult() { return dos.PendingIoResult; }

void ClearIoResult() { dos.PendingIoResult = 0; }

void SetIoResult(int code) {
  if (dos.PendingIoResult == 0) dos.PendingIoResult = code;
}

void StopOnIoError() {
  if (dos.PendingIoResult != 0) StopWithRuntimeError(LastIoResult());
}
