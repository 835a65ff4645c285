// The flasher page's life: construction, opening (the dials' geometry), the
// option load with its limits and title, the keys, the context menu and
// the events. The drawing is in FlasherDrawing.cpp.

#include "sonarpages/WndSonarFlasher.h"

#include <algorithm>
#include <iterator>

#include "events/EventGenerator.h"
#include "format/DataLookup.h"
#include "format/Units.h"
#include "graphics/FontServices.h"
#include "graphics/ImageStore.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "kernel/KeyCode.h"
#include "kernel/Phrase.h"
#include "kernel/UnitFactors.h"
#include "sonar/PackageSonar.h"
#include "sonar/SonarTables.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/PackageFlash.h"
#include "storage/values/DataIdent.h"

namespace {

// The constructor hands out a pointer to this array, not a copy, so it has to keep static storage
// for as long as any window uses it. OnEvent acts on 8 alone.
constexpr int32_t kFlFlasherEvents[] = {3, 1, 8};
constexpr int32_t kFlOptionsChangedEvent = 8;
constexpr int32_t kFlStatusImage = 382;
// Used twice: LoadDataBoxes picks the depth boxes by this type, and UpdateFlasherDepth reads the
// depth with it.
constexpr int32_t kFlDepthDataType = 33;
constexpr int32_t kFlDepthSelector = 6;
constexpr int32_t kFlLabelFont = 14;
constexpr int32_t kFlDepthFontStart = 21;
constexpr int32_t kFlTitleRoomMargin = 14;
constexpr int32_t kFlOffsetPhrase = 410;
constexpr int32_t kFlFlasherTitlePhrase = 1390;
constexpr int32_t kFlReplayNamePhrase = 1528;
constexpr int32_t kFlStoppedTitlePhrase = 1578;
constexpr int32_t kFlMenuLineKind = 4;
constexpr int32_t kFlFastRepeatMs = 20;
constexpr int32_t kFlSlowRepeatMs = 200;

tShortPair FlasherTextSize(int32_t font, const char* text) {
  tShortPair size{0, 0};
  GetTextWidth(font, tString(text), false, size);
  return size;
}

}  // namespace

tWndSonarFlasher::tWndSonarFlasher(const tWindowCreationRecord& record) : tWindow(record) {
  InterestList = kFlFlasherEvents;
  InterestCount = int16_t(std::size(kFlFlasherEvents));
  Focusable = 1;
}

// Withdraws here as well as in OnDeactivate, so a list published by ShowContextMenu does not stay
// published when the window is destroyed without being deactivated first.
tWndSonarFlasher::~tWndSonarFlasher() {
  if (DataBoxes) WithdrawEditedDataOverlays(DataBoxes.Get());
}

tRef<tWindow> tWndSonarFlasher::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndSonarFlasher>::New(record));
}

tString tWndSonarFlasher::PhraseText(int32_t id) const { return tString(GetPhrase(id, Language)); }

// Depends on Units, which OnOptionsChanged loads; a caller that needs a new unit choice must run
// after that load.
float tWndSonarFlasher::DepthFactor() const {
  const int32_t selector = Units.S[kFlDepthSelector];
  return float(DepthUnitsPerFoot(selector));
}

void tWndSonarFlasher::PaneRect(int32_t pane, int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
  y = Y + 2;
  height = Height - 5;
  if (WindowId() != kFlasherSplitWindow) {
    x = X + 3;
    width = Width - 6;
    return;
  }
  // Both panes leave 3 pixels at the outer edges and 1 pixel between them. With X = 0 and Width =
  // 320, leftWidth is 156, so the left pane covers 3 to 158; rightX is 160 and the right pane is
  // 320 - 160 - 3 = 157 wide.
  const int32_t leftWidth = Width / 2 - 4;
  const int32_t rightX = X + 3 + leftWidth + 1;
  x = pane == 0 ? X + 3 : rightX;
  // The right pane ends 3 pixels inside the window's right edge, wherever
  // the window sits on the screen.
  width = pane == 0 ? leftWidth : X + Width - rightX - 3;
}

void tWndSonarFlasher::OnOpen() {
  int16_t imageWidth = 0, imageHeight = 0;
  GetImageSize(0, kFlStatusImage, imageWidth, imageHeight);
  StatusImageWidth = imageWidth;
  LoadDataBoxes();
  // Strings of one to four zeros are measured as samples for scale labels of that many digits; the
  // dial geometry is built from these sizes.
  int32_t widths[4] = {}, heights[4] = {};
  const char* zeros[4] = {"0", "00", "000", "0000"};
  for (int32_t i = 0; i < 4; ++i) {
    const tShortPair size = FlasherTextSize(kFlLabelFont, zeros[i]);
    widths[i] = size.first;
    heights[i] = size.second;
  }
  // Each pane's dial is sized and centred on the pane itself, so the two
  // dials of the split page sit side by side.
  for (int32_t pane = 0; pane < PaneCount(); ++pane) {
    int32_t x = 0, y = 0, w = 0, h = 0;
    PaneRect(pane, x, y, w, h);
    tFlasherDial& dial = Dials[pane];
    // In the single window PaneRect took 6 off the width, so w + 6 gives the full window width
    // again. The height passed is the window's own, not the pane's h.
    dial = MakeFlasherDial(w + 6, Height, widths, heights);
    int32_t font = kFlDepthFontStart;
    tString fitted;
    tShortPair size{0, 0};
    // The width allowed for the digits follows from the dial just made: an inner radius of 60
    // gives 3 * 60 / 2 - 4 = 86 pixels. The lower bound of 1 keeps the width positive for a tiny
    // dial, where a radius of 2 would give -1. Only the chosen font is kept; the fitted text and
    // its size are dropped.
    FitText(kFlDepthFontStart, tString("00.0"), int16_t(std::max(1, 3 * dial.InnerRadius / 2 - 4)),
            int16_t(Height), false, font, fitted, size);
    dial.DepthFont = font;
  }
}

void tWndSonarFlasher::LoadDataBoxes() {
  // The array is created once and refilled on later calls, so the object withdrawn is the same one
  // that ShowContextMenu published.
  if (!DataBoxes) DataBoxes = tRef<tDataBoxOptionsArray>::New();
  if (!DataBoxes) return;
  LoadDataOverlays(*DataBoxes, GetDataOverlaySetIndex());
  SetDataOverlaysShown(ReadDataOverlaysShown());
  SetDataOverlayContext(Overlay, Language, Graphics);
  // Both lists receive the same depth boxes. They are emptied first because this runs on opening
  // and again on every option change, which would otherwise add duplicates.
  for (tDataBoxOptionsArray& boxes : DepthBoxes) {
    boxes.Reset();
    for (int32_t i = 0; i < DataBoxes->Count; ++i)
      if ((*DataBoxes)[i].Ident.Data.DataType == kFlDepthDataType) boxes.Append((*DataBoxes)[i]);
  }
}

void tWndSonarFlasher::OnOptionsChanged() {
  // 1.
  tPackageSonar sonar;
  // Setup has to be read first, since the reads of settings 5 and 7 below take it as their key.
  sonar.ReadSetting108(Setup);
  sonar.SetDualChannelMode(WindowId() == kFlasherSplitWindow, false);
  // 2.
  LoadUnitOptions(Units);
  LoadDataBoxes();
  // 3.
  tSonarChannelBlock imaging;
  sonar.ReadSetting5(Setup, Channels, imaging);
  sonar.ReadSetting7(Setup, Range);
  RangeFlag = Range.ScrollChart;
  Options = ReadFlasherOptions();
  // 4.
  const float f = DepthFactor();
  float k = 0.0f;
  {
    // The offset is copied out in a short scope, so the generator's lock is released before the
    // phrase, title and flash file work that follows.
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    k = generator.SonarData.Installation.KeelOffset;
  }
  DepthOffset = k;
  // 5.
  DepthOffsetCaption = tString();
  if (k != 0.0f) {
    // A plus sign is added by hand for positive offsets only, as a negative number brings its own
    // minus. With k = 1.5 and f = 1 the caption ends in "+1.5)"; a zero offset leaves it empty.
    DepthOffsetCaption = tString(" (") + PhraseText(kFlOffsetPhrase);
    if (k > 0.0f) DepthOffsetCaption += tString("+");
    DepthOffsetCaption += tString(double(k * f), 1) + tString(")");
  }
  // 6: the dial covers the 471 of the chart's 480 rows that show the range.
  const float storedUpper = Range.UpperLimit, storedLower = Range.LowerLimit;
  const float mid = storedUpper + (storedLower - storedUpper) * 0.5f;
  // The offset is in feet like the stored limits, so it is added before the conversion: an upper
  // limit of 10 with k = 1.5 and f = 0.5 gives 5.75.
  UpperLimit = (storedUpper + k) * f;
  LowerLimit = (ScaleSonarSpan480To471(storedUpper, mid) + k) * f;
  // The offset is part of both limits and cancels out here, so it moves the scale without
  // stretching it.
  Span = LowerLimit - UpperLimit;
  // 7.
  tString title;
  if (!RangeFlag) {
    title = PhraseText(kFlStoppedTitlePhrase);
  } else {
    tSonarChartSource source;
    sonar.ReadSetting8(source);
    Replay = source.Replay;
    title = PhraseText(kFlFlasherTitlePhrase) + DepthOffsetCaption;
    if (Replay) {
      // The general phrase stands unless the source names a file and its lookup returns 0. The id
      // test comes first, so the value meaning no file is never looked up.
      tString name = PhraseText(kFlReplayNamePhrase);
      tFlashFileInfo info;
      if (source.ReplayFileId != 0xFFFFFFFFu &&
          tInterfaceFlash().GetFileInfoById(int32_t(source.ReplayFileId), info) == 0)
        name = info.Name;
      title += tString(" - [") + name + tString("]");
    }
  }
  // 8.
  FitTitle(title);
}

void tWndSonarFlasher::FitTitle(const tString& title) {
  // With Width 320 and a status image 20 wide, 320 - 20 - 14 = 286 pixels remain. The image width
  // is set in OnOpen and counts as 0 until then.
  int32_t room = Width - StatusImageWidth - kFlTitleRoomMargin;
  tShortPair size{0, 0};
  GetTextWidth(TitleFont, title, false, size);
  Title = title;
  if (size.first <= room) return;
  // The room set aside includes a trailing space, slightly more than the three dots that are
  // finally appended.
  GetTextWidth(TitleFont, tString("... "), false, size);
  room -= size.first;
  tString cut = title;
  // Cuts one character before each measurement, since the whole title is already known not to fit.
  // If nothing fits, the loop ends on an empty string and the title is just the dots.
  while (cut.Length() > 0) {
    cut.Delete(cut.Length() - 1, cut.Length() - 1);
    GetTextWidth(TitleFont, cut, false, size);
    if (size.first <= room) break;
  }
  Title = cut + tString("...");
}

void tWndSonarFlasher::EnableKeyRepeat() {
  tInterfaceGroupManager manager;
  for (int32_t key : {kKeyLeftArrow, kKeyRightArrow})
    manager.SetKeyRepeat(ResourceId, key, 1, kFlSlowRepeatMs);
  // Up and down make the same steps as right and left, but repeat ten times as fast when held.
  for (int32_t key : {kKeyUpArrow, kKeyDownArrow}) manager.SetKeyRepeat(ResourceId, key, 1, kFlFastRepeatMs);
  for (int32_t key : {kKeyZoomOut, kKeyZoomIn}) manager.SetKeyRepeat(ResourceId, key, 1, kFlSlowRepeatMs);
}

// Releases are ignored, so a press and its release make one step. A step that hits the limit is
// answered with FlutterKey.
void tWndSonarFlasher::StepSensitivity(bool pressed, int16_t delta) {
  if (!pressed) return;
  bool clamped = false;
  tPackageSonar().AdjustSensitivity(PageKind, 0, delta, false, clamped);
  if (clamped) FlutterKey();
}

void tWndSonarFlasher::OnUpKey(bool pressed) { StepSensitivity(pressed, 1); }
void tWndSonarFlasher::OnDownKey(bool pressed) { StepSensitivity(pressed, -1); }
void tWndSonarFlasher::OnLeftKey(bool pressed) { StepSensitivity(pressed, -1); }
void tWndSonarFlasher::OnRightKey(bool pressed) { StepSensitivity(pressed, 1); }

// Reports the key as handled whatever the base class returned.
bool tWndSonarFlasher::OnEnterKey(bool pressed) {
  tWindow::OnEnterKey(pressed);
  return true;
}

void tWndSonarFlasher::OnExitKey(bool pressed) { tWindow::OnExitKey(pressed); }

void tWndSonarFlasher::ShowContextMenu() {
  if (DataBoxes) {
    // The area is set to the window's bounds before publishing, so whoever receives the list finds
    // it already filled in.
    DataBoxes->Area = {X, Y, Right, Bottom};
    PublishEditedDataOverlays(DataBoxes);
  }
  // Clears the previous entries first, because AddEntry only adds to the list.
  tMenuServer::ClearEntries();
  for (const auto& [item, position] : {std::pair{10301, 203}, {10302, 206}, {7, 209}, {10303, 216}})
    tMenuServer::AddEntry({kFlMenuLineKind, item}, int16_t(position));
}

void tWndSonarFlasher::OnEvent(int32_t event) {
  if (event == kFlOptionsChangedEvent) OnOptionsChanged();
}

void tWndSonarFlasher::OnDeactivate() {
  if (DataBoxes) WithdrawEditedDataOverlays(DataBoxes.Get());
}

// Depth is written even when the reading is invalid, so readers must check DepthValid before using
// it.
void tWndSonarFlasher::UpdateFlasherDepth() {
  const tDataValue value = GetDataValue(tDeviceDataIdent(kFlDepthDataType, 0, true), false);
  Depth = float(value.Value) * DepthFactor();
  DepthValid = value.IsValid();
}
