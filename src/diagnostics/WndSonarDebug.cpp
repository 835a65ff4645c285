/*
 * Builds a two-column page from a table of controls and moves settings between those controls and
 * the sonar. CreateControls has to run before OnOpen, because the setters OnOpen calls do nothing
 * on an empty slot. OnOpen loads the switches, the debug values and the channel state, and keeps
 * the latter in State. ApplySettings goes the other way: it reads the controls, lays the edits
 * over State and sends the result, so the channel fields the page does not show go back as they
 * were at open.
 */
#include "diagnostics/WndSonarDebug.h"

#include "sonar/PackageSonar.h"
#include "sonar/SonarDiagnostics.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/Button.h"
#include "windows/MaskEdit.h"

namespace {

constexpr int32_t kDebugFont = 7;
constexpr int16_t kLeftX = 5, kRightX = 185, kColumnWidth = 175;
// Two columns, each with a gap of 5 before it, then 5 and 1 more at the right: 2 * 180 + 6 = 366.
constexpr int16_t kDebugWidth = 2 * (5 + 175) + 5 + 1;
constexpr int16_t kDebugHeight = 427;
constexpr int32_t kTestOptionsObject = 16;

enum eDebugKind { kCheck, kEdit, kPush };
struct tDebugRow {
  int32_t Slot;
  eDebugKind Kind;
  const char* Caption;
  int16_t X, Y, W, H;
  // Upper end of an edit's range, which starts at 0; check boxes and buttons ignore this and
  // Decimals.
  int32_t Maximum;
  int32_t Decimals;
};
// Listed in screen order, while Slot gives the index in ControlSlots, so a row may be moved here
// without renumbering. Each slot from 0 to 17 must appear once. Y grows by the control's height
// plus 5: a check box at 30 is 24 high, so the next row starts at 59.
constexpr tDebugRow kDebugRows[tWndSonarDebug::kControlCount] = {
    {0, kCheck, "Show Param.", kLeftX, 30, kColumnWidth, 24, 0, 0},
    {3, kCheck, "Override Ping", kRightX, 30, kColumnWidth, 24, 0, 0},
    {1, kEdit, "BLen", kLeftX, 59, kColumnWidth, 48, 99999, 0},
    {6, kEdit, "DCDC Volt", kRightX, 59, kColumnWidth, 48, 99, 0},
    {2, kEdit, "Ping Period", kLeftX, 112, kColumnWidth, 48, 9999, 0},
    {7, kEdit, "Disc.", kRightX, 112, kColumnWidth, 48, 5, 0},
    {10, kCheck, "Override Period", kLeftX, 165, kColumnWidth, 24, 0, 0},
    {8, kCheck, "Override Disc", kRightX, 165, kColumnWidth, 24, 0, 0},
    {4, kEdit, "IntraCorr", kLeftX, 194, kColumnWidth, 48, 9999, 0},
    {5, kEdit, "InterCorr", kRightX, 194, kColumnWidth, 48, 9, 0},
    {9, kCheck, "Disable Digital", kLeftX, 247, kColumnWidth, 24, 0, 0},
    {12, kCheck, "Fish ID", kRightX, 247, kColumnWidth, 24, 0, 0},
    {11, kCheck, "Digital Depth", kLeftX, 276, kColumnWidth, 24, 0, 0},
    {13, kCheck, "Misc Bool", kRightX, 276, kColumnWidth, 24, 0, 0},
    {14, kEdit, "Ping Freq.", kLeftX, 305, kColumnWidth, 48, 999999, 1},
    {15, kEdit, "PA Duty %", kRightX, 305, kColumnWidth, 48, 100, 1},
    {16, kPush, "Apply", kLeftX, 358, 100, 44, 0, 0},
    {17, kPush, "Close", kRightX, 358, 100, 44, 0, 0}};

// The two columns top to bottom; row r of one faces row r of the other.
constexpr int16_t kLeftColumn[9] = {0, 1, 2, 10, 4, 9, 11, 14, 16};
// Has to name the slots in the same top-to-bottom order as the Y values in kDebugRows, or the keys
// would jump about the page.
constexpr int16_t kRightColumn[9] = {3, 6, 7, 8, 5, 12, 13, 15, 17};

// Record 16's bytes.
enum : int32_t {
  // Indices into the record's Bytes. OnOpen and ApplySettings share them, so changing one also
  // changes how records already stored are read.
  kByteDigitalDepth = 0,
  kByteFishId = 1,
  kByteOverridePeriod = 2,
  kByteOverrideDisc = 3,
  kByteShowParameters = 4,
  kByteDisableDigital = 5,
};

}  // namespace

// The window base gets pointers to arrays that are members of this object. The slots stay empty
// until CreateControls fills them.
tWndSonarDebug::tWndSonarDebug(const tWindowCreationRecord& record) : tWindow(record) {
  Controls = ControlSlots;
  ControlCount = kControlCount;
  Navigation = NavigationRows;
  Focus = kClose;
  Focusable = 1;
}

// Members are destroyed before the base class's destructor runs, so the base must not be left
// pointing at ControlSlots. The count goes to 0 with the pointer.
tWndSonarDebug::~tWndSonarDebug() {
  for (tRef<tControl>& control : ControlSlots) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndSonarDebug::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndSonarDebug>::New(record));
}

void tWndSonarDebug::CreateControls() {
  for (const tDebugRow& row : kDebugRows) {
    // Table positions are relative to the window, so its own corner is added.
    const uint32_t at = PackPoint(int16_t(X + row.X), int16_t(Y + row.Y));
    const uint32_t size = PackPoint(row.W, row.H);
    tRef<tControl> made;
    if (row.Kind == kCheck) {
      made = tRef<tControl>(tRef<tCheckBox>::New(at, size, Graphics));
    } else if (row.Kind == kPush) {
      made = tRef<tControl>(tRef<tButton>::New(at, size, Graphics));
    } else {
      tRef<tNumberEdit> edit = tRef<tNumberEdit>::New(at, size, Graphics, true, 1, this, tRef<tControl>());
      if (edit) edit->SetRange(0, row.Maximum, row.Decimals, false);
      made = tRef<tControl>(edit);
    }
    if (made) {
      made->SetFont(kDebugFont);
      made->SetCaption(tString(row.Caption), false);
    }
    // Stored even when creation gave null; the four accessors below cope with an empty slot.
    ControlSlots[row.Slot] = made;
  }
  for (int32_t r = 0; r < 9; ++r) {
    const int16_t left = kLeftColumn[r], right = kRightColumn[r];
    // Adding 8 modulo 9 steps back one row with wrap-around: from row 0 up leads to row 8, and
    // from row 8 down leads to row 0. Sideways, a control on the outer side names itself and so
    // keeps the focus.
    const int16_t up = int16_t((r + 8) % 9), down = int16_t((r + 1) % 9);
    SetControlNeighbours(left, kLeftColumn[up], kLeftColumn[down], left, right);
    SetControlNeighbours(right, kRightColumn[up], kRightColumn[down], left, right);
  }
  Width = kDebugWidth;
  Height = kDebugHeight;
  // Right and Bottom are inclusive: with X = 0 and a width of 366, Right is 365.
  Right = int16_t(X + Width - 1);
  Bottom = int16_t(Y + Height - 1);
  CenterVertically();
}

// The cast gives null for an empty slot as well as for another kind of control, and both count as
// not ticked.
bool tWndSonarDebug::Checked(int32_t slot) const {
  const auto* box = dynamic_cast<const tCheckBox*>(ControlSlots[slot].Get());
  return box && box->Ticked != 0;
}

void tWndSonarDebug::SetChecked(int32_t slot, bool on) {
  if (auto* box = dynamic_cast<tCheckBox*>(ControlSlots[slot].Get())) box->Ticked = on ? 1 : 0;
}

// Gives 0 when the slot holds no number edit, which a caller can't tell from an entered 0.
int32_t tWndSonarDebug::EditValue(int32_t slot) const {
  const auto* edit = dynamic_cast<const tNumberEdit*>(ControlSlots[slot].Get());
  return edit ? edit->GetIntValue() : 0;
}

void tWndSonarDebug::SetEditValue(int32_t slot, int32_t value) {
  if (auto* edit = dynamic_cast<tNumberEdit*>(ControlSlots[slot].Get())) edit->SetValue(value);
}

void tWndSonarDebug::OnOpen() {
  Title = tString("Sonar Debug");
  tPackageSonar sonar;
  tSonarTestOptions options;
  sonar.ReadSetting16(options);
  SetChecked(kOverridePeriod, options.Bytes[kByteOverridePeriod] != 0);
  SetChecked(kFishId, options.Bytes[kByteFishId] != 0);
  SetChecked(kOverrideDisc, options.Bytes[kByteOverrideDisc] != 0);
  SetChecked(kShowParameters, options.Bytes[kByteShowParameters] != 0);
  SetChecked(kDigitalDepth, options.Bytes[kByteDigitalDepth] != 0);
  SetChecked(kDisableDigital, options.Bytes[kByteDisableDigital] != 0);

  // Ping period and discrimination come from the debug values, not from the channel state read
  // below.
  const tSonarDebugValues debug = GetSonarDebugValues();
  SetEditValue(kPingPeriod, debug.PingPeriod);
  SetEditValue(kDisc, debug.Discrimination);
  SetChecked(kMiscBool, debug.Misc != 0);

  // Kept as a member because ApplySettings changes four of its fields and sends the whole state
  // back.
  State = sonar.GetChannelState();
  SetEditValue(kBurst, State.BurstLength);
  SetEditValue(kIntraCorr, State.SlotValue);
  SetEditValue(kInterCorr, State.SlotValue2);
  SetEditValue(kDcDc, State.ItemCount);
  // Whatever the sonar is doing, the page starts without its own override.
  OverrideFlag = 0;
  SetChecked(kOverridePing, false);
  // These two edits have one decimal, so they are set as floats and not through SetEditValue,
  // which takes an integer.
  if (auto* edit = dynamic_cast<tNumberEdit*>(ControlSlots[kPingFreq].Get())) edit->SetFloatValue(0.0f);
  if (auto* edit = dynamic_cast<tNumberEdit*>(ControlSlots[kPaDuty].Get())) edit->SetFloatValue(0.0f);
}

// Pushes the page's values out in turn: switches, override flag, channel request, debug values.
// The record and the debug values are read afresh and then changed, so parts the page doesn't edit
// keep their present contents.
void tWndSonarDebug::ApplySettings() {
  tPackageSonar sonar;
  tSonarTestOptions options;
  sonar.ReadSetting16(options);
  options.Bytes[kByteDigitalDepth] = Checked(kDigitalDepth) ? 1 : 0;
  options.Bytes[kByteFishId] = Checked(kFishId) ? 1 : 0;
  options.Bytes[kByteOverridePeriod] = Checked(kOverridePeriod) ? 1 : 0;
  options.Bytes[kByteOverrideDisc] = Checked(kOverrideDisc) ? 1 : 0;
  options.Bytes[kByteShowParameters] = Checked(kShowParameters) ? 1 : 0;
  options.Bytes[kByteDisableDigital] = Checked(kDisableDigital) ? 1 : 0;
  sonar.WriteSetting16(options);
  int32_t object = kTestOptionsObject;
  tInterfaceDataStorage().CommitObject(object, 0);

  // A local copy: the edits take effect at SetSonarDebugValues, at the end.
  tSonarDebugValues debug = GetSonarDebugValues();
  debug.PingPeriod = int16_t(EditValue(kPingPeriod));
  debug.Discrimination = int16_t(EditValue(kDisc));

  OverrideFlag = Checked(kOverridePing) ? 1 : 0;
  // BLen may reach 99999, beyond an int16_t, so it is not narrowed; the edits that are cast stop
  // at 9999 or below.
  State.BurstLength = EditValue(kBurst);
  State.SlotValue = EditValue(kIntraCorr);
  State.SlotValue2 = int16_t(EditValue(kInterCorr));
  State.ItemCount = int16_t(EditValue(kDcDc));
  sonar.SetServerSettingsByte(OverrideFlag);

  // The channel and the ping interval go back as they were read; the page
  // sets up the first chart slot.
  tSonarChartChannelRequest request;
  // Assigns just the tSonarChannelState part of the request. It must come before the assignments
  // below, which would otherwise be overwritten where they concern fields of that part.
  static_cast<tSonarChannelState&>(request) = State;
  request.SonarRunning = 1;
  request.ChartSlot = 0;
  request.SlotValue3 = 20;
  request.PingValueC = -1000;
  request.Quiet = 0;
  LastRequest = request;
  sonar.SetChartChannel(request);

  debug.Misc = Checked(kMiscBool) ? 1 : 0;
  SetSonarDebugValues(debug);
}

// The index is a slot number. Close applies first, while the controls still hold the entries, and
// then closes the window.
void tWndSonarDebug::OnControlSelected(int32_t index) {
  if (index == kApply) ApplySettings();
  if (index == kClose) {
    ApplySettings();
    Close();
  }
}
