/*
 * Shows a strip of page icons along the screen and opens the page the user picks. The constructors
 * load the settings, find the current page and choose an icon table for the unit; OnOpen then lays
 * out the help line and the icon centres. LEFT and RIGHT move the selection, and releasing UP,
 * DOWN or ENTER opens the page after its sonar channels are set. The menu can swap a page for its
 * paired variant, which is saved in the settings. The selected position, the variant array and the
 * icon table together decide both what is drawn and which page kind is opened.
 */
#include "windows/PageSelectorCarousel.h"

#include "device/ModelTable.h"
#include "graphics/Canvas.h"
#include "graphics/ImageStore.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Phrase.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/DropDown.h"
#include "windows/Label.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"

namespace {

constexpr int32_t kIconImageSet = 0;
constexpr int32_t kBackdropImage = 592;
constexpr int32_t kLeftArrowImage = 589;
constexpr int32_t kRightArrowImage = 590;
// The widest icon, whose width spaces the positions; its drawn size when
// the image store cannot tell.
constexpr int32_t kSpacingImage = 569;
constexpr int16_t kIconSize = 114;
constexpr int16_t kHelpLineHeight = 29;
// The five rows over the strip's top edge: colour-table entries from
// two rows above to two below.
constexpr int32_t kEdgeRowEntries[5] = {8, 118, 119, 73, 70};
constexpr int32_t kSonarChannelSettings = 5;

// The help line's phrases.
enum eCarouselPhrase : int32_t {
  kPhraseLayoutHelp = 1273,
  kPhraseOtherPaneHelp = 1274,
  kPhraseThisPaneHelp = 1275,
  kPhrasePagesHelp = 1276,
  kPhraseOpenHelp = 1616,
};

// Page kinds whose pair of variants the carousel offers.
struct tVariantPair {
  int32_t FirstImage, SecondImage;  // large images of the two variants
  int32_t FirstKind, SecondKind;
};
// Image 534 stands for kind 8 and image 535 for kind 7, and so on down the table. ToggleVariant
// finds the selected image here and switches to the other kind of its pair.
constexpr tVariantPair kVariantPairs[] = {
    {534, 535, 8, 7},
    {549, 550, 10, 9},
    {559, 560, 6, 5},
    {574, 575, 12, 11},
};
constexpr int32_t kFirstVariantKind = 5;
constexpr int32_t kLastVariantKind = 12;

const tCarouselIconTable& TableOf(eCarouselTable table) {
  switch (table) {
    case eCarouselTable::kB: return kCarouselTableB;
    case eCarouselTable::kC: return kCarouselTableC;
    default: return kCarouselTableN;
  }
}

// Rule R: the second channel of a pane that shows the first channel's
// other kind.
int32_t OtherChannel(tPackageSonar& sonar, int32_t first, int32_t second) {
  // With first channel 0 the result is 1 if the transducer has capability 1, else 2 if it has
  // capability 2, else the second channel as it was. First channel 1 or 2 gives 0; other values
  // leave the second channel alone.
  if (first == 0) {
    if (sonar.HasTransducerCapability(1)) return 1;
    if (sonar.HasTransducerCapability(2)) return 2;
    return second;
  }
  if (first == 1 || first == 2) return 0;
  return second;
}

// Gives the settings byte of a page kind by reference: kind 5 is index 0, kind 12 is index 7. For
// a kind outside 5 to 12, or a block too short, it gives a shared dummy reset to 0, so a write
// through it changes no setting.
uint8_t& VariantFlag(tWindowFactorySettings& settings, int32_t kind) {
  static uint8_t none = 0;
  const int32_t index = kind - kFirstVariantKind;
  if (kind < kFirstVariantKind || kind > kLastVariantKind || settings.FlagBlock.Length() <= index) {
    none = 0;
    return none;
  }
  return settings.FlagBlock.Bytes()[index];
}

}  // namespace

// The settings must be loaded here, in the base, because the carousel's constructor reads the flag
// block through ApplyTable. The window count is taken once and decides later whether PAGES moves
// the focus.
tPageSelector::tPageSelector(const tWindowCreationRecord& record) : tWindow(record) {
  tWindowFactory::Global().LoadSettings(Settings);
  SeveralWindows = tInterfaceGroupManager::CountActiveWindows() > 1;
}

tPageSelector::~tPageSelector() { HelpLine = nullptr; }

tCarouselUnit tCarouselUnit::Current() {
  tCarouselUnit unit;
  unit.Chart = ProductHasChart() != 0;
  unit.Sonar = ProductHasSonar() != 0;
  tPackageSonar sonar;
  unit.DownLooking = sonar.HasPlumbeamCapability();
  unit.Conventional = sonar.HasConventionalCapability();
  return unit;
}

// A unit lacking chart or sonar gets kN. With both, kB needs both the down-looking and the
// conventional capability; otherwise it is kC.
eCarouselTable tPageSelectorCarousel::ChooseTable(const tCarouselUnit& unit) {
  if (!unit.Chart || !unit.Sonar) return eCarouselTable::kN;
  return unit.DownLooking && unit.Conventional ? eCarouselTable::kB : eCarouselTable::kC;
}

// Gives the position at which the open page's icon sits. Two kinds that are variants of one page
// share a position: on a down-looking unit with chart and sonar, kinds 9 and 10 both give 7. The
// positions must agree with the variant indices set in ApplyTable. Kinds without a case give 0.
int32_t tPageSelectorCarousel::InitialPosition(const tCarouselUnit& unit, int32_t kind) {
  const bool down = unit.DownLooking;
  if (unit.Chart && unit.Sonar) {
    switch (kind) {
      case 2: return down ? 3 : 4;
      case 3: return down ? 2 : 3;
      case 4: return down ? 1 : 0;
      case 5:
      case 6: return down ? 4 : 5;
      case 7:
      case 8: return down ? 5 : 0;
      case 9:
      case 10: return down ? 7 : 0;
      case 11:
      case 12: return down ? 6 : 0;
      case 13: return down ? 0 : 2;
      default: return 0;
    }
  }
  if (unit.Sonar) {
    switch (kind) {
      case 3: return 3;
      case 4: return 2;
      case 11: return 4;
      case 12: return 5;
      default: return 0;
    }
  }
  return 0;
}

int32_t tPageSelectorCarousel::PageKindOfImage(int32_t image) { return CarouselPageKindOfImage(image); }

tPageSelectorCarousel::tPageSelectorCarousel(const tWindowCreationRecord& record) : tPageSelector(record) {
  tInterfaceDataStorage storage;
  // Without a readable current page the kind is kNoPageKind, and OpenOnRelease then does nothing
  // until the selection is moved.
  if (storage.GetCurrentMode(CurrentKind) != 0) CurrentKind = kNoPageKind;
  int32_t kind = CurrentKind;
  storage.GetModeCurrentEntry(kind, CurrentModeKind);
  SelectedKind = CurrentKind;
  // The group manager takes the rectangle before the window opens.
  PlaceStrip();

  Unit = tCarouselUnit::Current();
  ApplyTable(ChooseTable(Unit));
  Selected = OpenPosition = InitialPosition(Unit, CurrentKind);
}

// Sets the icons, the range the selection moves in and the variant shown at each position. It
// needs Settings already loaded.
void tPageSelectorCarousel::ApplyTable(eCarouselTable table) {
  Table = table;
  Icons = TableOf(table);
  const uint8_t* flags = Settings.FlagBlock.Bytes();
  auto flag = [&](int32_t index) -> uint8_t {
    // A missing or short flag block reads as 0, so the first variant is used.
    return flags && index < Settings.FlagBlock.Length() && flags[index] ? 1 : 0;
  };
  for (uint8_t& variant : Variant) variant = 0;
  if (table == eCarouselTable::kB) {
    FirstPosition = 0;
    LastPosition = 7;
    // Flag indices are the page kind less 5, so flags 1, 3, 7 and 5 belong to kinds 6, 8, 12 and
    // 10, whose positions in this table are 4, 5, 6 and 7.
    Variant[4] = flag(1);
    Variant[5] = flag(3);
    Variant[6] = flag(7);
    Variant[7] = flag(5);
  } else {
    FirstPosition = 2;
    LastPosition = 5;
    Variant[5] = table == eCarouselTable::kN ? 1 : flag(1);
  }
}

tPageSelectorCarousel::~tPageSelectorCarousel() { DropDown = nullptr; }

tRef<tWindow> tPageSelectorCarousel::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tPageSelectorCarousel>::New(record));
}

// An icon's image is looked up by its own position, its variant and the selected position. The
// selected icon therefore has the selected position as both first and last index.
int32_t tPageSelectorCarousel::SelectedImage() const {
  if (Selected < 0 || Selected >= kCarouselPositions) return kNoCarouselIcon;
  return Icons.Image[Selected][Variant[Selected] & 1][Selected];
}

int32_t tPageSelectorCarousel::GetSelectedPageKind() const { return PageKindOfImage(SelectedImage()); }

void tPageSelectorCarousel::PlaceStrip() {
  X = 0;
  Y = kCarouselTop;
  Width = kCarouselWidth;
  Height = kCarouselHeight;
  Right = int16_t(X + Width - 1);
  Bottom = int16_t(Y + Height - 1);
  // Offered the whole screen, the window would otherwise still count as
  // covering it, and the page above the strip would not be drawn again.
  UpdateCoversScreen();
}

void tPageSelectorCarousel::OnOpen() {
  PlaceStrip();
  const int16_t m = WindowMetrics.Margin;
  HelpLine =
      tRef<tHelpText>::New(PackPoint(X + m, Y + m), PackPoint(Width - 2 * m, kHelpLineHeight), Graphics);
  UpdateHelpText();

  int16_t w = kIconSize, h = kIconSize;
  // Falls back to the fixed size when the store reports an error or a width that is not positive,
  // so the spacing below stays usable.
  if (GetImageSize(kIconImageSet, kSpacingImage, w, h) != 0 || w <= 0) w = kIconSize;
  // The first centre lies half an icon inside the left margin and the last half an icon inside the
  // right one; the width between them is divided by the number of gaps, one fewer than the
  // positions.
  const float step = float(kCarouselWidth - 2 * m - w) / float(kCarouselPositions - 1);
  // The last row of the help line; the icons are centred between it and the bottom of the strip.
  const int16_t helpBottom = int16_t(Y + m + kHelpLineHeight - 1);
  for (int32_t i = 0; i < kCarouselPositions; ++i)
    Centre[i] = {int16_t(w / 2 + int32_t(step * float(i)) + m), int16_t((helpBottom + Bottom) / 2)};

  // With a chart and no sonar there is nothing to choose between but the
  // chart and the navigation page.
  if (Unit.Chart && !Unit.Sonar) {
    tInterfaceGroupManager groups;
    // Page 2 leads to 13 and 13 to 2, and the strip closes at once. From any other page it closes
    // without opening anything.
    if (CurrentKind == 2)
      groups.OpenGroup(13, 0);
    else if (CurrentKind == 13)
      groups.OpenGroup(2, 0);
    Close();
  }
}

void tPageSelectorCarousel::Draw() {
  if (Hidden || DrawingSuppressed || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  g.SetClipRect({X, Y, Right, Bottom});
  g.SelectImageSet(kIconImageSet);
  g.DrawImage(X, Y, kBackdropImage);
  if (HelpLine) HelpLine->Draw(false);
  g.SetClipRect({X, Y, Right, Bottom});
  for (int32_t i = 0; i < 5; ++i) {
    g.SetColourDirect(kSlotDraw, kEdgeRowEntries[i]);
    g.DrawHorizontalSpan(X, Right, Y - 2 + i);
  }
  const int32_t s = Selected;
  // With no valid selection only the backdrop, help line and edge rows appear, and the tables
  // below are not indexed.
  if (s < 0 || s >= kCarouselPositions) return;
  tRect large{};
  bool largeDrawn = false;
  for (int32_t i = 0; i < kCarouselPositions; ++i) {
    // The last index is the selected position, so moving the selection can change the image of
    // every icon, or leave one out.
    const int32_t image = Icons.Image[i][Variant[i] & 1][s];
    if (image == kNoCarouselIcon) continue;
    const int32_t x = Centre[i].first + kCarouselOffset1[s][i] + kCarouselOffset2[s][i];
    const tRect drawn = g.DrawImage(x, Centre[i].second, image, true);
    if (i == s) {
      large = drawn;
      largeDrawn = true;
    }
  }
  // The arrows are placed against the rectangle of the selected icon, so without that icon there
  // is nothing to place them by.
  if (!largeDrawn) return;
  const int32_t arrowY = (large.y1 + large.y2) / 2 - 8;
  // The arrows mark the ends of the strip, not the limits of movement: at position 0 of table kB
  // no left arrow is drawn, yet LEFT wraps round to 7.
  if (s != 0) g.DrawImage(large.x1 - 9, arrowY, kLeftArrowImage);
  if (s != kCarouselPositions - 1) g.DrawImage(large.x2 + 1, arrowY, kRightArrowImage);
}

// Moves one position and wraps within the table's range: with a range of 2 to 5, RIGHT from 5 goes
// to 2 and LEFT from 2 goes to 5.
void tPageSelectorCarousel::Move(int32_t step) {
  if (step < 0)
    Selected = Selected > FirstPosition ? Selected - 1 : LastPosition;
  else
    Selected = Selected < LastPosition ? Selected + 1 : FirstPosition;
  // Must come before the help text, which compares the selected kind with the current one.
  SelectedKind = GetSelectedPageKind();
  UpdateHelpText();
  Redraw();
}

void tPageSelectorCarousel::OnLeftKey(bool pressed) {
  if (pressed) Move(-1);
}

void tPageSelectorCarousel::OnRightKey(bool pressed) {
  if (pressed) Move(1);
}

void tPageSelectorCarousel::OpenOnRelease(bool pressed) {
  if (pressed || SelectedKind == kNoPageKind) return;
  // Worked out again because ToggleVariant leaves SelectedKind alone when the selection is not at
  // the open page's position.
  SelectedKind = GetSelectedPageKind();
  OpenSelectedPage(SelectedKind);
  Close();
}

void tPageSelectorCarousel::OnUpKey(bool pressed) { OpenOnRelease(pressed); }
void tPageSelectorCarousel::OnDownKey(bool pressed) { OpenOnRelease(pressed); }

bool tPageSelectorCarousel::OnEnterKey(bool pressed) {
  OpenOnRelease(pressed);
  return true;
}

// PAGES leaves the carousel without opening the selected page, and passes the focus on only if
// several windows were active when the carousel was built.
void tPageSelectorCarousel::OnPagesKey(bool pressed) {
  if (pressed) return;
  Close();
  if (SeveralWindows) tInterfaceGroupManager().CycleFocusedWindow();
}

// Sets the second conventional sonar channel to suit the page's stored entry, then opens the page.
// For kind 9 with primary channel 0, entry 2 makes the second channel 0 as well, while entry 4
// makes it 1 if the transducer has capability 1. Kinds and entries not listed keep the stored
// channel.
void tPageSelectorCarousel::OpenSelectedPage(int32_t kind) {
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarChannelSelection record;
  sonar.ReadSetting5(setup, record);
  const int32_t x = record.Conventional.PrimaryChannel;
  // A reference into the record, so the assignments below change what WriteSetting5 stores.
  int32_t& y = record.Conventional.SecondaryChannel;

  tInterfaceDataStorage storage;
  int32_t mode = kind, m = 0;
  storage.GetModeCurrentEntry(mode, m);
  switch (kind) {
    case 3:
      if (m == 0 || m == 1)
        y = x;
      else if (m == 2)
        y = OtherChannel(sonar, x, y);
      break;
    case 5:
    case 6:
      if (m == 0 || m == 2)
        y = x;
      else if (m == 1)
        y = OtherChannel(sonar, x, y);
      break;
    case 9:
    case 10:
    case 11:
    case 12:
      if (m >= 0 && m <= 3)
        y = x;
      else if (m == 4 || m == 5)
        y = OtherChannel(sonar, x, y);
      break;
    default: break;
  }
  // The channels are written and committed, and the change announced, before the group is opened,
  // so the new page starts from the new selection.
  sonar.WriteSetting5(setup, record, true);
  int32_t id = kSonarChannelSettings;
  storage.CommitObject(id, setup);
  tInterfaceGroupManager groups;
  groups.OptionsChanged();
  groups.OpenGroup(kind, m);
}

void tPageSelectorCarousel::UpdateHelpText() {
  // The help line exists only from OnOpen on.
  if (!HelpLine) return;
  int32_t phrase = kPhrasePagesHelp;
  // Kinds are compared, not positions, so switching the open page to its other variant also brings
  // up the open phrase. Only for the current page does the focused pane's type choose the text.
  if (SelectedKind != CurrentKind) {
    phrase = kPhraseOpenHelp;
  } else {
    tInterfaceDataStorage storage;
    int32_t mode = CurrentKind, entry = CurrentModeKind;
    int16_t t = 0;
    storage.GetModeEntryFocus(mode, entry, t);
    switch (CurrentKind) {
      case 5:
      case 6: phrase = t == 0 ? kPhraseThisPaneHelp : kPhraseOtherPaneHelp; break;
      case 7:
      case 8: phrase = t == 0 ? kPhraseLayoutHelp : kPhraseOtherPaneHelp; break;
      case 9:
      case 10:
        phrase = t == 0 ? kPhraseThisPaneHelp : t == 1 ? kPhraseLayoutHelp : kPhraseOtherPaneHelp;
        break;
      case 11:
      case 12: phrase = t == 0 ? kPhraseLayoutHelp : kPhraseThisPaneHelp; break;
      default: break;
    }
  }
  HelpLine->SetCaption(tString(GetPhrase(phrase, Language)), false);
}

// Builds the menu from the selected image, so it depends on the variant as well as the page. Image
// 550 at the open page's position gives entries 0, 2, 3 and 4; elsewhere it gives 0 and 4.
void tPageSelectorCarousel::ShowContextMenu() {
  const int32_t image = SelectedImage();
  const bool chartAndSonar = Unit.Chart && Unit.Sonar;
  const bool onOpenPage = Selected == OpenPosition;
  MenuEntryCount = 0;
  auto add = [this](int32_t entry) { MenuEntries[MenuEntryCount++] = kCarouselMenuEntries[entry]; };
  switch (image) {
    case 534:
    case 559:
    case 574:
      if (chartAndSonar) add(0);
      break;
    case 535:
    case 549:
    case 560:
    case 575:
      if (chartAndSonar) add(0);
      if (onOpenPage) add(1);
      break;
    case 550:
      add(0);
      if (onOpenPage) {
        add(2);
        add(3);
      }
      break;
    default: break;
  }
  // Added for every image, so the menu is never empty.
  add(4);
  ShowMenu(MenuEntries, MenuEntryCount, 0);
}

void tPageSelectorCarousel::OnDropDownSelected(tRef<tControl> control, int32_t) {
  tDropDownBox* box = dynamic_cast<tDropDownBox*>(control.Get());
  if (!box) return;
  // Kept so that OnMenuCommand can read the choice from the box once the menu entry is carried
  // out.
  DropDown = tRef<tDropDownBox>(box);
  box->Clear();
  for (int32_t phrase : kCarouselVariantPhrases)
    box->AddItem(tString(GetPhrase(phrase, Language)), tString());
  box->SelectItem(int16_t(Variant[Selected] & 1));
}

// The item is an index into the entries ShowContextMenu last built; the stored value, not the
// index, says what to do.
void tPageSelectorCarousel::OnMenuCommand(int32_t item, int32_t action) {
  if (item < 0 || item >= MenuEntryCount) return;
  switch (MenuEntries[item].Value) {
    case kCarouselChooseVariant: {
      // If no drop-down was filled, the action number itself is taken as the chosen variant.
      const int32_t choice = DropDown ? DropDown->GetSelectedIndex() : action;
      DropDown = nullptr;
      // ToggleVariant only flips, so it must not run when the chosen variant is already shown.
      if (choice != (Variant[Selected] & 1)) ToggleVariant();
      break;
    }
    case kCarouselMoveDivider:
    case kCarouselMoveFirstDivider:
      SetLayoutEditMode(true, false);
      Close();
      break;
    case kCarouselMoveSecondDivider:
      SetLayoutEditMode(false, true);
      Close();
      break;
    default: Close(); break;
  }
}

// Swaps the selected page for the other of its pair, saves that and carries the pane focus across.
// With image 549 selected it leaves kind 10 and enters kind 9. An image in no pair changes
// nothing.
void tPageSelectorCarousel::ToggleVariant() {
  const int32_t image = SelectedImage();
  int32_t leaving = kNoPageKind, entering = kNoPageKind;
  for (const tVariantPair& pair : kVariantPairs) {
    if (image == pair.FirstImage) {
      leaving = pair.FirstKind;
      entering = pair.SecondKind;
    } else if (image == pair.SecondImage) {
      leaving = pair.SecondKind;
      entering = pair.FirstKind;
    }
  }
  if (leaving == kNoPageKind) return;

  tInterfaceDataStorage storage;
  int32_t mode = leaving, entry = 0;
  storage.GetModeCurrentEntry(mode, entry);
  int16_t type = 0;
  // The focus of the page being left is read here and given to the current entry of the page being
  // entered, so the same type of pane stays focused.
  storage.GetModeEntryFocus(mode, entry, type);
  // The two flags and the variant at this position must change together: ApplyTable rebuilds the
  // variant from the saved flags the next time the carousel is built.
  VariantFlag(Settings, leaving) = 0;
  VariantFlag(Settings, entering) = 1;
  Variant[Selected] ^= 1;
  tWindowFactory::Global().SaveSettings(Settings);
  int32_t enteredMode = entering, enteredEntry = 0;
  storage.GetModeCurrentEntry(enteredMode, enteredEntry);
  storage.SetModeEntryFocus(enteredMode, enteredEntry, type);

  // When the selection is at the open page's position, the other variant is opened at once and the
  // carousel stays up. The kind is read after the flip above, otherwise the old variant would be
  // opened again.
  if (Selected == OpenPosition && SelectedKind != kNoPageKind) {
    SelectedKind = GetSelectedPageKind();
    OpenSelectedPage(SelectedKind);
  }
  UpdateHelpText();
  Redraw();
}
