// The sonar pages' layout changes and the window carries between layouts.

#include "groups/SonarLayouts.h"

#include <initializer_list>
#include <vector>

#include "graphics/GlyphSets.h"
#include "kernel/Rect.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/values/DataIdent.h"

namespace {
namespace sonarlayouts {

// The most windows CarryWindowsByPosition will move; a larger layout keeps its own positions.
constexpr int32_t kMaxCarriedWindows = 6;
// Both ends of these ranges belong to the kind. They are compared with the second number of a
// window's id.
constexpr int32_t kConventionalFirst = 1000, kConventionalLast = 1004;
constexpr int32_t kImagingFirst = 1008, kImagingLast = 1010;
constexpr int32_t kSonarChart = 1000, kSplitChart = 1003, kDualChart = 1004;
constexpr int32_t kImagingChart = 1008, kImagingSplitChart = 1010;

struct tLayoutWindow {
  tInt32Pair Id;
  tShortPair Position;
  tShortPair Size;
  tDeviceDataIdent Source;
};

std::vector<tLayoutWindow> ReadWindows(int32_t mode, int32_t layout) {
  tInterfaceDataStorage storage;
  int16_t count = 0;
  storage.GetModeEntryWindowCount(mode, layout, count);
  // A zero or negative count gives an empty list, which the size checks of the carry functions
  // then turn away.
  std::vector<tLayoutWindow> windows(size_t(count > 0 ? count : 0));
  for (int32_t i = 0; i < int32_t(windows.size()); ++i) {
    tLayoutWindow& w = windows[size_t(i)];
    storage.GetModeEntryWindow(mode, layout, i, w.Id, w.Position, w.Size, w.Source);
  }
  return windows;
}

// The entry is stored again with these windows; its name, type, flags and
// focused window stay.
void StoreWindows(int32_t mode, int32_t layout, const std::vector<tLayoutWindow>& windows) {
  tInterfaceDataStorage storage;
  tString name;
  int16_t type = 0;
  uint8_t flag1 = 0, flag2 = 0, flag3 = 0;
  int16_t focus = -1;
  // The entry's properties and focus must be read before DeleteModeEntry, since they are put back
  // from these locals afterwards. The windows are added in the order of the list, so each keeps
  // its place in the entry.
  storage.GetModeEntry(mode, layout, name, type, flag1, flag2, flag3);
  storage.GetModeEntryFocus(mode, layout, focus);
  storage.DeleteModeEntry(mode, layout);
  for (const tLayoutWindow& w : windows) {
    int16_t index = 0;
    storage.AddModeEntryWindow(mode, layout, w.Id, w.Position, w.Size, w.Source, index);
  }
  storage.SetModeEntry(mode, layout, name, type, flag1, flag2, flag3);
  // The focus starts at -1, and a negative value is not written back.
  if (focus >= 0) storage.SetModeEntryFocus(mode, layout, focus);
  storage.SaveModeEntry(mode, layout);
}

// Only the frame moves. The target keeps its own id and data source, so the new layout shows its
// own charts at the places and sizes the user gave the old ones.
void Place(tLayoutWindow& to, const tLayoutWindow& from) {
  to.Position = from.Position;
  to.Size = from.Size;
}

int32_t IndexOf(const std::vector<tLayoutWindow>& windows, int32_t id) {
  for (size_t i = 0; i < windows.size(); ++i)
    if (windows[i].Id.Second == id) return int32_t(i);
  return -1;
}

int32_t FirstOfKind(const std::vector<tLayoutWindow>& windows, int32_t first, int32_t last) {
  for (size_t i = 0; i < windows.size(); ++i)
    if (windows[i].Id.Second >= first && windows[i].Id.Second <= last) return int32_t(i);
  return -1;
}

// Matches one window by id and lets the other follow. Nothing is stored unless both layouts hold
// exactly two windows and both ids are found, so otherwise the new layout stays as it was.
void CarryTwo(int32_t mode, int32_t oldLayout, int32_t newLayout, int32_t from, int32_t to) {
  const std::vector<tLayoutWindow> old = ReadWindows(mode, oldLayout);
  std::vector<tLayoutWindow> next = ReadWindows(mode, newLayout);
  if (old.size() != 2 || next.size() != 2) return;
  const int32_t o = IndexOf(old, from);
  const int32_t n = IndexOf(next, to);
  if (o < 0 || n < 0) return;
  Place(next[size_t(n)], old[size_t(o)]);
  // With two windows, 1 minus an index is the other one: for o = 1 and n = 0, window 0 takes the
  // frame of old window 1, and window 1 that of old window 0.
  Place(next[size_t(1 - n)], old[size_t(1 - o)]);
  StoreWindows(mode, newLayout, next);
}

// Named window to named window, the first window of the other sonar kind
// to its like, the remaining window to the remaining one.
void CarryThree(int32_t mode, int32_t oldLayout, int32_t newLayout, const tLayoutChange& change) {
  const std::vector<tLayoutWindow> old = ReadWindows(mode, oldLayout);
  std::vector<tLayoutWindow> next = ReadWindows(mode, newLayout);
  if (old.size() != 3 || next.size() != 3) return;
  // The named windows are of the kind being changed, so the second pair is sought in the opposite
  // range: conventional ids for an imaging change, imaging ids for a conventional one.
  const int32_t otherFirst = change.Imaging ? kConventionalFirst : kImagingFirst;
  const int32_t otherLast = change.Imaging ? kConventionalLast : kImagingLast;
  const int32_t oNamed = IndexOf(old, change.From), nNamed = IndexOf(next, change.To);
  const int32_t oOther = FirstOfKind(old, otherFirst, otherLast),
                nOther = FirstOfKind(next, otherFirst, otherLast);
  // The named and the other window must differ, or the subtraction below would not give the index
  // of the third.
  if (oNamed < 0 || nNamed < 0 || oOther < 0 || nOther < 0 || oNamed == oOther || nNamed == nOther) return;
  Place(next[size_t(nNamed)], old[size_t(oNamed)]);
  Place(next[size_t(nOther)], old[size_t(oOther)]);
  // The indexes 0, 1 and 2 add up to 3, so taking away the two already used leaves the last: with
  // 0 and 2 used, window 1 remains.
  Place(next[size_t(3 - nNamed - nOther)], old[size_t(3 - oNamed - oOther)]);
  StoreWindows(mode, newLayout, next);
}

bool IsOneOf(int32_t value, std::initializer_list<int32_t> values) {
  for (int32_t v : values)
    if (v == value) return true;
  return false;
}

}  // namespace sonarlayouts
}  // namespace

// Gives the layout to show when dual frequency is switched on or off; a layout with no counterpart
// comes back unchanged. Several layouts share one dual layout, so switching on and off again need
// not return to the start: in mode 9, layout 3 goes to 5, and 5 goes back to 1.
int32_t DualFrequencyLayout(int32_t mode, int32_t layout, bool dual) {
  switch (mode) {
    case 3:
      if (dual) return layout == 0 || layout == 1 ? 2 : layout;
      return layout == 2 ? 0 : layout;
    case 5:
    case 6:
      if (dual) return layout == 0 || layout == 2 ? 1 : layout;
      return layout == 1 ? 0 : layout;
    case 9:
    case 10:
    case 12:
      if (dual) return layout == 1 || layout == 3 ? 5 : layout == 0 || layout == 2 ? 4 : layout;
      return layout == 4 ? 0 : layout == 5 ? 1 : layout;
    case 11:
      // The pairs are crossed in this mode: 0 and 2 go to 5, while 1 and 3 go to 4. This fits
      // IsImagingSplitLayout, which counts 4 and not 5 as split here.
      if (dual) return layout == 0 || layout == 2 ? 5 : layout == 1 || layout == 3 ? 4 : layout;
      return layout == 4 ? 1 : layout == 5 ? 0 : layout;
    default: return layout;
  }
}

// Toggles the split of the conventional sonar chart and names the window whose frame should carry
// over. The result starts as the present layout, so a mode or layout not handled below means no
// change, and CarryWindows then does nothing.
tLayoutChange ConventionalSplitChange(int32_t mode, int32_t layout) {
  using namespace sonarlayouts;
  tLayoutChange change;
  change.Layout = layout;
  switch (mode) {
    case 3: {
      // Layout 5 is treated as layout 0, so 0, 2 and 5 all lead to layout 1.
      const int32_t from = layout == 5 ? 0 : layout;
      if (IsOneOf(from, {0, 2}))
        change.Layout = 1;
      else if (from == 1)
        change.Layout = 0;
      break;
    }
    case 4:
      if (layout == 0 || layout == 1) change.Layout = 1 - layout;
      break;
    case 5:
      // The braces fill Layout, From and To in that order: layout 1 gives {2, 1004, 1003}. The way
      // back from layout 2 leads to 0, whichever of the two it was entered from.
      if (layout == 0 || layout == 1)
        change = {2, layout == 0 ? kSonarChart : kDualChart, kSplitChart};
      else if (layout == 2)
        change = {0, kSplitChart, kSonarChart};
      break;
    case 6:
      if (layout == 0 || layout == 1)
        change.Layout = 2;
      else if (layout == 2)
        change.Layout = 0;
      break;
    case 9:
    case 10: {
      // Both tables are indexed by the present layout, hence the range check before their use.
      // Layout 5 goes to 3 with its dual chart 1004 handing its frame to the split chart 1003. Odd
      // layouts lead to odd ones and even to even, which leaves the imaging split as it was.
      static constexpr int32_t kNext[6] = {2, 3, 0, 1, 2, 3};
      static constexpr int32_t kFrom[6] = {kSonarChart, kSonarChart, kSplitChart,
                                           kSplitChart, kDualChart,  kDualChart};
      if (layout >= 0 && layout < 6) {
        change.Layout = kNext[layout];
        change.From = kFrom[layout];
        change.To = layout == 2 || layout == 3 ? kSonarChart : kSplitChart;
        change.ThreeWindows = true;
      }
      break;
    }
    case 11:
      // Layouts 5 and 4 are the dual forms of 0 and 1, so each shares the split layout of its
      // single form.
      if (IsOneOf(layout, {0, 5}))
        change = {2, kSonarChart, kSplitChart};
      else if (IsOneOf(layout, {1, 4}))
        change = {3, kSonarChart, kSplitChart};
      else if (layout == 2)
        change = {0, kSplitChart, kSonarChart};
      else if (layout == 3)
        change = {1, kSplitChart, kSonarChart};
      break;
    case 12:
      if (IsOneOf(layout, {1, 5}))
        change.Layout = 3;
      else if (layout == 2)
        change.Layout = 0;
      else if (layout == 3)
        change.Layout = 1;
      else if (IsOneOf(layout, {0, 4}))
        change.Layout = 2;
      break;
    default: break;
  }
  return change;
}

tLayoutChange ImagingSplitChange(int32_t mode, int32_t layout) {
  using namespace sonarlayouts;
  tLayoutChange change;
  change.Layout = layout;
  change.Imaging = true;
  const bool pairable = layout >= 0 && layout < 6;
  // Layouts pair as 0 with 1, 2 with 3 and 4 with 5, so 4 gives 5 and 3 gives 2. The value means
  // nothing outside 0 to 5, and the cases that use it test pairable first.
  const int32_t partner = layout % 2 == 0 ? layout + 1 : layout - 1;
  const bool even = layout % 2 == 0;
  switch (mode) {
    case 4:
    case 8:
      if (layout == 0 || layout == 1) change.Layout = 1 - layout;
      break;
    case 7:
      if (layout == 0 || layout == 1) {
        change.Layout = 1 - layout;
        change.From = even ? kImagingChart : kImagingSplitChart;
        change.To = even ? kImagingSplitChart : kImagingChart;
      }
      break;
    case 9:
    case 10:
      if (pairable) {
        change.Layout = partner;
        change.From = even ? kImagingChart : kImagingSplitChart;
        change.To = even ? kImagingSplitChart : kImagingChart;
        change.ThreeWindows = true;
      }
      break;
    case 11:
      // Layouts 4 and 5 hold their imaging windows the other way round.
      if (IsOneOf(layout, {0, 2, 5})) {
        // Adding one turns 0 into 1 and 2 into 3, but 5 has to go down to 4.
        change.Layout = layout == 5 ? 4 : layout + 1;
        change.From = kImagingChart;
        change.To = kImagingSplitChart;
      } else if (IsOneOf(layout, {1, 3, 4})) {
        // The reverse step: 1 goes to 0, 3 to 2, and 4 up to 5.
        change.Layout = layout == 4 ? 5 : layout - 1;
        change.From = kImagingSplitChart;
        change.To = kImagingChart;
      }
      break;
    case 12:
      if (pairable) change.Layout = partner;
      break;
    default: break;
  }
  return change;
}

bool IsConventionalSplitLayout(int32_t mode, int32_t layout) {
  if (mode == 3) return layout == 1;
  if (mode == 5 || mode == 6) return layout == 2;
  if (mode >= 9 && mode <= 12) return layout == 2 || layout == 3;
  return false;
}

bool IsImagingSplitLayout(int32_t mode, int32_t layout) {
  using namespace sonarlayouts;
  if (mode == 4 || mode == 7 || mode == 8) return layout == 1;
  if (mode == 9 || mode == 10 || mode == 12) return IsOneOf(layout, {1, 3, 5});
  // Layout 4 stands here in place of 5, in line with the reversed pair in ImagingSplitChange.
  if (mode == 11) return IsOneOf(layout, {1, 3, 4});
  return false;
}

void CarryWindowsByPosition(int32_t mode, int32_t oldLayout, int32_t newLayout) {
  using namespace sonarlayouts;
  const std::vector<tLayoutWindow> old = ReadWindows(mode, oldLayout);
  std::vector<tLayoutWindow> next = ReadWindows(mode, newLayout);
  // Windows are matched by index alone, so the counts must be equal, and between 1 and 6.
  if (old.empty() || old.size() != next.size() || int32_t(old.size()) > kMaxCarriedWindows) return;
  for (size_t i = 0; i < next.size(); ++i) Place(next[i], old[i]);
  StoreWindows(mode, newLayout, next);
}

void CarryWindows(int32_t mode, int32_t oldLayout, const tLayoutChange& change) {
  using namespace sonarlayouts;
  // A zero id means the change names no window to follow, and an unchanged layout has nothing to
  // carry.
  if (change.From == 0 || change.To == 0 || change.Layout == oldLayout) return;
  if (change.ThreeWindows)
    CarryThree(mode, oldLayout, change.Layout, change);
  else
    CarryTwo(mode, oldLayout, change.Layout, change.From, change.To);
}

tString SonarResetQuestion(const tString& text, const tString& setupName) {
  tString question = text;
  // The replacement is made in a copy, so the caller's text stays whole. A setup named Lake
  // appears in the question as 'Lake', with the quotes.
  ReplacePhraseToken(question, tString("[mode]"), tString("'") + setupName + "'");
  return question;
}
