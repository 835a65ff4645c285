/*
 * Draws a gauge with up to three needles, or a row of digits when DialStyle is 1. Configure works
 * out the geometry and paints the parts that stand still (face, threshold arcs, ticks, labels and
 * texts) once into an off-screen canvas; Draw copies that canvas to the screen and puts the
 * needles and the hub on top, so a new value needs no new scale. SetValue just stores the value,
 * and ValueToAngle turns it into an angle for the needles and the scale alike, which keeps them in
 * agreement. Configure has to run before Draw, and SetValue after Configure, which clears the
 * needle values. Canvas coordinates start at 0, while Draw adds the dial's place on the screen.
 */
#include "windows/Dial.h"

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/Canvas.h"
#include "graphics/FontServices.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "kernel/HostFile.h"
#include "kernel/Maths.h"
#include "kernel/Trace.h"
#include "platform/HostPath.h"
#include "storage/flash/Device.h"
#include "storage/flash/PackageFlash.h"

namespace {

// The last visible column and row of an 800 by 480 screen, since clip corners are inclusive.
constexpr int32_t kScreenRight = 799;
constexpr int32_t kScreenBottom = 479;
constexpr int32_t kCircleOutlinedThick = 6;
constexpr int32_t kCircleOutlined = 5;
constexpr int32_t kBoxPlain = 0;
constexpr int32_t kBoxSunken = 8;
constexpr int32_t kLineThin = 0;
constexpr int32_t kLineTwoPixels = 1;
constexpr int32_t kLineThreePixels = 2;
// The digital face, window, tiles and digits use these fixed colours whatever ColourScheme says;
// only the bezel around them follows the scheme.
constexpr int32_t kDigitalFaceColour = 6;
constexpr int32_t kDigitalWindowColour = 5;
constexpr int32_t kDigitalTileColour = 7;
constexpr int32_t kDigitalTextColour = 6;
constexpr int32_t kHubFill = 1;
constexpr int32_t kHubOutline = 2;
constexpr int32_t kPathSize = 512;
// More ticks than this are thinned out, so a wide range stays a few hundred
// steps.
constexpr int64_t kMostTicks = 200;

// Letters of the tick styles 1..4 at the minimum, a quarter, three quarters
// and the maximum; blanks draw nothing.
constexpr const char* kTickLetters[5] = {"", "E  F", "C  H", "D  U", "NESW"};

// Limits a coordinate to the 16-bit range, so that an extreme radius ends at the edge of that
// range instead of wrapping round to the other side.
int32_t Clamp16(int64_t v) { return int32_t(std::clamp<int64_t>(v, -32768, 32767)); }

// A point at a radius and compass angle from a centre, in whole pixels.
void PointAt(int32_t cx, int32_t cy, int32_t radius, int32_t angle, int32_t& x, int32_t& y) {
  // IntSin and IntCos give values scaled by 65536, which the shift takes out again. Angle 0 points
  // up and 90 to the right; y is subtracted because it grows downwards on the screen.
  x = Clamp16(cx + ((int64_t(radius) * IntSin(angle)) >> 16));
  y = Clamp16(cy - ((int64_t(radius) * IntCos(angle)) >> 16));
}

// The remainder keeps the sign of the angle, so negative ones are lifted by a full turn: -90 gives
// 270 and 725 gives 5.
int32_t Normalised(int64_t angle) {
  const int64_t a = angle % 360;
  return int32_t(a < 0 ? a + 360 : a);
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

}  // namespace

tDial::tDial(uint32_t size, const tRef<tPackageGraphics>& graphics)
    : tControl(PackPoint(0, 0), size, graphics) {
  // Until a card image is loaded the image size equals the dial's own, which makes the scale
  // factors in Configure 1.
  ImageWidth = Width;
  ImageHeight = Height;
}

int32_t tDial::SweepAngle() const {
  // In 64 bits: the angles come from a dial file, whose hostile values
  // would overflow the difference; the callers limit the sweep anyway.
  const int64_t start = Info.AngleStart, end = Info.AngleEnd;
  // Modes 0 and 3 cross the top of the dial and so add a full turn: from 225 to 135 in mode 0 is
  // 135 - 225 + 360 = 270 degrees. Equal angles give a sweep of 0, so a full circle has to be
  // written as 0 to 360.
  int64_t sweep;
  switch (SweepMode) {
    case 0: sweep = start == end ? 0 : end - start + 360; break;
    case 1: sweep = start - end; break;
    case 2: sweep = end - start; break;
    default: sweep = start == end ? 0 : start - end + 360; break;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(sweep, INT32_MIN, INT32_MAX));
}

// An arc that crosses the top is two pieces, hence the "or" in modes 0 and 3: from 225 to 135 in
// mode 0, both 300 and 90 are on the dial and 180 is not. The angle is compared as given, without
// being normalised first.
bool tDial::AngleOnDial(int32_t a) const {
  const int32_t start = Info.AngleStart, end = Info.AngleEnd;
  switch (SweepMode) {
    case 0: return a >= start || a <= end;
    case 1: return a >= end && a <= start;
    case 2: return a >= start && a <= end;
    default: return a <= start || a >= end;
  }
}

// Spreads the value range evenly over the sweep and adds it to the start angle, or subtracts it on
// a reversed dial. With 0 to 100 over 225 to 135, the value 50 lies 135 degrees past 225, which is
// 360 and comes out as 0, straight up.
int32_t tDial::ValueToAngle(float value) const {
  const int64_t range = int64_t(Info.Maximum) - Info.Minimum;
  // An empty or reversed range puts every value at the start.
  if (range <= 0 || !std::isfinite(value)) return Normalised(Info.AngleStart);
  const int32_t direction = Info.NeedleDirection != 0 ? -1 : 1;
  const double offset = double(SweepAngle()) / double(range) * (double(value) - Info.Minimum);
  // The limit keeps the sum within what lround can return even where long has 32 bits. Infinities
  // and NaN were turned away above, as a NaN would pass through the clamp.
  const double angle = std::clamp(double(Info.AngleStart) + direction * offset, -1e9, 1e9);
  return Normalised(int64_t(std::lround(angle)));
}

void tDial::SetValue(float value, int32_t needle) {
  if (needle < 0 || needle > 2) return;
  // A needle stops at the ends of its scale, while the digital style shows the value as given. The
  // order of the limits is tested first because std::clamp is undefined when the lower one is
  // greater.
  if (Info.DialStyle == 0 && Info.Minimum <= Info.Maximum)
    value = std::clamp(value, float(Info.Minimum), float(Info.Maximum));
  NeedleValues[needle] = value;
  ValueChanged[needle] = 1;
  // Needle 1 is the tail of needle 0 in this preset and must hold the same value; DrawNeedle turns
  // it by 180 degrees.
  if (Info.Preset == kDialPresetCounterweight && needle == 0) {
    NeedleValues[1] = value;
    ValueChanged[1] = 1;
  }
}

// Looks through the ready cards for a .gif and a .gdx of the same name and takes the first card
// that has both. The .gdx is read into Info and the .gif becomes the face. Returns false when the
// name is refused or no card has the pair.
bool tDial::FindCardImage() {
  const tCharRef name = Info.ImageName.ToUtf8();
  char gifName[kPathSize], gdxName[kPathSize];
  std::snprintf(gifName, sizeof gifName, "%s.gif", name.Get());
  std::snprintf(gdxName, sizeof gdxName, "%s.gdx", name.Get());
  // The name comes from a card or a page's settings: only a plain name in
  // the card's root folder is looked for.
  if (!IsContainedName(gifName) || std::strchr(name.Get(), '/') || std::strchr(name.Get(), '\\')) {
    DebugPrint("dial image name refused: %s", name.Get());
    return false;
  }
  tInterfaceFlash flash;
  int16_t devices = 0;
  flash.GetDeviceCount(&devices);
  // The index becomes a drive letter, 0 giving A, so the search ends after 26 devices.
  for (int32_t i = 0; i < devices && i < 26; ++i) {
    int32_t kind = -1;
    uint8_t ready = 0;
    if (flash.GetDeviceInfo(i, &kind, &ready, nullptr, nullptr, nullptr, nullptr, nullptr) != 0) continue;
    if (!ready || kind != kDeviceKindCard) continue;
    char folder[8];
    std::snprintf(folder, sizeof folder, "%c:/", char('A' + i));
    char gifPath[kPathSize], gdxPath[kPathSize];
    if (!JoinNameInFolder(folder, gifName, gifPath, sizeof gifPath) ||
        !JoinNameInFolder(folder, gdxName, gdxPath, sizeof gdxPath))
      return false;
    // Opened just to see that the picture exists; FaceImage loads it later by name and folder.
    const int32_t gif = PosixOpen(gifPath, O_RDONLY);
    if (gif < 0) continue;
    PosixClose(gif);
    const int32_t gdx = PosixOpen(gdxPath, O_RDONLY);
    if (gdx < 0) continue;
    // Set before the picture is decoded, so it tells that the files were there and not that the
    // picture is usable. DrawFace therefore tests FaceImage.Image as well.
    ImageFound = 1;
    ReadDialInfoXmlFile(gdx, Info);
    PosixClose(gdx);
    FaceImage.Load(gifName, folder);
    if (FaceImage.EnsureLoaded()) {
      ImageWidth = FaceImage.Width;
      ImageHeight = FaceImage.Height;
    }
    return true;
  }
  return false;
}

void tDial::Configure(const tDialInfo& info) {
  Info = info;
  // The sizes, radii, needle lengths and needle centre are not taken from the caller. They are
  // cleared here, so a value above 0 further down comes from the card's dial file, and 0 means
  // that a default is worked out.
  Info.DialWidth = Info.DialHeight = 0;
  Info.BezelThickness = Info.MinorTickRadius = Info.MajorTickRadius = 0;
  Info.NeedleLength[0] = Info.NeedleLength[1] = Info.NeedleLength[2] = 0;
  Info.NeedleCentreX = Info.NeedleCentreY = 0;
  // A stream or a page may carry any number: what is outside a field's
  // range falls back to the first choice.
  if (!InRange(Info.TickStyle, 0, 4)) Info.TickStyle = 0;
  if (!InRange(Info.NeedleDirection, 0, 2)) Info.NeedleDirection = 0;
  if (!InRange(Info.NeedleType, 0, 3)) Info.NeedleType = 0;
  if (!InRange(Info.DialStyle, 0, 1)) Info.DialStyle = 0;
  if (!InRange(Info.Transparency, 0, 100)) Info.Transparency = 0;
  if (!InRange(Info.ColourScheme, 0, 4)) Info.ColourScheme = 0;
  if (!InRange(Info.TextPlacement, 0, 3)) Info.TextPlacement = 0;
  TextX = TextY = TextWidth = TextHeight = 0;
  ImageFound = 0;
  FaceImage = tSkinImage();
  ImageWidth = Width;
  ImageHeight = Height;

  if (!Info.ImageName.IsEmpty()) FindCardImage();

  // A dial that is configured again starts with its needles at 0, so the caller has to set the
  // values anew.
  for (int32_t i = 0; i < 3; ++i) NeedleValues[i] = 0, ValueChanged[i] = 0;
  Colours = kColourSchemes[Info.ColourScheme];
  // Face colour 0 is the see-through value of the canvas copy, so the background shows through the
  // dial and the texts need colours of their own.
  if (Info.Transparency > 0) {
    Colours.Face = 0;
    Colours.MinorTick = 2;
    Colours.Text = 2;
    Colours.TextOutline = 1;
  }
  const bool reversed = Info.NeedleDirection != 0;
  // Worked out after FindCardImage, because the dial file may have changed the angles or the
  // direction. For example, 225 to 135 gives mode 0, or mode 1 when reversed, and 0 to 180 gives
  // mode 2, or 3 when reversed.
  SweepMode = Info.AngleStart < Info.AngleEnd ? (reversed ? 3 : 2) : (reversed ? 1 : 0);

  if (Info.DialWidth > 0 && Info.DialHeight > 0)
    SetRect(PackPoint(X1, Y1), PackPoint(X1 + Info.DialWidth - 1, Y1 + Info.DialHeight - 1));
  // Info ends up with the real size, whether it came from the file or from the control.
  Info.DialWidth = Width;
  Info.DialHeight = Height;

  int32_t mode = 0;
  FaceCanvas = tResourceID();
  FaceGraphics = tRef<tPackageGraphics>::New();
  if (FaceGraphics && Width > 0 && Height > 0 &&
      tInterfaceGraphics().CreateCanvas({Width, Height}, 0, mode, 0, FaceCanvas) == 0) {
    FaceGraphics->SetTarget(FaceCanvas);
    // Colour 0 is the copy's see-through value: what the face leaves
    // uncovered shows what lies under the dial.
    FaceGraphics->SetColour(kSlotFill, 0);
    FaceGraphics->DrawBox(0, 0, Width - 1, Height - 1, kBoxPlain);
  }

  CentreX = int16_t(Width / 2);
  CentreY = int16_t(Height / 2);
  OuterRadius = std::min(Width, Height) / 2;
  // File lengths are in pixels of the image, so a picture 400 wide on a dial 200 wide halves them.
  // Radii and needle lengths use the horizontal factor; sy serves the needle centre alone.
  const double sx = ImageWidth > 0 ? double(Width) / ImageWidth : 1.0;
  const double sy = ImageHeight > 0 ? double(Height) / ImageHeight : 1.0;
  auto scaled = [&](int32_t given) { return int32_t(std::lround(given * sx)); };
  // Each default builds on the one before, so the order matters. A dial of 200 by 200 has an outer
  // radius of 100, which gives an inner radius of 87, minor ticks from 78, major ticks from 73
  // and, further down, a hub of 6.
  InnerRadius = Info.BezelThickness > 0 ? OuterRadius - scaled(Info.BezelThickness) : OuterRadius * 87 / 100;
  MinorTickRadius = Info.MinorTickRadius > 0 ? scaled(Info.MinorTickRadius) : InnerRadius * 90 / 100;
  MajorTickRadius = Info.MajorTickRadius > 0 ? scaled(Info.MajorTickRadius) : MinorTickRadius - 5;
  int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
  GetFontMetrics(FontId, lineHeight, topOffset, pixelSize, outline);
  const int32_t captionHeight = lineHeight - topOffset;
  // Labels move inwards with the height of the font: with major ticks at 73 and a caption height
  // of 20 their centres lie at 59, and InnerLabelRadius is 53.
  LabelRadius = MajorTickRadius - captionHeight * 7 / 10;
  InnerLabelRadius = MajorTickRadius - captionHeight;
  for (int32_t i = 0; i < 3; ++i) {
    if (Info.NeedleLength[i] > 0) {
      NeedleLengths[i] = scaled(Info.NeedleLength[i]);
    } else if (Info.Preset == kDialPresetThreeNeedles) {
      NeedleLengths[i] = MinorTickRadius * (i == 0 ? 70 : 90) / 100;
    } else if (Info.Preset == kDialPresetCounterweight) {
      NeedleLengths[i] = MinorTickRadius * (i == 0 ? 70 : 50) / 100;
    } else {
      NeedleLengths[i] = MinorTickRadius * 90 / 100;
    }
  }
  // Labels are then divided by 1000, and for numeric scales DrawTexts adds an x1000 line. It has
  // to be known before the first DrawTexts call, which counts that line.
  Thousands = Info.MajorStep > 999 ? 1 : 0;
  HubRadius = InnerRadius * 8 / 100;

  // This first pass only measures: it sets the text block that ComputeFaceOffset needs. The texts
  // are painted by the second call at the end, on top of the face and the scale.
  if (FaceGraphics) DrawTexts(*FaceGraphics, false);
  ComputeFaceOffset();
  if (Info.NeedleCentreX != 0 || Info.NeedleCentreY != 0) {
    NeedleCentreX = int16_t(std::lround(Info.NeedleCentreX * sx));
    NeedleCentreY = int16_t(std::lround(Info.NeedleCentreY * sy));
  } else {
    // Draw copies the canvas from the face offset onwards to the dial's corner, so the pivot moves
    // by the same amount to stay in the middle of the scale.
    NeedleCentreX = int16_t(CentreX - FaceOffsetX);
    NeedleCentreY = int16_t(CentreY - FaceOffsetY);
  }

  // Without a canvas there is nothing to paint on. The geometry above is complete by now, so Draw
  // can still show the needles and the hub.
  if (!FaceGraphics || !FaceCanvas.IsSet()) return;
  tPackageGraphics& g = *FaceGraphics;
  if (Info.ShowBezel) DrawFace(g);
  if (Info.Minimum < Info.Maximum && Info.ShowTicks) DrawScale(g);
  DrawTexts(g, true);
}

// Finds the empty margin at the left and top of a dial without a bezel, which Draw then leaves out
// of the copy. It needs the radii and the measured text block, so it runs after both are set.
void tDial::ComputeFaceOffset() {
  if (Info.ShowBezel) {
    FaceOffsetX = FaceOffsetY = 0;
    return;
  }
  // The box around what a bezel-less dial shows: its arc, its hub and its
  // text block.
  int32_t left = CentreX - HubRadius, top = CentreY - HubRadius;
  // Limits the walk along the arc to one turn in steps of a degree, whatever angles were given.
  const int32_t sweep = std::clamp(SweepAngle(), 0, 360);
  const int32_t direction = Info.NeedleDirection != 0 ? -1 : 1;
  for (int32_t step = 0; step <= sweep; ++step) {
    int32_t x = 0, y = 0;
    PointAt(CentreX, CentreY, InnerRadius, Info.AngleStart + direction * step, x, y);
    left = std::min(left, x);
    top = std::min(top, y);
  }
  // A width of 0 means that there are no texts, and their position must not widen the box.
  if (TextWidth > 0) {
    left = std::min<int32_t>(left, TextX);
    top = std::min<int32_t>(top, TextY);
  }
  FaceOffsetX = int16_t(std::max(0, left));
  FaceOffsetY = int16_t(std::max(0, top));
}

void tDial::DrawFace(tPackageGraphics& g) {
  // A card picture replaces the drawn bezel and face altogether, and is stretched when its size
  // differs from the dial's.
  if (ImageFound && FaceImage.Image) {
    if (ImageWidth == Width && ImageHeight == Height)
      g.DrawBitmap(CentreX - OuterRadius, CentreY - OuterRadius, *FaceImage.Image, false, 0);
    else
      g.DrawBitmapScaled(0, 0, Width - 1, Height - 1, *FaceImage.Image);
    return;
  }
  g.SetColour(kSlotDraw, Colours.BezelOutline);
  g.SetColour(kSlotFill, Colours.BezelFill);
  g.DrawCircle(CentreX, CentreY, OuterRadius, kCircleOutlinedThick);
  if (Info.DialStyle == 1) {
    g.SetColour(kSlotDraw, kDigitalFaceColour);
    g.SetColour(kSlotFill, kDigitalFaceColour);
    g.DrawCircle(CentreX, CentreY, InnerRadius + 2, kCircleOutlinedThick);
    const int32_t halfHeight = InnerRadius / 2;
    const int32_t inner = InnerRadius - 2;
    // Half the width of the window follows from Pythagoras, so that its corners touch the circle
    // of radius inner. With an inner radius of 87 that is 85 * 85 - 43 * 43 = 5376, whose root
    // gives 73.
    const int64_t squared = int64_t(inner) * inner - int64_t(halfHeight) * halfHeight;
    const int32_t halfWidth = squared > 0 ? int32_t(std::sqrt(double(squared))) : 0;
    // On a tiny dial the window would be a few pixels at most, so it is left out.
    if (halfWidth > 2) {
      g.SetColour(kSlotFill, kDigitalWindowColour);
      g.DrawBox(CentreX - halfWidth, CentreY - halfHeight, CentreX + halfWidth, CentreY + halfHeight,
                kBoxSunken);
    }
    return;
  }
  g.SetColour(kSlotDraw, Colours.Face);
  g.SetColour(kSlotFill, Colours.Face);
  g.DrawCircle(CentreX, CentreY, InnerRadius + 2, kCircleOutlinedThick);
}

void tDial::DrawScale(tPackageGraphics& g) {
  const int32_t minimum = Info.Minimum, maximum = Info.Maximum;
  const int32_t arcOuter = Info.ShowBezel ? InnerRadius : OuterRadius;
  for (int32_t k = 0; k < kDialThresholds; ++k) {
    const int32_t low = Info.ThresholdMinimum[k], high = Info.ThresholdMaximum[k];
    // Bands that are hidden, empty or wholly outside the scale are skipped. The others are cut to
    // the scale below, so a band of 80 to 150 on a scale up to 100 ends at 100.
    if (!Info.ThresholdShown[k] || low >= high || high < minimum || low > maximum) continue;
    int32_t a1 = ValueToAngle(float(std::max(low, minimum)));
    int32_t a2 = ValueToAngle(float(std::min(high, maximum)));
    // On a reversed dial the angle falls as the value rises. Swapping the ends hands the arc over
    // clockwise, as on a normal dial.
    if (Info.NeedleDirection != 0) std::swap(a1, a2);
    g.SetColour(kSlotDraw, kThresholdColours[k % 3]);
    g.SetColour(kSlotFill, kThresholdColours[k % 3]);
    g.DrawArcSegment(CentreX, CentreY, MinorTickRadius, arcOuter, a1, a2);
  }

  const int32_t scaleFont = FontId;
  g.SelectFont(scaleFont);
  const int64_t range = int64_t(maximum) - minimum;
  int64_t step = Info.MinorStep > 0 ? Info.MinorStep : 1;
  // Ticks cost a line each, so a fine step is widened. With 0 to 100000 in steps of 100 there
  // would be 1000 steps, and the new step of 500 leaves 200. With -100000 to 100 the maximum gives
  // only a step of 1, and the second rule makes it 501.
  if (range / step >= kMostTicks) {
    step = std::max<int64_t>(maximum / kMostTicks, 1);
    // With a low minimum the maximum alone may still leave too many steps.
    if (range / step > 2 * kMostTicks) step = (range + kMostTicks - 1) / kMostTicks;
  }
  const int64_t major = Info.MajorStep;
  const int32_t minorEnd = Info.ShowBezel ? InnerRadius : InnerRadius - 1;
  uint32_t labelFlags = kTextCentre | kTextCentreVertically;
  if (!(Info.Transparency == 0 && Info.ShowBezel)) labelFlags |= kTextOutline;
  // Counted in 64 bits, because a maximum near the 32-bit limit plus one step would overflow.
  // Ticks start at the minimum, but a major tick is a multiple of MajorStep counted from 0: from
  // 10 in steps of 20 with a major step of 50, the tick at 50 is major.
  for (int64_t v = minimum; v <= maximum; v += step) {
    const int32_t angle = ValueToAngle(float(v));
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // A major step of 0 or less has no multiples: every tick is minor.
    if (major <= 0 || v % major != 0) {
      PointAt(CentreX, CentreY, MinorTickRadius, angle, x1, y1);
      PointAt(CentreX, CentreY, minorEnd, angle, x2, y2);
      g.SetColour(kSlotDraw, Colours.MinorTick);
      g.DrawLine(x1, y1, x2, y2, kLineThin, true);
      continue;
    }
    PointAt(CentreX, CentreY, MajorTickRadius, angle, x1, y1);
    PointAt(CentreX, CentreY, minorEnd, angle, x2, y2);
    g.SetColour(kSlotDraw, Colours.MajorTick);
    g.DrawLine(x1, y1, x2, y2, kLineThreePixels, true);
    // A thin line over the thick one gives the major tick a core in the minor tick's colour.
    g.SetColour(kSlotDraw, Colours.MinorTick);
    g.DrawLine(x1, y1, x2, y2, kLineThin, true);

    char label[24] = "";
    if (Info.TickStyle > 0) {
      const char* letters = kTickLetters[Info.TickStyle];
      // A letter appears only where a major tick falls exactly on its place. A scale of 0 to 100
      // needs ticks at 0, 25, 75 and 100 to show all four.
      const int64_t quarter = range / 4;
      int32_t slot = -1;
      if (v == minimum)
        slot = 0;
      else if (v == maximum)
        slot = 3;
      else if (v == minimum + quarter)
        slot = 1;
      else if (v == minimum + 3 * quarter)
        slot = 2;
      if (slot >= 0 && letters[slot] != ' ') label[0] = letters[slot], label[1] = 0;
    } else {
      const bool inThousands = Info.Preset == kDialPresetThreeNeedles || Thousands;
      // Whole division drops the remainder, so 1500 is labelled 1.
      std::snprintf(label, sizeof label, "%lld", static_cast<long long>(inThousands ? v / 1000 : v));
    }
    // When the scale is a full circle, its minimum and maximum share one place. These two presets
    // drop one of the labels there, so they do not print over each other.
    if (Info.Preset == kDialPresetThreeNeedles && v == minimum) label[0] = 0;
    if (Info.Preset == kDialPresetCounterweight && v == maximum) label[0] = 0;
    if (!label[0]) continue;
    int32_t lx = 0, ly = 0;
    PointAt(CentreX, CentreY, LabelRadius, angle, lx, ly);
    g.SetColour(kSlotText, Colours.Text);
    g.SetColour(2, Colours.TextOutline);
    g.DrawText(lx, ly, tString(label), labelFlags, 0);
  }
}

void tDial::DrawTexts(tPackageGraphics& g, bool draw) {
  // Where the two texts go is the dial's own: a line each on the side the
  // placement names, the units below the dial text.
  tString lines[3];
  int32_t count = 0;
  if (!Info.DialText.IsEmpty()) lines[count++] = Info.DialText;
  if (Info.ShowUnits && !Info.UnitsText.IsEmpty()) lines[count++] = Info.UnitsText;
  if (Thousands && Info.TickStyle == 0) lines[count++] = tString("x1000");
  // The text block stays as Configure cleared it, and ComputeFaceOffset then leaves it out.
  if (count == 0) return;
  int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
  GetFontMetrics(FontId, lineHeight, topOffset, pixelSize, outline);
  const int32_t rowHeight = std::max(1, lineHeight - topOffset);
  const int32_t blockHeight = rowHeight * count;
  int32_t x = CentreX, y = CentreY;
  const int32_t gap = InnerLabelRadius / 2;
  // 0 puts the block above the centre, 1 below, 2 to the right and the rest to the left. With a
  // centre of 100, a gap of 26 and a block 40 high, placement 0 starts at 100 - 26 - 40 = 34.
  switch (Info.TextPlacement) {
    case 0: y = CentreY - gap - blockHeight; break;
    case 1: y = CentreY + gap; break;
    case 2: x = CentreX + gap; break;
    default: x = CentreX - gap; break;
  }
  if (Info.TextPlacement >= 2) y = CentreY - blockHeight / 2;
  g.SelectFont(FontId);
  g.SetColour(kSlotText, Colours.Text);
  g.SetColour(2, Colours.TextOutline);
  int32_t widest = 0;
  for (int32_t i = 0; i < count; ++i) {
    tShortPair size{};
    GetTextWidth(FontId, lines[i], true, size);
    widest = std::max<int32_t>(widest, size.first);
    if (draw) g.DrawText(x, y + i * rowHeight, lines[i], kTextCentre | kTextOutline, 0);
  }
  // The lines are drawn centred on x, so the left edge of the block lies half the widest line
  // before it.
  TextX = int16_t(x - widest / 2);
  TextY = int16_t(y);
  TextWidth = int16_t(widest);
  TextHeight = int16_t(blockHeight);
}

void tDial::DrawDigital(tPackageGraphics& g) {
  tString text = FormatFloat(NeedleValues[0], 7, 0, '0');
  g.SelectFont(FontId);
  tShortPair size{};
  GetTextWidth(FontId, text.SubString(0, 0), false, size);
  // The first character's width is used for all tiles. It is at least 1, so a font that gives no
  // width still leaves tiles that can be drawn.
  const int32_t charWidth = std::max<int32_t>(1, size.first);
  // A fifth of the width is kept as margin. At a width of 200 the room is 160, and seven
  // characters of 20 pixels with gaps of 3 take 7 * 23 - 3 = 158. Longer texts lose characters
  // from the front, but one is left in any case.
  const int32_t room = Width - Width / 5;
  while (text.Length() > 1 && text.Length() * (charWidth + 3) - 3 > room) text.Delete(0, 0);
  const int32_t n = text.Length();
  const int32_t total = n * (charWidth + 3) - 3;
  int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
  GetFontMetrics(FontId, lineHeight, topOffset, pixelSize, outline);
  const int32_t tileHeight = lineHeight - topOffset + 2;
  int32_t left = X1 + (Width - total) / 2;
  const int32_t top = Y1 + (Height - tileHeight) / 2;
  for (int32_t i = 0; i < n; ++i, left += charWidth + 3) {
    g.SetColour(kSlotFill, kDigitalTileColour);
    g.DrawBox(left, top, left + charWidth - 1, top + tileHeight - 1, kBoxPlain);
    g.SetColour(kSlotText, kDigitalTextColour);
    g.DrawText(left + charWidth / 2, top + tileHeight / 2, text.SubString(i, i),
               kTextCentre | kTextCentreVertically, 0);
  }
}

// Draws one needle straight onto the screen, as a shape that is laid out along its own axis and
// then turned to the value's angle.
void tDial::DrawNeedle(tPackageGraphics& g, int32_t needle, bool counterweight) {
  const int32_t cx = X1 + NeedleCentreX, cy = Y1 + NeedleCentreY;
  int32_t angle = ValueToAngle(NeedleValues[needle]);
  if (counterweight) angle = Normalised(int64_t(angle) + 180);
  const int32_t length = NeedleLengths[needle];
  // The third needle is a plain line whatever type the others have.
  const int32_t type = needle == 2 ? 1 : Info.NeedleType;
  int32_t half = HubRadius * (counterweight ? 75 : 80) / 100;
  if (type == 3) half = HubRadius * 3 / 2 - 2;
  const int32_t fill = counterweight ? Colours.Text : Colours.Needle;
  const int32_t outline = type == 1 ? Colours.Text : Colours.NeedleOutline;
  // A point along the needle (distance from the centre) and across it
  // (positive to the needle's right).
  auto at = [&](int32_t along, int32_t across, int32_t& x, int32_t& y) {
    // Turns the needle's own axes into screen axes. At angle 90 a step along the needle goes right
    // and a step across it goes down, which is the needle's right-hand side.
    x = Clamp16(cx + ((int64_t(along) * IntSin(angle) + int64_t(across) * IntCos(angle)) >> 16));
    y = Clamp16(cy + ((-int64_t(along) * IntCos(angle) + int64_t(across) * IntSin(angle)) >> 16));
  };
  auto polygon = [&](const int32_t(*points)[2], int32_t count) {
    // Nine places are just enough for the arrow, the largest shape below; a shape with more
    // corners needs larger arrays.
    int32_t xs[9], ys[9];
    for (int32_t i = 0; i < count; ++i) at(points[i][0], points[i][1], xs[i], ys[i]);
    g.SetColour(kSlotFill, fill);
    g.BeginPolygon();
    g.SetFillMode(0);
    for (int32_t i = 0; i < count; ++i) g.PolygonLineTo(xs[i], ys[i]);
    g.PolygonLineTo(xs[0], ys[0]);
    g.ClosePolygon();
    g.FillPolygon();
    g.SetColour(kSlotDraw, outline);
    // The modulo joins the last corner to the first. The edges are drawn after the fill so that it
    // does not cover them.
    for (int32_t i = 0; i < count; ++i)
      g.DrawLine(xs[i], ys[i], xs[(i + 1) % count], ys[(i + 1) % count], kLineThin, true);
  };
  switch (type) {
    case 0: {
      const int32_t points[3][2] = {{0, -half}, {length, 0}, {0, half}};
      polygon(points, 3);
      break;
    }
    case 1: {
      int32_t tx = 0, ty = 0;
      at(length, 0, tx, ty);
      g.SetColour(kSlotDraw, outline);
      g.DrawLine(cx, cy, tx, ty, kLineTwoPixels, true);
      break;
    }
    case 2: {
      // The sides run parallel for nine tenths of the length and then meet in a point.
      const int32_t shoulder = length * 90 / 100;
      const int32_t points[5][2] = {{0, -half}, {shoulder, -half}, {length, 0}, {shoulder, half}, {0, half}};
      polygon(points, 5);
      break;
    }
    default: {
      // Tail, shaft and head of an arrow, within the hub's half width.
      const int32_t shaft = std::max(1, half / 3);
      const int32_t headStart = length * 75 / 100;
      // Negative, so the tail lies behind the pivot: a hub of 6 and a length of 70 give -6, the
      // smaller of 6 and 14.
      const int32_t tail = -std::min(HubRadius, length / 5);
      const int32_t points[9][2] = {{tail, -half},      {0, -shaft}, {headStart, -shaft},
                                    {headStart, -half}, {length, 0}, {headStart, half},
                                    {headStart, shaft}, {0, shaft},  {tail, half}};
      polygon(points, 9);
      break;
    }
  }
}

void tDial::Draw(bool) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  LastDrawnX = X1;
  LastDrawnY = Y1;
  if (Info.DialStyle == 1) {
    DrawDigital(g);
  } else {
    // Paired with RestoreState below, so that the clip rectangle does not outlive this dial. A
    // return added in between would leave it in force.
    g.SaveState();
    tRect clip{};
    // The clip is the part of the dial that lies on the screen, so one placed partly outside is
    // cut at the edge.
    clip.x1 = std::max<int16_t>(X1, 0);
    clip.y1 = std::max<int16_t>(Y1, 0);
    clip.x2 = int16_t(std::min<int32_t>(X2, kScreenRight));
    clip.y2 = int16_t(std::min<int32_t>(Y2, kScreenBottom));
    g.SetClipRect(clip);
    if (FaceCanvas.IsSet())
      g.CopyFromCanvas({X1, Y1}, FaceCanvas, {FaceOffsetX, FaceOffsetY},
                       {int16_t(Width - FaceOffsetX), int16_t(Height - FaceOffsetY)}, true);
    // Later needles lie over earlier ones, and the hub is drawn last to cover their inner ends.
    DrawNeedle(g, 0, false);
    if (Info.Preset == kDialPresetThreeNeedles) {
      DrawNeedle(g, 1, false);
      DrawNeedle(g, 2, false);
    } else if (Info.Preset == kDialPresetCounterweight) {
      DrawNeedle(g, 1, true);
    }
    g.SetColour(kSlotDraw, kHubOutline);
    g.SetColour(kSlotFill, kHubFill);
    g.DrawCircle(X1 + NeedleCentreX, Y1 + NeedleCentreY, HubRadius, kCircleOutlined);
    g.RestoreState();
  }
  // Set after both branches, so whatever is drawn next starts with the same three colours after
  // either style.
  g.SetColour(1, 7);
  g.SetColour(2, 8);
  g.SetColour(kSlotFill, 6);
}
