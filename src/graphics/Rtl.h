#pragma once
// Right-to-left text: the test for Arabic code units and the preparation the
// runtime applies to every text that holds one before it is drawn (Arabic
// contextual forms, lam-alef ligatures and, for display, visual run order).
// Pure functions of their arguments; any task may call them.

#include <cstdint>

#include "kernel/String.h"

// True for U+0600..U+06FF, U+0750..U+077F, U+08A0..U+08FF, U+FB50..U+FDFF and
// U+FE70..U+FEFF. The unit is read as the string stores it.
bool IsRightToLeftCharacter(const tUnit* unit);
bool IsRightToLeftCode(uint16_t code);

// The text with Arabic contextual forms and lam-alef ligatures; unless
// keepLogicalOrder is set also mirrored brackets and the runs of every line
// in visual order. The result's flag word is 2 (prepared). An empty text is
// returned unchanged.
tString ShapeRightToLeftText(const tString& text, bool keepLogicalOrder);
