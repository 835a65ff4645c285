#pragma once
// The chart view transform: which rectangle of the Mercator plane a chart
// picture shows, on a canvas of which size, turned by which angle about
// which point and optionally tilted into a perspective picture. Every chart
// layer, every search near the cursor and every page that draws positions
// over a chart maps them through a tViewport.
//
// Positions are tMercatorPoint {northing y, easting x}; eastings wrap at the
// date line by one circumference. "Relative" coordinates are a point minus
// `origin` with the easting wrapped; the screen rectangle in metres is
// 0..extent.y by 0..extent.x in rotated relative coordinates, with screen y
// growing downwards.
//
// A view whose canvas is 1 pixel or less in either direction, whose extent
// is 0 or less, or whose perspective picture has no height is empty: it
// shows nothing, contains nothing and maps every point to its corner,
// without dividing by zero. Every float-to-integer conversion saturates, so
// a far position is a far screen point.
//
// A plain value owned by whoever built it; copies share the payload (whose
// count changes atomically), so a view may be copied into messages and read
// on any task.

#include <cstdint>

#include "kernel/MercatorPoint.h"
#include "kernel/Rect.h"
#include "kernel/Ref.h"

class tPackageGraphics;
class tResourceID;
class tSerialize;

// What a frame's requester attaches to its view: every copy of the view, in
// every layer job of the frame, shares the one block. Renderers derive from
// it to keep per-frame buffers (the chart renderer's elevation samples).
class tViewPayload {
public:
  virtual ~tViewPayload() = default;
};

// 16-bit screen point, as the views hand out.
struct tScreenPoint {
  int16_t x = 0;
  int16_t y = 0;
  bool operator==(const tScreenPoint&) const = default;
};

// 32-bit screen point, for clipping and the perspective mappings.
struct tScreenPoint32 {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const tScreenPoint32&) const = default;
};

// Relative and absolute forms of a point about an origin: the easting first,
// wrapped by one circumference, then the northing. The NoWrap forms leave
// the easting unwrapped. Results outside the 32-bit range saturate.
void MakeRelative(tMercatorPoint& point, const tMercatorPoint& origin);
void MakeAbsolute(tMercatorPoint& point, const tMercatorPoint& origin);
void MakeRelativeNoWrap(tMercatorPoint& point, const tMercatorPoint& origin);
void MakeAbsoluteNoWrap(tMercatorPoint& point, const tMercatorPoint& origin);
// One step of the wrap: an easting beyond ±19970325 moves by one
// circumference towards the map.
int32_t WrapEasting(int64_t x);

// The sky and the ground of a perspective picture.
inline constexpr uint16_t kPerspectiveSky = 0x1DDE;
inline constexpr uint16_t kPerspectiveGround = 0x3E45;

struct tViewport {
public:
  // An unfilled view (inside a message before it is filled): zero sizes and
  // scales, no payload; it is empty.
  tViewport() = default;
  // packedSize: the canvas width in the low and its height in the high 16
  // bits. scaleDivisor divides groundMetresPerPixel (the plotter passes 1).
  tViewport(int32_t originY, int32_t originX, int32_t farY, int32_t farX, uint32_t packedSize,
            int16_t rotation, int32_t centreY, int32_t centreX, float scaleDivisor, bool perspectiveView,
            tShortPair perspectivePicture);

  // Nothing can be shown through the view (see the header).
  bool IsEmpty() const;

  // Point operations; none changes the view.
  void Rotate(tMercatorPoint& relative) const;
  void Unrotate(tMercatorPoint& relative) const;
  tScreenPoint RelativeToScreen(const tMercatorPoint& rotated) const;
  tMercatorPoint ScreenToRelative(tScreenPoint screen) const;
  tScreenPoint WorldToScreen(const tMercatorPoint& world) const;
  // packed: x in the low, y in the high 16 bits, both signed.
  tMercatorPoint ScreenToWorld(uint32_t packed) const;
  // True when the point lies within nearBounds (edges included); then its
  // screen point. False leaves screen untouched.
  bool ContainsPoint(const tMercatorPoint& world, tScreenPoint& screen) const;
  // The screen delta from a to b and a's screen point.
  void SegmentToScreen(const tMercatorPoint& a, const tMercatorPoint& b, tScreenPoint32& delta,
                       tScreenPoint32& start) const;
  // The squared pixel distance from the point (moved by offset and taken
  // into perspective) to screen; false when the point is outside
  // nearBounds or outside the perspective picture.
  bool SquaredScreenDistance(const tMercatorPoint& world, tScreenPoint offset, tScreenPoint screen,
                             int32_t& distance) const;
  // Replaces a point within -1999..1999 by its perspective image; false for
  // a point outside that range or outside the picture.
  bool ClampToPerspective(tScreenPoint32& point) const;

  // Rectangle operations (rectangles of relative or world coordinates).
  void RotateBounds(tMercatorRect& relative, bool backwards) const;
  bool IntersectsRect(const tMercatorRect& world) const;
  bool IntersectsRectWrapped(const tMercatorRect& world) const;
  bool ContainsRotationCentre(const tMercatorRect& world) const;

  // Segment clipping. Each answers whether anything of the segment is left.
  // Points of the first and the last three are (x, y) screen or relative
  // points cut in place.
  static bool ClipSegmentToRect(tScreenPoint32& p, tScreenPoint32& q, tScreenPoint32 limit);
  bool ClipRelativeSegment(int32_t y1, int32_t x1, int32_t y2, int32_t x2, tScreenPoint& out1,
                           tScreenPoint& out2) const;
  bool ClipWorldSegment(const tMercatorPoint& a, const tMercatorPoint& b, tScreenPoint& out1,
                        tScreenPoint& out2) const;
  // A segment that may cross the date line: its direct form, and the form
  // moved by one circumference (second visible false when there is none).
  void ClipWorldSegmentWrapped(const tMercatorPoint& a, const tMercatorPoint& b, bool& visible1,
                               tScreenPoint (&points1)[2], bool& visible2, tScreenPoint (&points2)[2]) const;
  bool ClipScreenSegment(tScreenPoint32& p, tScreenPoint32& q) const;
  bool ClipScreenSegmentExtended(tScreenPoint32& p, tScreenPoint32& q) const;
  // Relative points in (y, x) order.
  bool ClipRelativeSegmentYX(tMercatorPoint& p, tMercatorPoint& q) const;

  // Perspective: with `perspective` clear both leave the point and succeed.
  bool FlatToPerspective(tScreenPoint32& point) const;
  bool PerspectiveToFlat(tScreenPoint32& point) const;
  // Renders the flat picture of source (from sourceOffset) as the tilted
  // perspectiveSize picture on the interface's canvas (at targetOffset).
  // Reads only inside the source canvas (anything beyond it shows as
  // ground) and writes only inside the target canvas; both must be 16-bit.
  void DrawPerspective(tPackageGraphics& target, tScreenPoint32 targetOffset, tScreenPoint32 sourceOffset,
                       const tResourceID& source, bool smooth) const;

  // Stream form: corners, extent, screen size, rotation with its cosine and
  // sine, rotation centre, scales and nearBounds. viewBounds is worked out
  // again from the extent read; the perspective fields and the payload are
  // not part of it.
  void Write(tSerialize& stream) const;
  void Read(tSerialize& stream);

  tMercatorPoint origin;
  tMercatorPoint farCorner;
  tMercatorPoint extent;  // y: height, x: width, in metres
  tShortPair screenSize;  // width, height of the flat canvas
  int16_t rotationDegrees = 0;
  float rotationCos = 1.0f;
  float rotationSin = 0.0f;
  tMercatorPoint rotationCentre;  // relative to origin
  float pixelsPerMetreX = 0.0f;
  float pixelsPerMetreY = 0.0f;
  int32_t metresPerPixelX = 0;
  float groundMetresPerPixel = 0.0f;
  tMercatorRect viewBounds;  // relative, unrotated
  tMercatorRect nearBounds;  // the same for the screen grown by half its size
  uint8_t perspective = 0;
  tShortPair perspectiveSize;  // width, height of the perspective picture
  tRef<tViewPayload> payload;

private:
  // The perspective picture's base row count b, or 0 when the picture has
  // too few rows to be drawn.
  int32_t PerspectiveBase() const;
  void WorkOutViewBounds();
};
