#pragma once
// Where the running program lives.

#include <string>

// The program's path as it was started: argv0 made absolute against the
// working folder when it names a path (so a model-named link to the one
// binary keeps its own name), else the binary the kernel ran
// (/proc/self/exe). Empty when neither is known.
std::string ExecutablePathFromArgv0(const char* argv0);
