#pragma once
// The core's 8-bit string helpers that every label builder uses, and its
// name look-ups: the 2777 name numbers that map the core's names to entries
// of a chart's text table, class names and attribute value names.
//
// Buffers handed to the bounded routines hold at least 256 bytes: no text
// they make passes 255 characters. Plain functions over caller data and
// constant tables; any thread.

#include <cstdint>

#include "chartlib/core/NavTextTable.h"

namespace Orvane {

inline constexpr int32_t kNavNameNumbers = 2777;
inline constexpr int32_t kNavTextMax = 255;
// Value names from this name number on live kNavValueNameShift entries
// further on in a chart's text table.
inline constexpr int32_t kNavValueNamesMoved = 1201, kNavValueNameShift = 1400;

// The text-table entry of name number n (0 for n outside the table).
int32_t NavCoreNameEntry(int32_t n);
// The text of name number n into buffer (length in, count out).
uint32_t NavCoreNameText(const NavTextTable& table, int32_t n, char* buffer, int32_t& length);
// The name number of a feature class's name; 0 where the class has none.
int32_t NavCoreClassNameNumber(int32_t featureClass);
// The class's long name; classes without one give built-in text 2, "Unknown".
uint32_t NavCoreClassLongName(const NavTextTable& table, int32_t featureClass, char* buffer, int32_t& length);
// The value name's name number: 0 (none) unless the attribute is an
// enumeration or a list with a first value name, and v is not 0.
int32_t NavCoreValueNameNumber(int32_t code, int32_t value);
// The value name's text; false (buffer untouched) when there is none.
bool NavCoreValueName(const NavTextTable& table, int32_t code, int32_t value, char* buffer, int32_t& length);
// n above 8: the chart text n; else name n and kNavBuiltInText.
uint32_t NavCoreSpecialText(const NavTextTable& table, int32_t n, char* buffer, int32_t& length);

void NavTextUpperChar(char* c);
void NavTextLowerChar(char* c);
void NavTextUpperPath(char* text);  // also "\" to "/"
// Copies at most 255 characters and terminates; the new length.
int32_t NavTextCopy(char* buffer, const char* text);
// Appends while the whole stays within 255 characters; a buffer already
// longer is left alone. The length.
int32_t NavTextAppend(char* buffer, const char* text);
// Appends fill characters up to `target` characters, never past `most` nor
// 255; how many were added.
int32_t NavTextPad(char* buffer, int32_t target, char fill, int32_t most);
// Bases 2, 10 and 16 (lower-case digits); a sign only in base 10. Other
// bases give an empty text. buffer holds 34 bytes at least.
char* NavIntegerText(int32_t value, char* buffer, int32_t base);

}  // namespace Orvane
