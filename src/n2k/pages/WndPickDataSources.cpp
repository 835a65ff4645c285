/*
 * Builds a tree of data kinds with the devices that can supply each, and passes the picked one to
 * the NMEA 2000 node. records_ runs parallel to the tree, an item's id being the index of its
 * record, so items must be added through AddItem. CreateControls adds the groups first, then
 * AddSourcesOfKind puts the node's candidates below them. ChooseSelected goes the other way: it
 * takes the selected item's record, hands its source to the node and moves the tick within that
 * kind without rebuilding the tree.
 */
#include "n2k/pages/WndPickDataSources.h"

#include <iterator>

#include "kernel/Phrase.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kSimulator.h"
#include "n2k/pages/PageCommon.h"
#include "storage/values/DataRowArray.h"
#include "windows/TreeView.h"

using namespace n2kpages;

namespace {

constexpr int32_t kPickEvents[] = {2};
constexpr int32_t kPickTitlePhrase = 510;
constexpr int32_t kAutomaticPhrase = 626;
constexpr int32_t kNonePhrase = 2033;
constexpr int32_t kSimulatorPhrase = 733;

constexpr int32_t kPositionKind = 2;
constexpr uint8_t kTicked = 1;

// A group of the tree: its text, its parent (-1 for a top-level group, else
// the index of a group above it in this table), value byte and expansion.
struct tGroup {
  int32_t Phrase;
  int32_t Parent;
  uint8_t Value;
  bool Expanded;
};
// These values index both kGroupRows and groupIds, so their order must be the table's. A group
// must also come after its parent, whose item id is needed when the group is added: kSea (3) hangs
// under kTemperature (2), and that under kSonar (1).
enum eGroup : int32_t {
  kGps,
  kSonar,
  kTemperature,
  kSea,
  kLiveWell,
  kBaitWell,
  kRefrigeration,
  kWater,
  kGroups
};
constexpr tGroup kGroupRows[kGroups] = {
    {970, -1, 0, false},
    {1394, -1, 0, true},
    {757, kSonar, 1, true},
    {1402, kTemperature, 1, false},
    {2032, kTemperature, 1, false},
    {2031, kTemperature, 1, false},
    {187, kTemperature, 1, false},
    {11, kSonar, 1, false},
};
// The kinds listed under each group: kind, group, automatic entry.
struct tKindRow {
  int32_t Kind;
  int32_t Group;
  bool Automatic;
};
// Each kind has a group of its own, and position alone offers the automatic entry. kSonar and
// kTemperature have no row here because they hold just other groups.
constexpr tKindRow kKindRows[] = {
    {kPositionKind, kGps, true}, {5, kWater, false},     {6, kSea, false},
    {18, kLiveWell, false},      {17, kBaitWell, false}, {16, kRefrigeration, false},
};

// The record of a group item, or of an item that chooses nothing.
tWndPickDataSources::tRecord EmptyRecord(int32_t kind) {
  // Selectable stays 0, so ChooseSelected passes over the item unless the caller sets it, as the
  // automatic entry does.
  tWndPickDataSources::tRecord record;
  record.Source.Data.DataType = kNoDataType;
  record.Kind = kind;
  return record;
}

}  // namespace

tWndPickDataSources::tWndPickDataSources(tWindow* parent, uint8_t kept, uint8_t menuMode)
    : tTreePickerWindow(parent, kPickDataSourcesId, 0, 0, 800, 480, false, true),
      Kept(kept),
      MenuMode(menuMode) {
  Focusable = 1;
  Title = PhraseText(kPickTitlePhrase, Language);
  InterestList = kPickEvents;
  InterestCount = int16_t(std::size(kPickEvents));
}

int32_t tWndPickDataSources::AddItem(const tString& text, int32_t parent, bool root, uint8_t value,
                                     bool ticked, bool expanded, const tRecord& record) {
  return AddTreeItem(records_, text, parent, root, value, ticked ? kTicked : 0, expanded, record);
}

void tWndPickDataSources::CreateControls() {
  Node = GetNmea2000Node();
  if (!CreateTree(kTitleHeight, 0)) return;
  // Cleared together with the new tree, so that item ids and record indexes both start from 0.
  records_.clear();
  if (!Node) {
    // Nothing to choose from before the node runs.
    AddItem(PhraseText(kNonePhrase, Language), -1, true, 0, true, false, EmptyRecord(kGroupKind));
  } else {
    int32_t groupIds[kGroups];
    for (int32_t g = 0; g < kGroups; ++g) {
      const tGroup& row = kGroupRows[g];
      const bool root = row.Parent < 0;
      groupIds[g] = AddItem(PhraseText(row.Phrase, Language), root ? -1 : groupIds[row.Parent], root,
                            row.Value, false, row.Expanded, EmptyRecord(kGroupKind));
    }
    // A group whose item could not be added has a negative id, and its kind is left out.
    for (const tKindRow& row : kKindRows)
      if (groupIds[row.Group] >= 0) AddSourcesOfKind(row.Kind, groupIds[row.Group], row.Automatic);
  }
  // The last record's index is the last item's id; the test keeps an empty vector from giving -1.
  if (!records_.empty()) ExpandedFlags.Set(int32_t(records_.size()) - 1, 0);
}

tString tWndPickDataSources::GetSourceText(const tDeviceDataIdent& source) const {
  tString text;
  tVekt2kDeviceEntry entry;
  const tVekt2kName name{source.Device.Name.Low, source.Device.Name.High};
  // The node's data simulator is no bus device: it never sends product
  // information and is named as what it is. A device whose product
  // information has not come has no model yet.
  if (name == kSimulatorName)
    text = PhraseText(kSimulatorPhrase, Language);
  else if (Node && Node->LookUpDevice(name, entry) && entry.ProductInfoValid)
    text = entry.ModelName;
  else
    text = PhraseText(kUnknownDevicePhrase, Language);
  // Tells apart several sources of one device: instance 2 adds " [2]" to the name, instance 0 adds
  // nothing.
  if (source.Data.Instance != 0) {
    text.Append(tString(" ["));
    text.Append(tString(int32_t(source.Data.Instance), false));
    text.AppendChar(']');
  }
  return text;
}

// Node must be set, as it is used here without a test; CreateControls calls this only in its
// branch with a node. The tick goes to the automatic entry or to the source matching the node's
// choice, and if neither is listed a placeholder may carry it.
void tWndPickDataSources::AddSourcesOfKind(int32_t kind, int32_t parent, bool withAutomatic) {
  tDataRowArray candidates;
  tVekt2kSelectedSource choice;
  bool automatic = false;
  Node->CollectSourceIdents(kind, candidates, choice, automatic);
  const tVekt2kName own = tVekt2kName::Of(Node->GetOwnName(0));
  const tVekt2kName chosen{choice.NameLow, choice.NameHigh};
  // Compared with the size at the end to see whether this kind got an item at all.
  const size_t first = records_.size();
  bool anyTicked = false;
  bool ownListed = false;

  if (withAutomatic) {
    tRecord record = EmptyRecord(kind);
    record.Automatic = record.Selectable = 1;
    AddItem(PhraseText(kAutomaticPhrase, Language), parent, false, 0, automatic, false, record);
    anyTicked = automatic;
  }
  for (int32_t i = 0; i < candidates.Count(); ++i) {
    const tDeviceDataIdent& candidate = candidates.At(i);
    if (candidate.Device.DeviceClass != kVekt2kDeviceClass || (candidate.Data.Flags & kDataValid) == 0)
      continue;
    const tVekt2kName name{candidate.Device.Name.Low, candidate.Device.Name.High};
    // In automatic mode no device is ticked, even the one in use. Otherwise NAME and instance must
    // both match, since one device may supply the same kind under several instances.
    const bool ticked = !automatic && name == chosen && candidate.Data.Instance == choice.SourceInstance;
    // Reached only by valid candidates, so the unit's own node counts as not listed while its data
    // is invalid.
    ownListed = ownListed || name == own;
    tRecord record;
    record.Source = candidate;
    record.Kind = kind;
    record.Selectable = 1;
    AddItem(GetSourceText(candidate), parent, false, 0, ticked, false, record);
    anyTicked = anyTicked || ticked;
  }
  // The unit's own node can be chosen for position even when it supplies none at the moment, so it
  // gets an entry without a data type.
  if (kind == kPositionKind && !ownListed) {
    tRecord record;
    record.Source.Device.Name = tDeviceName{own.Low, own.High};
    record.Source.Data.DataType = kNoDataType;
    record.Kind = kind;
    record.Selectable = 1;
    const bool ticked = !automatic && chosen == own;
    AddItem(GetSourceText(record.Source), parent, false, 0, ticked, false, record);
    anyTicked = anyTicked || ticked;
  }
  // The stored choice may be a device that is not among the candidates now. It is shown as a
  // ticked unknown device that ENTER cannot choose, unless the stored NAME is kVekt2kOwnName.
  if (!anyTicked) {
    tVekt2kSelectedSource stored;
    Node->GetSelectedSourceRecord(kind, stored);
    if (tVekt2kName{stored.NameLow, stored.NameHigh} != kVekt2kOwnName)
      AddItem(PhraseText(kUnknownDevicePhrase, Language), parent, false, 0, true, false, EmptyRecord(kind));
  }
  // Position never gets here, as its automatic entry has been added already.
  if (records_.size() == first)
    AddItem(PhraseText(kNonePhrase, Language), parent, false, 0, true, false, EmptyRecord(kind));
}

void tWndPickDataSources::ChooseSelected() {
  tTreeView* tree = Tree();
  if (!tree || !Node) return;
  const int32_t id = tree->GetSelectedItemId();
  // An item that is already ticked has a state other than 0, so ENTER on it does not send the same
  // choice to the node again.
  if (id < 0 || size_t(id) >= records_.size() || tree->GetSelectedItemState() != 0) return;
  const tRecord& record = records_[size_t(id)];
  if (record.Kind == kGroupKind || !record.Selectable) return;
  const tVekt2kName name{record.Source.Device.Name.Low, record.Source.Device.Name.High};
  Node->SetSourceFromPage(record.Kind, name, record.Source.Data.Instance, record.Automatic != 0);
  // Ticks work like radio buttons within a kind. The unknown-device placeholder carries the kind
  // too and loses its tick, while group items have kGroupKind and are left alone.
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i].Kind == record.Kind) tree->SetItemState(int32_t(i), int32_t(i) == id ? kTicked : 0);
  Redraw();
}

bool tWndPickDataSources::OnEnterKey(bool pressed) {
  // The choice is made on the press; the release is consumed without effect.
  if (pressed) ChooseSelected();
  return true;
}

void tWndPickDataSources::ShowContextMenu() {
  if (MenuMode == 1)
    tTreePickerWindow::ShowContextMenu();
  else
    tWindow::ShowContextMenu();
}
