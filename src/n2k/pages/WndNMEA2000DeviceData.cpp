/*
 * Turns the values the node holds for one bus device into sorted caption and value rows and shows
 * them in a two-column list. A rebuild starts when the controls are created, when a draw finds the
 * interval passed, or when a device event arrives. It reads the values, drops hidden and duplicate
 * ones, converts and formats the rest, then hands the rows to FillList. The base window owns the
 * rows; the derived one owns the layout and the remembered position. Draws and events save that
 * position before a rebuild and restore it afterwards, because filling the list clears its rows.
 */
#include "n2k/pages/WndNMEA2000DeviceData.h"

#include <algorithm>
#include <iterator>

#include "events/PackageEventGenerator.h"
#include "events/SettingsRecords.h"
#include "format/DataFormat.h"
#include "format/UnitRecords.h"
#include "format/Units.h"
#include "kernel/Phrase.h"
#include "kernel/Time.h"
#include "n2k/Vekt2k.h"
#include "n2k/pages/DeviceDataFormat.h"
#include "n2k/pages/PageCommon.h"
#include "storage/values/DataValue.h"
#include "windows/ListView.h"

using namespace n2kpages;

namespace {

constexpr int32_t kDeviceDataEvents[] = {kDeviceAddedEvent, kDeviceProductInfoEvent};
constexpr int32_t kDeviceDataTitlePhrase = 1869;
constexpr int32_t kItemColumnPhrase = 1870;
constexpr int32_t kValueColumnPhrase = 1871;
// Types the data pages never show.
constexpr int32_t kHiddenTypes[] = {96, 97};
// The receive side stores a device's atmospheric pressure twice: as its own
// data type and as the pressure kind "atmospheric" (type 32, modifier 6).
constexpr int32_t kAtmosphericPressureType = 151;
constexpr int32_t kPressureKindType = 32;
constexpr uint8_t kAtmosphericPressureKind = 6;
constexpr int16_t kScrollBarWidth = 15;

int16_t TextWidth(const tString& text, int32_t font) {
  tShortPair size{0, 0};
  tInterfaceGraphics().GetTextWidth(font, text, false, size);
  return size.first;
}

// Font 15 made smaller until the text fits the width.
int32_t FittingFont(const tString& text, int32_t width, int32_t height) {
  // The limits passed below are raised to at least 1, since a narrow column less its cell margin
  // can come out at zero or below.
  int32_t font = tWndNMEA2000DeviceData::kFont;
  tString fitted;
  tShortPair size{0, 0};
  tInterfaceGraphics().FitText(tWndNMEA2000DeviceData::kFont, text, int16_t(std::max(width, 1)),
                               int16_t(std::max(height, 1)), false, font, fitted, size);
  return font;
}

}  // namespace

// --- the generic window

tWndVekt2kDeviceData::tWndVekt2kDeviceData(tWindow* parent, const tVekt2kName& name, int16_t x, int16_t y,
                                           int16_t width, int16_t height, bool asPage, bool embedded)
    : tWindow(parent, kDeviceDataId, x, y, width, height, false, asPage, !embedded), Name(name) {
  Node = GetNmea2000Node();
  // Counts as a rebuild, so draws in the first 900 ms rely on the rows CreateControls built. The
  // rows can't be built here: RebuildRows ends in FillList, which is pure virtual until the
  // derived object exists.
  lastRebuild_ = GetMilliseconds();
  // The window keeps a pointer to the static array, not a copy. Both fields must be set before
  // Activate registers the window for its events.
  InterestList = kDeviceDataEvents;
  InterestCount = int16_t(std::size(kDeviceDataEvents));
  if (!asPage) Activate();
}

tWndVekt2kDeviceData::~tWndVekt2kDeviceData() = default;

void tWndVekt2kDeviceData::CreateControls() { RebuildRows(); }

void tWndVekt2kDeviceData::Refresh() {
  RememberRow();
  const uint32_t now = GetMilliseconds();
  // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFF00 to
  // 0x300 it gives 0x400, or 1024 ms, which is over 900 and rebuilds. Exactly 900 does not.
  if (now - lastRebuild_ > kRebuildIntervalMs) {
    RebuildRows();
    lastRebuild_ = now;
  }
  RestoreRow();
}

void tWndVekt2kDeviceData::Draw() {
  Refresh();
  tWindow::Draw();
}

// Rebuilds at once, whatever the interval. lastRebuild_ is not moved, so the next draw may rebuild
// again.
void tWndVekt2kDeviceData::OnEvent(int32_t event) {
  if (event != kDeviceAddedEvent && event != kDeviceProductInfoEvent) return;
  RememberRow();
  RebuildRows();
  RestoreRow();
}

void tWndVekt2kDeviceData::RebuildRows() {
  rows_.clear();
  if (!Node) return;
  tDataValueList values;
  tDeviceIdent device(kVekt2kDeviceClass);
  device.DeviceType = kVekt2kDeviceType;
  device.Name = tDeviceName{Name.Low, Name.High};
  // The device's current NAME: an instance changed on the bus changes it.
  tVekt2kDeviceEntry entry;
  if (Node->LookUpDevice(Name, entry)) {
    device.Name = tDeviceName{entry.Name.Low, entry.Name.High};
    device.SourceAddress = entry.Address;
  }
  Node->GetDeviceValues(Name, values);

  tDeviceDataFormat format;
  format.Language = Language;
  tFormatOptions options;
  // The settings are loaded afresh on each rebuild, so a changed unit or time style shows at the
  // next one. With no values there is nothing to format and the loading is skipped.
  if (values.Count() > 0) {
    LoadUnitOptions(options.Units);
    LoadDateTimeOptions(format.TimeStyle, format.DateOrder);
    tNetworkSettings166 decimals;
    tPackageEventGenerator().LoadNetworkSettings166(decimals);
    format.SpeedDecimals = decimals.First;
    format.TemperatureDecimals = decimals.Second;
    options.TimeStyle = format.TimeStyle;
    options.DateOrder = format.DateOrder;
    options.Selector = Language;
  }
  // One reading shows once: the pressure kind's copy of the atmospheric
  // pressure is left out when the device supplies that.
  bool atmosphericPressure = false;
  // Needs a pass of its own: the pressure kind's copy may stand in the list before the device's
  // own reading, and the loop below must already know whether to drop it.
  for (int32_t i = 0; i < values.Count(); ++i)
    atmosphericPressure = atmosphericPressure ||
                          (values.At(i).IsValid() && values.At(i).Ident.DataType == kAtmosphericPressureType);
  rows_.reserve(size_t(values.Count()));
  for (int32_t i = 0; i < values.Count(); ++i) {
    // A local copy, because the conversion below works on the reading itself. ident refers into
    // this copy.
    tDataValue reading = values.At(i);
    if (!reading.IsValid()) continue;
    const tDataIdent& ident = reading.Ident;
    if (std::find(std::begin(kHiddenTypes), std::end(kHiddenTypes), ident.DataType) != std::end(kHiddenTypes))
      continue;
    if (atmosphericPressure && ident.DataType == kPressureKindType &&
        ident.Modifier == kAtmosphericPressureKind)
      continue;
    // Tested on the value as received, before the conversion can alter it. The converted value is
    // tested again below, and a number is shown only if both tests pass.
    const bool stored = DeviceDataHasValue(reading.Value);
    ConvertToDisplayUnits(reading);
    tDeviceDataRow row;
    row.Caption = DeviceDataCaption(ident, format);
    if (!stored || !DeviceDataHasValue(reading.Value)) {
      // A field the device sent as "not available" (or a reserved code)
      // is no number to show.
      row.Value = PhraseText(kNoDataPhrase, Language);
      row.Caption.Append(DeviceDataInstanceSuffix(ident.Instance));
      rows_.push_back(std::move(row));
      continue;
    }
    options.Ident = tDeviceDataIdent(device, ident);
    tFormattedValue formatted;
    FormatDataValue(formatted, options);
    row.Value = DeviceDataValueText(ident, reading.Value, format, formatted.ValueText);
    // No text for this type: the row falls back to the bare number without a unit, and takes its
    // caption from the reading itself.
    if (row.Value.IsEmpty()) {
      row.Value = DeviceDataRawNumber(reading.Value);
      row.Caption = reading.GetCaption(Language, false, true);
    } else {
      row.Value.Append(DeviceDataUnitText(ident, reading.Value, formatted.UnitText, format));
    }
    // Appended last, because the fallback above replaces the whole caption and would lose a suffix
    // added earlier.
    row.Caption.Append(DeviceDataInstanceSuffix(ident.Instance));
    rows_.push_back(std::move(row));
  }
  // The captions already carry their instance suffix here, so it takes part in the order. A steady
  // order also matters to FillList, which compares captions position by position to decide whether
  // the layout still holds.
  std::sort(rows_.begin(), rows_.end(), [](const tDeviceDataRow& a, const tDeviceDataRow& b) {
    return a.Caption.Compare(b.Caption, 0x7FFFFFFF, false) < 0;
  });
  FillList();
}

// --- the list form

tWndNMEA2000DeviceData::tWndNMEA2000DeviceData(tWindow* parent, const tVekt2kName& name, int16_t x, int16_t y,
                                               int16_t width, int16_t height, const tRef<tListView>& list,
                                               bool asPage, bool embedded)
    : tWndVekt2kDeviceData(parent, name, x, y, width, height, asPage, embedded),
      Embedded(embedded ? 1 : 0),
      list_(list) {
  Focusable = embedded ? 0 : 1;
}

// The control array is a member of this class and is destroyed before the base window's destructor
// runs, so the pointer to it is withdrawn first.
tWndNMEA2000DeviceData::~tWndNMEA2000DeviceData() {
  controls_[0] = nullptr;
  Controls = nullptr;
  ControlCount = 0;
  list_ = nullptr;
}

void tWndNMEA2000DeviceData::CreateControls() {
  // Only a window that was given no list makes one and becomes the owner of its control array. An
  // embedded window leaves Controls alone, as the list belongs to the page around it.
  if (!list_) {
    list_ = tRef<tListView>::New(
        PackPoint(X + kMargin, Y + kMargin + kTitleHeight),
        PackPoint(Right - X - 2 * kMargin + 1, Bottom - Y - kTitleHeight - 2 * kMargin + 1), Graphics, true,
        0);
    if (!list_) return;
    // Starting columns of equal width, replaced by LayOut once there are rows. Ends are inclusive:
    // a list 501 wide gives a half of 250 and columns 0 to 249 and 250 to 499.
    const int16_t half = int16_t(list_->Width / 2);
    list_->AddColumn(0, 0, int16_t(half - 1), kFont);
    list_->AddColumn(0, half, int16_t(2 * half - 1), kFont);
    controls_[0] = tRef<tControl>(list_);
    Controls = controls_;
    ControlCount = 1;
    Navigation = navigation_;
    Focus = 0;
  }
  // Runs last because it builds the rows and fills the list, which must exist by then.
  tWndVekt2kDeviceData::CreateControls();
}

void tWndNMEA2000DeviceData::OnOpen() {
  Title = tString(GetPhrase(kDeviceDataTitlePhrase, Language));
  if (!list_) return;
  list_->SetHorizontalScroll(false);
  list_->BeginEdit(true);
}

// Shares the list's width between the two columns and picks a font for each cell. The font vectors
// run parallel to rows_, and laidOutCaptions_ records which captions they were made for. Needs a
// list; FillList checks that before calling.
void tWndNMEA2000DeviceData::LayOut() {
  tListView& list = *list_;
  int32_t b = list.Width;
  const int32_t visible = list.GetVisibleRowCount();
  // Leaves room for the scroll bar when the rows won't all fit. A visible count of 0 gives nothing
  // to compare with, so the full width is kept.
  if (visible != 0 && visible < int32_t(rows_.size())) b -= kScrollBarWidth;
  // Starting both at half the width means the value column never gets less than half.
  int32_t widestCaption = b / 2;
  int32_t widestValue = b / 2;
  for (const tDeviceDataRow& row : rows_) {
    widestCaption = std::max<int32_t>(widestCaption, TextWidth(row.Caption, kFont));
    widestValue = std::max<int32_t>(widestValue, TextWidth(row.Value, kFont));
  }
  int32_t captionWidth = b / 2, valueWidth = b / 2;
  if (b < widestCaption + widestValue) {
    // Values come first, up to two thirds, and captions take the rest. With b = 300, a widest
    // caption of 100 and a widest value of 170, the sum is 150 + 170 = 320, so the columns become
    // 130 and 170. A widest value of 250 is cut to 200, leaving 100.
    valueWidth = std::min(2 * b / 3, widestValue);
    captionWidth = b - valueWidth;
  }
  captionWidth_ = int16_t(captionWidth);
  valueWidth_ = int16_t(valueWidth);
  captionFonts_.clear();
  valueFonts_.clear();
  laidOutCaptions_.clear();
  const int32_t rowHeight = std::max<int32_t>(list.RowHeight, 1);
  for (const tDeviceDataRow& row : rows_) {
    captionFonts_.push_back(FittingFont(row.Caption, captionWidth - kCellMargin, rowHeight));
    valueFonts_.push_back(FittingFont(row.Value, valueWidth - kCellMargin, rowHeight));
    laidOutCaptions_.push_back(row.Caption);
  }
  list.ClearColumns();
  list.AddColumn(0, 0, int16_t(captionWidth - 1), kFont);
  list.AddColumn(0, int16_t(captionWidth), int16_t(captionWidth + valueWidth - 1), kFont);
  if (!Embedded) {
    list.SetColumnTitle(0, tString(GetPhrase(kItemColumnPhrase, Language)));
    list.SetColumnTitle(1, tString(GetPhrase(kValueColumnPhrase, Language)));
  }
}

void tWndNMEA2000DeviceData::FillList() {
  if (!list_) return;
  tListView& list = *list_;
  list.ClearRows();
  // The last layout is kept while the message shows, so if the same captions come back it is used
  // again.
  if (rows_.empty()) {
    list.AddCell(0, tString(GetPhrase(kNoDataPhrase, Language)), true, kFont);
    return;
  }
  // Only captions and their number count. A value that changes from 9.9 to 10.1 keeps its column
  // width and font, which spares measuring the texts on each refresh. LayOut must run before the
  // cells are added, as it replaces the columns and sizes the font vectors indexed below.
  bool changed = rows_.size() != laidOutCaptions_.size();
  for (size_t i = 0; !changed && i < rows_.size(); ++i) changed = !(rows_[i].Caption == laidOutCaptions_[i]);
  if (changed) LayOut();
  for (size_t i = 0; i < rows_.size(); ++i) {
    list.AddCell(0, rows_[i].Caption, true, captionFonts_[i]);
    list.AddCell(1, rows_[i].Value, true, valueFonts_[i]);
  }
}

// The row is remembered by position, not by caption: if a new item sorts in above it, the same
// position then holds another item.
void tWndNMEA2000DeviceData::RememberRow() {
  if (list_) RememberedRow = list_->GetSelectedIndex();
}

void tWndNMEA2000DeviceData::RestoreRow() {
  // If the list became shorter than the remembered position, it is left where filling put it.
  if (list_ && RememberedRow < list_->GetRowCount()) list_->ScrollToRow(RememberedRow, false);
}
