#pragma once
// The street index's state names as the chart renderer's line drawer asks
// for them: a road whose name is a state's carries that state's flag word,
// whose bit of value 2 spaces the road's labels out.
//
// Runs in the caller's thread; opens the index file for each call.

#include <cstdint>

class tString;

// The flag word of the state of exactly that name, 0 when the name is
// empty, no state has it or there is no street index.
uint32_t LookUpNamedRecord(const tString& name);
