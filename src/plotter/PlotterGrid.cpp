// The latitude/longitude grid layer: a step from a table near two thirds
// of the view's span per 800 pixels, lines on whole steps in the user's
// datum, and shortened labels along them.

#include <algorithm>
#include <cmath>

#include "gps/Datums.h"
#include "gps/PositionFormat.h"
#include "gps/Positions.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Maths.h"
#include "kernel/String.h"
#include "plotter/PlotterLayers.h"
#include "plotter/Viewport.h"

namespace {

// The widest view (metres) that still gets a grid.
constexpr int32_t kWidestGridView = 4992581;
constexpr int32_t kGridColour = 45;
constexpr int32_t kGridFont = 14;
constexpr int32_t kGridLineStyle = 2;
constexpr uint32_t kGridLabelFlags = 0x0609;
// A bound on the lines of each direction, whatever the view.
constexpr int32_t kMostGridLines = 1000;

constexpr double kDegree = kRadiansPerDegree;
constexpr double kMinute = kDegree / 60.0;
constexpr double kSecond = kMinute / 60.0;

// Step rows, largest first.
constexpr double kRow0[] = {60 * kDegree,   30 * kDegree,    15 * kDegree,    10 * kDegree,
                            5 * kDegree,    2 * kDegree,     1 * kDegree,     0.5 * kDegree,
                            0.2 * kDegree,  0.1 * kDegree,   0.05 * kDegree,  0.02 * kDegree,
                            0.01 * kDegree, 0.005 * kDegree, 0.002 * kDegree, 0.001 * kDegree};
// Below one degree this row goes down in whole minutes and then in tenths (0.5, 0.2, 0.1), so its
// lines fall on values a degrees-and-minutes label can show with few digits.
constexpr double kRow1[] = {60 * kDegree, 30 * kDegree,  15 * kDegree,  10 * kDegree,
                            5 * kDegree,  2 * kDegree,   1 * kDegree,   30 * kMinute,
                            15 * kMinute, 10 * kMinute,  5 * kMinute,   2 * kMinute,
                            1 * kMinute,  0.5 * kMinute, 0.2 * kMinute, 0.1 * kMinute};
constexpr double kRow2[] = {60 * kDegree, 30 * kDegree, 15 * kDegree, 10 * kDegree, 5 * kDegree, 2 * kDegree,
                            1 * kDegree,  30 * kMinute, 15 * kMinute, 10 * kMinute, 5 * kMinute, 2 * kMinute,
                            1 * kMinute,  30 * kSecond, 15 * kSecond, 10 * kSecond, 5 * kSecond};
// Between 30 degrees and 1 degree this row goes 12, 6, 3 where the others go 15, 10, 5, 2.
// DrawGrid pairs it with label format 2, as the label formats stop there.
constexpr double kRow3[] = {60 * kDegree, 30 * kDegree, 12 * kDegree, 6 * kDegree, 3 * kDegree, 1 * kDegree,
                            30 * kMinute, 15 * kMinute, 10 * kMinute, 5 * kMinute, 2 * kMinute, 1 * kMinute,
                            30 * kSecond, 15 * kSecond, 10 * kSecond, 5 * kSecond};

struct tStepRow {
  const double* steps;
  int32_t count;
};
// Indexed by row number. The clamp in GridStep and the range test in DrawGrid both rely on there
// being four rows.
constexpr tStepRow kStepRows[] = {{kRow0, int32_t(std::size(kRow0))},
                                  {kRow1, int32_t(std::size(kRow1))},
                                  {kRow2, int32_t(std::size(kRow2))},
                                  {kRow3, int32_t(std::size(kRow3))}};

// Brings an angle into -pi..pi by whole turns, so 190 degrees becomes -170. Both ends are left as
// they are, so the 180 degree meridian can appear with either sign.
double WrapLongitude(double longitude) {
  while (longitude > kPi) longitude -= kTwoPi;
  while (longitude < -kPi) longitude += kTwoPi;
  return longitude;
}

// Label angles keep the text readable for every rotation.
int32_t ParallelLabelAngle(int32_t rotation) {
  // For rotations 0 to 359 the result stays in -89..90: 90 stays 90, 91 gives -89, 180 gives 0 and
  // 271 gives -89 again.
  return rotation <= 90 ? rotation : ((rotation - 91) % 180) - 89;
}
// The parallel's rule applied to rotation + 90: rotation 0 gives 90, 1 gives -89 and 180 gives 90.
int32_t MeridianLabelAngle(int32_t rotation) {
  return rotation + 90 <= 90 ? rotation + 90 : ((rotation - 1) % 180) - 89;
}

// Past the end of the text all three tests are false, so NonZero is not the opposite of IsZero and
// a short text falls through to the later branches. NonZero also accepts a blank or any other
// character that is not '0'.
bool IsZero(const tString& text, int32_t i) { return i < text.Length() && text.CodeAt(i) == '0'; }
bool NonZero(const tString& text, int32_t i) { return i < text.Length() && text.CodeAt(i) != '0'; }
bool IsBlank(const tString& text, int32_t i) { return i < text.Length() && text.CodeAt(i) == ' '; }

}  // namespace

double GridStep(int32_t row, double target) {
  const tStepRow& steps = kStepRows[std::clamp(row, 0, 3)];
  // The first hit is the largest fitting step only because each row is sorted downwards; keep that
  // order when editing a table.
  for (int32_t i = 0; i < steps.count; ++i)
    if (steps.steps[i] <= target) return steps.steps[i];
  return steps.steps[steps.count - 1];
}

void TrimGridLabel(tString& text, int32_t format) {
  // An alias, not a copy: the tests see the text as it is at that moment. Each branch therefore
  // finishes its tests before its one Delete.
  const tString& c = text;
  switch (format) {
    case 0:
      // Only a text whose last decimal is '0' is shortened, and the scan from the right finds the
      // last digit worth keeping. With 25000 at positions 6 to 10, position 7 holds the 5 and the
      // cut starts at 8.
      if (IsZero(c, 10)) {
        if (NonZero(c, 9))
          text.Delete(10, 10);
        else if (NonZero(c, 8))
          text.Delete(9, 10);
        else if (NonZero(c, 7))
          text.Delete(8, 10);
        else if (NonZero(c, 6))
          text.Delete(7, 10);
        else
          text.Delete(5, 10);
      }
      break;
    case 1:
      // Positions 6 and 7 are tested as a pair, so 10 or 05 there keeps both characters and loses
      // only what follows; just 00 drops the pair as well.
      if (IsZero(c, 11)) {
        if (NonZero(c, 10))
          text.Delete(11, 11);
        else if (NonZero(c, 9))
          text.Delete(10, 11);
        else if (NonZero(c, 6) || NonZero(c, 7))
          text.Delete(8, 11);
        else
          text.Delete(6, 12);
      }
      break;
    default:
      if (IsZero(c, 12)) {
        if (NonZero(c, 9) || NonZero(c, 10))
          text.Delete(11, 12);
        else if (NonZero(c, 6) || NonZero(c, 7))
          text.Delete(9, 13);
        else
          text.Delete(6, 13);
      }
      break;
  }
  // The front is cut last because the positions tested above count from the untrimmed start.
  // Blanks at positions 2 and 3 widen this cut.
  if (IsBlank(text, 2) && IsBlank(text, 3))
    text.Delete(0, 3);
  else if (IsBlank(text, 2))
    text.Delete(0, 2);
  else
    text.Delete(0, 1);
}

void tLayerPainter::DrawGrid() {
  if (!flags_[kShowGrid] || view_.extent.x > kWidestGridView) return;
  g_.SetLineStyle(-1, 32);
  g_.SetColour(kSlotDraw, kGridColour);
  g_.SetColourDirect(kLayerSecondLineSlot, 255);
  g_.SetColour(kSlotText, kLayerTextColour);
  g_.SetColour(kLayerOutlineSlot, kLayerOutlineColour);
  g_.SelectFont(kGridFont);
  tPositionFormatSettings settings;
  ReadPositionFormatSettings(settings);
  const int32_t kind = settings.Kind;
  // Kind 3 has its own step row but takes label format 2; a kind outside 0 to 3 uses 2 for both.
  const int32_t row = kind >= 0 && kind <= 3 ? kind : 2;
  const int32_t labelKind = kind >= 0 && kind <= 2 ? kind : 2;

  const tLatLon origin = MercatorToLatLon(view_.origin);
  const tLatLon far = MercatorToLatLon(view_.farCorner);
  const double dLat = std::fabs(far.latitude - origin.latitude);
  // Wrapping keeps the span small across the 180 degree meridian: from 170 to -170 the raw
  // difference is -340, which becomes 20.
  const double dLon = std::fabs(WrapLongitude(far.longitude - origin.longitude));
  const double width = view_.screenSize.first, height = view_.screenSize.second;
  // Scaled by screen size so that line spacing in pixels stays similar on any display. A height of
  // 399 with 4 degrees in view gives a target of 5.33 degrees, hence a 5 degree step in row 0.
  const double latStep = GridStep(row, 2.0 / 3.0 * 800.0 / (height + 1) * dLat);
  const double lonStep = GridStep(row, 2.0 / 3.0 * 800.0 / (width + 1) * dLon);

  // The bounds are offsets from the view's origin, y first, until MakeAbsolute adds it.
  tMercatorPoint corner0{view_.nearBounds.y1, view_.nearBounds.x1};
  tMercatorPoint corner1{view_.nearBounds.y2, view_.nearBounds.x2};
  MakeAbsolute(corner0, view_.origin);
  MakeAbsolute(corner1, view_.origin);
  tLatLon p0 = MercatorToLatLon(corner0), p1 = MercatorToLatLon(corner1);
  // The corners move to the user's datum before rounding, so whole steps are whole in the figures
  // the user reads; toWorld undoes the shift for each drawn point.
  ShiftDatumFromWGS84(settings.DatumRow, p0);
  ShiftDatumFromWGS84(settings.DatumRow, p1);
  const double latStart = std::max(std::floor(p0.latitude / latStep) * latStep, -kHalfPi);
  const double lonStart = WrapLongitude(std::floor(p0.longitude / lonStep) * lonStep);
  // With a 2 degree step and corners at 51.3 and 54.1, the start is 50 and the end 56. Both lie
  // outside the bounds, so the loop draws only 52 and 54.
  const double latEnd = std::min(latStart + std::ceil((p1.latitude - latStart) / latStep) * latStep, kHalfPi);
  const double lonEnd =
      WrapLongitude(lonStart + std::ceil(WrapLongitude(p1.longitude - lonStart) / lonStep) * lonStep);
  // A span over half a turn wraps to a negative value, and the added turn restores it: 190 becomes
  // -170, then 190 again. The loops count offsets from lonStart against this span, so crossing 180
  // degrees does not end them early.
  double span = WrapLongitude(lonEnd - lonStart);
  if (span <= 0.0) span += kTwoPi;

  auto toWorld = [&](double latitude, double longitude) {
    tLatLon position{latitude, WrapLongitude(longitude)};
    ShiftDatumToWGS84(settings.DatumRow, position);
    return LatLonToMercator(position);
  };
  tPositionFormat context;
  context.Kind = labelKind;
  context.Language = language_;
  // The return type is deduced without the reference, so the caller gets its own string rather
  // than one of these locals.
  auto label = [&](double latitude, double longitude, bool first) {
    tString line1, line2, line3;
    uint8_t north = 0;
    FormatPosition(context, {latitude, WrapLongitude(longitude)}, line1, line2, line3, north, ' ', labelKind);
    tString& text = first ? line1 : line2;
    TrimGridLabel(text, labelKind);
    return text;
  };
  auto write = [&](const tMercatorPoint& at, const tString& text, int32_t angle) {
    tScreenPoint screen;
    if (view_.ContainsPoint(at, screen)) g_.DrawText(screen.x, screen.y, text, kGridLabelFlags, angle);
  };
  const int32_t rotation = view_.rotationDegrees;

  int32_t lines = 0;
  for (double lat = latStart + latStep; lat < latEnd && lines < kMostGridLines; lat += latStep, ++lines) {
    // Parallels and meridians are straight in Mercator, so two end points serve a whole line,
    // unlike a route leg.
    DrawSegment(toWorld(lat, lonStart), toWorld(lat, lonEnd), kGridLineStyle);
    // Only the latitude text is used, so one label serves the whole parallel and the longitude
    // passed here does not show.
    const tString text = label(lat, lonStart + lonStep / 2, true);
    int32_t labels = 0;
    // Starting half a step in puts each label midway between two meridians, clear of the
    // crossings.
    for (double offset = lonStep / 2; offset < span && labels < kMostGridLines; offset += lonStep, ++labels)
      write(toWorld(lat, lonStart + offset), text, ParallelLabelAngle(rotation));
  }
  lines = 0;
  for (double offset = lonStep; offset < span && lines < kMostGridLines; offset += lonStep, ++lines) {
    const double lon = lonStart + offset;
    DrawSegment(toWorld(latStart, lon), toWorld(latEnd, lon), kGridLineStyle);
    const tString text = label(latStart + latStep / 2, lon, false);
    int32_t labels = 0;
    // Likewise midway between two parallels, with the longitude text made once per meridian.
    for (double lat = latStart + latStep / 2; lat < latEnd && labels < kMostGridLines;
         lat += latStep, ++labels)
      write(toWorld(lat, lon), text, MeridianLabelAngle(rotation));
  }
}
