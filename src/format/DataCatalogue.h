#pragma once
// The data-type catalogue: one row per data type 0..161 with its unit class,
// its pick-list group and the phrase ids of its names; and the captions,
// groups and pick-list rule built on it. Tables are constant; the caption
// operations run on any task.

#include <cstdint>

#include "storage/values/DataIdent.h"

class tDataValue;
class tString;

struct tDataTypeRow {
  int32_t UnitClass;
  int32_t Group;
  int32_t LongName;  // phrase ids
  int32_t ShortName;
  int32_t Description;
};
extern const tDataTypeRow DataTypeCatalogue[kDataTypeCount];

// Unit class and group of types without a row (163 and anything outside
// 0..161), and the caption phrase they show.
inline constexpr int32_t kNoUnitClass = 30;
inline constexpr int32_t kNoDataGroup = 11;
inline constexpr int32_t kNoDataCaptionPhrase = 177;

int32_t GetDataTypeUnitClass(int32_t dataType);
// 0 and 1 name the two network-instance kinds, 2 everything else.
int32_t GetInstanceKind(const tDataIdent& ident);
// The caption of an item: its own caption (when flagged and not empty), else
// the catalogue name with modifier and instance texts; a speed, temperature,
// pressure, tank or humidity whose modifier names it (over ground, sea, oil)
// has that pair's own long and short phrases, so that each language words
// it naturally, and a number follows its word after a blank ("Speed 1").
tString GetDataCaption(const tDataIdent& ident, const tString& ownCaption, int32_t selector, bool shortForm,
                       bool withoutInstance);
int32_t GetDataGroup(const tDeviceDataIdent& ident);

// The calling page's options of a pick list.
struct tPickListOptions {
  int32_t ListMode = 0;
  bool DateFlag = false;
  bool HideBelow26 = false;  // hides data types below 26
};
bool IsDataTypeSelectable(const tDataIdent& ident, const tPickListOptions& options);
