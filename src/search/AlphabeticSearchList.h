#pragma once
// The alphabetic search list: the named features of one chart category in
// name order, merged over every loaded library (a name found in several
// tables, or many times in one, is one item that counts them), as a window
// of N names around a typed key (request 88) or an existing window moved by
// a number of names (a synchronous call on the caller's thread).
//
// Each request or scroll keeps its cursors for its own run only; the two
// share no state. The opening holds the library lock shared; the cancel
// mark is an atomic written by the requesters.

#include <cstdint>
#include <vector>

#include "kernel/Ref.h"
#include "kernel/String.h"
#include "search/SearchRecords.h"

class tMsgDRGetAlphabeticSearchListAlpha;

// One cursor over one search table.
struct tNameCursor {
  tString Cached;  // the name at Position; empty when not read
  int16_t Library = 0;
  int32_t Format = 0;
  int32_t Walk = 0;
  int32_t Position = 0;  // the cursor's next entry
  int32_t Count = 0;     // the table's entries
  int32_t Steps = 0;     // the entries the current merge step took
};
using tNameCursors = std::vector<tNameCursor>;

// Cursors on every qualifying table at the key: the backward ones at the
// last name before it, the forward ones at the first that does not sort
// before it. False when a cancel came (with cancelCheck).
bool OpenAlphabeticCursors(bool cancelCheck, int32_t listIndex, const tString& key, const tString& category,
                           const tString& subcategory, bool subcategoryFlag, tNameCursors& backward,
                           tNameCursors& forward);
// The next name in direction (+1 later names, -1 earlier) appended to out;
// false when every cursor is exhausted.
bool StepAlphabeticCursors(int32_t direction, tNameCursors& cursors, std::vector<tAlphaSearchItem>& out);

void GetAlphabeticSearchListAlpha(const tMsgDRGetAlphabeticSearchListAlpha& request);

// Moves the window current (count items) by shift names into a fresh out
// array of the same count; moved tells how far it went (fewer at an end).
// Returns 0.
int32_t ScrollAlphabeticSearchList(int32_t listIndex, const tString& category, const tString& subcategory,
                                   bool subcategoryFlag, int16_t count, const tRef<tAlphaSearchItem>& current,
                                   int16_t shift, int16_t& outCount, tRef<tAlphaSearchItem>& out,
                                   int16_t& moved);

// Entries read while the lists were made (tests and the benchmark tell a
// skipped run from an entry-by-entry walk).
int64_t AlphabeticEntryReads();
