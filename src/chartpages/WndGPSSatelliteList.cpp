/*
 * Builds a full-screen list of receiver channels with summary labels above it, and refills it from
 * a snapshot of the navigation state. CreateControls makes the controls with placeholder texts,
 * OnOpen loads the units and does the first Refresh, and event 13 repeats the Refresh. Each
 * Refresh rebuilds the list from nothing, joining two sets in the snapshot: the channels give the
 * rows, and the tracks supply elevation and azimuth by satellite number.
 */
#include "chartpages/WndGPSSatelliteList.h"

#include <algorithm>
#include <iterator>

#include "chartpages/GPSPageValues.h"
#include "format/Units.h"
#include "kernel/Phrase.h"
#include "windows/AngleFormat.h"
#include "windows/Label.h"
#include "windows/ListView.h"

namespace {

constexpr int32_t kListEvents[] = {13};
constexpr int32_t kSatelliteUpdate = 13;

constexpr int32_t kListFont = 16;
constexpr int16_t kLabelHeight = 24;
constexpr int32_t kListStyle = 8;

constexpr int32_t kSatelliteListTitlePhrase = 2364;
constexpr int32_t kErrorPhrase = 1337;
constexpr int32_t kListFixPhrase = 966;
constexpr int32_t kSearchingPhrase = 1445;
constexpr int32_t kSignalPhrase = 236;
constexpr int32_t kDegreePhrase = 1141;
constexpr int32_t kTrackedPhrase = 1408;
constexpr int32_t kNotTrackedPhrase = 1409;
constexpr int32_t kDifferentialFixPhrase = 266;
constexpr int32_t kTwoDimensionalPhrase = 267;
constexpr int32_t kThreeDimensionalPhrase = 268;

struct tColumn {
  int16_t Left, Right;
  int32_t TitlePhrase;
};
// Pixel spans with both ends included, each starting one past the previous end: 0 to 111, then 112
// to 223. The order must match the cells array in Refresh, which is matched to columns by index
// alone.
constexpr tColumn kColumns[] = {
    {0, 111, 234}, {112, 223, 1406}, {224, 335, 235}, {336, 447, 1407}, {448, 564, 236},
};
constexpr int32_t kColumnCount = int32_t(std::size(kColumns));

}  // namespace

tWndGPSSatelliteList::tWndGPSSatelliteList(const tWindowCreationRecord& record) : tWindow(record) {
  X = Y = 0;
  Width = 800;
  Height = 480;
  // Right and Bottom are inclusive, so they are one less than the width and height.
  Right = 799;
  Bottom = 479;
  UpdateCoversScreen();
  Focusable = 1;
  InterestList = kListEvents;
  InterestCount = int16_t(std::size(kListEvents));
}

tWndGPSSatelliteList::~tWndGPSSatelliteList() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  // Controls points into controls_, a member that is already destroyed when the base destructor
  // runs, so the pointer and the count are cleared here.
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndGPSSatelliteList::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndGPSSatelliteList>::New(record));
}

tString tWndGPSSatelliteList::PhraseText(int32_t id) const { return tString(GetPhrase(id, Language)); }

tListView* tWndGPSSatelliteList::List() const { return dynamic_cast<tListView*>(controls_[kList].Get()); }

// Gives null for an index out of range or a control that is not a label, so callers test the
// result.
tLabel* tWndGPSSatelliteList::Label(int16_t index) const {
  return index >= 0 && index < kControlCount ? dynamic_cast<tLabel*>(controls_[index].Get()) : nullptr;
}

void tWndGPSSatelliteList::CreateControls() {
  Title = PhraseText(kSatelliteListTitlePhrase);
  const int32_t w = Right - X + 1, h = Bottom - Y + 1;
  // Four label columns share the width less a margin of 5 on each side. At 800 pixels the step is
  // 790 / 4 = 197, placing labels at 5, 202, 399 and 596; each is 800 / 4 - 7 = 193 wide, which
  // leaves a gap of 4.
  const int32_t column = (w - 10) / 4;
  const uint32_t labelSize = PackPoint(w / 4 - 7, kLabelHeight);
  auto label = [&](int16_t index, int32_t x, int32_t y, const tString& caption) {
    tRef<tLabel> made = tRef<tLabel>::New(PackPoint(x, y), labelSize, Graphics);
    // A label that could not be made leaves its slot empty; Refresh then skips it.
    if (!made) return;
    made->SetCaption(caption, false);
    controls_[index] = tRef<tControl>(made);
  };
  tString errorCaption = PhraseText(kErrorPhrase), fixCaption = PhraseText(kListFixPhrase);
  tString signalCaption = PhraseText(kSignalPhrase);
  for (tString* caption : {&errorCaption, &fixCaption, &signalCaption}) caption->AppendChar(':');
  label(kErrorCaption, X + 5, Y + 30, errorCaption);
  label(kError, X + 5 + column, Y + 30, tString("--- ft"));
  label(kFixCaption, X + 5 + 2 * column, Y + 30, fixCaption);
  label(kFixKind, X + 5 + 3 * column, Y + 30, PhraseText(kSearchingPhrase));
  label(kListCaption, X + 5, Y + 67, signalCaption);
  // The list fills the rest of the window: from y 104 its height is 480 - 104 - 10 = 366.
  controls_[kList] = tRef<tControl>(tRef<tListView>::New(
      PackPoint(X + 5, Y + 104), PackPoint(w - 10, h - (Y + 104) - 10), Graphics, true, kListStyle));
  // Every control leads to the list.
  for (auto& row : navigation_) std::fill(std::begin(row), std::end(row), int16_t(kList));
  Controls = controls_;
  ControlCount = kControlCount;
  Navigation = navigation_;
  Focus = kList;
}

void tWndGPSSatelliteList::OnOpen() {
  tListView* list = List();
  if (list) list->SelectionBar = 0;
  // Must come before Refresh, which takes the unit of the position error from Units.
  LoadUnitOptions(Units);
  Refresh();
  if (list) list->BeginEdit(true);
}

void tWndGPSSatelliteList::OnEvent(int32_t event) {
  if (event == kSatelliteUpdate) Refresh();
}

void tWndGPSSatelliteList::Refresh() { Refresh(ReadGPSPageSnapshot()); }

void tWndGPSSatelliteList::Refresh(const tGPSPageSnapshot& snapshot) {
  tListView* list = List();
  // Without the list nothing is refreshed, the two labels included.
  if (!list) return;
  list->Clear();
  list->SetFont(kListFont);
  // The columns are set up again after every Clear, before any cell is added.
  for (int32_t i = 0; i < kColumnCount; ++i) {
    list->AddColumn(0, kColumns[i].Left, kColumns[i].Right, kListFont);
    list->SetColumnTitle(i, PhraseText(kColumns[i].TitlePhrase));
  }
  const tString degree = PhraseText(kDegreePhrase);
  // Bounds the reported count, so that a negative or too large one cannot drive the track loop
  // outside 0 to kGPSSatelliteCount.
  const int32_t shown = std::clamp(snapshot.SatellitesInView, 0, kGPSSatelliteCount);
  int32_t rows = 0;
  for (const tGPSSatellite& channel : snapshot.Channels) {
    // Satellite number 0 marks a channel without a satellite; it gets no row.
    if (channel.SatelliteNumber == 0) continue;
    // These dashes stay when no track carries the channel's satellite number, so a channel is
    // listed even before its place in the sky is known.
    tString elevation = tString("--") + degree, azimuth = tString("---") + degree;
    // A later record of the same satellite wins.
    for (int32_t k = 0; k < shown; ++k) {
      const tGPSSatelliteTrack& track = snapshot.Tracks[k];
      if (track.SatelliteNumber != channel.SatelliteNumber) continue;
      elevation = FormatDegrees(track.Elevation, 0, tString());
      azimuth = FormatDegrees(track.Azimuth, 0, tString());
    }
    const tString cells[kColumnCount] = {tString(channel.SatelliteNumber, false), elevation, azimuth,
                                         PhraseText(channel.Tracked ? kTrackedPhrase : kNotTrackedPhrase),
                                         tString(channel.SignalToNoiseRatio, false)};
    // One cell per column makes up a row, so every column must get its cell, even an empty one.
    for (int32_t i = 0; i < kColumnCount; ++i) list->AddCell(i, cells[i], true, 0);
    ++rows;
  }
  // With no satellites the list still gets one blank row.
  if (rows == 0)
    for (int32_t i = 0; i < kColumnCount; ++i) list->AddCell(i, tString(), true, 0);

  const tGPSFix& fix = snapshot.Fix;
  // A simulated fix counts as no fix here: the error text is made from 0.0 and the kind reads as
  // searching.
  const bool usable = fix.PositionValid && !fix.Simulated;
  if (tLabel* error = Label(kError))
    error->SetCaption(
        usable ? PositionErrorText(fix.EstimatedPositionError, Units.S[kDistanceSelector], Language)
               : PositionErrorText(0.0, Units.S[kDistanceSelector], Language),
        false);
  if (tLabel* kind = Label(kFixKind)) {
    // The order of the tests matters: a usable fix that is both differential and has a valid
    // altitude shows phrase 266, not 268. Altitude alone decides between 268 and 267.
    const int32_t phrase = !usable             ? kSearchingPhrase
                           : fix.Differential  ? kDifferentialFixPhrase
                           : fix.AltitudeValid ? kThreeDimensionalPhrase
                                               : kTwoDimensionalPhrase;
    kind->SetCaption(PhraseText(phrase), false);
  }
}
