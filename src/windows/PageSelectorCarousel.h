#pragma once
// The page carousel, window {1, 78}: a strip of page icons across the
// bottom of the screen in which the user picks the page the screen shows.
// LEFT and RIGHT move the large icon, ENTER (or UP or DOWN) opens that page
// kind, PAGES closes the strip, MENU offers the page's split variant and
// the divider edit. tPageSelector is its base: a window with a help line and
// the window factory's settings (record 26, which keeps the variants).
//
// Thread ownership: built by the window factory and driven by the group
// manager's commands under the window lock (4702), like every window.
// OpenSelectedPage is also called by the event generator's demo tour, on its
// own task, without any window.

#include <cstdint>

#include "windows/PackageWindowFactory.h"
#include "windows/PageSelectorTables.h"
#include "windows/Window.h"

class tDropDownBox;
class tHelpText;
struct tDeviceDataIdent;

inline constexpr tInt32Pair kPageCarouselWindow{kGroupDialogs, 78};
// Where the strip lies on the 800 x 480 screen.
inline constexpr int16_t kCarouselTop = 329;
inline constexpr int16_t kCarouselWidth = 800;
inline constexpr int16_t kCarouselHeight = 151;

class tPageSelector : public tWindow {
public:
  explicit tPageSelector(const tWindowCreationRecord& record);
  ~tPageSelector() override;

  tRef<tHelpText> HelpLine;
  tWindowFactorySettings Settings;
  // The current page shows more than one window.
  bool SeveralWindows = false;
};

// Which icon table a unit gets.
enum class eCarouselTable : uint8_t { kB, kC, kN };

// What decides the table and the first selection: the model row's chart and
// sonar flags and the transducer's channel kinds.
struct tCarouselUnit {
  bool Chart = false;
  bool Sonar = false;
  bool DownLooking = false;
  bool Conventional = false;
  // The unit this program emulates.
  static tCarouselUnit Current();
};

class tPageSelectorCarousel : public tPageSelector {
public:
  explicit tPageSelectorCarousel(const tWindowCreationRecord& record);
  ~tPageSelectorCarousel() override;

  // The window factory's constructor of the class.
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  // A unit with chart and sonar whose transducer reports no down-looking
  // channel gets table C, whatever else it reports.
  static eCarouselTable ChooseTable(const tCarouselUnit& unit);
  static int32_t InitialPosition(const tCarouselUnit& unit, int32_t pageKind);
  // The page kind of a large image, kNoPageKind for none.
  static int32_t PageKindOfImage(int32_t image);

  void OnMenuCommand(int32_t item, int32_t action) override;
  void OnDropDownSelected(tRef<tControl> control, int32_t index) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void OnPagesKey(bool pressed) override;
  void ShowContextMenu() override;
  void OnOpen() override;
  void Draw() override;

  // The page kind of the selected icon.
  int32_t GetSelectedPageKind() const;
  // Opens the page kind with the sonar channels its panes want; the demo
  // tour calls it too.
  static void OpenSelectedPage(int32_t kind);
  void ToggleVariant();
  void UpdateHelpText();
  // Takes the table's icons, its first and last positions and the variants
  // the window factory's settings keep for its positions.
  void ApplyTable(eCarouselTable table);
  // The large image of the selected position (kNoCarouselIcon for none).
  int32_t SelectedImage() const;

  tCarouselUnit Unit;
  eCarouselTable Table = eCarouselTable::kN;
  tRef<tDropDownBox> DropDown;
  int32_t CurrentKind = kNoPageKind;
  int32_t CurrentModeKind = 0;
  int32_t SelectedKind = kNoPageKind;
  int32_t Selected = 0;
  int32_t OpenPosition = 0;
  int32_t FirstPosition = 0;
  int32_t LastPosition = 0;
  uint8_t Variant[kCarouselPositions] = {};
  tCarouselIconTable Icons{};
  tShortPair Centre[kCarouselPositions] = {};
  // The entries the menu shows now; the menu server keeps a pointer to them.
  tPopupMenuItem MenuEntries[5] = {};
  int32_t MenuEntryCount = 0;

private:
  void PlaceStrip();
  void OpenOnRelease(bool pressed);
  void Move(int32_t step);
};
