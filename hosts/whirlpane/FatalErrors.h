// What ends the command when the machine runs short (an address-space limit, too many
// threads): one line that names the cause and exit status 1, from whichever thread it
// happens on, never an abort with a core dump.
#pragma once

#include <string>

// Call first in main: from then on an exception that no one catches is reported so, and
// under an address-space limit a crash too.
void ReportFatalErrors();

// Why memory or threads may have run out, for a message: " (the address space is limited
// to 40 MiB: ulimit -v)", or empty when no limit is set.
const char* AddressSpaceNote();

// For a display that could not be opened, what the process's limits may have to do with it:
// a shortage of file descriptors (an X connection needs some), a small address space; or
// empty.
std::string LimitsNote();
