/*
 * Reads one atomic flag, false until a test sets it, traces the answer and returns it; neither
 * argument is looked at.
 */
#include "chartlib/OrvaneCardKind.h"

#include <atomic>

#include "kernel/Trace.h"

namespace {

std::atomic<bool> mixedCardForTest{false};

}  // namespace

bool ReportOrvaneCardKind(tInterfaceFlash&, int16_t) {
  const bool mixed = mixedCardForTest.load();
  DebugPrint("%s\n", mixed ? "Mixed Orvane uSD Found" : "Normal Orvane uSD Found");
  return mixed;
}

void SetOrvaneCardKindForTest(bool mixed) { mixedCardForTest.store(mixed); }
