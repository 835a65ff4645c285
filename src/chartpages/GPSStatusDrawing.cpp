// The GPS status page's drawing: the sky plot with a signal bar per
// satellite, its messages, and the fix, position and time blocks.

#include <cmath>

#include "chartpages/GPSPageValues.h"
#include "chartpages/WndGPSStatus.h"
#include "device/ModelTable.h"
#include "diagnostics/PackageTests.h"
#include "format/DataCatalogue.h"
#include "format/DataFormat.h"
#include "gps/GPSState.h"
#include "gps/PackageSerialServer.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/Time.h"
#include "windows/Button.h"
#include "windows/Label.h"

namespace {

// Theme colours.
constexpr int32_t kBackground = 6;
constexpr int32_t kSkyFill = 5;
constexpr int32_t kText = 7;
constexpr int32_t kGrid = 86;
constexpr int32_t kSatelliteLine = 85;
constexpr int32_t kUsedFill = 83;
constexpr int32_t kUnusedFill = 84;
constexpr int32_t kOutlineSlot = 2;

constexpr int32_t kBoxFilled = 0;
constexpr int32_t kBoxSkyFrame = 37;
constexpr int32_t kBoxBarFrame = 35;
constexpr int32_t kCircleOutline = 0;
constexpr int32_t kCircleFilled = 5;

constexpr int32_t kPlotFont = 4;
constexpr int32_t kMessageFont = 7;
constexpr int32_t kBlockFont = 15;

constexpr int32_t kSatelliteRadius = 11;
// The frames are 39 - 16 = 23 wide, so a pitch of 28 leaves 5 pixels between neighbours: column 0
// spans X + 16 to X + 39, column 1 X + 44 to X + 67.
constexpr int32_t kBarPitch = 28;
constexpr int32_t kBarLeft = 16;
constexpr int32_t kBarRight = 39;

// The sky's messages.
constexpr int32_t kSimulatingPhrase = 1398;
constexpr int32_t kExternalGpsPhrase = 1399;
constexpr int32_t kNoReceptionPhrase = 1400;
constexpr int32_t kCheckAntennaPhrase = 1401;
constexpr int32_t kNotRespondingPhrase = 2360;
constexpr int32_t kRespondingPhrase = 2361;
constexpr int32_t kWaitingForNmeaPhrase = 2362;
constexpr int32_t kSearchingPhrase = 2363;
constexpr uint32_t kNoReceiverAfterMs = 10000;

// The blocks' captions.
constexpr int32_t kNoFixPhrase = 37;
constexpr int32_t kFixPhrase = 966;
constexpr int32_t kAccuracyPhrase = 610;
constexpr int32_t kHdopPhrase = 38;
constexpr int32_t kBestFourPhrase = 737;
constexpr int32_t kAveragePhrase = 736;
constexpr int32_t kDrawnTimePhrase = 1100;
constexpr int32_t kDatePhrase = 639;

// Data types the blocks show: the estimated position error and the
// position of the default source.
constexpr int32_t kPositionErrorType = 4;
constexpr int32_t kPositionType = 163;

// A dilution or a signal average: 0 is what the page holds when the
// receiver sent none (no dilution, no satellite with a signal).
tString MeasuredText(double value, const tString& noData) {
  // Negative values are treated like 0 and give the no-data text.
  return value > 0.0 ? tString(float(value), 2) : noData;
}

tString WithCaption(const tString& caption, const char* separator, const tString& value) {
  tString text = caption;
  text.Append(tString(separator));
  text.Append(value);
  return text;
}

}  // namespace

// The sky and the signal bars both take their geometry from here, so a change moves them together.
// A width of 480 gives h = 240, R = 80, a centre at X + 117, Y + 110 and a horizon radius of 50.
tWndGPSStatus::tSkyPlot tWndGPSStatus::Plot() const {
  tSkyPlot plot;
  const int32_t h = Width / 2;
  plot.R = h / 3;
  plot.Cx = X + h / 2 - 3;
  plot.Cy = Y + plot.R + 30;
  plot.Horizon = plot.R - 30;
  return plot;
}

void tWndGPSStatus::Draw() {
  // Comes before the early return, so signals are taken even while the window is hidden or drawing
  // is suppressed.
  TakeSignals();
  if (Hidden || DrawingSuppressed || !Graphics) return;
  tVekt2kDeviceEntry device;
  const bool found = FindSelectedGpsDevice(device);
  // The power-saving box is set again only when a device appears, disappears or changes its name,
  // not at each draw.
  if (found != HasDevice || (found && !(device.Name == Device.Name))) {
    HasDevice = found;
    Device = device;
    SetBoxFromDevice(PowerSavingBox());
  }
  tPackageGraphics& g = *Graphics;
  DrawFrame(true, 0, -1, 0, false, 0, 0, false);
  g.SetColour(kSlotFill, kBackground);
  tWindow::Draw();
  g.SetColour(kSlotFill, kBackground);

  // Below the 30 pixels at the top and less two gaps of 5, the right column is split into nine
  // parts of q: five for the fix, two for the position and two for the time. With Bottom - Y =
  // 442, e is 400 and q is 40, which gives 30..230, 235..315 and 320..400.
  const int32_t wd = Right - X, a = wd / 2, e = Bottom - Y - 42, q = (e - 10 - 30) / 9;
  auto block = [this](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return tRect{int16_t(X + x1), int16_t(Y + y1), int16_t(X + x2), int16_t(Y + y2)};
  };
  SkyArea = block(5, 30, a - 7, e);
  FixBlock = block(a + 2, 30, wd - 5, 30 + 5 * q);
  PositionBlock = block(a + 2, 35 + 5 * q, wd - 5, 35 + 7 * q);
  // Ends at e instead of a multiple of q, so it takes up the remainder of the division by nine and
  // lines up with the bottom of the sky.
  TimeBlock = block(a + 2, 40 + 7 * q, wd - 5, e);
  // One snapshot serves all four blocks, so they agree on fix and blink phase within a draw.
  const tGPSPageSnapshot snapshot = ReadGPSPageSnapshot();
  DrawSky(SkyArea, snapshot);
  DrawFixSummary(FixBlock, snapshot);
  DrawPosition(PositionBlock, snapshot);
  DrawTime(TimeBlock, snapshot);
  // The time block has left the clip at its own rectangle; without this the controls would be
  // drawn under that clip.
  g.SetClipRect({X, Y, Right, Bottom});
  g.SetColour(kSlotFill, kBackground);
  DrawControls(true, 0);
}

// --- The sky ------------------------------------------------------------------

void tWndGPSStatus::DrawSky(const tRect& area, const tGPSPageSnapshot& snapshot) {
  tPackageGraphics& g = *Graphics;
  g.SetClipRect(area);
  g.SetColour(kSlotFill, kSkyFill);
  g.DrawBox(area.x1 + 1, area.y1 + 1, area.x2 - 1, area.y2 - 1, kBoxFilled);
  g.DrawBoxRect(area, kBoxSkyFrame);

  const tSkyPlot plot = Plot();
  g.SetColour(kSlotDraw, kText);
  g.DrawEllipse(plot.Cx, plot.Cy, plot.Horizon, plot.Horizon, kCircleFilled);
  g.SelectFont(kPlotFont);
  g.SetColour(kSlotText, kText);
  g.DrawText(plot.Cx, Y + 55, tString::FromUnit(MakeUnit(char16_t(GetCompassLetter(kLetterNorth, Language)))),
             kTextCentre | kTextBottomAlign, 0);
  g.SetColour(kSlotDraw, kGrid);
  // Both grid lines end one pixel inside the horizon circle: with R = 80 the circle spans Y + 60
  // to Y + 160 and this line Y + 61 to Y + 159.
  g.DrawVerticalLineClipped(plot.Cx, Y + 61, Y + 2 * plot.R - 1);
  g.DrawHorizontalLineClipped(plot.Cx - (plot.R - 31), plot.Cx + (plot.R - 31), plot.Cy);
  // Marks 45 degrees of elevation, since PlotSatellite scales the distance from the centre
  // linearly.
  g.DrawEllipse(plot.Cx, plot.Cy, plot.Horizon / 2, plot.Horizon / 2, kCircleOutline);

  const int32_t messageX = (X + Width / 2) / 2, messageY = Y + Height - 125;
  auto message = [&](const tString& text) {
    g.SelectFont(kMessageFont);
    g.SetColour(kSlotText, kText);
    g.DrawText(messageX, messageY, text, kTextCentre, 0);
  };
  // A simulated fix, like the external source below, shows its message on the empty grid: the
  // early return skips satellites and bars.
  if (snapshot.Fix.Simulated) {
    message(PhraseText(kSimulatingPhrase));
    return;
  }
  if (SourceFlag) {
    message(PhraseText(kExternalGpsPhrase));
    return;
  }
  // The number of bars drawn decides the message: SkyMessage stays silent when there is at least
  // one, except in burn-in mode.
  const int32_t shown = DrawSatellites(plot, snapshot.View());
  const tString text = SkyMessage(shown, snapshot.Fix.PositionValid != 0);
  if (!text.IsEmpty()) message(text);
}

int32_t tWndGPSStatus::DrawSatellites(const tSkyPlot& plot, const tSatelliteView& view) {
  tPackageGraphics& g = *Graphics;
  g.SetColour(kSlotDraw, kSatelliteLine);
  g.SetColour(kSlotText, kText);
  // Without satellites in view there are no tracks to place, so the channel table supplies bars
  // but no points.
  if (view.Count <= 0) return DrawBarsFromChannels(view);
  const int32_t shown = std::min(view.Count, kGPSSatelliteCount);
  for (int32_t k = 0; k < shown; ++k) {
    const tGPSSatelliteTrack& track = view.Tracks[k];
    // Tracks and channels are joined by satellite number, not by index. A track without a channel
    // still takes its column, drawn as unused with ratio 0, so the columns follow the order of the
    // tracks.
    const tGPSSatellite* channel = FindChannel(view.Channels, track.SatelliteNumber);
    const bool used = channel && channel->UsedInSolution;
    DrawSignalBar(k, track.SatelliteNumber, used, channel && channel->DifferentialCorrectionsApplied,
                  channel ? channel->SignalToNoiseRatio : 0);
    // A satellite on the horizon has a bar but no point.
    if (track.Elevation > 0.0)
      PlotSatellite(plot, track.SatelliteNumber, track.Azimuth, track.Elevation, used);
  }
  return shown;
}

// Gives each satellite number one bar, taken from the first channel that holds it, and packs the
// columns without gaps: channels 5, 0, 5, 12 draw 5 in column 0 and 12 in column 1, and 2 is
// returned.
int32_t tWndGPSStatus::DrawBarsFromChannels(const tSatelliteView& view) {
  int32_t columns = 0;
  for (int32_t i = 0; i < kGPSSatelliteCount; ++i) {
    const tGPSSatellite& channel = view.Channels[i];
    if (channel.SatelliteNumber == 0) continue;
    bool seen = false;
    // Looks back over the earlier entries only, so the first of several equal numbers is the one
    // drawn.
    for (int32_t j = 0; j < i && !seen; ++j)
      seen = view.Channels[j].SatelliteNumber == channel.SatelliteNumber;
    if (seen) continue;
    DrawSignalBar(columns++, channel.SatelliteNumber, channel.UsedInSolution,
                  channel.DifferentialCorrectionsApplied, channel.SignalToNoiseRatio);
  }
  return columns;
}

void tWndGPSStatus::PlotSatellite(const tSkyPlot& plot, int16_t prn, double azimuth, double elevation,
                                  bool used) {
  tPackageGraphics& g = *Graphics;
  // Angles are in radians. The zenith falls on the centre and the horizon on the rim: with a
  // horizon radius of 50, an elevation of 30 degrees gives 50 * 60 / 90 = 33.3, and an azimuth of
  // 90 degrees then puts the point 33 pixels to the right.
  const double d = plot.Horizon * (kHalfPi - elevation) / kHalfPi;
  const int32_t dx = RoundToInt(CachedSin(azimuth) * d);
  // Screen y grows downwards, so the sign is turned to put azimuth 0 above the centre, where the
  // north letter stands.
  const int32_t dy = -RoundToInt(CachedCos(azimuth) * d);
  // Cuts the disc off at the square of side 2 * R around the plot's centre, so that one near the
  // rim cannot run far into the bars below.
  g.SetClipRect(
      {int16_t(plot.Cx - plot.R), int16_t(Y + 30), int16_t(plot.Cx + plot.R), int16_t(Y + 2 * plot.R + 30)});
  const int32_t px = plot.Cx + dx - 1, py = plot.Cy + dy - 1;
  g.SelectFont(kPlotFont);
  g.SetColour(kSlotText, kText);
  g.SetColour(kOutlineSlot, kSkyFill);
  g.SetColour(kSlotFill, used ? kUsedFill : kUnusedFill);
  g.DrawEllipse(px, py, kSatelliteRadius, kSatelliteRadius, kCircleFilled);
  g.DrawText(px, py, IsAugmentationPrn(prn) ? tString("*") : tString(prn, false),
             kTextCentre | kTextCentreVertically, 0);
  // Opens the clip again, since the next satellite's bar lies mostly below the plot's square and
  // would otherwise be cut away.
  g.SetClipRect({X, Y, Right, Bottom});
}

void tWndGPSStatus::DrawSignalBar(int32_t column, int16_t prn, bool used, bool differential, int32_t snr) {
  tPackageGraphics& g = *Graphics;
  const tSkyPlot plot = Plot();
  // Sized so that a full bar ends one pixel below the frame's top. With Height = 400 and R = 80
  // the space is 133, the top Y + 187 and the base Y + 321, so a full bar starts at Y + 188.
  // Change the offsets here and in top and base together.
  const int32_t space = Height - 2 * plot.R - 107;
  const int32_t filled = SignalBarHeight(space, snr);
  const int32_t x1 = X + kBarPitch * column + kBarLeft, x2 = X + kBarPitch * column + kBarRight;
  const int32_t middle = (x1 + x2) / 2, top = Y + 2 * plot.R + 27, base = Y + Height - 79;
  g.SelectFont(kPlotFont);
  g.SetColour(kSlotFill, kSkyFill);
  g.DrawBox(x1, top, x2, Y + Height - 78, kBoxBarFrame);
  if (IsAugmentationPrn(prn)) {
    g.DrawText(middle, Y + Height - 75, tString("*"), kTextCentre, 0);
  } else {
    int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
    g.GetFontMetrics(kPlotFont, lineHeight, topOffset, pixelSize, outline);
    const tString digits(prn, false);
    // Stacks the digits under the bar, one line height plus 2 apart, so the number needs only one
    // digit's width within the column.
    for (int32_t i = 0; i < digits.Length(); ++i)
      g.DrawText(middle, Y + Height - 75 + i * (lineHeight + 2), digits.SubString(i, i), kTextCentre, 0);
  }
  // A height of 0 still paints the base row; -1 leaves the frame empty and also skips the ratio's
  // text.
  if (filled >= 0) {
    g.SetColour(kSlotFill, used ? kUsedFill : kUnusedFill);
    g.DrawBox(x1 + 1, base - filled, x2 - 1, base, kBoxFilled);
    if (ShowSignalValues && ProductHasGps())
      g.DrawText(middle + 1, top + (Height - 2 * plot.R - 104) / 2, tString(int32_t(snr), false),
                 kTextCentre | kTextBaselineTop | kTextOutline, 0);
  }
  if (differential) g.DrawText(middle, top, tString("*"), kTextCentre | kTextBottomAlign, 0);
}

// Tests the cases in order of priority and returns the first that applies; an empty string means
// that the caller draws no message. Burn-in comes before the satellite count, so its text appears
// even over a sky with satellites.
tString tWndGPSStatus::SkyMessage(int32_t shown, bool fixed) const {
  uint8_t burnIn = 0;
  tPackageTests::ReadBurnInMode(burnIn);
  if (burnIn) {
    tString text("GPSBurnintest:\n");
    text.Append(PhraseText(GetGPSState().HasReceivedFix() ? kRespondingPhrase : kNotRespondingPhrase));
    return text;
  }
  if (shown > 0) return tString();
  tSerialPortSettings ports;
  tPackageSerialServer().ReadPortSettings(ports);
  if (ports.ExternalGpsA || ports.ExternalGpsB) return PhraseText(kWaitingForNmeaPhrase);
  const bool received = GetGPSState().HasReceivedFix();
  // When nothing has been received, the sky stays without a message until the millisecond clock
  // passes 10000, and also on products that have GPS.
  if (!ProductHasGps() && !received && GetMilliseconds() > kNoReceiverAfterMs) {
    tString text = PhraseText(kNoReceptionPhrase);
    text.AppendChar('\n');
    text.Append(PhraseText(kCheckAntennaPhrase));
    return text;
  }
  // A fix was received at some time but the position is not valid now.
  if (received && !fixed) return PhraseText(kSearchingPhrase);
  return tString();
}

// --- The blocks ------------------------------------------------------------------

// The frames are drawn here only, once a draw: the window's control passes
// skip them, since text drawn again over itself would darken its edges.
void tWndGPSStatus::ShowFrame(int16_t index, const tRect& block) {
  tControl* frame = Controls ? Controls[index].Get() : nullptr;
  // Without the control the block loses its frame, but its caller still draws the text.
  if (!frame) return;
  frame->SetRect(PackPoint(block.x1, block.y1), PackPoint(block.x2, block.y2));
  frame->SetVisible(true);
  frame->Draw(false);
  frame->SetVisible(false);
}

void tWndGPSStatus::FixSummaryLines(const tGPSPageSnapshot& snapshot, tString (&lines)[5]) const {
  const tGPSFix& fix = snapshot.Fix;
  tString fixText, valueText, unitText, hdop, bestFour, average;
  // With a valid position the values stand still. Without one they are filled in only during one
  // blink phase and left empty in the other, so they flash while the captions stay.
  if (fix.PositionValid || snapshot.Blink) {
    if (!fix.PositionValid) {
      fixText = PhraseText(kNoFixPhrase);
    } else {
      // A valid altitude makes the fix 3D; with differential corrections the text reads "3D, SBAS"
      // or "2D, SBAS".
      fixText = tString(fix.AltitudeValid ? "3D" : "2D");
      if (fix.Differential) fixText.Append(tString(", SBAS"));
    }
    tFormatOptions options;
    options.Units = Units;
    options.TimeStyle = TimeStyle;
    options.DateOrder = DateOrder;
    options.Selector = Language;
    options.Ident = tDeviceDataIdent(kPositionErrorType, 0, true);
    options.ShowPlaceholders = snapshot.Blink;
    tFormattedValue value;
    FormatDataValue(value, options);
    valueText = value.ValueText;
    // No unit after the no-data text.
    if (!value.Invalid) unitText = value.UnitText;
    const tString noData = PhraseText(kNoDataCaptionPhrase);
    hdop = MeasuredText(snapshot.Dops.HorizontalDilution, noData);
    bestFour = MeasuredText(StrongestFourAverage(snapshot.View()), noData);
    average = MeasuredText(OverallAverage(snapshot.View()), noData);
  }
  tString accuracy = valueText;
  // The space is added only together with a unit, so a blank or no-data value has none trailing.
  if (!unitText.IsEmpty()) {
    accuracy.AppendChar(' ');
    accuracy.Append(unitText);
  }
  lines[0] = WithCaption(PhraseText(kFixPhrase), ":  ", fixText);
  lines[1] = WithCaption(PhraseText(kAccuracyPhrase), ":  ", accuracy);
  lines[2] = WithCaption(PhraseText(kHdopPhrase), ":  ", hdop);
  lines[3] = WithCaption(PhraseText(kBestFourPhrase), ":  ", bestFour);
  lines[4] = WithCaption(PhraseText(kAveragePhrase), ":  ", average);
}

void tWndGPSStatus::DrawFixSummary(const tRect& block, const tGPSPageSnapshot& snapshot) {
  tPackageGraphics& g = *Graphics;
  g.SetClipRect(block);
  ShowFrame(kFixFrame, block);
  tString lines[5];
  FixSummaryLines(snapshot, lines);
  g.SelectFont(kBlockFont);
  g.SetColour(kSlotText, kText);
  // The first line starts 25 pixels below the block's top and the rest is shared by five: a block
  // 200 high gives a step of 35 and lines at 25, 60, 95, 130 and 165.
  const int32_t step = (block.y2 - block.y1 - 25) / 5, x = block.x1 + 10;
  for (int32_t i = 0; i < 5; ++i) g.DrawText(x, block.y1 + 25 + i * step, lines[i], 0, 0);
}

void tWndGPSStatus::DrawPosition(const tRect& block, const tGPSPageSnapshot&) {
  tPackageGraphics& g = *Graphics;
  tString line1, line2;
  tFormattedValue result;
  // The formatter gets a copy, so the window's own format stays as it is whatever the call does to
  // its argument.
  tPositionFormat context = PositionFormat;
  // A negative Kind skips the formatting: both lines stay empty and only the frame is seen.
  if (context.Kind >= 0)
    FormatPositionLines(tDeviceDataIdent(tDeviceIdent(), tDataIdent{kPositionType}), result, context, line1,
                        line2, false, kSelectedPositionFormat);
  g.SetClipRect(block);
  ShowFrame(kPositionFrame, block);
  g.SelectFont(kBlockFont);
  g.SetColour(kSlotText, kText);
  const int32_t step = (block.y2 - block.y1 - 25) / 2;
  tShortPair size;
  g.GetTextWidth(kBlockFont, line2, false, size);
  // Both lines are right-aligned on this x, which is chosen so that the second starts 10 pixels
  // inside the block: with x1 = 300 and a width of 120 they end at 430.
  const int32_t x = block.x1 + 10 + size.first;
  g.DrawText(x, block.y1 + 25, line1, kTextRightAlign, 0);
  g.DrawText(x, block.y1 + 25 + step, line2, kTextRightAlign, 0);
}

void tWndGPSStatus::DrawTime(const tRect& block, const tGPSPageSnapshot& snapshot) {
  tPackageGraphics& g = *Graphics;
  tString time, date;
  // Follows the same rule as the fix summary, so time and date flash in step with it while there
  // is no valid position.
  if (snapshot.Fix.PositionValid || snapshot.Blink) {
    tDateTime local;
    local.FromSeconds(snapshot.LocalTime.ToSeconds());
    time = local.FormatTimeOfDay(TimeStyle, MakeUnit('0'), true);
    date = local.FormatDate(DateOrder, true);
  }
  g.SetClipRect(block);
  // The frame goes first, so that the text lies on top of whatever it paints.
  ShowFrame(kTimeFrame, block);
  g.SelectFont(kBlockFont);
  g.SetColour(kSlotText, kText);
  // Two lines share the height below the first 25 pixels: a block 80 high gives 55 / 2 = 27, so
  // they stand at 25 and 52.
  const int32_t step = (block.y2 - block.y1 - 25) / 2;
  g.DrawText(block.x1 + 10, block.y1 + 25, WithCaption(PhraseText(kDrawnTimePhrase), ": ", time), 0, 0);
  g.DrawText(block.x1 + 10, block.y1 + 25 + step, WithCaption(PhraseText(kDatePhrase), ": ", date), 0, 0);
}
