/*
 * Keeps one process-wide flag, true at first, that tasks share without the plotter lock.
 */
#include "plotter/PackagePlotter.h"

#include <atomic>

namespace {
std::atomic<bool> DataOverlaysShown{true};
}  // namespace

bool ReadDataOverlaysShown() { return DataOverlaysShown.load(); }
void WriteDataOverlaysShown(bool shown) { DataOverlaysShown.store(shown); }
