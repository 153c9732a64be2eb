// The signal state a child of this process starts with. The command blocks SIGINT, SIGTERM and
// SIGHUP in every thread, for the one thread that waits for them, and ignores SIGPIPE and
// SIGXFSZ, so that those failures come back as errors. A child inherits all of that, across
// exec too: a helper that a library starts for us (D-Bus's launcher, say) would be deaf to
// the SIGTERM that should end it, and could outlive its X server.
#pragma once

// Unblocks every signal and puts back the default action of each one ignored. Only
// async-signal-safe calls: for a child between fork and exec.
void ResetSignalsInChild();

// From now on, every child that fork() makes, ours or a library's, starts with
// ResetSignalsInChild done. Call it once, at the start, before any thread is made.
void StartChildrenWithCleanSignals();
