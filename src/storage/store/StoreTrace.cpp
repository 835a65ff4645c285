/*
 * Formats a trace line once, then passes that text to the outputs.
 */
#include "storage/store/StoreTrace.h"

#include <cstdarg>
#include <cstdio>

#include "kernel/Trace.h"

namespace {
std::vector<std::string>* Listener = nullptr;
}

void StoreTraceListen(std::vector<std::string>* sink) { Listener = sink; }

void StoreTrace(const char* format, ...) {
  char line[500];
  va_list args;
  va_start(args, format);
  // Text past 499 characters is cut.
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (Listener) Listener->emplace_back(line);
  // Goes through %s because the finished text may itself contain percent signs.
  DebugPrint("%s", line);
}
