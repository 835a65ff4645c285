#pragma once
// Whether the card holds a mixed Orvane chart set (numbered and named
// charts side by side), which the chart source choices and the chart set-up
// treat apart from a normal card.
//
// LEAST VERSION until the chart set-up is built here: every card reads as
// normal. A test may make it answer for a mixed card.
//
// Any task.

#include <cstdint>

class tInterfaceFlash;

// True for a mixed card; the flash proxy lists the card's fileCount files.
bool ReportOrvaneCardKind(tInterfaceFlash& flash, int16_t fileCount);

// Tests: the answer every later call gives.
void SetOrvaneCardKindForTest(bool mixed);
