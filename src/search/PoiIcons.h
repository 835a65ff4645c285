#pragma once
// The icon of a POI's symbol text. LEAST VERSION until the data search
// keeps its icon-name table here: no name is known, so every text answers
// "no symbol" (20000).
//
// Thread ownership: none; callable from any task.

#include <cstdint>

class tString;

// The icon id of the first icon-name table entry found in the lower-cased
// text; 20000 when none.
int32_t IconForTypeText(const tString& text);
