#pragma once
// Collation: two weight tables that order Latin, Greek and Cyrillic names
// ignoring case, the searches built on them, and the step of the alphabetic
// name-entry field. Table A gives an accented letter its base letter's
// weight; table B orders accented forms just after their base letter. Only
// U+0001..U+04FF have weights; every other unit weighs 0.
//
// The tables are read-only and the operations keep no state. The string
// comparisons themselves are tString::Compare, CompareStrict,
// CompareSkippingBlanks and CompareNatural.

#include <cstdint>

#include "kernel/String.h"

// Weight of a unit (storage order).
uint16_t CollationWeightA(tUnit unit);
uint16_t CollationWeightB(tUnit unit);

// The unit with the next larger (smaller) table A weight; the lowest unit on
// equal weights. The unit itself when there is none.
tUnit NextCollationUnit(tUnit unit);
tUnit PrevCollationUnit(tUnit unit);

// Up to n bytes of two 8-bit texts by table B; a shorter text sorts first
// when fewer than n bytes were compared. -1, 0, 1.
int32_t CompareCStringsByCollation(const char* a, const char* b, int32_t n);

// A sorted-list record.
struct tTextRecord {
  tString First;
  tString Second;
  int32_t Value = 0;
};

// Entry index of a sorted list into text; the caller's list is in ascending
// collation order.
using tSortedListFetch = void (*)(void* context, int32_t index, tString& text);

// Finds the neighbours of key in a sorted list of count entries: the last
// entry that sorts before the key over the shorter length, and the entry
// after it. An entry equal to the key is reported in both outputs. Without
// wrap a missing neighbour has index -1 and an empty text; with wrap the
// search goes round the list's ends.
void FindInSortedList(const tString& key, int32_t count, bool wrap, void* context, tSortedListFetch fetch,
                      int32_t& foundIndex, tString& textBefore, int32_t& foundIndex2, tString& textAfter,
                      bool strict);

// One step (direction > 0 up, else down) of the character at cursor of an
// alphabetic name-entry field over a sorted list; returns the index of the
// entry to show, or defaultIndex when no entry fits the text before the
// cursor. A zero unit is appended to text when the cursor stands at its end.
int32_t StepAlphabeticSearchChar(int32_t direction, int32_t entryCount, int32_t defaultIndex, tString& text,
                                 int32_t cursor, void* context, tSortedListFetch fetch, bool strict);
