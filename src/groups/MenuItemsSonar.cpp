// The behaviour of the sonar menus' lines: the sonar context menus, range,
// frequency, levels, palettes, the page layouts and the sonar setups.
//
// Every command acts on the records of the current sonar setup (record 108)
// and ends with the group manager's options-changed notice, on which the
// open pages reload. The layout commands rewrite the current sonar page's
// entry in the mode tree and open the page again with it.
//
// Runs on the group manager's task under the window lock, like every line.

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "device/ModelTable.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "groups/SonarLayouts.h"
#include "groups/WndMenuItem.h"
#include "kernel/UnitFactors.h"
#include "kernel/UnitOptions.h"
#include "sonar/PackageSonar.h"
#include "sonarpages/SonarPageOptions.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/DropDown.h"
#include "windows/PackageWindowFactory.h"
#include "windows/WndPopupBox.h"

namespace {
namespace sonarmenu {

// Values here belong to unrelated number spaces (windows, menus, events, page modes, layouts,
// themes), so equal values mean nothing: 4 is both a menu and a page mode, 5 both a menu and a
// layout.
enum : int32_t {
  kDialogGroup = 1,
  kLimitsWindow = 1000,
  kLogWindow = 1003,
  kAdjustWindow = 1007,
  kAdjustWindowImaging = 1008,
  kSetupMenu = 4,
  kOptionsMenu = 5,
  kViewMenu = 6,
  kImagingOptionsMenu = 7,
  kRangeChangedEvent = 8,
  kNewWaypointEvent = 10,
  kGotoCursorEvent = 11,
  kZoomMode = 3,
  kZoomLayout = 5,
  kImagingMode = 4,
  kNightTheme = 2,
  kImagingPaletteMode = 2,
  kResetConfirmed = 1,
  // The group manager redraws the whole screen (posted: the lines run under
  // the window lock, which comes before the group manager's).
  kFullRedraw = 2,
};

// Phrases of the lines' lists and questions.
enum : int32_t {
  kAutomaticPhrase = 626,
  kCustomPhrase = 130,
  kFeetPhrase = 1324,
  kFathomsPhrase = 176,
  kMetresPhrase = 148,
  kKilohertzPhrase = 299,
  // The names of channels 0 to 4 are looked up as this number plus the channel, so phrases 1136 to
  // 1140 must stay together and in channel order.
  kFirstChannelPhrase = 1136,
  kResetTitlePhrase = 1317,
  kResetQuestionPhrase = 622,
  kResetYesPhrase = 713,
  kResetYesHelpPhrase = 695,
  kResetNoPhrase = 1416,
  kResetNoHelpPhrase = 687,
  // An image number rather than a phrase: it goes straight to the pop-up box. That 71 is also a
  // phrase in the palette name tables is unrelated.
  kResetImage = 71,
  kNoFixTitlePhrase = 1162,
  kNoFixMessagePhrase = 417,
  kNoFixImage = 72,
};

// The channel entries of records 6 and 94: 0 and 1 the conventional chart
// slots, 2 and 3 the imaging ones.
constexpr int32_t kChannelEntries = 4;
// Stands for the imaging side when a line reads a level or flag. The level lines write this entry
// alone, while the automatic flags are written to all four.
constexpr int32_t kImagingEntry = 2;

// Called once the records are stored, so that the pages which reload on the notice find the new
// values.
void OptionsChanged() { tInterfaceGroupManager().OptionsChanged(); }

// Menus are closed before the window is opened, so a line that opens a dialog leaves no menu
// behind it. The window number counts within the dialog group.
void OpenDialog(int32_t window) {
  tMenuServer::CloseAllMenus();
  tInterfaceGroupManager().OpenWindow(tInt32Pair{kDialogGroup, window});
}

// A list line acts on its chosen entry once the drop-down is closed; while
// it is open, or while it holds nothing, the key belongs to the list.
int32_t Chosen(const tRef<tDropDownBox>& list) {
  // The result -1 covers a missing list, an open one and an empty one alike. Callers must check
  // for it before they use the result as an index.
  if (!list || list->Editing || list->GetItemCount() <= 0) return -1;
  return list->GetSelectedIndex();
}

// Read afresh by the lines instead of being kept, because another line may have switched the setup
// since the menu opened. The starting 0 selects the first setup if the read leaves the variable
// alone.
int32_t CurrentSetup() {
  int32_t setup = 0;
  tPackageSonar().ReadSetting108(setup);
  return setup;
}

// The slot depends on the record: the setup number for the channel, chart and palette choice
// records, SonarSetupSlot(setup, entry) for the gain and palette scale records, and 0 for the
// setup record itself.
void Commit(int32_t record, int32_t slot) {
  int32_t id = record;
  tInterfaceDataStorage().CommitObject(id, slot);
}

// Commits all four entries of one setup together, for changes that were written to them all
// beforehand.
void CommitGain(int32_t setup) {
  for (int32_t entry = 0; entry < kChannelEntries; ++entry)
    Commit(kSonarGainRecord, SonarSetupSlot(setup, entry));
}

// Hands out a copy. A change counts only after the copy has gone back through StoreChannels, and a
// copy held across another store would put the old fields back.
tSonarChannelSelection Channels(int32_t setup) {
  tSonarChannelSelection record;
  tPackageSonar().ReadSetting5(setup, record);
  return record;
}

// Replaces the whole record, so callers start from Channels() and alter just the fields they mean
// to. The write comes before the commit, which is given only a record number and a slot, not the
// values.
void StoreChannels(int32_t setup, const tSonarChannelSelection& record) {
  tPackageSonar().WriteSetting5(setup, record, true);
  Commit(kSonarChannelRecord, setup);
}

// A copy, like that of Channels(): change it and pass it to StoreChart, or the change is lost.
tSonarChartSettings Chart(int32_t setup) {
  tSonarChartSettings record;
  tPackageSonar().ReadSetting7(setup, record);
  return record;
}

void StoreChart(int32_t setup, const tSonarChartSettings& record) {
  tPackageSonar().WriteSetting7(setup, record, true);
  Commit(kSonarChartRecord, setup);
}

// The setup comes first here but second in the sonar package's calls for this record. Both are
// plain integers, so a swap would compile unnoticed.
tSonarGainSettings Gain(int32_t setup, int32_t entry) {
  tSonarGainSettings record;
  tPackageSonar().ReadSetting6(int16_t(entry), int16_t(setup), record);
  return record;
}

// Writes and commits a single channel entry; the other three entries of the setup keep their
// values.
void StoreGain(int32_t setup, int32_t entry, const tSonarGainSettings& record) {
  tPackageSonar().WriteSetting6(int16_t(entry), int16_t(setup), record, true);
  Commit(kSonarGainRecord, SonarSetupSlot(setup, entry));
}

// One of the two automatic flags of record 6 into all four channel
// entries. Switched on, every chart slot's sensitivity goes back to the
// setup's stored value and is applied again.
template <class tField>
void SetAutomaticFlag(int32_t setup, bool on, tField field) {
  // The field is a pointer to member, so the same code serves AutoSensitivity and SecondAutoFlag.
  // Each entry is read, changed in that one field and written back, which keeps its levels as they
  // were.
  tPackageSonar sonar;
  for (int32_t entry = 0; entry < kChannelEntries; ++entry) {
    tSonarGainSettings record = Gain(setup, entry);
    record.*field = on;
    sonar.WriteSetting6(int16_t(entry), int16_t(setup), record, true);
  }
  // Done after the flag is in all four entries, so the sensitivities are applied with the new flag
  // in place. Switching off leaves the chart state words alone.
  if (on) {
    tSonarChartState stored;
    sonar.ReadSetting77(setup, stored);
    for (int32_t slot = 0; slot < kChannelEntries; ++slot)
      for (int32_t sub = 0; sub < 2; ++sub) {
        // The state words lie in pairs, two for each slot: slot 0 uses words 0 and 1, and slot 3
        // with sub 1 uses word 3 * 2 + 1 = 7.
        sonar.SetChartStateWord(slot * 2 + sub, stored.Sensitivity(slot, sub));
        // AdjustSensitivity needs somewhere to report clamping; the answer is not used here.
        bool clamped = false;
        sonar.AdjustSensitivity(sub, slot, 0, false, clamped);
      }
  }
  // One commit for all entries at the end, since the loop above writes them without committing.
  CommitGain(setup);
}

// --- range

// The range steps of the shown depth unit, smallest first: the fourth
// selector lists the imaging feet steps.
std::span<const float> StepsOfUnit(int32_t depthUnit) {
  return depthUnit == 3 ? SonarImagingRangeSteps(0) : SonarRangeSteps(depthUnit);
}

// Feet to the shown depth unit: factor B of the depth selector times
// factor A of the second depth selector.
double DepthUnitFactor(const tUnitOptions& units) {
  // Multiply feet by this to get the shown unit, and divide a shown value by it to get back to
  // feet. RangeList does the first and ApplySonarRange the second, so both must use the same
  // factor.
  const int32_t depth = units.S[kDepthSelector];
  const double b = DepthUnitsPerFoot(depth);
  const double a = units.S[kSecondDepthSelector] == 3 ? kFathomsPerFoot : 1.0;
  return a * b;
}

int32_t UnitSuffixPhrase(int32_t depthUnit) {
  return depthUnit == 0 ? kFeetPhrase : depthUnit == 1 ? kFathomsPhrase : kMetresPhrase;
}

// Describes the list as drawn: entry 0 is automatic, entries 1 to n are the steps, and n + 1 is
// the custom entry. With five steps, entry 5 is Steps[4] and entry 6 is custom.
struct tRangeList {
  std::vector<int32_t> Steps;  // the shown steps, entries 1..n
  int32_t Selected = 0;
};

// The range steps the product reaches and the entry the stored range
// selects.
tRangeList RangeList(const tSonarChartSettings& chart, const tUnitOptions& units) {
  // Used for filling the list and again for applying the choice, so that an entry number means the
  // same step both times. That holds as long as the units and the product's maximum stay the same
  // in between.
  const double factor = DepthUnitFactor(units);
  // The stored record's first float is the chart's top, the second its
  // bottom, both in feet over 480 rows.
  const float top = chart.UpperLimit;
  const float bottom = chart.LowerLimit;
  // The range is the middle of the stored span, brought from 480 rows to the 471 visible ones and
  // then into the shown unit. It undoes what ApplySonarRange does when it stores a step.
  const int32_t current =
      int32_t(std::lround(ScaleSonarSpan480To471(top, top + (bottom - top) * 0.5f) * factor));
  const int32_t lowest = int32_t(std::lround(top * factor));
  const int32_t maximum = int32_t(std::lround(GetProductMaxSonarRange() * factor));
  tRangeList list;
  // The steps ascend, so the first one beyond the product's maximum ends the list. If even the
  // smallest is too large, no steps remain and the list holds just the automatic and custom
  // entries.
  for (const float step : StepsOfUnit(units.S[kDepthSelector])) {
    if (int32_t(step) > maximum) break;
    list.Steps.push_back(int32_t(step));
  }
  // The custom entry's number, one past the steps because entry 0 is taken by automatic.
  const int32_t last = int32_t(list.Steps.size()) + 1;
  // Automatic range wins over the limits, which may still hold values from an earlier choice.
  if (chart.AutoRange) {
    list.Selected = 0;
  } else if (top == 0.0f && !list.Steps.empty()) {
    // Clamping to the first and last step guarantees that the search below stops inside the list,
    // and it needs the list not to be empty. With steps 10, 20 and 40, a range of 25 stops at 40
    // and selects entry 3; a range of 90 is clamped to 40 and selects entry 3 too.
    const int32_t reference = std::clamp(current - lowest, list.Steps.front(), list.Steps.back());
    int32_t step = 0;
    while (list.Steps[step] < reference) ++step;
    list.Selected = step + 1;
  } else {
    // A chart that does not start at the surface matches no step, since the steps are stored with
    // a top of 0, so it shows as custom.
    list.Selected = last;
  }
  return list;
}

// --- frequencies

struct tChannelPair {
  // One frequency is stored as the same channel twice, not with an empty second place: {1, 1} is
  // channel 1 alone and {0, 2} is a dual pair.
  int32_t First;
  int32_t Second;
  bool Dual() const { return First != Second; }
};

// Order is part of the meaning, as {0, 2} and {2, 0} are separate choices with a different primary
// channel. The table's order is also the list's order, less the pairs that SupportedPairs drops.
constexpr tChannelPair kConventionalPairs[] = {{0, 0}, {1, 1}, {2, 2}, {0, 2}, {2, 0},
                                               {0, 1}, {1, 0}, {1, 2}, {2, 1}};
// The two dual pairs must stay next to each other with {3, 4} first, because StoreImagingPair
// moves on by one entry to find the pair that starts on the other channel.
constexpr tChannelPair kImagingPairs[] = {{3, 3}, {4, 4}, {3, 4}, {4, 3}};

struct tCurrentLayout {
  int32_t Mode = 0;
  int32_t Layout = 0;
};

// The mode has to be read first, for the layout is looked up as the current entry of that mode.
tCurrentLayout CurrentLayout() {
  tInterfaceDataStorage storage;
  tCurrentLayout current;
  storage.GetCurrentMode(current.Mode);
  storage.GetModeCurrentEntry(current.Mode, current.Layout);
  return current;
}

// The supported pairs of a table; a page that already splits its screen
// (the zoom view and the sixth layout of mode 3) offers no dual pair.
template <size_t N>
std::vector<tChannelPair> SupportedPairs(const tChannelPair (&table)[N]) {
  // A list entry is an index into this filtered result, not into the table. The apply lines build
  // it again, so it has to come out the same as when the list was filled; it depends on the
  // transducer's capabilities and on the current page.
  const tCurrentLayout current = CurrentLayout();
  const bool noDual = current.Mode == kZoomMode && (current.Layout == 5 || current.Layout == 6);
  tPackageSonar sonar;
  std::vector<tChannelPair> pairs;
  for (const tChannelPair& pair : table)
    if (sonar.HasTransducerCapability(pair.First) && sonar.HasTransducerCapability(pair.Second) &&
        !(noDual && pair.Dual()))
      pairs.push_back(pair);
  // May be empty when no channel is supported, which is why the apply lines check the entry
  // against the size.
  return pairs;
}

// --- palettes

constexpr int32_t kConventionalPaletteIds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 20, 21};
// The id, name and text tables are read by the same entry number and must keep equal lengths and
// order. Entry 9, for example, is id 20 with name 75 and text 92.
constexpr int32_t kConventionalPaletteNames[] = {66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76};
constexpr int32_t kConventionalPaletteTexts[] = {84, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93};
// The imaging palettes have no id table: the id is the entry plus 9, so these ten entries are ids
// 9 to 18. An entry put in the middle would shift the ids of those after it.
constexpr int32_t kImagingPaletteNames[] = {66, 67, 69, 77, 78, 79, 80, 81, 82, 83};
constexpr int32_t kImagingPaletteTexts[] = {84, 84, 86, 94, 95, 96, 97, 98, 99, 100};
constexpr int32_t kImagingFirstPaletteId = 9;

bool NightTheme() {
  // Decides which of the two stored palettes, day or night, a palette line shows and changes. The
  // other one stays as it is.
  tDisplaySettings display;
  tPackageGraphics().LoadDisplaySettings(display);
  return display.ColourScheme == kNightTheme;
}

// The list entry a stored id selects; ids of no entry, and those past the
// list's end, as the list control shows them.
int32_t ConventionalPaletteEntry(int32_t id) {
  // Ids 0 to 8 are their own entries. Those not named here, negative ones included, fall back to
  // entry 0.
  int32_t entry = 0;
  if (id >= 0 && id <= 8)
    entry = id;
  else if (id == 20)
    entry = 9;
  else if (id == 21)
    entry = 10;
  else if (id == 19)
    entry = 11;
  else if (id == 22)
    entry = 12;
  // The list has eleven entries, so the results 11 and 12 for ids 19 and 22 both come out as 10,
  // the last one.
  return std::min(entry, int32_t(std::size(kConventionalPaletteIds)) - 1);
}

int32_t ImagingPaletteEntry(int32_t id) {
  // Id 12 gives entry 3. Ids below 9, and others not named here, give entry 0.
  int32_t entry = 0;
  if (id >= 9 && id <= 19)
    entry = id - kImagingFirstPaletteId;
  else if (id == 22)
    entry = 11;
  // Ten entries, so the last is 9: id 19 gives 10 and id 22 gives 11, and both are cut to 9.
  return std::min(entry, int32_t(std::size(kImagingPaletteNames)) - 1);
}

// --- page layouts

// Opens the current sonar page's mode with another layout.
void ShowLayout(int32_t mode, int32_t layout) {
  // The mode's entry is stored before the group opens, so that the mode tree and the page on the
  // screen agree. Callers that move windows to the new layout must do so before this call.
  tInterfaceDataStorage().SetModeCurrentEntry(mode, layout);
  tInterfaceGroupManager().OpenGroup(mode, layout);
}

// Block A back to one frequency: a split or zoomed page shows one chart.
void SingleConventionalFrequency(int32_t setup) {
  // The primary channel is kept and the secondary one given up. The old pair is not remembered, so
  // leaving the split or zoom view does not bring it back.
  tSonarChannelSelection channels = Channels(setup);
  channels.Conventional.SecondaryChannel = channels.Conventional.PrimaryChannel;
  StoreChannels(setup, channels);
}

constexpr int32_t kOnOffPhrases[] = {255, 504};
// A phrase's place in this table is the level stored in the record. Reordering the phrases would
// change what stored levels are shown as.
constexpr int32_t kLevelPhrases[] = {255, 256, 127, 257};

// Stores the chosen level in one channel entry and sends the notice. The field is a pointer to
// member, which lets levels A and B share the code.
template <class tField>
void StoreLevel(int32_t entry, int32_t index, int32_t count, tField field) {
  // Also catches the -1 from Chosen, so an open or empty list changes nothing and sends no notice.
  // The count must match the one the list was filled with.
  if (index < 0 || index >= count) return;
  const int32_t setup = CurrentSetup();
  tSonarGainSettings gain = Gain(setup, entry);
  gain.*field = index;
  StoreGain(setup, entry, gain);
  OptionsChanged();
}

// A channel's name and the kilohertz after one channel or a dual pair.
using tChannelNames = tString[5];

// Names are indexed by channel number. The pair {0, 2} reads as the name of channel 0, a slash,
// the name of channel 2 and the unit; {1, 1} gives the one name and the unit.
tString PairText(const tChannelNames& names, const tChannelPair& pair, const tString& kilohertz) {
  if (!pair.Dual()) return names[pair.First] + " " + kilohertz;
  return names[pair.First] + "/" + names[pair.Second] + " " + kilohertz;
}

// Shared by the conventional and imaging lists, which differ only in the pairs and the channel
// block passed in.
void FillPairs(tDropDownBox& list, const std::vector<tChannelPair>& pairs, const tSonarChannelBlock& block,
               const tChannelNames& names, const tString& kilohertz) {
  list.Clear();
  // Stays 0 when the stored pair is not on offer, for example a dual pair on a page whose layout
  // allows single ones only. The first entry is then shown, but the stored pair is not changed.
  int32_t selected = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    list.AddItem(PairText(names, pairs[i], kilohertz), tString());
    // Both channels must match in this order, or {0, 2} could be shown as {2, 0}.
    if (pairs[i].First == block.PrimaryChannel && pairs[i].Second == block.SecondaryChannel)
      selected = int32_t(i);
  }
  list.SelectItem(int16_t(selected));
  list.SetVisible(true);
}

// The imaging pair of a list entry stored in block B; false when there is
// none. A dual pair must start on the block's first channel: the next pair
// of the list is taken when it does not.
bool StoreImagingPair(int32_t entry, int32_t setup, tChannelPair& stored) {
  const std::vector<tChannelPair> pairs = SupportedPairs(kImagingPairs);
  // An entry of -1 from Chosen ends here too. The output pair is left untouched, so callers use it
  // only after a true result.
  if (entry < 0 || entry >= int32_t(pairs.size())) return false;
  tSonarChannelSelection channels = Channels(setup);
  tChannelPair pair = pairs[size_t(entry)];
  // With both channels supported the pairs are {3, 3}, {4, 4}, {3, 4}, {4, 3}. If the block's
  // first channel is 4 and entry 2 is chosen, {3, 4} starts on the wrong channel and {4, 3} is
  // taken instead. The size check keeps the step inside the list.
  if (pair.Dual() && pair.First != channels.Imaging.PrimaryChannel && entry + 1 < int32_t(pairs.size()))
    pair = pairs[size_t(entry + 1)];
  channels.Imaging.PrimaryChannel = pair.First;
  channels.Imaging.SecondaryChannel = pair.Second;
  StoreChannels(setup, channels);
  stored = pair;
  return true;
}

}  // namespace sonarmenu
}  // namespace

// --- windows and sub-menus

void tWndMenuItem::OpenSonarLogWindow(int32_t) {
  // Without a chart in the product the key does nothing, and the menu stays open.
  if (!ProductHasChart()) return;
  sonarmenu::OpenDialog(sonarmenu::kLogWindow);
}
void tWndMenuItem::OpenSonarAdjustWindow(int32_t) { sonarmenu::OpenDialog(sonarmenu::kAdjustWindow); }
void tWndMenuItem::OpenSonarAdjustWindowImaging(int32_t) {
  sonarmenu::OpenDialog(sonarmenu::kAdjustWindowImaging);
}
void tWndMenuItem::OpenSonarInstallationWindow(int32_t) { sonarmenu::OpenDialog(1009); }
void tWndMenuItem::OpenSonarSetupMenu(int32_t) { tMenuServer::OpenMenu(sonarmenu::kSetupMenu); }
void tWndMenuItem::OpenSonarOptionsMenu(int32_t) { tMenuServer::OpenMenu(sonarmenu::kOptionsMenu); }
void tWndMenuItem::OpenSonarViewMenu(int32_t) { tMenuServer::OpenMenu(sonarmenu::kViewMenu); }
void tWndMenuItem::OpenSonarImagingOptionsMenu(int32_t) {
  tMenuServer::OpenMenu(sonarmenu::kImagingOptionsMenu);
}
// Menus 9 and 8 have no definition, and no menu shows these lines.
void tWndMenuItem::OpenSonarMenu9(int32_t) {}
void tWndMenuItem::OpenSonarMenu8(int32_t) {}

// --- automatic sensitivity

bool tWndMenuItem::IsAutoSensitivityOn() {
  // Entry 0 can speak for all four because SetAutomaticFlag writes the flag to them together.
  return sonarmenu::Gain(sonarmenu::CurrentSetup(), 0).AutoSensitivity;
}

void tWndMenuItem::ToggleAutoSensitivity(int32_t) {
  const int32_t setup = sonarmenu::CurrentSetup();
  // The new state is the opposite of entry 0's and goes to all entries, so entries that had come
  // to differ agree again afterwards.
  sonarmenu::SetAutomaticFlag(setup, !sonarmenu::Gain(setup, 0).AutoSensitivity,
                              &tSonarGainSettings::AutoSensitivity);
  sonarmenu::OptionsChanged();
  tInterfaceGroupManager().RequestRedraw(sonarmenu::kFullRedraw);
}

bool tWndMenuItem::IsSensitivityOptionOn() {
  // This flag is read from the first imaging entry, and the toggle below must start from the same
  // entry to invert what the box shows.
  return sonarmenu::Gain(sonarmenu::CurrentSetup(), sonarmenu::kImagingEntry).SecondAutoFlag;
}

void tWndMenuItem::ToggleSensitivityOption(int32_t) {
  const int32_t setup = sonarmenu::CurrentSetup();
  sonarmenu::SetAutomaticFlag(setup, !sonarmenu::Gain(setup, sonarmenu::kImagingEntry).SecondAutoFlag,
                              &tSonarGainSettings::SecondAutoFlag);
  sonarmenu::OptionsChanged();
  tInterfaceGroupManager().RequestRedraw(sonarmenu::kFullRedraw);
}

// --- range

void tWndMenuItem::FillSonarRangeList() {
  if (!List) return;
  tUnitOptions units;
  LoadUnitOptions(units);
  // The same RangeList call is made again in ApplySonarRange. The entries added below must follow
  // its numbering: automatic, the steps, then custom.
  const sonarmenu::tRangeList range =
      sonarmenu::RangeList(sonarmenu::Chart(sonarmenu::CurrentSetup()), units);
  const tString suffix = PhraseText(sonarmenu::UnitSuffixPhrase(units.S[kDepthSelector]));
  SetListWidth175();
  List->Clear();
  List->AddItem(PhraseText(sonarmenu::kAutomaticPhrase), tString());
  for (int32_t step : range.Steps)
    List->AddItem(tString(std::to_string(step).c_str()) + " " + suffix, tString());
  List->AddItem(PhraseText(sonarmenu::kCustomPhrase) + "...", tString());
  List->SelectItem(int16_t(range.Selected));
  List->SetVisible(true);
}

// Turns the chosen entry back into chart limits and automatic flags. The flag exists in both the
// chart and the channel record, and the two are set here together for automatic and for a step.
void tWndMenuItem::ApplySonarRange(int32_t) {
  const int32_t entry = sonarmenu::Chosen(List);
  if (entry < 0) return;
  const int32_t setup = sonarmenu::CurrentSetup();
  tUnitOptions units;
  LoadUnitOptions(units);
  tSonarChartSettings chart = sonarmenu::Chart(setup);
  tSonarChannelSelection channels = sonarmenu::Channels(setup);
  // Cleared up front for a step and for custom alike; only entry 0 sets it again.
  channels.Conventional.AutoRange = false;
  const sonarmenu::tRangeList range = sonarmenu::RangeList(chart, units);
  const int32_t last = int32_t(range.Steps.size()) + 1;
  if (entry == 0) {
    chart.AutoRange = true;
    channels.Conventional.AutoRange = true;
    sonarmenu::StoreChart(setup, chart);
  } else if (entry >= last) {
    // The chart limits are left to the dialog, so the chart record is not stored on this path. The
    // channel record with automatic range off is still stored below.
    sonarmenu::OpenDialog(sonarmenu::kLimitsWindow);
  } else {
    // A step shows over the chart's 471 visible rows; the stored span is
    // that of all 480, and twice the step, whose middle is the range.
    const float span = ScaleSonarSpan471To480(0.0f, float(range.Steps[entry - 1])) /
                       float(sonarmenu::DepthUnitFactor(units));
    // For a step of 100 with a factor of 1, scaling by 480/471 gives a span of about 101.9 and a
    // bottom of about 203.8 feet. RangeList halves that to 101.9, scales it back to 100 and finds
    // the same step.
    chart.UpperLimit = 0.0f;
    chart.LowerLimit = chart.UpperLimit + 2.0f * (span - chart.UpperLimit);
    chart.AutoRange = false;
    sonarmenu::StoreChart(setup, chart);
    // Posted only for a fixed step, after the new limits have been stored.
    tPackageEventGenerator().PostRedrawEvent(sonarmenu::kRangeChangedEvent);
  }
  // Stored on all three paths, because the automatic flag in this record was set or cleared on
  // each of them.
  sonarmenu::StoreChannels(setup, channels);
  sonarmenu::OptionsChanged();
}

// --- chart record switches and the scroll speed

// The chart stands still while the box is ticked.
bool tWndMenuItem::IsSonarRecord7FirstFlagClear() {
  return !sonarmenu::Chart(sonarmenu::CurrentSetup()).ScrollChart;
}

void tWndMenuItem::ToggleSonarRecord7FirstFlag(int32_t) {
  const int32_t setup = sonarmenu::CurrentSetup();
  tSonarChartSettings chart = sonarmenu::Chart(setup);
  // Stored the other way round from the box, which shows the flag inverted; flipping it flips the
  // box as well.
  chart.ScrollChart = !chart.ScrollChart;
  sonarmenu::StoreChart(setup, chart);
  sonarmenu::OptionsChanged();
}

bool tWndMenuItem::IsSonarRecord7FlagSet() { return sonarmenu::Chart(sonarmenu::CurrentSetup()).LastFlag; }

void tWndMenuItem::ToggleSonarRecord7Flag(int32_t) {
  const int32_t setup = sonarmenu::CurrentSetup();
  tSonarChartSettings chart = sonarmenu::Chart(setup);
  chart.LastFlag = !chart.LastFlag;
  sonarmenu::StoreChart(setup, chart);
  sonarmenu::OptionsChanged();
}

// Range lock: the box is ticked while automatic range is off.
bool tWndMenuItem::IsSonarRecord5FlagClear() {
  return !sonarmenu::Channels(sonarmenu::CurrentSetup()).Conventional.AutoRange;
}

void tWndMenuItem::ToggleSonarRecord5Flag(int32_t) {
  const int32_t setup = sonarmenu::CurrentSetup();
  tSonarChannelSelection channels = sonarmenu::Channels(setup);
  channels.Conventional.AutoRange = !channels.Conventional.AutoRange;
  sonarmenu::StoreChannels(setup, channels);
  // Locking the range must also end automatic range in the chart record, or the range list would
  // go on showing its automatic entry. Unlocking leaves the chart record alone.
  if (!channels.Conventional.AutoRange) {
    tSonarChartSettings chart = sonarmenu::Chart(setup);
    chart.AutoRange = false;
    sonarmenu::StoreChart(setup, chart);
  }
  sonarmenu::OptionsChanged();
}

bool tWndMenuItem::IsSonarRecord5Flag12Set() {
  return sonarmenu::Channels(sonarmenu::CurrentSetup()).Conventional.FishSymbols;
}

// Fish symbols and their depths go on and off together.
void tWndMenuItem::ToggleSonarRecord5Flag12(int32_t) {
  const int32_t setup = sonarmenu::CurrentSetup();
  tSonarChannelSelection channels = sonarmenu::Channels(setup);
  // The symbols' flag decides for both, so if the depth flag had come to differ it is brought back
  // in line.
  const bool on = !channels.Conventional.FishSymbols;
  channels.Conventional.FishSymbols = on;
  channels.Conventional.FishDepth = on;
  sonarmenu::StoreChannels(setup, channels);
  sonarmenu::OptionsChanged();
}

// Five steps from -1.0 to 1.0; a stored value between steps shows the
// nearest one below.
void tWndMenuItem::FillRecord7FactorList() {
  static constexpr int32_t kPhrases[] = {1278, 1279, 1280, 1281, 1282};
  const float factor = sonarmenu::Chart(sonarmenu::CurrentSetup()).ChartSpeedFloat;
  // The factor is moved from -1..1 to 0..100 and cut into steps of 25: 0.0 gives 50 and entry 2,
  // and 0.3 gives 65 and also entry 2. The clamp catches stored values outside the range, such as
  // 1.5, which would give entry 5.
  const int32_t selected = std::clamp(int32_t(std::lround((factor + 1.0f) * 50.0f)) / 25, 0, 4);
  FillPhraseList(kPhrases, int32_t(std::size(kPhrases)), selected, StandardWidth175());
}

void tWndMenuItem::ApplyRecord7Factor(int32_t) {
  const int32_t entry = sonarmenu::Chosen(List);
  if (entry < 0 || entry > 4) return;
  const int32_t setup = sonarmenu::CurrentSetup();
  tSonarChartSettings chart = sonarmenu::Chart(setup);
  // The reverse of the list's formula: entries 0 to 4 give -1.0, -0.5, 0.0, 0.5 and 1.0.
  chart.ChartSpeedFloat = float(entry * 25) / 50.0f - 1.0f;
  sonarmenu::StoreChart(setup, chart);
  sonarmenu::OptionsChanged();
}

// --- levels of record 6

void tWndMenuItem::FillLevelListAImaging() {
  // Level A has just two states on the imaging side but four on the conventional one, though both
  // use the field ValueA, in different channel entries.
  FillPhraseList(sonarmenu::kOnOffPhrases, 2,
                 sonarmenu::Gain(sonarmenu::CurrentSetup(), sonarmenu::kImagingEntry).ValueA,
                 StandardWidth175());
}
void tWndMenuItem::ApplyLevelAImaging(int32_t) {
  sonarmenu::StoreLevel(sonarmenu::kImagingEntry, sonarmenu::Chosen(List), 2, &tSonarGainSettings::ValueA);
}

void tWndMenuItem::FillLevelListA() {
  FillPhraseList(sonarmenu::kLevelPhrases, 4, sonarmenu::Gain(sonarmenu::CurrentSetup(), 0).ValueA,
                 StandardWidth175());
}
void tWndMenuItem::ApplyLevelA(int32_t) {
  sonarmenu::StoreLevel(0, sonarmenu::Chosen(List), 4, &tSonarGainSettings::ValueA);
}

// Fish symbols hold the surface filter at its highest level.
void tWndMenuItem::FillLevelListB() {
  const int32_t setup = sonarmenu::CurrentSetup();
  // Only the display is forced to 3. The stored level stays in the record and is shown again once
  // the fish symbols are off.
  const int32_t selected =
      sonarmenu::Channels(setup).Conventional.FishSymbols ? 3 : sonarmenu::Gain(setup, 0).SurfaceFilterLevel;
  FillPhraseList(sonarmenu::kLevelPhrases, 4, selected, StandardWidth175());
}
void tWndMenuItem::ApplyLevelB(int32_t) {
  sonarmenu::StoreLevel(0, sonarmenu::Chosen(List), 4, &tSonarGainSettings::SurfaceFilterLevel);
}

void tWndMenuItem::FillLevelListBImaging() {
  // Shows the imaging entry's own level; the fish symbols, which belong to the conventional block,
  // have no say here.
  FillPhraseList(sonarmenu::kLevelPhrases, 4,
                 sonarmenu::Gain(sonarmenu::CurrentSetup(), sonarmenu::kImagingEntry).SurfaceFilterLevel,
                 StandardWidth175());
}
void tWndMenuItem::ApplyLevelBImaging(int32_t) {
  sonarmenu::StoreLevel(sonarmenu::kImagingEntry, sonarmenu::Chosen(List), 4,
                        &tSonarGainSettings::SurfaceFilterLevel);
}

// --- frequencies

void tWndMenuItem::FillFrequencyList() {
  if (!List) return;
  sonarmenu::tChannelNames names;
  // Filled for all five channels whatever the transducer supports, since PairText looks names up
  // by channel number and not by list entry.
  for (int32_t n = 0; n < 5; ++n) names[n] = PhraseText(sonarmenu::kFirstChannelPhrase + n);
  SetListWidth175();
  sonarmenu::FillPairs(*List, sonarmenu::SupportedPairs(sonarmenu::kConventionalPairs),
                       sonarmenu::Channels(sonarmenu::CurrentSetup()).Conventional, names,
                       PhraseText(sonarmenu::kKilohertzPhrase));
}

void tWndMenuItem::ApplyFrequency(int32_t) {
  const int32_t entry = sonarmenu::Chosen(List);
  const std::vector<sonarmenu::tChannelPair> pairs = sonarmenu::SupportedPairs(sonarmenu::kConventionalPairs);
  if (entry < 0 || entry >= int32_t(pairs.size())) return;
  const sonarmenu::tChannelPair pair = pairs[size_t(entry)];
  const int32_t setup = sonarmenu::CurrentSetup();
  tSonarChannelSelection channels = sonarmenu::Channels(setup);
  // Must be worked out before the new channels are assigned, as it compares the old pair.
  const bool wasDual = channels.Conventional.PrimaryChannel != channels.Conventional.SecondaryChannel;
  channels.Conventional.PrimaryChannel = pair.First;
  channels.Conventional.SecondaryChannel = pair.Second;
  sonarmenu::StoreChannels(setup, channels);
  // The layout matters only when the number of charts changes. Going from {0, 2} to {2, 0} stays
  // dual and keeps the page, while going from {0, 0} to {0, 2} may need another layout.
  if (pair.Dual() != wasDual) {
    const sonarmenu::tCurrentLayout current = sonarmenu::CurrentLayout();
    const int32_t layout = DualFrequencyLayout(current.Mode, current.Layout, pair.Dual());
    if (layout != current.Layout) {
      // The windows are carried over to the new layout before it is opened, so that the page opens
      // with them.
      CarryWindowsByPosition(current.Mode, current.Layout, layout);
      sonarmenu::ShowLayout(current.Mode, layout);
    }
  }
  sonarmenu::OptionsChanged();
}

void tWndMenuItem::FillFrequencyListImaging() {
  if (!List) return;
  sonarmenu::tChannelNames names;
  for (int32_t n = 0; n < 5; ++n) names[n] = PhraseText(sonarmenu::kFirstChannelPhrase + n);
  SetListWidth175();
  sonarmenu::FillPairs(*List, sonarmenu::SupportedPairs(sonarmenu::kImagingPairs),
                       sonarmenu::Channels(sonarmenu::CurrentSetup()).Imaging, names,
                       PhraseText(sonarmenu::kKilohertzPhrase));
}
// The same list serves both lines; they differ in what applying does, as only the plumbeam line
// may change the page layout.
void tWndMenuItem::FillFrequencyListPlumbeam() { FillFrequencyListImaging(); }

void tWndMenuItem::ApplyFrequencyImaging(int32_t) {
  sonarmenu::tChannelPair pair{};
  if (!sonarmenu::StoreImagingPair(sonarmenu::Chosen(List), sonarmenu::CurrentSetup(), pair)) return;
  sonarmenu::OptionsChanged();
}

// The imaging page shows a dual pair as two panes of mode 4.
void tWndMenuItem::ApplyFrequencyPlumbeam(int32_t) {
  sonarmenu::tChannelPair pair{};
  if (!sonarmenu::StoreImagingPair(sonarmenu::Chosen(List), sonarmenu::CurrentSetup(), pair)) return;
  const sonarmenu::tCurrentLayout current = sonarmenu::CurrentLayout();
  // Pages of modes 5 to 10 and the zoom view keep their layout whatever pair is chosen. The pair
  // itself has already been stored by then.
  const bool keepsPage = (current.Mode >= 5 && current.Mode <= 10) ||
                         (current.Mode == sonarmenu::kZoomMode && current.Layout == sonarmenu::kZoomLayout);
  if (!keepsPage) {
    // A dual pair needs layout 2 and a single one accepts 0 or 1, so the page is opened again only
    // when the layout does not fit. With a single pair, layout 1 stays and layout 2 goes to 0.
    if (pair.Dual() && current.Layout != 2)
      sonarmenu::ShowLayout(sonarmenu::kImagingMode, 2);
    else if (!pair.Dual() && current.Layout != 0 && current.Layout != 1)
      sonarmenu::ShowLayout(sonarmenu::kImagingMode, 0);
  }
  sonarmenu::OptionsChanged();
}

// --- palettes

void tWndMenuItem::FillSonarPaletteList() {
  if (!List) return;
  const tSonarPaletteChoice choice = [] {
    tSonarPaletteChoice record;
    tPackageSonar().ReadSetting12(sonarmenu::CurrentSetup(), record);
    return record;
  }();
  SetListWidth250();
  List->Clear();
  for (size_t i = 0; i < std::size(sonarmenu::kConventionalPaletteNames); ++i)
    List->AddItem(PhraseText(sonarmenu::kConventionalPaletteNames[i]),
                  PhraseText(sonarmenu::kConventionalPaletteTexts[i]));
  // The entry is found from the stored id, because ids and entries part ways after 8: id 20 is
  // entry 9.
  List->SelectItem(int16_t(sonarmenu::ConventionalPaletteEntry(
      sonarmenu::NightTheme() ? choice.ConventionalNight : choice.Conventional)));
  List->SetVisible(true);
}

void tWndMenuItem::ApplySonarPaletteChoice(int32_t) {
  const int32_t entry = sonarmenu::Chosen(List);
  if (entry < 0 || entry >= int32_t(std::size(sonarmenu::kConventionalPaletteIds))) return;
  const int32_t setup = sonarmenu::CurrentSetup();
  tPackageSonar sonar;
  tSonarPaletteChoice choice;
  sonar.ReadSetting12(setup, choice);
  (sonarmenu::NightTheme() ? choice.ConventionalNight : choice.Conventional) =
      sonarmenu::kConventionalPaletteIds[entry];
  // The last argument tells the two palette kinds apart: false here for the conventional palette,
  // true in the imaging line.
  sonar.WriteSetting12(setup, choice, false);
  sonarmenu::Commit(kSonarPaletteChoiceRecord, setup);
  sonarmenu::OptionsChanged();
}

void tWndMenuItem::FillSonarPaletteListImaging() {
  if (!List) return;
  tSonarPaletteChoice choice;
  tPackageSonar().ReadSetting12(sonarmenu::CurrentSetup(), choice);
  SetListWidth250();
  List->Clear();
  for (size_t i = 0; i < std::size(sonarmenu::kImagingPaletteNames); ++i)
    List->AddItem(PhraseText(sonarmenu::kImagingPaletteNames[i]),
                  PhraseText(sonarmenu::kImagingPaletteTexts[i]));
  List->SelectItem(int16_t(
      sonarmenu::ImagingPaletteEntry(sonarmenu::NightTheme() ? choice.ImagingNight : choice.Imaging)));
  List->SetVisible(true);
}

// The imaging palettes are made in the graphics' imaging palette mode.
void tWndMenuItem::ApplySonarPaletteChoiceImaging(int32_t) {
  const int32_t entry = sonarmenu::Chosen(List);
  if (entry < 0 || entry >= int32_t(std::size(sonarmenu::kImagingPaletteNames))) return;
  const int32_t setup = sonarmenu::CurrentSetup();
  tPackageSonar sonar;
  tSonarPaletteChoice choice;
  sonar.ReadSetting12(setup, choice);
  (sonarmenu::NightTheme() ? choice.ImagingNight : choice.Imaging) =
      sonarmenu::kImagingFirstPaletteId + entry;
  tPackageGraphics graphics;
  int32_t savedMode = 0;
  // The palette mode is shared graphics state, so it is saved, switched for the one write and put
  // back straight after. A return added between the two switches would leave the graphics in
  // imaging mode.
  graphics.GetPaletteMode(savedMode);
  graphics.SetPaletteMode(sonarmenu::kImagingPaletteMode);
  sonar.WriteSetting12(setup, choice, true);
  graphics.SetPaletteMode(savedMode);
  sonarmenu::Commit(kSonarPaletteChoiceRecord, setup);
  sonarmenu::OptionsChanged();
}

// --- setups

void tWndMenuItem::FillSonarSetupList() {
  if (!List) return;
  tSonarSetupNames names;
  tPackageSonar().ReadSetting109(names);
  SetListWidth175();
  List->Clear();
  // The names are added in setup order, so the list entry is the setup number and SelectSonarSetup
  // uses it without a lookup.
  for (const tString& name : names.Names) List->AddItem(name, tString());
  List->SelectItem(int16_t(sonarmenu::CurrentSetup()));
  List->SetVisible(true);
}

// The new setup brings its own settings but keeps the frequencies chosen.
void tWndMenuItem::SelectSonarSetup(int32_t) {
  const int32_t setup = sonarmenu::Chosen(List);
  if (setup < 0 || setup >= kSonarSetupCount) return;
  tPackageSonar sonar;
  // Taken before the switch below, while the current setup is still the old one; afterwards its
  // frequencies could no longer be found through CurrentSetup().
  const tSonarChannelSelection old = sonarmenu::Channels(sonarmenu::CurrentSetup());
  sonar.WriteSetting108(setup, true);
  for (int32_t entry = 0; entry < sonarmenu::kChannelEntries; ++entry) {
    tSonarPaletteScale scale;
    // The new setup's palette scales are read and written back unchanged for all four channel
    // entries, so that the sonar takes them up.
    sonar.ReadSetting94(int16_t(entry), int16_t(setup), scale);
    sonar.WriteSetting94(int16_t(entry), int16_t(setup), scale);
    sonarmenu::Commit(kSonarPaletteScaleRecord, SonarSetupSlot(setup, entry));
  }
  // Passes the new setup's own flag and does not toggle it. When it is on, this also restores and
  // applies that setup's stored sensitivities.
  sonarmenu::SetAutomaticFlag(setup, sonarmenu::Gain(setup, 0).AutoSensitivity,
                              &tSonarGainSettings::AutoSensitivity);
  // Only the four channel numbers come from the old setup. The other fields, such as automatic
  // range and fish symbols, remain those of the new one.
  tSonarChannelSelection channels = sonarmenu::Channels(setup);
  channels.Conventional.PrimaryChannel = old.Conventional.PrimaryChannel;
  channels.Conventional.SecondaryChannel = old.Conventional.SecondaryChannel;
  channels.Imaging.PrimaryChannel = old.Imaging.PrimaryChannel;
  channels.Imaging.SecondaryChannel = old.Imaging.SecondaryChannel;
  sonarmenu::StoreChannels(setup, channels);
  tSonarPaletteChoice palettes;
  sonar.ReadSetting12(setup, palettes);
  // Written once for each palette kind, conventional and then imaging, as a new setup can change
  // both.
  sonar.WriteSetting12(setup, palettes, false);
  sonar.WriteSetting12(setup, palettes, true);
  sonarmenu::Commit(kSonarPaletteChoiceRecord, setup);
  sonarmenu::Commit(kSonarSetupRecord, 0);
  // Stores the chart record with its own values, so the new setup's range and scrolling are
  // written and committed like the rest.
  sonarmenu::StoreChart(setup, sonarmenu::Chart(setup));
  sonarmenu::OptionsChanged();
}

// No menu shows the second setup list.
void tWndMenuItem::FillSonarSetupListB() {}
void tWndMenuItem::SelectSonarSetupB(int32_t) {}

// The question names the setup; the answer comes back to this line.
void tWndMenuItem::ConfirmSonarSetupReset(int32_t) {
  tSonarSetupNames names;
  tPackageSonar().ReadSetting109(names);
  // The number indexes the array of names, so a stored value outside the setups is clamped to the
  // nearest valid one.
  const int32_t setup = std::clamp(sonarmenu::CurrentSetup(), 0, kSonarSetupCount - 1);
  const tString message = SonarResetQuestion(PhraseText(sonarmenu::kResetQuestionPhrase), names.Names[setup]);
  // Answers and help texts are matched by position. The slots after the first two stay empty
  // strings.
  const tString answers[kPopupButtonSlots] = {PhraseText(sonarmenu::kResetYesPhrase),
                                              PhraseText(sonarmenu::kResetNoPhrase)};
  const tString helps[kPopupButtonSlots] = {PhraseText(sonarmenu::kResetYesHelpPhrase),
                                            PhraseText(sonarmenu::kResetNoHelpPhrase)};
  NewChildWindow<tWndPopupBox>(this, PhraseText(sonarmenu::kResetTitlePhrase), message,
                               sonarmenu::kResetImage, 0, true, int16_t(1), answers, false, false, helps);
}

void tWndMenuItem::OnSonarSetupResetConfirmed(int32_t result) {
  // Any answer other than 1 leaves the setup as it is.
  if (result != sonarmenu::kResetConfirmed) return;
  const int32_t setup = sonarmenu::CurrentSetup();
  // The reset replaces the channel record, so the frequencies are copied first and put back
  // afterwards. All its other fields keep their defaults.
  const tSonarChannelSelection before = sonarmenu::Channels(setup);
  tPackageSonar().ResetSettingsToDefaults(setup);
  tSonarChannelSelection channels = sonarmenu::Channels(setup);
  channels.Conventional.PrimaryChannel = before.Conventional.PrimaryChannel;
  channels.Conventional.SecondaryChannel = before.Conventional.SecondaryChannel;
  channels.Imaging.PrimaryChannel = before.Imaging.PrimaryChannel;
  channels.Imaging.SecondaryChannel = before.Imaging.SecondaryChannel;
  sonarmenu::StoreChannels(setup, channels);
  sonarmenu::Commit(kSonarSetupRecord, 0);
  sonarmenu::OptionsChanged();
}

// --- split and zoom views

bool tWndMenuItem::IsSplitViewOn() {
  const sonarmenu::tCurrentLayout current = sonarmenu::CurrentLayout();
  // The mode counts as well as the layout, since layout numbers start again in each mode.
  return IsConventionalSplitLayout(current.Mode, current.Layout);
}

void tWndMenuItem::ToggleSplitView(int32_t) {
  const sonarmenu::tCurrentLayout current = sonarmenu::CurrentLayout();
  // Works out the opposite view from the current layout, in either direction. If the answer is the
  // same layout, no windows are carried, but the page is still opened again.
  const tLayoutChange change = ConventionalSplitChange(current.Mode, current.Layout);
  if (change.Layout != current.Layout) CarryWindows(current.Mode, current.Layout, change);
  sonarmenu::ShowLayout(current.Mode, change.Layout);
  tWindowFactorySettings settings;
  tPackageWindowFactory::LoadSettings(settings);
  tPackageWindowFactory::SaveSettings(settings);
  // A split page has no room for a dual pair, so the conventional block goes to one frequency.
  // This happens when the split is switched off as well.
  sonarmenu::SingleConventionalFrequency(sonarmenu::CurrentSetup());
  sonarmenu::OptionsChanged();
  tMenuServer::CloseAllMenus();
}

bool tWndMenuItem::IsSplitViewOnImaging() {
  const sonarmenu::tCurrentLayout current = sonarmenu::CurrentLayout();
  return IsImagingSplitLayout(current.Mode, current.Layout);
}

// Follows the same order as the conventional toggle, but leaves the frequencies as they are.
void tWndMenuItem::ToggleSplitViewImaging(int32_t) {
  const sonarmenu::tCurrentLayout current = sonarmenu::CurrentLayout();
  const tLayoutChange change = ImagingSplitChange(current.Mode, current.Layout);
  if (change.Layout != current.Layout) CarryWindows(current.Mode, current.Layout, change);
  sonarmenu::ShowLayout(current.Mode, change.Layout);
  tWindowFactorySettings settings;
  tPackageWindowFactory::LoadSettings(settings);
  tPackageWindowFactory::SaveSettings(settings);
  sonarmenu::OptionsChanged();
  tMenuServer::CloseAllMenus();
}

bool tWndMenuItem::IsMode3Layout5On() {
  const sonarmenu::tCurrentLayout current = sonarmenu::CurrentLayout();
  return current.Mode == sonarmenu::kZoomMode && current.Layout == sonarmenu::kZoomLayout;
}

// The zoom view puts the flasher beside one chart.
void tWndMenuItem::ToggleMode3Layout5(int32_t) {
  if (IsMode3Layout5On()) {
    // Leaving the zoom view goes to layout 0 of the mode, whichever layout was open before it.
    sonarmenu::ShowLayout(sonarmenu::kZoomMode, 0);
  } else {
    // The frequency is reduced before the page opens, so the zoom view starts with a single chart.
    sonarmenu::SingleConventionalFrequency(sonarmenu::CurrentSetup());
    sonarmenu::ShowLayout(sonarmenu::kZoomMode, sonarmenu::kZoomLayout);
  }
  sonarmenu::OptionsChanged();
  tMenuServer::CloseAllMenus();
}

// --- the cursor, waypoints and go to

// Both page kinds leave their cursor.
void tWndMenuItem::ToggleSonarViewFlag(int32_t) {
  // Despite the name nothing is toggled: cursor mode is switched off for all page kinds, and a
  // second press changes nothing more.
  for (int32_t slot = 0; slot < kSonarPageKinds; ++slot) {
    tSonarViewSettings view;
    ReadSonarViewSettings(slot, view);
    view.CursorMode = false;
    WriteSonarViewSettings(slot, view);
  }
  sonarmenu::OptionsChanged();
  tMenuServer::CloseAllMenus();
}

// The page stores the waypoint at its cursor.
void tWndMenuItem::SendSonarMenuEvent10(int32_t) {
  tMenuServer::CloseAllMenus();
  // The menu line knows no position itself, so it only posts the event.
  tPackageEventGenerator().PostRedrawEvent(sonarmenu::kNewWaypointEvent);
  sonarmenu::OptionsChanged();
}

// The page sends its cursor column's position on event 11, which navigates
// there.
void tWndMenuItem::GotoFromSonar(int32_t) {
  // Checked before the menus close, so without a valid fix the message appears over the open menu
  // and no event is posted.
  if (!tPackageEventGenerator().IsPositionFixValid()) {
    // All slots stay empty strings: the message offers no answers of its own.
    const tString answers[kPopupButtonSlots];
    const tString helps[kPopupButtonSlots];
    NewChildWindow<tWndPopupBox>(this, PhraseText(sonarmenu::kNoFixTitlePhrase),
                                 PhraseText(sonarmenu::kNoFixMessagePhrase), sonarmenu::kNoFixImage, 0, true,
                                 int16_t(1), answers, false, false, helps);
    return;
  }
  tMenuServer::CloseAllMenus();
  tPackageEventGenerator().PostRedrawEvent(sonarmenu::kGotoCursorEvent);
  sonarmenu::OptionsChanged();
}
