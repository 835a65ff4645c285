#pragma once
// Trace lines of the data-storage package. They go to the firmware's trace
// and, while a test listens, to its sink as well, so that the lines the store
// writes on retries, scans and compaction can be checked.

#include <string>
#include <vector>

void StoreTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Test hook: every line traced while listening is kept here.
void StoreTraceListen(std::vector<std::string>* sink);
