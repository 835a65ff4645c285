#pragma once
// Call stacks as text and the report written when the process dies of a
// fatal signal. Any thread.

#include <cstddef>

// Writes the calling thread's call stack into out, one frame per line
// (module, symbol when known, address), zero-terminated and cut to size - 1
// characters. Answers the number of characters written.
size_t CaptureStackText(char* out, size_t size);

// The calling thread's return addresses, its caller first, at most max;
// answers how many. Cheap: nothing is looked up until they are formatted.
int CaptureStackFrames(void** frames, int max);
// Frames as text, one a line, zero-terminated and cut to size - 1
// characters; in sanitizer builds with function, file and line.
size_t FormatStackFrames(void* const* frames, int count, char* out, size_t size);

// Arms the handlers of SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT: each
// writes "Fatal signal N (name)" and the call stack to reportPath (through a
// temporary file renamed over it, so a reader never sees half a report) and
// then lets the signal end the process as it would have. False when the path
// does not fit or a handler cannot be set.
bool InstallFatalSignalReport(const char* reportPath);

// Gives the calling thread a stack of its own for the handlers, so that a
// thread that overflows its stack still leaves a report. Each thread calls
// it once; the main thread gets one from InstallFatalSignalReport.
void PrepareThreadForFatalSignalReport();

// The folder of the running executable with a trailing '/'; false when it
// cannot be found or does not fit.
bool GetExecutableDirectory(char* out, size_t size);
