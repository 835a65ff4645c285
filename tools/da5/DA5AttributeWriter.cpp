/*
 * Turns plain structs into the bytes of DA5 definitions and of the feature records that belong to
 * them. A definition opens its attributes with two flag words: the fields its records carry and
 * the fields it holds itself. Its records do not repeat that first word, so a record must be
 * written with the same spec or layout flags as its definition, or a reader would take the bytes
 * for other fields. Optional fields go out in ascending order of their flag bits. Geometry takes
 * one of two forms: point lists shaped by a layout in the definition, or step lists that carry
 * their own flags byte. No state is kept between calls; everything lives in the byte buffers
 * passed in or returned.
 */
#include "da5/DA5AttributeWriter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kLayoutMultiplier = 0x10;
constexpr int32_t kLayoutListByte = 0x40;
// Point attributes: name, single shape point; line attributes: name, points.
constexpr int32_t kPointName = 0x1;
constexpr int32_t kPointShapePoint = 0x10;
constexpr int32_t kLineName = 0x1;
constexpr int32_t kLinePoints = 0x20;

}  // namespace

// The layout's Flags word must be the same value later given to WritePointList as layoutFlags,
// since the lists do not store it. With a list byte the field word is 0x10 | 0x40 = 0x50 and one
// more byte follows the multiplier.
tDA5Bytes& WritePointLayout(tDA5Bytes& bytes, const tDA5Layout8& layout) {
  const int32_t fields = kLayoutMultiplier | (layout.WithListByte ? kLayoutListByte : 0);
  WriteAttributeWords(bytes, layout.Flags, fields);
  bytes.U16(layout.Multiplier);
  if (layout.WithListByte) bytes.U8(layout.ListByte);
  return bytes;
}

// Kind sits in the high four bits and Run in the low four. A Run of 15 or more puts 15 there as a
// marker and follows it with the full byte: Kind 2 with Run 20 gives 0x2F, 0x14, while Run 5 gives
// just 0x25. Run 15 itself also needs the second byte.
tDA5Bytes& WriteShapeRecord(tDA5Bytes& bytes, const tDA5ShapeRecord& record) {
  if (record.Run >= 15)
    bytes.U8(record.Kind << 4 | 15).U8(record.Run);
  else
    bytes.U8(record.Kind << 4 | record.Run);
  // The kind alone decides how many values follow, and no count is stored. Kinds outside 1 to 8
  // write none, so whatever their Values hold is dropped.
  int values = 0;
  if (record.Kind == 1 || record.Kind == 2 || record.Kind == 3 || record.Kind == 8) values = 4;
  if (record.Kind >= 4 && record.Kind <= 7) values = 2;
  for (int i = 0; i < values; ++i) bytes.CompactSigned(record.Values[i]);
  return bytes;
}

// Easting and Northing of later points must already be offsets when passed in, but Value is
// absolute for every point and is turned into a difference here. Without withCount the reader has
// to know the number of points some other way.
tDA5Bytes& WritePointList(tDA5Bytes& bytes, int32_t layoutFlags, const std::vector<tDA5StoredPoint>& points,
                          bool withCount) {
  if (withCount) bytes.Compact(static_cast<int32_t>(points.size()));
  int run = 0;
  double previous = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const tDA5StoredPoint& point = points[i];
    if (i == 0) {
      bytes.Point(point.Easting, point.Northing);
      if (layoutFlags & 0x2) bytes.F248(point.Value);
    } else {
      bytes.CompactInt16(point.Easting).CompactInt16(point.Northing);
      if (layoutFlags & 0x2) bytes.CompactF248(point.Value - previous);
    }
    // Kept even when flag 0x2 is off; with it on, Values 10, 12, 11 are written as 10, 2, -1.
    previous = point.Value;
    if (layoutFlags & 0x4) bytes.I8(point.SignedByte);
    if (layoutFlags & 0x8) bytes.U8(point.Byte);
    if (layoutFlags & 0x20) {
      // The first point writes its shape record, and that record's Run sets how many points on the
      // next one comes. With Run 3 at point 0, points 1 and 2 only count down and point 3 writes
      // its own record and restarts the count. A Run of 0 ends the records for the rest of the
      // list.
      bool write = i == 0;
      // The last point is left out of the countdown, so a Run that reaches it or goes past it
      // writes nothing there.
      if (i > 0 && i + 1 < points.size() && run != 0) write = --run == 0;
      if (write) {
        WriteShapeRecord(bytes, point.Shape);
        run = point.Shape.Run;
      }
    }
    if (layoutFlags & 0x40) bytes.U8(point.ListByte);
  }
  return bytes;
}

// The default layout flags of 0x1 give each point a position and nothing more, which is exactly
// what WritePointFeature writes after the name.
tDA5Definition MakePointDefinition(const std::string& name, uint16_t multiplier) {
  tDA5Definition definition;
  definition.Kind = 1;
  definition.Name = name;
  definition.SecondName = name + " points";
  definition.FirstScale = 100000;
  definition.SecondScale = 0;
  // The name is flagged only in the first word because it lives in the records; the shape point is
  // flagged in both, as the definition holds its layout and the records its coordinates.
  WriteAttributeWords(definition.Attributes, kPointName | kPointShapePoint, kPointShapePoint);
  tDA5Layout8 layout;
  layout.Multiplier = multiplier;
  WritePointLayout(definition.Attributes, layout);
  return definition;
}

tDA5Definition MakeLineDefinition(const std::string& name, const tDA5Layout8& layout) {
  tDA5Definition definition;
  definition.Kind = 2;
  definition.Name = name;
  definition.SecondName = name + " lines";
  definition.FirstScale = 100000;
  WriteAttributeWords(definition.Attributes, kLineName | kLinePoints, kLinePoints);
  WritePointLayout(definition.Attributes, layout);
  return definition;
}

tDA5Bytes WritePointFeature(const std::string& name, int32_t easting, int32_t northing) {
  tDA5Bytes bytes;
  bytes.ChartString(name).Point(easting, northing);
  return bytes;
}

// layoutFlags has to equal the Flags of the layout given to MakeLineDefinition. The count is
// always written, even for an empty list, which then has a count of zero and no points.
tDA5Bytes WriteLineFeature(const std::string& name, int32_t layoutFlags,
                           const std::vector<tDA5StoredPoint>& points) {
  tDA5Bytes bytes;
  bytes.ChartString(name);
  return WritePointList(bytes, layoutFlags, points, true);
}

// The body is filled first because the field word in front of it is known only once every option
// has been tested.
tDA5Bytes WritePointStyle(const tDA5PointStyle& style) {
  int32_t fields = 0;
  tDA5Bytes body;
  // Sets the flag and answers the test in one step, so a flag and its bytes cannot get out of
  // step. The calls below must stay in ascending bit order.
  const auto field = [&](int32_t bit, bool used) {
    if (used) fields |= bit;
    return used;
  };
  if (field(0x1, style.TextSize != 0)) body.U8(style.TextSize);
  if (field(0x4, style.TextFlags != 0)) body.U8(style.TextFlags);
  // Both colours depend on TextFlags, not on their own value, so colour 0 is still written for a
  // style that has text.
  if (field(0x8, style.TextFlags != 0)) body.U8(style.TextColour);
  if (field(0x10, style.TextFlags != 0)) body.U8(style.OutlineColour);
  if (field(0x20, style.UpsideDown)) body.U8(1);
  if (field(0x40, style.Anchor)) body.I16(style.AnchorDx).I16(style.AnchorDy);
  if (field(0x80, style.TextOffset)) body.I16(style.TextDx).I16(style.TextDy);
  // Tested against -1 rather than zero, because icon 0 is a valid number.
  if (field(0x100, style.Symbol >= 0)) body.U16(static_cast<uint32_t>(style.Symbol));
  if (field(0x200, style.Threshold >= 0)) body.U8(static_cast<uint32_t>(style.Threshold));
  if (field(0x400, style.AnchorInMetres)) body.Point(style.AnchorMetresX, style.AnchorMetresY);
  if (field(0x800, style.TextInMetres)) body.Point(style.TextMetresX, style.TextMetresY);
  if (field(0x2000, style.Boxed)) body.U8(style.BoxColour);
  if (field(0x4000, style.Boxed)) body.U8(style.FrameColour);
  tDA5Bytes header;
  // Four flags for what follows: the two scales, the pass, and the style object, which starts with
  // its own pair of words.
  WriteAttributeWords(header, 0, 0x1 | 0x2 | 0x4 | 0x8);
  header.F248(style.MaximumScale).F248(style.MinimumScale).U8(style.Pass);
  WriteAttributeWords(header, 0, fields);
  return header.Append(body);
}

tDA5Definition MakeStyledPointDefinition(const tDA5PointDefinitionSpec& spec) {
  tDA5Definition definition;
  definition.Kind = 1;
  definition.Name = spec.Name;
  definition.SecondName = spec.SecondName.empty() ? spec.Name + " points" : spec.SecondName;
  definition.FirstScale = spec.FirstScale;
  definition.SecondScale = spec.SecondScale;
  definition.Words[0] = spec.Layer;
  definition.Words[1] = spec.LowestLayer;
  definition.Bytes[0] = spec.PassLimit;
  constexpr int32_t kStyleList = 0x4;
  // The style list and the point layout are written even when RecordFields leaves out the point
  // list, so the second word does not depend on the spec.
  WriteAttributeWords(definition.Attributes, spec.RecordFields, kStyleList | kDA5PointList);
  definition.Attributes.Compact(static_cast<int32_t>(spec.Styles.size()));
  for (const tDA5PointStyle& style : spec.Styles) definition.Attributes.Append(WritePointStyle(style));
  tDA5Layout8 layout;
  layout.Flags = spec.LayoutFlags;
  layout.Multiplier = spec.Multiplier;
  WritePointLayout(definition.Attributes, layout);
  return definition;
}

// Takes the spec only for its RecordFields and LayoutFlags; pass the one the definition was made
// from. Record members whose flag is not set are ignored without notice.
tDA5Bytes WritePointRecord(const tDA5PointDefinitionSpec& spec, const tDA5PointRecord& record) {
  tDA5Bytes bytes;
  const int32_t fields = spec.RecordFields;
  if (fields & kDA5PointName) bytes.ChartString(record.Name);
  if (fields & kDA5PointSymbol) bytes.Compact(record.Symbol);
  if (fields & kDA5PointList) WritePointList(bytes, spec.LayoutFlags, record.Points, true);
  if (fields & kDA5PointAddress) bytes.Compact(record.AddressEntry);
  // These five fields share one flag and go together. The phone needs more than 32 bits:
  // 9999999999 takes 34, hence the 40-bit field.
  if (fields & kDA5PointPlaceTexts)
    bytes.Compact(record.LongName)
        .Bit40(uint64_t(record.Phone))
        .Compact(record.Street)
        .CompactSigned(record.House)
        .Compact(record.SecondName);
  if (fields & kDA5PointNameReference) bytes.Compact(record.NameReference);
  if (fields & kDA5PointTideStation) bytes.Compact(record.Station);
  // Tide and current stations share the one Station member; a spec with both flags writes the same
  // number twice.
  if (fields & kDA5PointCurrentStation) bytes.Compact(record.Station);
  if (fields & kDA5PointDepth) bytes.Double(record.Depth);
  return bytes;
}

// No attribute words are written for this kind; what is not set here stays at the defaults of
// tDA5Definition.
tDA5Definition MakeNestedTileDefinition() {
  tDA5Definition definition;
  definition.Kind = 4;
  definition.Name = "Nested tiles";
  definition.FirstScale = 1e6;
  return definition;
}

tDA5Definition MakeAreaDefinition(const std::string& name, uint16_t layer, uint16_t multiplier) {
  tDA5Definition definition;
  definition.Kind = 3;
  definition.Name = name;
  definition.SecondName = name + " areas";
  definition.FirstScale = 1e6;
  definition.Words[0] = layer;
  definition.Bytes[0] = 1;
  constexpr int32_t kAreaName = 0x1, kAreaRings = 0x4;
  WriteAttributeWords(definition.Attributes, kAreaName | kAreaRings, kAreaRings);
  tDA5Layout8 layout;
  layout.Multiplier = multiplier;
  WritePointLayout(definition.Attributes, layout);
  return definition;
}

// The fixed 0x1 matches the default layout flags that MakeAreaDefinition stores; change one and
// the other must follow.
tDA5Bytes WriteAreaFeature(const std::string& name, const std::vector<std::vector<tDA5StoredPoint>>& rings) {
  tDA5Bytes bytes;
  bytes.ChartString(name).Compact(static_cast<int32_t>(rings.size()));
  for (const std::vector<tDA5StoredPoint>& ring : rings) WritePointList(bytes, 0x1, ring, true);
  return bytes;
}

// --- Lines and areas with styles ---------------------------------------------

tDA5Bytes WriteLineStyleObject(const tDA5LineStyle& style) {
  // Fields present in every style, 0x9F together. A dashed style adds 0x160, which makes 0x1FF.
  int32_t fields = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x80;
  tDA5Bytes body;
  body.U8(style.WidthMode).U16(style.Width).U16(style.MinimumWidth).U16(style.Casing).U8(style.Colour);
  if (style.Dashed) {
    fields |= 0x20 | 0x40 | 0x100;
    body.U32(style.DashPattern).U8(style.DashLength);
  }
  // The line kind's bit, 0x80, lies between the dash length (0x40) and the dash colour (0x100),
  // which is why Dashed is tested twice instead of writing the dash fields together.
  body.U8(style.LineKind);
  if (style.Dashed) body.U8(style.DashColour);
  if (style.ShapeScale != 0) {
    fields |= 0x200;
    body.I32(style.ShapeScale);
  }
  tDA5Bytes bytes;
  WriteAttributeWords(bytes, 0, fields);
  return bytes.Append(body);
}

tDA5Bytes WriteLineStyle(const tDA5LineStyle& style) {
  tDA5Bytes header;
  WriteAttributeWords(header, 0, 0x1 | 0x2 | 0x4 | 0x8);
  header.F248(style.MaximumScale).F248(style.MinimumScale).U8(style.Pass);
  return header.Append(WriteLineStyleObject(style));
}

// Bit 0 of Flags picks the form of every step. Without it a step is one byte when both parts lie
// in -8 to 7, dx in the low half and dy in the high half: (3, -2) becomes 0xE3. Steps must fit an
// int16, which StepsAlong ensures.
tDA5Bytes& WriteSteps(tDA5Bytes& bytes, const tDA5Steps& steps) {
  bytes.U8(steps.Flags).I32(steps.FirstEasting).I32(steps.FirstNorthing);
  bytes.Compact(static_cast<int32_t>(steps.Steps.size()));
  for (const auto& [dx, dy] : steps.Steps) {
    if (steps.Flags & 0x1) {
      bytes.CompactInt16(dx).CompactInt16(dy);
    } else if (dx >= -8 && dx <= 7 && dy >= -8 && dy <= 7 && !(dx == -8 && dy == -8)) {
      bytes.U8(static_cast<uint32_t>((dx & 0x0F) | (dy & 0x0F) << 4));
    } else {
      // 0x88 marks a long step of five bytes. The short form of (-8, -8) would be that same byte,
      // so the test above sends that step here too.
      bytes.U8(0x88).I16(dx).I16(dy);
    }
  }
  return bytes;
}

// Each point is rounded on its own and the steps are differences of grid positions, so rounding
// errors do not add up: with step 10, eastings 0, 14, 28 fall on 0, 1, 3 and give steps 1 and 2.
// The first point is stored in metres, the steps in grid units. step must not be zero. No points
// give a zero start and no steps.
tDA5Steps StepsAlong(const std::vector<std::pair<double, double>>& points, int32_t step, bool wide) {
  tDA5Steps steps;
  steps.Flags = wide ? 0x1 : 0;
  if (points.empty()) return steps;
  const auto grid = [step](double v) { return int32_t(std::lround(v / step)); };
  int32_t x = grid(points[0].first), y = grid(points[0].second);
  steps.FirstEasting = x * step;
  steps.FirstNorthing = y * step;
  for (size_t i = 1; i < points.size(); ++i) {
    const int32_t nx = grid(points[i].first), ny = grid(points[i].second);
    // Long moves are cut so that each step fits an int16.
    while (nx != x || ny != y) {
      const int32_t dx = std::clamp(nx - x, -30000, 30000), dy = std::clamp(ny - y, -30000, 30000);
      steps.Steps.emplace_back(dx, dy);
      x += dx, y += dy;
    }
  }
  return steps;
}

tDA5Definition MakeStyledLineDefinition(const tDA5LineDefinitionSpec& spec) {
  tDA5Definition definition;
  definition.Kind = 2;
  definition.Name = spec.Name;
  definition.SecondName = spec.Name + " lines";
  definition.FirstScale = spec.FirstScale;
  definition.SecondScale = spec.SecondScale;
  definition.Words[0] = spec.Layer;
  definition.Words[1] = spec.LowestLayer;
  definition.Bytes[0] = spec.PassLimit;
  definition.Bytes[2] = spec.Flags;
  constexpr int32_t kStyleList = 0x10, kSources = 0x800;
  // No point layout is written, unlike in MakeLineDefinition: the records hold steps, whose own
  // flags byte describes them.
  WriteAttributeWords(definition.Attributes, spec.RecordFields, kStyleList | kSources);
  definition.Attributes.Compact(static_cast<int32_t>(spec.Styles.size()));
  for (const tDA5LineStyle& style : spec.Styles) definition.Attributes.Append(WriteLineStyle(style));
  definition.Attributes.Compact(static_cast<int32_t>(spec.ShieldSources.size()));
  for (int16_t source : spec.ShieldSources) definition.Attributes.Compact(source);
  // The compact readers ask for the long form's four bytes before they
  // take a short one: the list must not end the definition.
  definition.Attributes.U32(0);
  return definition;
}

tDA5Bytes WriteLineRecord(const tDA5LineDefinitionSpec& spec, const tDA5LineRecord& record) {
  tDA5Bytes bytes;
  const int32_t fields = spec.RecordFields;
  if (fields & kDA5LineName) bytes.ChartString(record.Name);
  if (fields & kDA5LineStreet) bytes.Compact(record.Street);
  if (fields & kDA5LineNames) {
    bytes.Compact(static_cast<int32_t>(record.Names.size()));
    for (int32_t n : record.Names) bytes.Compact(n);
  }
  if (fields & kDA5LineValue) bytes.Double(record.Value);
  if (fields & kDA5LineNumbers) bytes.Compact(record.Numbers[0]).Compact(record.Numbers[1]);
  // The steps close every record and have no flag in RecordFields, so they are written even when
  // there are none.
  return WriteSteps(bytes, record.Steps);
}

// DepthRange decides which writer the records need: WriteDepthAreaRecord when it is set,
// WriteAreaRecord when it is not.
tDA5Definition MakeStyledAreaDefinition(const tDA5AreaDefinitionSpec& spec) {
  tDA5Definition definition;
  definition.Kind = 3;
  definition.Name = spec.Name;
  definition.SecondName = spec.Name + " areas";
  definition.FirstScale = spec.FirstScale;
  definition.SecondScale = spec.SecondScale;
  definition.Words[0] = spec.Layer;
  definition.Words[1] = spec.LowestLayer;
  definition.Bytes[0] = spec.PassLimit;
  definition.Bytes[2] = spec.Flags;
  constexpr int32_t kAreaName = 0x1, kAreaStyles = 0x2, kAreaValue = 0x8, kAreaSecondValue = 0x100;
  WriteAttributeWords(definition.Attributes,
                      kAreaName | (spec.DepthRange ? kAreaValue | kAreaSecondValue : 0), kAreaStyles);
  definition.Attributes.Compact(static_cast<int32_t>(spec.Styles.size()));
  for (const tDA5AreaStyle& style : spec.Styles) {
    tDA5Bytes header;
    WriteAttributeWords(header, 0, 0x1 | 0x2 | 0x4 | 0x8);
    header.F248(style.MaximumScale).F248(style.MinimumScale).U8(style.Pass);
    // The fill colour is always written, including 255 for no fill.
    int32_t fields = 0x1;
    tDA5Bytes body;
    body.U8(style.FillColour);
    if (style.Outlined) {
      fields |= 0x2;
      // The outline is nested without a scale band of its own; it shares the band and pass of the
      // area style around it.
      body.Append(WriteLineStyleObject(style.Outline));
    }
    if (style.Pattern >= 0) {
      fields |= 0x4;
      body.Compact(style.Pattern);
    }
    WriteAttributeWords(header, 0, fields);
    definition.Attributes.Append(header.Append(body));
  }
  return definition;
}

tDA5Bytes WriteAreaRecord(const std::string& name, const std::vector<tDA5Steps>& rings) {
  tDA5Bytes bytes;
  bytes.ChartString(name).Compact(static_cast<int32_t>(rings.size()));
  for (const tDA5Steps& ring : rings) WriteSteps(bytes, ring);
  return bytes;
}

// The two depths stand between the name and the rings because their flags, 0x8 and 0x100, are set
// in the definition's first word. Both are always written, so shallow and deep need real values.
tDA5Bytes WriteDepthAreaRecord(const std::string& name, double shallow, double deep,
                               const std::vector<tDA5Steps>& rings) {
  tDA5Bytes bytes;
  // The byte the second value brings follows it.
  bytes.ChartString(name).Double(shallow).Double(deep).U8(0).Compact(static_cast<int32_t>(rings.size()));
  for (const tDA5Steps& ring : rings) WriteSteps(bytes, ring);
  return bytes;
}

// --- Placed raster tiles -------------------------------------------------------

namespace {
// 0x20 is absent here because the definition holds that field once for all of its tiles.
constexpr int32_t kPlacedTileFields =
    0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x40 | 0x80 | 0x100 | 0x200 | 0x800 | 0x1000;
}  // namespace

tDA5Definition MakePlacedRasterDefinition(const std::string& name, double firstScale, double secondScale,
                                          uint16_t layer) {
  tDA5Definition definition;
  definition.Kind = 6;
  definition.Name = name;
  definition.FirstScale = firstScale;
  definition.SecondScale = secondScale;
  definition.Words[0] = layer;
  definition.Bytes[0] = 2;
  constexpr int32_t kScaleField = 0x20;
  WriteAttributeWords(definition.Attributes, kPlacedTileFields, kScaleField);
  // The same scale goes in twice: as FirstScale above and as the attribute field announced by
  // kScaleField.
  definition.Attributes.Double(firstScale);
  return definition;
}

// The order of the fields is fixed, and High comes well before Low. High is stored as a whole
// number and loses any fraction, while Low stays a double. Pixels are copied as they are, so they
// must already be in the form Compression names.
tDA5Bytes WritePlacedRasterTile(const tDA5PlacedTile& tile) {
  tDA5Bytes bytes;
  bytes.U32(tile.RasterType).U32(tile.Compression).U32(uint32_t(tile.High)).I16(tile.Width).I16(tile.Height);
  bytes.Double(tile.Low).Double(tile.West).Double(tile.South).Double(tile.East).Double(tile.North);
  bytes.U32(uint32_t(tile.Pixels.size()));
  bytes.Data.insert(bytes.Data.end(), tile.Pixels.begin(), tile.Pixels.end());
  // The length is written even for an empty mask, as a zero, so the record keeps its form.
  bytes.U32(uint32_t(tile.Mask.size()));
  bytes.Data.insert(bytes.Data.end(), tile.Mask.begin(), tile.Mask.end());
  return bytes;
}
