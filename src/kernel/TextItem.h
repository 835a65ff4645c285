#pragma once
// The list item of many tables: a number and its text.

#include <cstdint>

#include "kernel/String.h"

struct tTextItem {
  int32_t Number = 0;
  tString Text;
};
