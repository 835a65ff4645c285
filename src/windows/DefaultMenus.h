/*
 * Gives the default menus and page layouts as compile-time tables of numbers, with the rules that
 * fit them to a unit. A page holds entries and an entry holds windows, in fixed arrays with a
 * count beside them, so a reader has to stop at the count and not at the array's end. The builders
 * in default_pages fill in an entry's window count and the pane rectangles, which divide an area
 * of 800 by 480. tUnitTraits carries what is known of the unit, and the two functions at the end
 * use it to choose the hidden entries and the starting mode.
 */
#pragma once
// The window factory's default menus and default pages, which StoreDefaultMenus
// writes into data storage's mode tree: mode 0 holds the menus (entry = menu
// number, each item a window {4, item id}); the page modes hold the default
// page layouts of group-0 windows.
//
// Constant tables; no state.

#include <cstdint>

#include "storage/values/DataIdent.h"

inline constexpr int32_t kMenuMode = 0;
inline constexpr int32_t kMenuLineGroup = 4;
// Item ids need not be unique within a menu: menu 2 holds this one three times. The rows below
// write it as a plain 35, so a change here must be made there too.
inline constexpr int32_t kMenuSeparatorItem = 35;
// Both the table's size and the threshold in StoreDefaultMenus, which rewrites the menus when
// fewer than this many are stored. Raising it therefore makes a unit that holds 24 menus store
// them all again.
inline constexpr int32_t kDefaultMenuCount = 24;
// This mode has no row in kDefaultPages. StoreDefaultMenus deletes it and builds its single
// full-screen window on each run.
inline constexpr int32_t kFactoryTestMode = 14;
// The data type of the steer data panel's source.
inline constexpr int16_t kSteerPanelDataType = 11;

// ItemCount must match the filled part of Items. Too small a count drops the last items, and too
// large a one stores lines for item 0. Menu 2 already uses all twelve places.
struct tDefaultMenu {
  int16_t Menu;
  int16_t ItemCount;
  int16_t Items[12];
};

// Rows are stored in this order, which is not that of the menu numbers: 7 comes before 6, and 8, 9
// and 20 do not occur. A number must not appear twice, because StoreDefaultMenus deletes an entry
// before filling it and the later row would replace the earlier one.
inline constexpr tDefaultMenu kDefaultMenus[kDefaultMenuCount] = {
    {1, 9, {3, 2018, 2019, 10304, 39, 40, 52, 53, 41}},
    {2, 12, {5, 15, 35, 2001, 35, 2009, 2002, 35, 42, 2, 6, 1}},
    {4, 7, {10317, 10316, 35, 10319, 10320, 35, 10321}},
    {5, 9, {10314, 10315, 35, 10322, 10323, 35, 10324, 10326, 10327}},
    {7, 6, {10342, 35, 10313, 10336, 35, 10341}},
    {6, 6, {10313, 10336, 35, 10340, 35, 10341}},
    {12, 2, {10332, 10331}},
    {13, 10, {2032, 2033, 35, 2034, 2005, 35, 2035, 2036, 2037, 2016}},
    {10, 2, {2003, 2014}},
    {14, 5, {2038, 2039, 35, 2030, 2031}},
    {15, 2, {2021, 2022}},
    {16, 2, {2024, 2025}},
    {17, 2, {2027, 2028}},
    {25, 2, {2058, 2059}},
    {22, 1, {2042}},
    {23, 3, {2051, 2052, 2053}},
    {24, 3, {2054, 2055, 2056}},
    {11, 2, {37, 7}},
    {3, 5, {2020, 2023, 2026, 10330, 10333}},
    {18, 6, {45, 46, 48, 49, 51, 2061}},
    {19, 2, {43, 44}},
    {21, 2, {2040, 2041}},
    {26, 3, {2008, 2029, 2001}},
    {27, 2, {56, 57}},
};

// When a default page's mode is offered.
enum ePageAvailability : uint8_t {
  kWithChart = 0,
  kWithSonar = 1,
  // StoreDefaultMenus leaves such a page as it is when its mode already has entries and its stored
  // name equals the phrase in the current language. A language change that alters the name thus
  // rewrites it.
  kInBurnInMode = 2,  // the test pages' mode, which has no flag of its own
};

// Width and Height are sizes, not far corners: a window at X 650 with width 150 ends where the 800
// pixel area ends.
struct tDefaultWindow {
  int16_t Id;
  int16_t X, Y, Width, Height;
  int16_t DataType;  // kNoDataType: none
};

// Entry is the key in storage, and the rows of a page need not be sorted by it: mode 11 lists
// entry 5 before entry 4. Windows past WindowCount stay zero and are not stored.
struct tDefaultEntry {
  int16_t Entry;
  int16_t NamePhrase;
  int16_t Type;
  int16_t WindowCount;
  tDefaultWindow Windows[3];
};

// When the unit lacks what Availability asks for, StoreDefaultMenus still stores the mode's name
// and value but writes none of the entries.
struct tDefaultPage {
  int16_t Mode;
  int16_t NamePhrase;
  int16_t Value;
  ePageAvailability Availability;
  int16_t EntryCount;
  tDefaultEntry Entries[6];
};

namespace default_pages {
constexpr int16_t N = int16_t(kNoDataType);
// Helpers for the rows of two and three windows.
constexpr tDefaultEntry Two(int16_t entry, int16_t name, int16_t type, tDefaultWindow a, tDefaultWindow b) {
  // The count is set together with the windows it counts. The empty third window only fills the
  // array.
  return {entry, name, type, 2, {a, b, {}}};
}
constexpr tDefaultEntry Three(int16_t entry, int16_t name, int16_t type, tDefaultWindow a, tDefaultWindow b,
                              tDefaultWindow c) {
  return {entry, name, type, 3, {a, b, c}};
}
constexpr tDefaultEntry One(int16_t entry, int16_t name, int16_t type, tDefaultWindow a) {
  return {entry, name, type, 1, {a, {}, {}}};
}
// A chart beside or above a sonar pane.
constexpr tDefaultWindow ChartLeft{3002, 0, 0, 480, 480, N};
// Its height of 240 ends where BottomPane begins, so the two must change together.
constexpr tDefaultWindow ChartTop{3002, 0, 0, 800, 240, N};
// Starts at 480, the width of ChartLeft, and 480 + 320 fills the 800 pixels.
constexpr tDefaultWindow RightPane(int16_t id) { return {id, 480, 0, 320, 480, N}; }
constexpr tDefaultWindow BottomPane(int16_t id) { return {id, 0, 240, 800, 240, N}; }
constexpr tDefaultWindow LeftHalf(int16_t id) { return {id, 0, 0, 400, 480, N}; }
constexpr tDefaultWindow RightHalf(int16_t id) { return {id, 400, 0, 400, 480, N}; }
constexpr tDefaultWindow TopHalf(int16_t id) { return {id, 0, 0, 800, 240, N}; }
constexpr tDefaultWindow ThreeLeft{3002, 0, 0, 268, 480, N};
// 800 does not divide by three, so the left pane takes 268 and the other two 266 each: 268 + 266 =
// 534, where ThreeRight starts, and 534 + 266 = 800.
constexpr tDefaultWindow ThreeMiddle(int16_t id) { return {id, 268, 0, 266, 480, N}; }
constexpr tDefaultWindow ThreeRight(int16_t id) { return {id, 534, 0, 266, 480, N}; }
// Mode 10: a large chart beside two stacked panes (the upper and the lower
// right quarter), so that no pane lies on another.
constexpr tDefaultWindow StackedUpper(int16_t id) { return {id, 480, 0, 320, 240, N}; }
constexpr tDefaultWindow StackedLower(int16_t id) { return {id, 480, 240, 320, 240, N}; }
constexpr tDefaultWindow Full(int16_t id) { return {id, 0, 0, 800, 480, N}; }
}  // namespace default_pages

// Must equal the number of rows below. A larger count still compiles, but leaves zeroed pages
// whose mode is 0, and that is the mode of the menus.
inline constexpr int32_t kDefaultPageCount = 13;

// DefaultEntryHidden tests mode and entry numbers literally, so renumbering a row can change what
// is hidden. In mode 3, for example, entry 5 is hidden when Brand is not 0, and entry 2 when
// ColourClass is below 2 and the second sonar feature is present.
inline constexpr tDefaultPage kDefaultPages[kDefaultPageCount] = {
    {13,
     1391,
     10,
     kWithChart,
     1,
     {default_pages::Two(0, 1391, 10, {3005, 0, 0, 650, 480, int16_t(kNoDataType)},
                         {3010, 650, 0, 150, 480, kSteerPanelDataType})}},
    {5,
     1393,
     20,
     kWithSonar,
     3,
     {default_pages::Two(0, 1393, 30, default_pages::ChartLeft, default_pages::RightPane(1000)),
      default_pages::Two(1, 1393, 31, default_pages::ChartLeft, default_pages::RightPane(1004)),
      default_pages::Two(2, 1393, 32, default_pages::ChartLeft, default_pages::RightPane(1003))}},
    {6,
     1393,
     22,
     kWithSonar,
     3,
     {default_pages::Two(0, 1393, 30, default_pages::ChartTop, default_pages::BottomPane(1000)),
      default_pages::Two(1, 1393, 31, default_pages::ChartTop, default_pages::BottomPane(1004)),
      default_pages::Two(2, 1393, 32, default_pages::ChartTop, default_pages::BottomPane(1003))}},
    {7,
     1393,
     24,
     kWithSonar,
     2,
     {default_pages::Two(0, 1393, 30, default_pages::ChartLeft, default_pages::RightPane(1008)),
      default_pages::Two(1, 1393, 32, default_pages::ChartLeft, default_pages::RightPane(1010))}},
    {8,
     1393,
     26,
     kWithSonar,
     2,
     {default_pages::Two(0, 1393, 30, default_pages::ChartTop, default_pages::BottomPane(1008)),
      default_pages::Two(1, 1393, 32, default_pages::ChartTop, default_pages::BottomPane(1010))}},
    {11,
     1393,
     28,
     kWithSonar,
     6,
     {default_pages::Two(0, 1393, 30, default_pages::LeftHalf(1000), default_pages::RightHalf(1008)),
      default_pages::Two(1, 1393, 32, default_pages::LeftHalf(1000), default_pages::RightHalf(1010)),
      default_pages::Two(2, 1393, 34, default_pages::LeftHalf(1003), default_pages::RightHalf(1008)),
      default_pages::Two(3, 1393, 36, default_pages::LeftHalf(1003), default_pages::RightHalf(1010)),
      default_pages::Two(5, 1393, 38, default_pages::LeftHalf(1004), default_pages::RightHalf(1008)),
      default_pages::Two(4, 1393, 40, default_pages::LeftHalf(1004), default_pages::RightHalf(1010))}},
    {12,
     1393,
     30,
     kWithSonar,
     6,
     {default_pages::Two(0, 1393, 30, default_pages::TopHalf(1000), default_pages::BottomPane(1008)),
      default_pages::Two(1, 1393, 32, default_pages::TopHalf(1000), default_pages::BottomPane(1010)),
      default_pages::Two(2, 1393, 34, default_pages::TopHalf(1003), default_pages::BottomPane(1008)),
      default_pages::Two(3, 1393, 36, default_pages::TopHalf(1003), default_pages::BottomPane(1010)),
      default_pages::Two(4, 1393, 38, default_pages::TopHalf(1004), default_pages::BottomPane(1008)),
      default_pages::Two(5, 1393, 40, default_pages::TopHalf(1004), default_pages::BottomPane(1010))}},
    {9,
     1393,
     32,
     kWithSonar,
     6,
     {default_pages::Three(0, 1393, 30, default_pages::ThreeLeft, default_pages::ThreeMiddle(1000),
                           default_pages::ThreeRight(1008)),
      default_pages::Three(1, 1393, 32, default_pages::ThreeLeft, default_pages::ThreeMiddle(1000),
                           default_pages::ThreeRight(1010)),
      default_pages::Three(2, 1393, 34, default_pages::ThreeLeft, default_pages::ThreeMiddle(1003),
                           default_pages::ThreeRight(1008)),
      default_pages::Three(3, 1393, 36, default_pages::ThreeLeft, default_pages::ThreeMiddle(1003),
                           default_pages::ThreeRight(1010)),
      default_pages::Three(4, 1393, 38, default_pages::ThreeLeft, default_pages::ThreeMiddle(1004),
                           default_pages::ThreeRight(1008)),
      default_pages::Three(5, 1393, 40, default_pages::ThreeLeft, default_pages::ThreeMiddle(1004),
                           default_pages::ThreeRight(1010))}},
    {10,
     1393,
     34,
     kWithSonar,
     6,
     {default_pages::Three(0, 1393, 30, default_pages::ChartLeft, default_pages::StackedUpper(1000),
                           default_pages::StackedLower(1008)),
      default_pages::Three(1, 1393, 32, default_pages::ChartLeft, default_pages::StackedUpper(1000),
                           default_pages::StackedLower(1010)),
      default_pages::Three(2, 1393, 34, default_pages::ChartLeft, default_pages::StackedUpper(1003),
                           default_pages::StackedLower(1008)),
      default_pages::Three(3, 1393, 36, default_pages::ChartLeft, default_pages::StackedUpper(1003),
                           default_pages::StackedLower(1010)),
      default_pages::Three(4, 1393, 38, default_pages::ChartLeft, default_pages::StackedUpper(1004),
                           default_pages::StackedLower(1008)),
      default_pages::Three(5, 1393, 40, default_pages::ChartLeft, default_pages::StackedUpper(1004),
                           default_pages::StackedLower(1010))}},
    {3,
     1394,
     40,
     kWithSonar,
     5,
     {default_pages::One(0, 1388, 10, default_pages::Full(1001)),
      default_pages::One(2, 1389, 20, default_pages::Full(1004)),
      default_pages::One(1, 211, 30, default_pages::Full(1003)),
      default_pages::Two(5, 1390, 40, default_pages::LeftHalf(1005), default_pages::RightHalf(1000)),
      default_pages::One(8, 212, 80, default_pages::Full(4))}},
    {4,
     1394,
     45,
     kWithSonar,
     2,
     {default_pages::One(0, 211, 50, default_pages::Full(1009)),
      default_pages::One(1, 211, 60, default_pages::Full(1010))}},
    {2, 1395, 50, kWithChart, 1, {default_pages::One(0, 1392, 10, default_pages::Full(3002))}},
    {1,
     751,
     60,
     kInBurnInMode,
     2,
     {default_pages::One(3, 231, 30, default_pages::Full(3)),
      default_pages::One(2, 212, 40, default_pages::Full(4))}},
};

// What of the unit's model row the default pages depend on.
struct tUnitTraits {
  // Without it the pages marked kWithSonar get no entries, and DefaultEntryHidden also hides entry
  // 1 of mode 13 and all of modes 5 to 10.
  bool Sonar = false;
  bool Chart = false;
  int32_t ColourClass = 0;  // 1 monochrome, 2 colour, 5 imaging
  bool SecondSonarFeature = false;
  // Any value but 0 hides entries 5 and 6 of modes 3 and 4.
  int32_t Brand = 0;
  static tUnitTraits OfProduct();
};

// Whether a default entry is stored without its name and type (so the page
// catalogue leaves it out) on such a unit.
bool DefaultEntryHidden(int32_t mode, int32_t entry, bool burnIn, const tUnitTraits& unit);
// The page mode a unit starts in when no current mode is stored.
int32_t DefaultCurrentMode(const tUnitTraits& unit, bool sonarFirst);
