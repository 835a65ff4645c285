/*
 * Draws the factory GPS test page: a list of receiver channels, a frame of fix and signal figures
 * and a frame with the position. Draw takes one snapshot of the navigation state and hands it to
 * all three parts, so that they decide from the same reading. The controls start hidden and get
 * their real place only while drawing. The position format is loaded at the first draw and again
 * when the options change. RegisterGpsTestStep has to run before a test page can build this step.
 */
#include "diagnostics/WndGPSTest.h"

#include <algorithm>
#include <iterator>

#include "diagnostics/WndTestPage.h"
#include "events/EventGenerator.h"
#include "format/DataFormat.h"
#include "format/Units.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Phrase.h"
#include "windows/AngleFormat.h"
#include "windows/DialogPlacement.h"

namespace {

constexpr int32_t kGpsEvents[] = {1, 13, 12};
constexpr int32_t kFrameFont = 15;
constexpr int32_t kListFont = 16;
constexpr int32_t kTextFont = 15;
constexpr int32_t kLabelHeight = 24;
constexpr int32_t kFillSlot = 5, kFillColour = 6, kTextSlot = 1, kTextColour = 7;
constexpr int32_t kRightAligned = 64;
constexpr int32_t kPositionErrorType = 4;

constexpr int32_t kStatusPhrase = 1396, kPositionPhrase = 1014;
constexpr int32_t kFixPhrase = 966, kDataPhrase = 1338, kHdopPhrase = 38, kTopFourPhrase = 737,
                  kSignalPhrase = 736, kNoFixPhrase = 37;
constexpr int32_t kTrackedPhrase = 1408, kNotTrackedPhrase = 1409, kDegreePhrase = 1141;

// Left and Right both belong to the column, so its width is Right - Left + 1: the first, 0 to 86,
// is 87 wide. Each Left is one past the Right before it, and the shifting in FillList relies on
// that ascending order.
struct tListColumn {
  int16_t Left, Right;
  int32_t TitlePhrase;
};
constexpr tListColumn kColumns[] = {
    {0, 86, 234}, {87, 173, 236}, {174, 260, 1406}, {261, 347, 1407}, {348, 438, 235}};

// Both corners are relative to the window; Place and the text drawing add X and Y.
constexpr tRect kListRect{5, 30, 473, 474};
constexpr tRect kStatusRect{482, 30, 795, 354};
constexpr tRect kPositionRect{482, 359, 795, 474};

tString WithCaption(const tString& caption, const tString& value) {
  tString text = caption;
  text.Append(tString(":  "));
  text.Append(value);
  return text;
}

}  // namespace

// The channel and track arrays are copied whole with no check of their length, so neither source
// may be longer than kGPSSatelliteCount. SatellitesInView is taken over unclamped; the code that
// uses it as a row count clamps it first.
tGpsTestSnapshot ReadGpsTestSnapshot() {
  tEventGenerator& generator = EventGenerator();
  tGpsTestSnapshot snapshot;
  tLockScope lock(generator.Lock);
  const tGPSKV& navigation = generator.Navigation;
  snapshot.FixValid = navigation.Current.Fix.PositionValid;
  snapshot.ThreeD = navigation.Current.Fix.AltitudeValid;
  snapshot.Sbas = navigation.Current.Fix.Differential;
  snapshot.Hdop = navigation.Dops.HorizontalDilution;
  snapshot.SatellitesInView = int16_t(navigation.SatellitesInView);
  std::copy(std::begin(navigation.Satellites), std::end(navigation.Satellites), snapshot.Channels);
  std::copy(std::begin(navigation.SatelliteTracks), std::end(navigation.SatelliteTracks), snapshot.Tracks);
  return snapshot;
}

// A channel holds the signal and a track the direction of a satellite, and only the satellite
// number joins the two tables. TopFour therefore searches all channels for each track, while the
// other two averages look at the first n channels by position. An average with nothing to count
// stays 0, which StatusLines turns into dashes.
tGpsTestAverages ComputeGpsTestAverages(const tGpsTestSnapshot& snapshot) {
  // A negative count gives no rows and one above the array size is cut, so the indexing below
  // stays inside both tables.
  const int32_t n = std::clamp<int32_t>(snapshot.SatellitesInView, 0, kGPSSatelliteCount);
  int32_t best[4] = {0, 0, 0, 0};
  for (int32_t row = 0; row < n; ++row)
    for (const tGPSSatellite& channel : snapshot.Channels) {
      if (channel.SatelliteNumber != snapshot.Tracks[row].SatelliteNumber) continue;
      // Replacing the smallest of the four keeps the strongest without sorting: with 30, 40, 20
      // and 50 held, a 45 pushes out the 20.
      int32_t* smallest = std::min_element(std::begin(best), std::end(best));
      if (channel.SignalToNoiseRatio > *smallest) *smallest = channel.SignalToNoiseRatio;
    }
  tGpsTestAverages averages;
  // The divisor is four even when fewer satellites match, so the missing ones weigh as 0: three
  // matches of 40 give 30.
  averages.TopFour = float(best[0] + best[1] + best[2] + best[3]) * 0.25f;
  int32_t trackedSum = 0, trackedCount = 0, signalSum = 0, signalCount = 0;
  for (int32_t i = 0; i < n; ++i) {
    const tGPSSatellite& channel = snapshot.Channels[i];
    if (channel.Tracked) {
      trackedSum += int16_t(channel.SignalToNoiseRatio);
      ++trackedCount;
    }
    if (channel.SignalToNoiseRatio > 0) {
      signalSum += int16_t(channel.SignalToNoiseRatio);
      ++signalCount;
    }
  }
  if (trackedCount) averages.Tracked = float(trackedSum) / float(trackedCount);
  if (signalCount) averages.Signal = float(signalSum) / float(signalCount);
  return averages;
}

tWndGPSTest::tWndGPSTest(tWndTestPage& page) : tFactoryStepWindow(page, kGpsTestId) {
  InterestList = kGpsEvents;
  InterestCount = int16_t(std::size(kGpsEvents));
  LoadUnitOptions(units_);
  // A negative kind marks the format as not loaded yet: Draw then loads it, and DrawPosition
  // writes no text while it lasts.
  format_.Kind = -1;
}

// The arrays behind Controls and Navigation are members of this class and are destroyed before the
// base part, so the base's pointers and count are cleared first.
tWndGPSTest::~tWndGPSTest() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  Navigation = nullptr;
  ControlCount = 0;
}

tString tWndGPSTest::Phrase(int32_t id) const { return tString(GetPhrase(id, Language)); }

// The point and size used here are provisional, since Place sets the rectangle at each draw. The
// captions stand in the order of kStatusFrame and kPositionFrame, because the loop counter is also
// the slot. A control that could not be created leaves its slot empty, and the code using the
// slots tests for that.
void tWndGPSTest::CreateControls() {
  const uint32_t at = PackPoint(X + 50, Y + 50), size = PackPoint(100, 100);
  const int32_t captions[] = {kStatusPhrase, kPositionPhrase};
  for (int32_t i = 0; i < 2; ++i) {
    tRef<tFrame> frame = tRef<tFrame>::New(at, size, Graphics);
    if (frame) {
      frame->SetCaption(Phrase(captions[i]), false);
      frame->SetFont(kFrameFont);
      frame->SetVisible(false);
    }
    controls_[i] = tRef<tControl>(frame);
  }
  tRef<tListView> list = tRef<tListView>::New(at, size, Graphics, false, 0);
  if (list) list->SetVisible(false);
  controls_[kSatelliteList] = tRef<tControl>(list);
  // Every direction from every control leads to the list, so navigation cannot move the focus to a
  // frame.
  for (auto& row : navigation_)
    for (int16_t& to : row) to = kSatelliteList;
  Controls = controls_;
  Navigation = navigation_;
  ControlCount = kControls;
  Focus = kSatelliteList;
}

// The units are loaded before the format, which is built from them.
void tWndGPSTest::OnOptionsChanged() {
  LoadUnitOptions(units_);
  tPositionFormatSettings settings;
  ReadPositionFormatSettings(settings);
  format_ = PositionFormatFrom(settings, units_, Language);
}

void tWndGPSTest::OnZoomOutKey(bool pressed) {
  // Acts on the release only, so one keystroke toggles the display once.
  if (!pressed) tInterfaceGraphics().ToggleDisplayEnabled();
}

// Also makes the control visible, so it first shows when its part of the page is drawn.
void tWndGPSTest::Place(int32_t index, const tRect& rect) {
  tControl* control = controls_[index].Get();
  if (!control) return;
  control->SetRect(PackPoint(X + rect.x1, Y + rect.y1), PackPoint(X + rect.x2, Y + rect.y2));
  control->SetVisible(true);
}

void tWndGPSTest::FillList(const tGpsTestSnapshot& snapshot) {
  tListView* list = List();
  if (!list) return;
  list->Clear();
  list->SetFont(kListFont);
  // A column whose title needs more room than its place gives widens, and
  // the columns after it move right (the list has room beyond the last).
  int16_t shift = 0;
  for (int32_t i = 0; i < int32_t(std::size(kColumns)); ++i) {
    const tString title = Phrase(kColumns[i].TitlePhrase);
    const int16_t left = int16_t(kColumns[i].Left + shift);
    const int16_t width =
        std::max<int16_t>(int16_t(kColumns[i].Right - kColumns[i].Left + 1), tListView::TitleWidth(title));
    // The shift is how far the right edge lands beyond its place in the table. If the first title
    // needs 100, the column covers 0 to 99, the shift is 99 - 86 = 13 and the next column starts
    // at 87 + 13 = 100. Later columns keep or enlarge the shift, as none gets narrower than its
    // place.
    shift = int16_t(left + width - 1 - kColumns[i].Right);
    list->AddColumn(0, left, int16_t(left + width - 1), kListFont);
    list->SetColumnTitle(i, title);
  }
  const int32_t shown = std::clamp<int32_t>(snapshot.SatellitesInView, 0, kGPSSatelliteCount);
  const tString degree = Phrase(kDegreePhrase);
  bool anyRow = false;
  for (const tGPSSatellite& channel : snapshot.Channels) {
    // Number 0 marks a channel without a satellite. It gives a blank row only until the first
    // satellite is listed: numbers 0, 0, 12, 0, 7 give two blank rows, then 12 and 7.
    if (channel.SatelliteNumber == 0) {
      if (!anyRow)
        for (int32_t i = 0; i < 5; ++i) list->AddCell(i, tString(), true, 0);
      continue;
    }
    // The dashes stay unless one of the first shown tracks has this satellite number.
    tString elevation = tString("--") + degree, azimuth = tString("---") + degree;
    for (int32_t k = 0; k < shown; ++k) {
      if (snapshot.Tracks[k].SatelliteNumber != channel.SatelliteNumber) continue;
      elevation = FormatDegrees(snapshot.Tracks[k].Elevation, 0, tString());
      azimuth = FormatDegrees(snapshot.Tracks[k].Azimuth, 0, tString());
      break;
    }
    const tString cells[5] = {tString(channel.SatelliteNumber, false),
                              tString(channel.SignalToNoiseRatio, false), elevation,
                              Phrase(channel.Tracked ? kTrackedPhrase : kNotTrackedPhrase), azimuth};
    for (int32_t i = 0; i < 5; ++i) list->AddCell(i, cells[i], true, 0);
    anyRow = true;
  }
}

void tWndGPSTest::StatusLines(const tGpsTestSnapshot& snapshot, tString (&lines)[6]) {
  tString fixKind = Phrase(kNoFixPhrase);
  if (snapshot.FixValid) {
    fixKind = tString(snapshot.ThreeD ? "3D" : "2D");
    if (snapshot.Sbas) fixKind.Append(tString(", SBAS"));
  }
  tFormatOptions options;
  options.Units = units_;
  options.Selector = Language;
  options.Ident = tDeviceDataIdent(kPositionErrorType, 0, true);
  options.Mode = 3;
  options.ShowPlaceholders = true;
  tFormattedValue value;
  FormatDataValue(value, options);
  // The page's own no-data text, also for a fix that came with no error
  // to measure it by.
  tString data = snapshot.FixValid && !value.Invalid ? value.ValueText : tString("---");
  data.Append(tString(" "));
  data.Append(value.UnitText);
  const tGpsTestAverages averages = ComputeGpsTestAverages(snapshot);
  lines[0] = WithCaption(Phrase(kFixPhrase), fixKind);
  lines[1] = WithCaption(Phrase(kDataPhrase), data);
  // A dilution or an average of no satellites is no value: "---", not 0.
  auto measured = [](auto v) { return v > 0 ? tString(v, 2) : tString("---"); };
  // A NaN also ends as dashes, because it compares false with > 0.
  lines[2] = WithCaption(Phrase(kHdopPhrase), measured(snapshot.Hdop));
  lines[3] = WithCaption(tString("Track Avg"), measured(averages.Tracked));
  lines[4] = WithCaption(Phrase(kTopFourPhrase), measured(averages.TopFour));
  lines[5] = WithCaption(Phrase(kSignalPhrase), measured(averages.Signal));
}

void tWndGPSTest::DrawStatus(const tGpsTestSnapshot& snapshot) {
  tPackageGraphics& g = *Graphics;
  Place(kStatusFrame, kStatusRect);
  if (tControl* frame = controls_[kStatusFrame].Get()) frame->Draw(false);
  tString lines[6];
  StatusLines(snapshot, lines);
  g.SelectFont(kTextFont);
  // (354 - 30 - 24) / 6 = 50, so the six lines start 24 below the frame's top and stand 50 apart.
  const int32_t step = (kStatusRect.y2 - kStatusRect.y1 - kLabelHeight) / 6;
  for (int32_t k = 0; k < 6; ++k)
    g.DrawText(X + kStatusRect.x1 + 2 * kStepGap, Y + kStatusRect.y1 + kLabelHeight + k * step, lines[k], 0,
               0);
}

void tWndGPSTest::DrawPosition(const tGpsTestSnapshot& snapshot) {
  tPackageGraphics& g = *Graphics;
  Place(kPositionFrame, kPositionRect);
  if (tControl* frame = controls_[kPositionFrame].Get()) frame->Draw(false);
  // The frame is already drawn here, so without a fix it stands empty instead of showing an old
  // position.
  if (!snapshot.FixValid || format_.Kind < 0) return;
  tString line1, line2;
  tFormattedValue result;
  FormatPositionLines(tDeviceDataIdent(tDeviceIdent(), tDataIdent{1}), result, format_, line1, line2, false,
                      kSelectedPositionFormat);
  g.SelectFont(kTextFont);
  tShortPair size;
  g.GetTextWidth(kTextFont, line2, false, size);
  // Both lines are right-aligned at this x. Adding the width of line2 to the left margin makes
  // line2 begin at the margin, and line1 ends flush with it.
  const int32_t x = X + kPositionRect.x1 + 2 * kStepGap + size.first;
  const int32_t step = (kPositionRect.y2 - kPositionRect.y1 - kLabelHeight) / 2;
  g.DrawText(x, Y + kPositionRect.y1 + kLabelHeight, line1, kRightAligned, 0);
  g.DrawText(x, Y + kPositionRect.y1 + kLabelHeight + step, line2, kRightAligned, 0);
}

void tWndGPSTest::Draw() {
  if (Hidden || DrawingSuppressed || !Graphics) return;
  if (format_.Kind < 0) OnOptionsChanged();
  tPackageGraphics& g = *Graphics;
  const tGpsTestSnapshot snapshot = ReadGpsTestSnapshot();
  DrawFrame(true, 1, -1, 0, false, 0, 0, false);
  g.SetColour(kFillSlot, kFillColour);
  // The list needs its place, its visibility and its rows before DrawControls paints it.
  Place(kSatelliteList, kListRect);
  FillList(snapshot);
  DrawControls(true, 0);
  g.SetColour(kFillSlot, kFillColour);
  g.SetColour(kTextSlot, kTextColour);
  g.SetClipRect({X, Y, int16_t(X + Width - 1), int16_t(Y + Height - 1)});
  // Each frame is drawn again directly before its own text, after DrawControls, so that no frame
  // covers the text.
  DrawStatus(snapshot);
  DrawPosition(snapshot);
  g.SetColour(kFillSlot, kFillColour);
}

namespace {
tRef<tWindow> BuildGpsTest(tWndTestPage& page) { return tRef<tWindow>(NewChildWindow<tWndGPSTest>(page)); }
}  // namespace

void RegisterGpsTestStep() { SetFactoryTestBuilder(kStepGpsTest, &BuildGpsTest); }
