// What the chart page draws: the chart picture from its frame canvas and,
// over it, the trail's newest piece, the range rings, the vessel with its
// course line, the sonar replay mark, the cursor and its marks, the data
// boxes, the cursor box, the north indicator and the scale bar.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "chartpages/ChartPageMath.h"
#include "chartpages/WndGPSMap.h"
#include "database/ChartCoverage.h"
#include "database/Database.h"
#include "database/PackageDatabase.h"
#include "database/da5/LibraryIcons.h"
#include "events/EventGenerator.h"
#include "format/Units.h"
#include "gps/Positions.h"
#include "graphics/Colours.h"
#include "graphics/HelpTextBox.h"
#include "graphics/Layout.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/StringNumbers.h"
#include "kernel/Time.h"
#include "kernel/UnitFactors.h"
#include "plotter/PackagePlotter.h"
#include "plotter/PlotterLayers.h"
#include "plotter/da5/LabelDrawing.h"
#include "sonar/ReplayPosition.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

// Colour indices of the theme.
enum : int32_t {
  // These numbers go through SetColour, which looks them up in the theme. The entries for the
  // vessel symbols further down go through SetColourDirect; the two sets of numbers are not
  // interchangeable.
  kChartBackground = 38,
  kChartFill = 6,
  kChartText = 65,
  kChartOutline = 66,
  kRingColour = 46,
  kRubberBandColour = 44,
  kCrossHairColour = 40,
  kCrossHairGapColour = 39,
  kMeasureColour = 47,
  kHaloColour = 70,
};
constexpr int32_t kChartOutlineSlot = 2;
constexpr int32_t kHaloSlot = 16;
// Colour-table entries of the vessel symbols.
constexpr int32_t kCourseArrowEntry = 0;
constexpr int32_t kHeadingArrowEntry = 4;
constexpr int32_t kSymbolOutlineEntry = 15;

// Box styles: filled with the fill colour; a rounded frame only.
constexpr int32_t kFilledBox = 0, kRoundedFrame = 37;

constexpr int32_t kNoticeFont = 14;
constexpr int32_t kCursorBoxFont = 15;
constexpr int32_t kAngleUnitClass = 4;
constexpr int32_t kMarkFont = 16;
constexpr int32_t kLabelFont = 7;
// The exit box: style 22 (fill slot, frame in the draw slot) in the
// theme's colours 12 and 11; two text lines and rows of service symbols.
constexpr int32_t kExitBoxStyle = 22, kExitBoxFill = 12, kExitBoxText = 11;
constexpr int32_t kExitTitlePhrase = 400, kUnnumberedExitPhrase = 401;
constexpr int32_t kExitBoxMinimumWidth = 80, kExitBoxGap = 12, kExitLineHeight = 16;
constexpr int32_t kExitSymbolStep = 18, kExitSymbolRows = 2;
constexpr uint32_t kMarkTextFlags = kTextCentre | kTextBaselineMiddle | kTextOutline;  // 0x601

// The widest view the range rings are drawn in (metres).
constexpr int32_t kWidestRingView = 399406;
constexpr int32_t kNoChartPhrase = 399;
constexpr int32_t kPolarNorthPhrase = 1571, kPolarSouthPhrase = 1572, kPolarLimitPhrase = 1573;
constexpr int32_t kAutoRangePhrase = 2340;
constexpr int32_t kReplayMarkImage = 10036;
constexpr uint32_t kReplayPositionStaleMs = 4000;
constexpr uint32_t kCursorLabelIdleMs = 8000;
constexpr int32_t kCursorLabelGap = 10;
constexpr int32_t kNorthIndicatorImage = 145;
constexpr int32_t kNorthImageDistance = 27;
constexpr int32_t kScaleBoxWidth = 100, kScaleBoxHeight = 24;

// The vessel symbols: two triangles each, the tip along the direction.
struct tTriangle {
  int16_t x[3], y[3];
};
// Offsets from the vessel's position with y growing downwards, so a negative y points up the
// screen. The halves mirror each other about x = 0 and share that edge. The heading arrow is the
// longer one, reaching 27 ahead against 15 for the course arrow.
constexpr tTriangle kCourseArrow[2] = {{{0, 12, 0}, {-15, 10, 5}}, {{0, -12, 0}, {5, 10, -15}}};
constexpr tTriangle kHeadingArrow[2] = {{{0, 6, 0}, {-27, 10, 11}}, {{0, -6, 0}, {11, 10, -27}}};

// Puts two signed 16-bit coordinates into one word, x in the low half and y in the high half: (-1,
// 2) gives 0x0002FFFF. Values outside the range are clamped, so 40000 becomes 32767 and does not
// wrap round to a negative coordinate.
uint32_t Pack(int32_t x, int32_t y) {
  return uint32_t(uint16_t(int16_t(std::clamp(x, -32768, 32767)))) |
         uint32_t(uint16_t(int16_t(std::clamp(y, -32768, 32767)))) << 16;
}

// The remainder keeps the sign of its operand in C++, so 360 is added and the remainder taken
// again: -30 gives 330 and 725 gives 5.
int32_t WrapDegrees(int32_t degrees) { return ((degrees % 360) + 360) % 360; }

}  // namespace

// Draws the vessel symbol at flat, a point relative to the view before any tilt. In a flat view
// the triangles are passed as offsets and DrawTriangle turns them; in a tilted view each corner is
// turned and projected here, so that the symbol lies on the tilted chart.
void DrawRotatedSymbol(tPackageGraphics& g, const tRect& viewRect, tScreenPoint32 flat, int32_t angle,
                       const tViewport& view, bool headingValid, int32_t heading) {
  // A valid heading replaces the course angle and also selects the longer arrow and its colour.
  if (headingValid) angle = heading;
  angle = WrapDegrees(angle);
  // Within four degrees of straight up the symbol is drawn upright: 357 and 3 become 0, while 5
  // stays 5.
  if (angle <= 4 || angle >= 356) angle = 0;
  const tTriangle* arrow = headingValid ? kHeadingArrow : kCourseArrow;
  g.SetColourDirect(kSlotFill, headingValid ? kHeadingArrowEntry : kCourseArrowEntry);
  g.SetColourDirect(kSlotDraw, kSymbolOutlineEntry);
  uint32_t corners[2][3] = {};
  const bool tilted = view.perspective != 0;
  for (int32_t t = 0; t < 2; ++t)
    for (int32_t i = 0; i < 3; ++i) {
      if (!tilted) {
        corners[t][i] = Pack(arrow[t].x[i], arrow[t].y[i]);
        continue;
      }
      // The tilted symbol is two thirds of the size, and the sine and cosine are scaled by 65536,
      // hence the shift by 16. The course arrow's tip at (0, -15) becomes (0, -10); turned by 90
      // degrees it lands at (10, 0), to the right of the vessel.
      const int64_t x = arrow[t].x[i] * 2 / 3, y = arrow[t].y[i] * 2 / 3;
      const int64_t c = IntCos(angle), s = IntSin(angle);
      tScreenPoint32 p{flat.x + int32_t((c * x - s * y) >> 16), flat.y + int32_t((s * x + c * y) >> 16)};
      // One corner without a place in the tilted picture drops the whole symbol, before either
      // half has been drawn.
      if (!view.FlatToPerspective(p)) return;
      corners[t][i] = Pack(p.x + viewRect.x1, p.y + viewRect.y1);
    }
  // Used for the flat view, whose corners are still offsets. The tilted corners are window points
  // already, so DrawTriangle gets angle 0 and centre 0 for them.
  const uint32_t centre = Pack(flat.x + viewRect.x1, flat.y + viewRect.y1);
  // Both halves filled, then both outlined.
  for (int32_t style : {2, 0})
    for (const auto& c : corners)
      g.DrawTriangle(c[0], c[1], c[2], tilted ? 0 : angle, style, tilted ? 0 : 1, tilted ? 0 : centre, 1);
  g.SetColour(kSlotFill, kChartFill);
  g.SetColour(kChartOutlineSlot, 1);
}

// Turns a point of the frame canvas into a window point: take off the offset at which the view
// sits in the frame, apply the tilt, then add the view's corner. With offset (50, 40) and the view
// at (10, 20), frame point (150, 100) becomes (110, 80) in a flat view. On false, window is
// unchanged.
bool tWndGPSMap::FrameToWindow(int32_t x, int32_t y, tScreenPoint32& window) const {
  tScreenPoint32 p{x - Shown.OffsetX, y - Shown.OffsetY};
  if (Shown.View && Shown.View->perspective && !Shown.View->FlatToPerspective(p)) return false;
  window = {p.x + ViewRect.x1, p.y + ViewRect.y1};
  return true;
}

// Goes from the world through the frame to the window, and fails when no view is shown or the
// point lies outside it. Callers treat false as nothing to draw.
bool tWndGPSMap::WorldToWindow(const tMercatorPoint& world, tScreenPoint32& window) const {
  tScreenPoint screen;
  if (!Shown.View || !Shown.View->ContainsPoint(world, screen)) return false;
  return FrameToWindow(screen.x, screen.y, window);
}

// Paints from the bottom up, so the order of the calls decides what covers what. In a polar view a
// notice takes the place of the chart, and the drawing tied to chart positions is skipped.
void tWndGPSMap::Draw() {
  if (!Graphics) return;
  tPackageGraphics& g = *Graphics;
  // A frame put off earlier is requested now. The flag is cleared first, so the request is made
  // once.
  if (FrameDeferred) {
    FrameDeferred = false;
    SetUpView(kNoStep, Settings.viewCentre, Settings.range, Settings.range, Extents);
    RequestFrame();
  }
  // Sampled once per draw, so that the marks which blink, such as the question marks and the auto
  // range text, are in the same phase.
  BlinkOn = EventGenerator().BlinkPhase();
  if (PaintFlags[0]) PublishCursorGlobals();
  g.SaveState();
  g.SetClipRect({int16_t(ViewRect.x1 - 1), int16_t(ViewRect.y1 - 1), int16_t(ViewRect.x2 + 1),
                 int16_t(ViewRect.y2 + 1)});
  if (Polar) {
    DrawPolarNotice();
  } else {
    g.SetColour(kSlotFill, kChartBackground);
    g.DrawBox(ViewRect.x1, ViewRect.y1, ViewRect.x2, ViewRect.y2, 0);
    // Must come before DrawPicture: the tail is drawn into the frame canvas, which DrawPicture
    // then copies to the window. With the trails in the base picture it is added in the on phase
    // of the blink only.
    if (Layers[kShowTrails] && (BlinkOn || !Layers[kTrailsInBasePicture]) && TrailRecordingOn)
      DrawTrailTail();
    DrawPicture();
    DrawSelectedFeatures();
    DrawRangeRings();
    // Set again because the drawing above changes the slots; DrawRangeRings, for instance, leaves
    // the ring colour in the text slot.
    g.SetColour(kSlotFill, kChartFill);
    g.SetColour(kSlotText, kChartText);
    g.SetColour(kChartOutlineSlot, kChartOutline);
    DrawReplayPosition();
    DrawVessel();
    if (Options.headingBar && !CursorOn) DrawHeadingBar();
  }
  // The clip now opens from the chart view to the whole window, since the window's frame lies
  // outside the view.
  g.SetClipRect({X, Y, Right, Bottom});
  if (!Polar) {
    if (CursorOn) DrawEditedRoute();
    if (!Title.IsEmpty()) {
      g.SetColour(kSlotDraw, kChartBackground);
      g.DrawBox(ViewRect.x1, ViewRect.y1, ViewRect.x2, ViewRect.y2, 14);
    }
    g.SetColour(kSlotText, 7);
  }
  if (OwnFrame) DrawFrame(false, 1, -1, 0, false, 0, 0, false);
  if (OverlaysOn) DrawDataBoxes();
  DrawCursorInfo();
  DrawNorthIndicator();
  DrawScaleBar();
  if (!Polar && CursorOn) DrawCursorLabel();
  g.SetColour(kSlotFill, kChartFill);
  g.SetColour(kSlotDraw, 7);
  g.SetColour(kChartOutlineSlot, 8);
  g.SetColour(kSlotText, 7);
  g.RestoreState();
}

void tWndGPSMap::DrawPicture() {
  tPackageGraphics& g = *Graphics;
  if (!PictureAvailable) return;  // the background is filled already
  // A tilted picture is warped from the frame canvas, and its labels are drawn afterwards from
  // their own list, so they are not warped along with the chart.
  if (Shown.View && Shown.View->perspective) {
    Shown.View->DrawPerspective(g, {ViewRect.x1, ViewRect.y1}, {Shown.OffsetX, Shown.OffsetY}, FrameCanvas,
                                true);
    DrawMapLabels(g, *Shown.View, FrameLabels, {-Shown.OffsetX, -Shown.OffsetY},
                  GraphicsState.ColourTheme == kNightTheme, {ViewRect.x1, ViewRect.y1});
    return;
  }
  if (FrameCanvas.IsSet()) {
    g.CopyFromCanvas({ViewRect.x1, ViewRect.y1}, FrameCanvas, {Shown.OffsetX, Shown.OffsetY}, ViewSize,
                     false);
    return;
  }
  // Reached when a picture was reported but has no canvas. The notice appears only if no chart
  // covers the view; otherwise the background stays plain.
  if (!NoChartCoversView(Instance)) return;
  g.SetColour(kChartOutlineSlot, 8);
  g.SelectFont(kNoticeFont);
  g.DrawText(ViewRect.x1 + 5, ViewRect.y1 + 5, PhraseText(kNoChartPhrase), kTextBaselineTop | kTextOutline,
             0);
}

// Draws the selected chart features once more on top of the picture. It needs a frame canvas and a
// graphics target that can be read, and otherwise leaves the picture as it is.
void tWndGPSMap::DrawSelectedFeatures() {
  if (!PictureAvailable || !Shown.View || !FrameCanvas.IsSet()) return;
  tRef<tResourceID> selected;
  const int32_t count = GetDatabase().GetSelectedFeatures(selected);
  tResourceID target;
  if (count <= 0 || !selected || Graphics->GetTarget(target) != 0) return;
  // Drawn upright where the feature lies in the window, as the labels of a
  // tilted picture are.
  tViewport flat = *Shown.View;
  // Done on a copy, so the view the page is showing keeps its tilt.
  flat.perspective = 0;
  tPackageDatabase chart;
  for (int32_t i = 0; i < count; ++i) {
    tMapFeatureInfo info;
    tScreenPoint frame;
    tScreenPoint32 window;
    if (chart.GetFeatureInfo(selected[i], info) != kFeatureFound || !WorldToWindow(info.Position, window) ||
        !flat.ContainsPoint(info.Position, frame) || window.x < ViewRect.x1 || window.x > ViewRect.x2 ||
        window.y < ViewRect.y1 || window.y > ViewRect.y2)
      continue;
    // The feature is drawn with the flat view but must appear at its place in the tilted one, so
    // the difference of the two points is the shift. Frame point (150, 100) and window point (110,
    // 80) give (-40, -20).
    const tScreenPoint offset{int16_t(window.x - frame.x), int16_t(window.y - frame.y)};
    chart.DrawView(int16_t(Instance), target, offset, flat, selected[i], 1);
  }
}

void tWndGPSMap::DrawPolarNotice() {
  tPackageGraphics& g = *Graphics;
  g.SetColour(kSlotFill, kChartBackground);
  g.DrawBox(ViewRect.x1, ViewRect.y1, ViewRect.x2, ViewRect.y2, 0);
  g.SelectFont(kNoticeFont);
  // The sign of the centre's Mercator y tells the hemisphere: above 0 the northern phrase is used,
  // otherwise the southern one.
  tString text = PhraseText(Settings.viewCentre.y > 0 ? kPolarNorthPhrase : kPolarSouthPhrase);
  text.AppendChar('\n');
  text += PhraseText(kPolarLimitPhrase);
  g.DrawText((ViewRect.x1 + ViewRect.x2) / 2, (ViewRect.y1 + ViewRect.y2) / 2, text,
             kTextCentre | kTextCentreVertically, 0);
}

// Extends the shown trail to the present position by drawing into the frame canvas. It needs a
// valid shown frame, a trail connected to the vessel and its last point in that frame; without
// these the tail would hang loose.
void tWndGPSMap::DrawTrailTail() {
  if (!ShownValid || !Shown.View || !FrameCanvas.IsSet() || !TrailConnected || !TrailLastPresent) return;
  tMercatorPoint current;
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    const tGPSFix& fix = generator.Navigation.Current.Fix;
    current = LatLonToMercator({fix.Latitude, fix.Longitude});
  }
  WrapMercatorX(current);
  // 0xFFFF, with all bits set, stands for a solid line and is the default when no trail slot was
  // requested. Another pattern is set as a 16-bit line style and drawn with style 6 in place of 2.
  uint16_t pattern = 0xFFFF;
  uint8_t colour = 13;
  if (Request.TrailSlot >= 0) tInterfaceDataStorage().GetTrailStyle(Request.TrailSlot, pattern, colour);
  // The newest piece goes into the frame itself, so it stays until the
  // next frame brings the recorded trail.
  tPackageGraphics canvas;
  canvas.SetTarget(FrameCanvas);
  canvas.SetColourDirect(kSlotDraw, colour);
  canvas.SetColourDirect(kSlotDashGap, 255);
  int32_t style = 2;
  if (pattern != 0xFFFF) {
    canvas.SetLineStyle(pattern, 16);
    style = 6;
  }
  // The first piece after a new start has no earlier point to join, so a small circle marks the
  // position. Later pieces run from the previous end, clipped to the view.
  if (TrailTailValid) {
    tScreenPoint a, b;
    if (Shown.View->ClipWorldSegment(TrailTailPoint, current, a, b))
      canvas.DrawLine(a.x, a.y, b.x, b.y, style, true);
  } else {
    tScreenPoint p;
    if (Shown.View->ContainsPoint(current, p)) canvas.DrawCircle(p.x, p.y, 3, 4);
  }
  TrailTailPoint = current;
  // After a draw without a fix the end point is not valid, so the next piece begins with a circle
  // again and no line is drawn across the gap.
  TrailTailValid = Vessel.FixValid;
}

void tWndGPSMap::DrawRangeRings() {
  // The option, a shown view and a range of at most 399406 are needed; 399406 itself still gets
  // rings.
  if (Options.rangeRings == 0 || !Shown.View || Shown.Range > kWidestRingView) return;
  tPackageGraphics& g = *Graphics;
  tScreenPoint32 centre;
  if (CursorOn) {
    if (!WorldToWindow(Shown.Vessel, centre)) return;
  } else {
    const tScreenPoint32 vessel = LocatedVessel();
    // LocatedVessel is already relative to the view, while FrameToWindow takes off the frame
    // offset. Adding the offset here cancels that, so just the tilt and the view's corner are
    // applied.
    if (!FrameToWindow(vessel.x + Shown.OffsetX, vessel.y + Shown.OffsetY, centre)) return;
  }
  g.SetColour(kSlotDraw, kRingColour);
  g.SetColour(kSlotText, kRingColour);
  g.SelectFont(kNoticeFont);
  const int32_t unit = Units.S[kDistanceSelector];
  // The rings are a quarter of the view's width apart. In a view 400 wide the radii are 100, 200,
  // 300 and 400, so with the vessel in the middle the second ring reaches the side edges.
  const int32_t spacing = ViewSize.first / 4;
  bool small = false;
  for (int32_t n = 1; n <= 4; ++n) {
    const tRangeRing ring = RangeRingValue(Shown.Range, n, unit, DisplayStyle);
    small = ring.SmallUnit;
    const int32_t r = n * spacing;
    g.DrawEllipse(centre.x, centre.y, r, r, 0);
    const tString text = FormatNumberAutoDecimals(ring.Value, false);
    // The same value is written at the top, bottom, left and right of its ring, so that some of
    // the labels remain visible when the vessel is near an edge.
    g.DrawText(centre.x, centre.y - r, text, kTextCentre, 0);
    g.DrawText(centre.x, centre.y + r - 2, text, kTextCentre | kTextBaselineBottom, 0);
    g.DrawText(centre.x - r + 2, centre.y, text, kTextCentreVertically, 0);
    g.DrawText(centre.x + r - 2, centre.y, text, kTextCentreVertically | kTextRightAlign, 0);
  }
  const int32_t phrase = small ? SmallUnitPhrase(unit) : DistanceUnitPhrase(unit);
  // The unit name is raised by the height of the cursor box while that box is shown.
  // DrawCursorInfo runs later in Draw, so the height used here is the one stored by an earlier
  // draw.
  const int32_t bottom = ViewRect.y2 - 5 - (CursorOn && !PositionLines[0].IsEmpty() ? CursorBoxHeight : 0);
  g.DrawText(ViewRect.x2 - 5, bottom, PhraseText(phrase), kTextRightAlign | kTextBaselineBottom, 0);
}

// Draws the course extension from the live fix and then the vessel's symbol at its place in the
// shown picture. The two positions can differ, because the picture may be older than the fix.
void tWndGPSMap::DrawVessel() {
  tPackageGraphics& g = *Graphics;
  if (!Vessel.FixValid) Vessel.ValidFixes = 0;
  if (!Shown.View) return;
  // Moves frame points to the window by the same sums as FrameToWindow but without a tilt, which
  // is why the extension below is limited to flat views.
  const tScreenPoint32 origin{ViewRect.x1 - Shown.OffsetX, ViewRect.y1 - Shown.OffsetY};
  if (Options.cogExtension > 0.0f && !Shown.View->perspective) {
    tGPSFix fix;
    {
      // The whole fix is copied under the lock, so position, speed and course belong together and
      // nothing is drawn while the lock is held.
      tEventGenerator& generator = EventGenerator();
      tLockScope lock(generator.Lock);
      fix = generator.Navigation.Current.Fix;
    }
    // Without a fix the course and speed are the last fix's, or none: no
    // line says where the vessel goes.
    if (fix.PositionValid != 0) {
      tMercatorPoint position = LatLonToMercator({fix.Latitude, fix.Longitude});
      WrapMercatorX(position);
      Extension.Draw(origin, position, float(fix.SpeedOverGround), float(fix.CourseOverGround), *Shown.View,
                     true);
    }
  }
  tScreenPoint32 flat;
  // With the cursor on or a destination view the vessel is looked up in the shown view and may lie
  // outside it, in which case neither symbol nor question mark is drawn. Otherwise LocatedVessel
  // gives its place.
  if (Options.destinationView != 0 || CursorOn) {
    tScreenPoint screen;
    if (!Shown.View->ContainsPoint(Shown.Vessel, screen)) return;
    flat = {screen.x - Shown.OffsetX, screen.y - Shown.OffsetY};
  } else {
    flat = LocatedVessel();
  }
  // The picture is itself rotated, so its rotation is taken off the course: a course of 90 degrees
  // in a view rotated by 30 is drawn at 60. The heading is treated alike.
  const int32_t angle = Shown.CourseDegrees - Shown.View->rotationDegrees;
  DrawRotatedSymbol(g, ViewRect, flat, angle, *Shown.View, Vessel.HeadingValid,
                    Vessel.Heading - Shown.View->rotationDegrees);
  // Without a fix the symbol stays at the last shown position, and a question mark blinks over it.
  if (Vessel.FixValid || !BlinkOn) return;
  tScreenPoint32 mark = flat;
  if (!Shown.View->FlatToPerspective(mark)) return;
  g.SelectFont(kMarkFont);
  g.DrawText(mark.x + ViewRect.x1, mark.y + ViewRect.y1, tString("?"), kMarkTextFlags, 0);
}

void tWndGPSMap::DrawReplayPosition() {
  if (!ReplayingSonarLog) return;
  tMercatorPoint position;
  uint32_t age = 0;
  if (!GetSonarReplayPosition(position, age)) return;
  tScreenPoint32 at;
  if (!WorldToWindow(position, at)) return;
  tPackageGraphics& g = *Graphics;
  g.SelectImageSet(0);
  g.DrawImage(at.x, at.y, kReplayMarkImage, true);
  // An age of exactly 4000 ms still counts as current; beyond it the mark keeps its place and a
  // question mark blinks on it.
  if (age > kReplayPositionStaleMs && BlinkOn) {
    g.SelectFont(kMarkFont);
    g.DrawText(at.x, at.y, tString("?"), kMarkTextFlags, 0);
  }
}

void tWndGPSMap::DrawHeadingBar() {
  // Asked for while the heading bar option is on; it has no look of its
  // own and draws nothing.
}

// Draws what belongs to the cursor: the rubber band of a route being built, the cross-hair, the
// measuring line and the ring on a selected trail point.
void tWndGPSMap::DrawEditedRoute() {
  tPackageGraphics& g = *Graphics;
  const tScreenPoint32 cursor{ViewRect.x1 + CursorX, ViewRect.y1 + CursorY};
  // The lines end at what the cursor has picked up, not at the cursor itself: a waypoint first,
  // then a feature of kind 1, 8 or 9, then a trail point. Without any of these the cursor position
  // is used.
  tMercatorPoint target = Settings.cursorPosition;
  if (Selection.WaypointFound)
    target = Selection.WaypointPosition;
  else if (Selection.FeatureFound &&
           (Selection.FeatureKind == 1 || Selection.FeatureKind == 8 || Selection.FeatureKind == 9))
    target = Selection.FeaturePosition;
  else if (Selection.TrailFound)
    target = Selection.TrailPoint;
  // The leg is clipped to the view in frame coordinates, and its ends are then taken to the
  // window, so it follows the tilt as well. If either end cannot be placed, the leg is not drawn.
  auto leg = [&](const tMercatorPoint& a, const tMercatorPoint& b, int32_t style) {
    tScreenPoint p, q;
    if (!Shown.View || !Shown.View->ClipWorldSegment(a, b, p, q)) return;
    tScreenPoint32 wp, wq;
    if (FrameToWindow(p.x, p.y, wp) && FrameToWindow(q.x, q.y, wq))
      g.DrawLine(wp.x, wp.y, wq.x, wq.y, style, true);
  };
  if ((Settings.mode == kChartModeBuildRoute || Settings.mode == kChartModeBuildRouteFromList) &&
      Settings.routeSlot >= 0) {
    g.SetColour(kSlotDraw, kRubberBandColour);
    // Before and after are the route's neighbours of the insertion index, as stored by
    // CacheEditedLegEnds. At either end of the route one of them is missing, and a single line
    // remains.
    if (EditedLeg.BeforeValid) leg(EditedLeg.Before, target, 2);
    if (EditedLeg.AfterValid) leg(target, EditedLeg.After, 2);
  }
  if (CursorX >= 0 && CursorY >= 0 && CursorX < ViewSize.first && CursorY < ViewSize.second) {
    g.SetColour(kSlotDraw, kCrossHairColour);
    g.SetColour(kSlotDashGap, kCrossHairGapColour);
    // The four arms start one pixel away from the cursor, which leaves the point itself uncovered.
    g.DrawLine(cursor.x, cursor.y - 1, cursor.x, ViewRect.y1, 5, true);
    g.DrawLine(cursor.x, cursor.y + 1, cursor.x, ViewRect.y2, 5, true);
    g.DrawLine(cursor.x - 1, cursor.y, ViewRect.x1, cursor.y, 5, true);
    g.DrawLine(cursor.x + 1, cursor.y, ViewRect.x2, cursor.y, 5, true);
  }
  if (Settings.mode == kChartModeMeasure) {
    // Measures from the anchor once one is set, and from the vessel until then. The ends are
    // labelled 1 and 2.
    const tMercatorPoint from = Settings.measureAnchorSet ? Settings.measureAnchor : Shown.Vessel;
    g.SetColour(kSlotDraw, kMeasureColour);
    leg(from, target, 2);
    g.SelectFont(kLabelFont);
    tScreenPoint32 at;
    if (WorldToWindow(from, at))
      g.DrawText(at.x, at.y, tString("1"), kTextCentre | kTextCentreVertically | kTextOutline, 0);
    if (WorldToWindow(target, at))
      g.DrawText(at.x, at.y, tString("2"), kTextCentre | kTextCentreVertically | kTextOutline, 0);
  }
  g.SetColour(kSlotText, 7);
  if (Selection.TrailFound) {
    tScreenPoint32 at;
    g.SetColour(kHaloSlot, kHaloColour);
    g.SetColour(kSlotDraw, kHaloColour);
    if (WorldToWindow(Selection.TrailPoint, at)) g.DrawCircle(at.x, at.y, 3, 4);
  }
}

void tWndGPSMap::DrawCursorInfo() {
  if (!CursorOn || PositionLines[0].IsEmpty()) return;
  tPackageGraphics& g = *Graphics;
  int16_t margin = 5, unused = 5;
  GetStandardMargins(0, margin, unused);
  const bool titled = !ModeTitle.IsEmpty();
  tShortPair size{0, 0};
  int32_t width = 130;
  if (titled) {
    tInterfaceGraphics().GetTextWidth(kCursorBoxFont, ModeTitle, false, size);
    width = std::max<int32_t>(width, size.first + 2 * margin);
  }
  tInterfaceGraphics().GetTextWidth(kCursorBoxFont, DistanceText, false, size);
  // Widens the box so that the distance takes at most half of it. A text 70 wide makes the box
  // 140; one 40 wide passes the test as well, but 80 is below the minimum of 130 and changes
  // nothing.
  if (size.first * 2 > width / 2) width = std::max<int32_t>(width, size.first * 2);
  // Every line starts inside the frame, whatever the faces' widths: the
  // position lines, and the distance beside the bearing.
  const tString distance = DistanceText + tString(" ") + DistanceUnitText;
  tString bearing = BearingText;
  if (!bearing.IsEmpty())
    bearing += PhraseText(GetUnitNamePhrase(
        kAngleUnitClass, GetUnitSelectorValue(Units, UnitClasses[kAngleUnitClass].Selector), true));
  for (const tString& line : PositionLines) {
    tInterfaceGraphics().GetTextWidth(kCursorBoxFont, line, false, size);
    width = std::max<int32_t>(width, size.first + 2 * margin);
  }
  tInterfaceGraphics().GetTextWidth(kCursorBoxFont, distance, false, size);
  // Distance and bearing share the last row and need a margin at the left, between them and at the
  // right. With margins of 5, texts of 60 and 50 need 60 + 15 + 50 = 125, which fits in 130.
  int32_t lastLine = size.first + 3 * margin;
  tInterfaceGraphics().GetTextWidth(kCursorBoxFont, bearing, false, size);
  width = std::max<int32_t>(width, lastLine + size.first);
  // The rows are 18 high: three without a title and four with one. With margins of 5 the box is 64
  // or 82 high. A change to the number of rows must be made here and in the drawing below.
  const int32_t height = (titled ? 72 : 54) + 2 * margin;
  CursorBoxHeight = height;
  const int32_t x1 = ViewRect.x1, y2 = ViewRect.y2, x2 = x1 + width, y1 = y2 - height;
  g.SetColour(kSlotFill, 2);
  g.SetColour(kSlotText, 1);
  // The outer box is filled: the frame style draws no fill, and the light
  // text would be lost on a light chart.
  g.DrawBox(x1, y1, x2, y2, kFilledBox);
  g.DrawBox(x1 + 2, y1 + 2, x2 - 2, y2 - 2, kRoundedFrame);
  g.SelectFont(kCursorBoxFont);
  // The first baseline lies 14 below the margin, because the texts are placed by their bottom
  // edge; each further row is 18 lower.
  int32_t y = y1 + margin + 14;
  if (titled) {
    g.DrawText(x1 + margin, y, ModeTitle, kTextBaselineBottom, 0);
    y += 18;
  }
  for (const tString& line : PositionLines) {
    g.DrawText(x2 - margin, y, line, kTextRightAlign | kTextBaselineBottom, 0);
    y += 18;
  }
  g.DrawText(x1 + margin, y, distance, kTextBaselineBottom, 0);
  g.DrawText(x2 - margin, y, bearing, kTextRightAlign | kTextBaselineBottom, 0);
}

void tWndGPSMap::DrawNorthIndicator() {
  if (Options.orientation == kNorthUp || !Shown.View) return;
  tPackageGraphics& g = *Graphics;
  // North turns against the view: at a rotation of 90 degrees the direction is 270, and the image
  // lands 27 pixels to the left of the letter. In a north-up view the method has returned already.
  const double direction = 360.0 - Shown.View->rotationDegrees;
  // The previous sector goes in with the new direction, and the answer is kept for the next draw.
  // The sector also selects the image, counted from kNorthIndicatorImage.
  NorthSector = NorthIndicatorSector(NorthSector, direction);
  const int32_t cx = ViewRect.x2 - 40, cy = ViewRect.y1 + 40;
  g.SelectFont(kMarkFont);
  g.SetColour(kChartOutlineSlot, kChartOutline);
  g.SetColour(kSlotText, kChartText);
  const uint16_t letter = GetCompassLetter(0, Language);
  tString north;
  if (letter != 0) north.AppendUnit(MakeUnit(letter));
  g.DrawText(cx, cy, north, kMarkTextFlags, 0);
  const double radians = direction * kRadiansPerDegree;
  g.SelectImageSet(0);
  g.DrawImage(cx + RoundToInt(std::sin(radians) * kNorthImageDistance),
              cy - RoundToInt(std::cos(radians) * kNorthImageDistance), kNorthIndicatorImage + NorthSector,
              true);
}

void tWndGPSMap::DrawScaleBar() {
  if (Polar) return;
  tPackageGraphics& g = *Graphics;
  int16_t r = 5, unused = 5;
  GetStandardMargins(0, r, unused);
  const int32_t x2 = ViewRect.x2 - r, y2 = ViewRect.y2 - r;
  const int32_t x1 = x2 - kScaleBoxWidth, y1 = y2 - kScaleBoxHeight;
  // While a frame is in flight the picture on screen is still the old one, so the bar uses the
  // shown range; otherwise it uses the range in the settings.
  const double range = InFlight ? Shown.Range : Settings.range;
  // At least 1, because the range is divided by it. A range of 4000 over 400 pixels makes 10 per
  // pixel.
  const int32_t width = std::max<int32_t>(1, Width);
  const tScaleBar bar = ChooseScaleBar(range / width, kScaleBoxWidth, Units.S[kDistanceSelector]);
  if (bar.Pixels <= 0) return;
  // Values below 1 get one decimal, so a half reads 0.5 and not a rounded whole number.
  tString text = FormatDoubleClamped(bar.Value, 4, bar.Value < 1.0 ? 1 : 0);
  text += tString(" ");
  text += PhraseText(bar.SmallUnit ? SmallUnitPhrase(Units.S[kDistanceSelector])
                                   : DistanceUnitPhrase(Units.S[kDistanceSelector]));
  const int32_t cx = (x1 + x2) / 2, barY = y1 + 12;
  // The right end is derived from the left one, so the bar keeps its exact length for odd sizes
  // too: 81 pixels run from cx - 40 to cx + 41.
  const int32_t left = cx - bar.Pixels / 2, right = left + bar.Pixels;
  g.SelectFont(kNoticeFont);
  g.SetColour(kSlotText, kChartText);
  g.SetColour(kChartOutlineSlot, kChartOutline);
  g.DrawText(cx, barY - 6, text, kTextOutline | kTextBottomAlign | kTextCentre, 0);
  // The signed difference keeps the comparison right when the millisecond counter wraps. Until
  // 1000, at time 400, the difference is -600 and the suspension holds. 0 in the field means that
  // there is none.
  const bool suspended =
      autoRangeSuspendedUntil_ != 0 && int32_t(GetMilliseconds() - autoRangeSuspendedUntil_) < 0;
  // The text is steady while auto range is working, blinks while it is suspended and is absent
  // with the cursor on.
  if (Options.autoRange != 0 && !CursorOn && (!suspended || BlinkOn))
    g.DrawText(cx, barY + 3, PhraseText(kAutoRangePhrase), kTextOutline | kTextCentre, 0);
  g.SetColour(kSlotDraw, kChartOutline);
  // First a thicker pass in the outline colour with longer end ticks, then a thin one in the text
  // colour on top. What remains visible of the first forms an edge that keeps the bar readable on
  // the chart.
  g.DrawLine(left, barY, right, barY, 3, true);
  g.DrawLine(left, barY + 2, left, barY - 5, 3, true);
  g.DrawLine(right, barY + 2, right, barY - 5, 3, true);
  g.SetColour(kSlotDraw, kChartText);
  g.DrawLine(left, barY, right, barY, 1, true);
  g.DrawLine(left, barY - 1, left, barY - 4, 1, true);
  g.DrawLine(right, barY - 1, right, barY - 4, 1, true);
}

// Draws the box of a selected highway exit: a title, the distance and bearing when known, and its
// service symbols. The sizes are worked out first, because the number of symbols in a row depends
// on the width the texts need.
void tWndGPSMap::DrawExitInformation() {
  tPackageGraphics& g = *Graphics;
  tString title;
  if (!Selection.ExitNumber.IsEmpty())
    title = PhraseText(kExitTitlePhrase) + tString(" ") + Selection.ExitNumber;
  else if (!Selection.ExitText.IsEmpty())
    title = PhraseText(kUnnumberedExitPhrase) + tString(" ") + Selection.ExitText;
  else
    title = Selection.FeatureTexts[0];  // named by its mile marker
  tString second;
  if (!DistanceText.IsEmpty()) {
    second = DistanceText + tString(" ") + DistanceUnitText + tString(" ") + BearingText;
    second += PhraseText(GetUnitNamePhrase(
        kAngleUnitClass, GetUnitSelectorValue(Units, UnitClasses[kAngleUnitClass].Selector), true));
  }
  int16_t margin = 5, unused = 5;
  GetStandardMargins(0, margin, unused);
  tShortPair size{0, 0};
  int32_t width = kExitBoxMinimumWidth;
  for (const tString* line : {&title, &second}) {
    tInterfaceGraphics().GetTextWidth(kLabelFont, *line, false, size);
    width = std::max<int32_t>(width, size.first + 2 * margin);
  }
  // The services' symbols in rows as wide as the text; what does not fit
  // ends with an ellipsis.
  const int32_t perRow = std::max<int32_t>(1, (width - 2 * margin) / kExitSymbolStep);
  const auto symbols = int32_t(Selection.ExitServiceSymbols.size());
  // The division rounds up. With a width of 110 and margins of 5 a row holds 100 / 18 = 5 symbols;
  // 12 symbols would need 3 rows and get 2, so the tenth cell becomes the ellipsis and 9 symbols
  // are shown.
  const int32_t rows = std::min<int32_t>((symbols + perRow - 1) / perRow, kExitSymbolRows);
  const bool more = symbols > rows * perRow;
  const int32_t lines = second.IsEmpty() ? 1 : 2;
  const int32_t height = 2 * margin + lines * kExitLineHeight + rows * kExitSymbolStep;
  // Beside the cursor, on the side where the view has room.
  const int32_t cx = ViewRect.x1 + CursorX, cy = ViewRect.y1 + CursorY;
  int32_t x1 = cx + kExitBoxGap, y1 = cy + kExitBoxGap;
  // A box that would cross the right edge moves to the left of the cursor, but not beyond the
  // view's left edge. The vertical placement works alike.
  if (x1 + width > ViewRect.x2) x1 = std::max<int32_t>(ViewRect.x1, cx - kExitBoxGap - width);
  if (y1 + height > ViewRect.y2) y1 = std::max<int32_t>(ViewRect.y1, cy - kExitBoxGap - height);
  g.SetColour(kSlotFill, kExitBoxFill);
  g.SetColour(kSlotDraw, kExitBoxText);
  g.DrawBox(x1, y1, x1 + width, y1 + height, kExitBoxStyle);
  g.SetColour(kSlotText, kExitBoxText);
  g.SelectFont(kLabelFont);
  int32_t y = y1 + margin;
  g.DrawText(x1 + margin, y, title, kTextBaselineTop, 0);
  y += kExitLineHeight;
  if (!second.IsEmpty()) {
    g.DrawText(x1 + margin, y, second, kTextBaselineTop, 0);
    y += kExitLineHeight;
  }
  g.SelectImageSet(kLibraryIconImageSet);
  for (int32_t i = 0; i < std::min(symbols, rows * perRow); ++i) {
    const int32_t column = i % perRow, row = i / perRow;
    const bool last = more && i == rows * perRow - 1;
    // The middle of the symbol's cell, half a step in from its corner.
    const int32_t x = x1 + margin + column * kExitSymbolStep + kExitSymbolStep / 2;
    const int32_t sy = y + row * kExitSymbolStep + kExitSymbolStep / 2;
    if (last)
      g.DrawText(x, sy, tString("..."), kTextCentre | kTextBaselineMiddle, 0);
    else
      g.DrawImage(x, sy, Selection.ExitServiceSymbols[size_t(i)], true);
  }
}

void tWndGPSMap::DrawCursorLabel() {
  // An exit is handled before the tests below, so its box does not depend on the label option, on
  // the page being active or on the idle time.
  if (Selection.FeatureFound && Selection.FeatureKind == kFeatureHighwayExit) {
    DrawExitInformation();
    return;
  }
  if (!Active || !(Selection.Any() || Settings.mode == kChartModeMeasure)) return;
  // The label goes away once the cursor has rested for more than 8000 ms. Measure mode is exempt
  // from this limit and from the label option.
  if (Settings.mode != kChartModeMeasure && GetMilliseconds() - CursorMovedAt > kCursorLabelIdleMs) return;
  if (Options.cursorLabel == 0 && Settings.mode != kChartModeMeasure) return;
  tString text;
  if (Selection.WaypointFound)
    text = Selection.WaypointName;
  else if (Selection.RouteFound)
    text = Selection.RouteName;
  else if (Selection.FeatureFound) {
    text = Selection.FeatureTexts[0];
    text.ReplaceUnit(tUnit('\r'), tUnit(' '));
    if (!Selection.FeatureTexts[1].IsEmpty()) {
      text.AppendChar('\n');
      text += Selection.FeatureTexts[1];
    }
  } else if (Selection.TrailFound)
    text = Selection.TrailName;
  // Measure mode gets this far without a selection, and then there is nothing to write.
  if (text.IsEmpty()) return;
  tPackageGraphics& g = *Graphics;
  g.SetColour(kSlotText, 7);
  // The box goes up and to the right of what it is placed around: a small
  // square round the cross-hair keeps it beside the cursor (clear of the
  // selected symbol) rather than a further 80 pixels away.
  const int32_t cx = ViewRect.x1 + CursorX, cy = ViewRect.y1 + CursorY;
  DrawHelpTextBox(g, text, {int16_t(cx - kCursorLabelGap), int16_t(cy - kCursorLabelGap)},
                  {int16_t(cx + kCursorLabelGap), int16_t(cy + kCursorLabelGap)}, kLabelFont, true);
}

void tWndGPSMap::LoadDataBoxes() {
  // The option set is created once and filled again on later calls. The shown state and the
  // drawing context are set before the overlays are loaded, and the window's rectangle is entered
  // afterwards.
  if (!DataBoxes) DataBoxes = tRef<tDataBoxOptionsArray>::New();
  SetDataOverlaysShown(ReadDataOverlaysShown());
  SetDataOverlayContext(Overlay, Language, Graphics);
  LoadDataOverlays(*DataBoxes, GetDataOverlaySetIndex());
  DataBoxes->Area = {X, Y, Right, Bottom};
  if (OverlaysOn) PublishEditedDataOverlays(DataBoxes);
}

void tWndGPSMap::DrawDataBoxes() {
  if (!DataBoxes) return;
  // The boxes may sit anywhere on the screen, over the page's frame too.
  Graphics->SetClipRect(kWholeScreenArea);
  DrawDataOverlays(*DataBoxes, 1, Overlay);
}

// Looks up the two route points between which the next one will go. Both ends are marked missing
// first, so a wrong mode, a missing route or a failed read leaves no ends from an earlier route
// behind.
void tWndGPSMap::CacheEditedLegEnds() {
  EditedLeg = tEditedLegEnds();
  const int32_t mode = Settings.mode;
  if (Settings.routeSlot < 0 || (mode != kChartModeBuildRoute && mode != kChartModeShowRoute &&
                                 mode != kChartModeBuildRouteFromList && mode != kChartModeShowRoutePoint))
    return;
  tInterfaceDataStorage storage;
  auto pointAt = [&](int32_t index, tMercatorPoint& point) {
    int16_t slot = -1;
    tWaypointRecord record;
    if (index < 0 || storage.GetRouteLeg(Settings.routeSlot, index, slot) != 0 || slot < 0) return false;
    if (storage.GetWaypoint(slot, record) != 0) return false;
    point = record.Position;
    return true;
  };
  // The index names a gap: a new point goes in at it, between the points at index - 1 and index.
  // Index 0 asks for -1, which pointAt refuses, so a route's first point has nothing before it.
  EditedLeg.BeforeValid = pointAt(Settings.routePointIndex - 1, EditedLeg.Before);
  EditedLeg.AfterValid = pointAt(Settings.routePointIndex, EditedLeg.After);
}

// Draws a new leg straight into the frame canvases, so it shows before the next frame is ready.
// Nothing happens unless a valid frame is on screen.
void tWndGPSMap::DrawLegOnCanvas(const tMercatorPoint& from, const tMercatorPoint& to) {
  if (!ShownValid || !Shown.View) return;
  std::vector<tLatLon> points;
  // The leg is split into a chain of points and drawn piece by piece.
  SplitRouteLeg(MercatorToLatLon(from), MercatorToLatLon(to), points);
  for (const tResourceID& canvas : {FrameCanvas, SecondCanvas}) {
    if (!canvas.IsSet()) continue;
    tPackageGraphics g;
    // A canvas that cannot be drawn on is passed over, and the other one still gets the leg.
    if (g.SetTarget(canvas) != 0) continue;
    g.SetLineStyle(-1, 32);
    g.SetColour(kSlotDraw, kRubberBandColour);  // the route colour
    g.SetColourDirect(kLayerSecondLineSlot, 255);
    for (size_t i = 1; i < points.size(); ++i) {
      tScreenPoint a, b;
      // The clipped ends are frame coordinates and the target is the frame itself, so no offset is
      // applied here; DrawPicture applies it when it copies the canvas.
      if (Shown.View->ClipWorldSegment(LatLonToMercator(points[i - 1]), LatLonToMercator(points[i]), a, b))
        g.DrawLine(a.x, a.y, b.x, b.y, 2, true);
    }
  }
}
