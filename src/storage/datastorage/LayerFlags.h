#pragma once
// The chart layer flags are kept by a 32-bit key of each layer's name, not
// by the name: up to three initials in the high half, a checksum of the
// upper-cased name in the low half. Two names with one key are one layer.

#include <cstdint>

class tString;

uint32_t LayerNameKey(const tString& name);
