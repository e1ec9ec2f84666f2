#pragma once

// The signals that ask a run without a window to stop: SIGINT (Ctrl+C on the terminal), SIGTERM
// and SIGHUP (the terminal went away). Once installed, their handler only notes the signal. The
// run looks at it at every step, frame and row, finishes its output where that leaves a whole
// file (a CSV ends on a complete row; a video is not made, and its target is left as it was),
// and ends with status 128 + the signal, as a shell reports a process that the signal ended.
// The writes and waits of sortie/ that could block for long look at it too.

// Installs the handler of the three signals, without SA_RESTART: a write to a pipe or a wait
// for the encoder that blocks returns EINTR, and its loop sees the signal at once.
void installeInterruption();

// 0 while none of the three signals has come; then the first that came.
int signalRecu();

// "SIGINT", "SIGTERM" or "SIGHUP": the names users type, the same in every language.
const char* nomSignal(int signal);
