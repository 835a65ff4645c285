#pragma once
// The icon of a type text: the waypoint symbol named by the first entry of
// the icon-name table found anywhere in the lower-cased text. The GPX and
// LOC import and the POI text files use it for their type and symbol texts.
//
// Thread ownership: none; callable from any task.

#include <cstdint>

class tString;

// The answer when no name of the table is in the text.
inline constexpr int32_t kNoIconForType = 20000;

// The icon id of the first table entry, in table order, whose name occurs
// in the lower-cased text; 20000 when none.
int32_t IconForTypeText(const tString& text);
