#pragma once
// Shared by the data-storage proxy's source files: how an argument is passed
// on to the data-storage object and what a failed call leaves in an output.

#include <cstdint>

#include "kernel/String.h"

namespace datastorage_proxy {

// A 16-bit slot or index passed widened: a negative one must fail the
// unsigned range tests of the object.
inline int32_t AsSlot(int32_t value) { return static_cast<uint16_t>(value); }

// The result, after writing the failure value to the output when it is not 0.
template <class T>
int32_t Failing(int32_t result, T& out, T failure) {
  if (result != 0) out = failure;
  return result;
}

// The result, after emptying the text when it is not 0.
inline int32_t FailingText(int32_t result, tString& text) {
  if (result != 0) text.Clear();
  return result;
}

}  // namespace datastorage_proxy
