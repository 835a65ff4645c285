// The steer page's picture: the highway, the track and the trails' frame,
// the destination pointer, the ring, the vessel, the images round the ring,
// the compass letters and the destination's name.

#include <cmath>

#include "chartpages/WndGPSMap.h"
#include "chartpages/WndGPSSteerScreen.h"
#include "events/EventGenerator.h"
#include "gps/PositionFormat.h"
#include "gps/Positions.h"
#include "graphics/FontServices.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr int32_t kSteerDrawBackground = 6;
constexpr int32_t kSteerDrawSquareFill = 78;
constexpr int32_t kSteerDrawCentreLineColour = 74;
constexpr int32_t kSteerDrawLaneColour = 75;
constexpr int32_t kSteerDrawLaneTextColour = 80;
constexpr int32_t kSteerDrawLaneFill = 79;
constexpr int32_t kSteerDrawLaneFont = 16;
constexpr uint32_t kSteerDrawOutlinedCentred = 0x601;
constexpr int32_t kSteerDrawOutlineSlot = 2;
constexpr int32_t kSteerDrawMarkerImage = 162;
constexpr int32_t kSteerDrawPointerFill = 76;
constexpr int32_t kSteerDrawPointerLine = 77;
constexpr int32_t kSteerDrawRingLine = 73;
constexpr int32_t kSteerDrawRingFill = 71;
constexpr int32_t kSteerDrawRingWidth = 40;
constexpr int32_t kSteerDrawFillOutsideEllipse = 7;
constexpr int32_t kSteerDrawMarkFont = 16;
constexpr int32_t kSteerDrawMarkText = 65;
constexpr int32_t kSteerDrawMarkOutline = 66;
constexpr int32_t kSteerDrawCompassFont = 15;
constexpr int32_t kSteerDrawCompassColour = 72;
constexpr uint32_t kSteerDrawCompassFlags = 0x201;
constexpr int32_t kSteerDrawDestinationFont = 7;
constexpr int32_t kSteerDrawDestinationPhrase = 1386;
constexpr int32_t kSteerDrawPlainText = 7;
constexpr int32_t kSteerDrawTrailColour = 13;
// The images round the ring: top, left, right, bottom.
constexpr int32_t kSteerDrawRingImages[4] = {170, 169, 168, 163};

// Packs x into the low and y into the high 16 bits. The step through uint16_t keeps a negative x
// from setting the bits of y: (-18, 18) becomes 0x0012FFEE.
uint32_t SteerPack(int32_t x, int32_t y) {
  return uint32_t(uint16_t(int16_t(x))) | uint32_t(uint16_t(int16_t(y))) << 16;
}

}  // namespace

// Paints from the bottom up: highway, trail frame and pointer fill the inner square, then DrawRing
// covers what lies outside the circle. Anything meant to be cut off by the ring must come before
// DrawRing, and the images and letters that sit on or outside it must come after.
void tWndGPSSteerScreen::Draw() {
  if (!Graphics || Hidden || DrawingSuppressed) return;
  tPackageGraphics& g = *Graphics;
  DrawFrame(true, 1, -1, 0, false, 0, 0, false);
  g.SaveState();
  const tScreenPoint32 c = Centre();
  const int32_t rx = Geometry.Rx, ry = Geometry.Ry;
  g.SetClipRect({X, Y, Right, Bottom});
  g.SetColour(kSlotFill, kSteerDrawBackground);
  g.DrawBox(X, Y, Right, Bottom, 0);
  g.SetColour(kSlotFill, kSteerDrawSquareFill);
  g.DrawBox(c.x - rx, c.y - ry, c.x + rx, c.y + ry, 0);
  if (Shown.Navigating) DrawHighway(c);
  if (!Shown.Polar) {
    // Adds the newest piece of trail to the frame's canvas first, so the copy below already shows
    // it.
    DrawTrack();
    if (FrameAvailable && FrameCanvas.IsSet() && Shown.View)
      g.CopyFromCanvas({FrameRect.x1, FrameRect.y1}, FrameCanvas, {0, 0}, {FrameRect.x2, FrameRect.y2}, true);
  }
  // Only with a fix, as the data box's steering arrow: without one the
  // bearing and the course are the last fix's, or none after a restart.
  if (Shown.Navigating && Shown.FixValid) DrawPointer(c);
  DrawRing(c);
  // DrawRing leaves its clip 40 pixels outside the ring, but the images are centred 43 pixels
  // outside it, so the whole window is opened again.
  g.SetClipRect({X, Y, Right, Bottom});
  // Stands in for the view when none has been built, as the symbol call needs a viewport either
  // way.
  const tViewport none;
  DrawRotatedSymbol(g, tRect{0, 0, 0, 0}, c, 0, Shown.View ? *Shown.View : none, false, 0);
  // Without a fix a question mark blinks over the vessel, shown in one blink phase and left out in
  // the other.
  if (!Shown.FixValid && EventGenerator().BlinkPhase()) {
    g.SelectFont(kSteerDrawMarkFont);
    g.SetColour(kSlotText, kSteerDrawMarkText);
    g.SetColour(kSteerDrawOutlineSlot, kSteerDrawMarkOutline);
    g.DrawText(c.x, c.y, tString("?"), kSteerDrawOutlinedCentred, 0);
  }
  g.SelectImageSet(0);
  const tScreenPoint32 offsets[4] = {Geometry.Top, Geometry.Left, Geometry.Right, Geometry.Bottom};
  for (int32_t i = 0; i < 4; ++i)
    g.DrawImage(c.x + offsets[i].x, c.y + offsets[i].y, kSteerDrawRingImages[i], true);
  DrawCompass(c);
  if (Shown.Navigating) DrawDestination();
  g.SetColour(kSlotText, kSteerDrawPlainText);
  g.SetColour(kSlotFill, kSteerDrawBackground);
  g.RestoreState();
}

void tWndGPSSteerScreen::DrawHighway(tScreenPoint32 c) {
  // Without a usable cross-track limit nothing on the highway has a scale.
  if (!Shown.LimitUsable) return;
  tPackageGraphics& g = *Graphics;
  const int32_t w = Geometry.W, l = Geometry.L, rx = Geometry.Rx, ry = Geometry.Ry;
  const double theta = Shown.LegCourse;
  // This clip outlasts the method: the frame copy and the pointer are held to the same square
  // until DrawRing sets its own.
  g.SetClipRect({int16_t(c.x - rx), int16_t(c.y - ry), int16_t(c.x + rx), int16_t(c.y + ry)});
  // These two flags take away the lines only; the destination marker below is still drawn when it
  // is in reach.
  const bool lines = !Shown.NoSteer && !Shown.Flagged;
  tSteerLine line;
  if (lines && SteerLineAt(theta, Shown.Offset, w, l, c, line)) {
    g.SetLineStyle(0xFFFFFFFF, 32);
    g.SetColour(kSlotDraw, kSteerDrawCentreLineColour);
    g.DrawLine(line.From.x, line.From.y, line.To.x, line.To.y, 2, true, 1);
  }
  g.SetColour(kSlotDraw, kSteerDrawLaneColour);
  g.SetColour(kSlotText, kSteerDrawLaneTextColour);
  g.SetColour(kSlotFill, kSteerDrawLaneFill);
  g.SelectFont(kSteerDrawLaneFont);
  // One cross-track limit in pixels. The limit cancels out of pixels per mile times limit, leaving
  // only the zoom: with w 240 and a zoom of 1.0 it is 60, at 0.45 it is 133. That is past the half
  // width of 121, so with no offset neither lane shows.
  const double lane = w / (SteerZoom() * 4.0);
  // The same turn as in SteerLineAt, kept here to put each limit text at the middle of its lane
  // line.
  const double c0 = std::cos(theta), s0 = std::sin(theta) * l / w;
  const struct {
    double d;
    int32_t style;
  } lanes[2] = {{Shown.Offset + lane, 17}, {Shown.Offset - lane, 18}};
  for (const auto& each : lanes) {
    if (!lines || !SteerLineAt(theta, each.d, w, l, c, line)) continue;
    g.SetColour(kSlotDraw, kSteerDrawLaneColour);
    g.DrawLine(line.From.x, line.From.y, line.To.x, line.To.y, each.style, true);
    g.SetColour(kSteerDrawOutlineSlot, Night ? 8 : 9);
    g.SetColour(kSlotText, Night ? 1 : 2);
    g.DrawText(c.x + RoundToInt(c0 * each.d), c.y + RoundToInt(s0 * each.d), Shown.LimitText,
               kSteerDrawOutlinedCentred, 0);
  }
  g.SetColour(kSlotText, kSteerDrawLaneTextColour);
  // A distance equal to kSteerBeyondView means there is no place for the marker.
  if (Shown.DestinationDistance < kSteerBeyondView) {
    const tScreenPoint32 at = SteerMarkerAt(theta, Shown.Offset, Shown.DestinationDistance, w, l, c);
    g.SelectImageSet(0);
    g.DrawImage(at.x, at.y, kSteerDrawMarkerImage, true);
  }
}

// Extends the trail by one segment, from TrailLast to the vessel's present position, on the
// frame's own canvas. Earlier segments stay there, so a draw adds one piece and does not replay
// the trail.
void tWndGPSSteerScreen::DrawTrack() {
  if (!FrameReady || !Shown.TrailShown || !TrailRecording || !Shown.View || !FrameCanvas.IsSet()) return;
  int16_t trail = -1;
  {
    // The generator's lock covers only the reading of the active trail's number and is released
    // before the storage call and the drawing.
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    trail = generator.Navigation.TrailRecorder.GetActiveTrail();
  }
  // A solid line in the default colour, used when no trail is active.
  uint16_t pattern = 0xFFFF;
  uint8_t colour = kSteerDrawTrailColour;
  if (trail >= 0) tInterfaceDataStorage().GetTrailStyle(trail, pattern, colour);
  tPackageGraphics canvas;
  canvas.SetTarget(FrameCanvas);
  canvas.SetColourDirect(kSlotDraw, colour);
  canvas.SetColourDirect(kSlotFill, colour);
  canvas.SetColourDirect(kSlotDashGap, 255);
  int32_t style = 2;
  // Any pattern other than all ones is a broken line and needs its pattern loaded and another draw
  // style.
  if (pattern != 0xFFFF) {
    canvas.SetLineStyle(pattern, 16);
    style = 6;
  }
  if (TrailLastValid) {
    tScreenPoint a, b;
    if (Shown.View->ClipWorldSegment(TrailLast, Shown.Vessel, a, b))
      canvas.DrawLine(a.x, a.y, b.x, b.y, style, true);
  } else {
    tScreenPoint p;
    if (Shown.View->ContainsPoint(TrailLast, p)) canvas.DrawCircle(p.x, p.y, 3, 4);
  }
  // Updated even when the segment missed the view, so the next one starts where this one ended.
  TrailLast = Shown.Vessel;
  // A position taken without a fix is marked here, so that the next call does not join it to the
  // new position with a line.
  TrailLastValid = Shown.FixValid;
}

void tWndGPSSteerScreen::DrawPointer(tScreenPoint32 c) {
  tPackageGraphics& g = *Graphics;
  const double phi = Shown.DestinationBearing;
  // The bearing runs clockwise from up, hence sine for x and minus cosine for y. With Rx 119 and a
  // bearing due right the tip lies at c.x + 118, just inside the ring.
  const int32_t px = c.x + RoundToInt((Geometry.Rx - 1) * std::sin(phi));
  const int32_t py = c.y - RoundToInt((Geometry.Ry - 1) * std::cos(phi));
  // The remainder matters after rounding: 359.7 degrees becomes 360 and then 0.
  const int32_t degrees = RoundToInt(phi * kDegreesPerRadian) % 360;
  g.SetColour(kSlotFill, kSteerDrawPointerFill);
  g.SetColour(kSlotDraw, kSteerDrawPointerLine);
  // The tip is the triangle's origin and its base lies 18 pixels towards the centre, so the turned
  // triangle points outwards from within the ring.
  for (int32_t style : {2, 0})
    g.DrawTriangle(SteerPack(0, 0), SteerPack(18, 18), SteerPack(-18, 18), degrees, style, 1,
                   SteerPack(px, py), 1);
}

// Makes the ring with two fills that each colour everything outside an ellipse. The first paints
// ring colour from the inner radius outwards; the second paints the page background from 40 pixels
// further out, which leaves a band 40 wide. The clip confines both to the square around the band,
// and swapping them would paint over the background corners.
void tWndGPSSteerScreen::DrawRing(tScreenPoint32 c) {
  tPackageGraphics& g = *Graphics;
  const int32_t rx = Geometry.Rx, ry = Geometry.Ry;
  g.SetClipRect({int16_t(c.x - rx - kSteerDrawRingWidth), int16_t(c.y - ry - kSteerDrawRingWidth),
                 int16_t(c.x + rx + kSteerDrawRingWidth), int16_t(c.y + ry + kSteerDrawRingWidth)});
  g.SetColour(kSlotDraw, kSteerDrawRingLine);
  g.SetColour(kSlotFill, kSteerDrawRingFill);
  g.DrawEllipse(c.x, c.y, rx, ry, kSteerDrawFillOutsideEllipse);
  g.SetColour(kSlotFill, kSteerDrawBackground);
  g.DrawEllipse(c.x, c.y, rx + kSteerDrawRingWidth, ry + kSteerDrawRingWidth, kSteerDrawFillOutsideEllipse);
}

void tWndGPSSteerScreen::DrawCompass(tScreenPoint32 c) {
  tPackageGraphics& g = *Graphics;
  g.SelectFont(kSteerDrawCompassFont);
  g.SetColour(kSlotText, kSteerDrawCompassColour);
  g.SetColour(kSlotFill, kSteerDrawCompassColour);
  const int32_t a0 = RoundToInt(Shown.Rotation * kDegreesPerRadian);
  for (int32_t o = 0; o < 360; o += 30) {
    const int32_t a = a0 + o;
    // IntSin works in 65536ths, so the product is widened to 64 bits and shifted back by 16. The
    // extra 20 pixels put the label in the middle of the 40 pixel band.
    const int32_t x = c.x + int32_t((int64_t(IntSin(a)) * (Geometry.Rx + 20)) >> 16);
    const int32_t y = c.y - int32_t((int64_t(IntCos(a)) * (Geometry.Ry + 20)) >> 16);
    tString label;
    const int32_t letter = o == 0     ? kLetterNorth
                           : o == 90  ? kLetterEast
                           : o == 180 ? kLetterSouth
                           : o == 270 ? kLetterWest
                                      : -1;
    // The four main directions get a letter in the window's language and the others their unturned
    // degrees, so 30 reads 30 at any rotation.
    if (letter >= 0)
      label.AppendUnit(MakeUnit(GetCompassLetter(letter, Language)));
    else
      label.AppendNumber(o);
    g.DrawText(x, y, label, kSteerDrawCompassFlags, 0);
  }
  g.SetColour(kSlotText, kSteerDrawPlainText);
  g.SetColour(kSlotFill, kSteerDrawBackground);
}

void tWndGPSSteerScreen::DrawDestination() {
  tPackageGraphics& g = *Graphics;
  tString text(GetPhrase(kSteerDrawDestinationPhrase, Language));
  text.AppendChar(' ');
  text.Append(Shown.Destination);
  g.SelectFont(kSteerDrawDestinationFont);
  tShortPair size{0, 0};
  tInterfaceGraphics().GetTextWidth(kSteerDrawDestinationFont, text, false, size);
  const int32_t y = Y + Geometry.DestinationTextY;
  // A text wider than the window is wrapped and starts at the left edge; one that fits is placed
  // about the middle.
  if (size.first > SavedWidth) {
    tString wrapped;
    WrapText(kSteerDrawDestinationFont, text, SavedWidth, wrapped, size);
    g.DrawText(X + 1, y, wrapped, 0x80, 0);
  } else {
    g.DrawText(X + SavedWidth / 2, y, text, 0x81, 0);
  }
}
