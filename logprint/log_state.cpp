// The log printer's program state: the log, its time stamp, the output and
// how the printer goes through the log.
#include "logprint.h"

LogState log_state;
