/*
 * Checks how attribute records of chart features are decoded, by writing bytes with the test
 * writers and reading them back through ReadFeatureAttributes or ReadShapePointList. An object is
 * read twice: first its definition, which brings the flags words, then a feature record, into a
 * copy or the same object, which relies on the flags kept there. Tests that need no definition set
 * Flags by hand together with kReadBit to reach that second state. Left() is compared with the
 * expected rest, because a field read in the wrong form or order shows up as bytes left over.
 */
#include <gtest/gtest.h>

#include <vector>

#include "da5/DA5AttributeWriter.h"
#include "da5/DA5Bytes.h"
#include "database/da5/AreaAttributes.h"
#include "database/da5/DA5TestSupport.h"
#include "database/da5/FeatureAttributes.h"
#include "database/da5/LineAttributes.h"
#include "database/da5/PointAttributes.h"
#include "database/da5/RasterAttributes.h"
#include "database/da5/ShapePoints.h"

namespace {

// A line definition: its features carry a name, styles and points; the
// definition itself holds one style header and the point layout.
tDA5Bytes LineDefinitionBytes(uint16_t multiplier) {
  tDA5Bytes bytes;
  // The first word lists the fields a feature has, the second those whose values stand in the
  // definition too. Here both hold 0x1 for the name, 0x10 for the styles and 0x20 for the points,
  // and the fields must be written in that order.
  WriteAttributeWords(bytes, 0x1 | 0x10 | 0x20, 0x1 | 0x10 | 0x20);
  bytes.ChartString("Depth contour").Compact(1);
  // The style header: scale, then a line style with a width.
  WriteAttributeWords(bytes, 0x1 | 0x8, 0x1 | 0x8).F248(2.5);
  WriteAttributeWords(bytes, 0x2, 0x2).U16(3);
  tDA5Layout8 layout;
  layout.Multiplier = multiplier;
  return WritePointLayout(bytes, layout);
}

TEST(Attributes, ADefinitionKeepsItsFlagsAndItsFeaturesReadIntoCopies) {
  tLineAttributes definition;
  tRecordStream defStream(LineDefinitionBytes(10), 12);
  ReadFeatureAttributes(defStream.Stream(), definition);
  EXPECT_EQ(defStream.Left(), 0);
  EXPECT_TRUE(definition.IsRead());
  EXPECT_EQ(definition.Flags & 0xFF, 0x31);
  EXPECT_EQ(definition.FlagsRead, 0x31);
  ASSERT_EQ(definition.Styles.Count, 1);
  EXPECT_FLOAT_EQ(definition.Styles.Elements[0].FirstScale, 2.5f);
  EXPECT_EQ(definition.Styles.Elements[0].Style.Width, 3);
  EXPECT_TRUE(definition.Points.HasLayout());
  EXPECT_EQ(definition.Points.Count, 0) << "the definition reads the layout, no points";
  EXPECT_EQ(definition.Points.Template.Multiplier, 10);

  // The feature record carries no words: its fields follow the definition's
  // flags word, nested styles with their own words.
  tDA5Bytes feature;
  feature.ChartString("10 m").Compact(1);
  WriteAttributeWords(feature, 0x1, 0x1).F248(7);
  WritePointList(feature, 0x1, {{100, 200}, {1, -2}, {3, 0}}, true);
  // The copy has to be taken before the read: it brings the flags, the point layout and the
  // multiplier that the feature record itself does not repeat.
  tLineAttributes copy = definition;
  tRecordStream featureStream(feature, 12);
  ReadFeatureAttributes(featureStream.Stream(), copy);
  EXPECT_EQ(featureStream.Left(), 0);
  EXPECT_TRUE(copy.Name.Equals(tString("10 m")));
  ASSERT_EQ(copy.Points.Count, 3);
  std::vector<tMercatorPoint> positions(3);
  copy.Points.MapPositions(positions.data());
  // Coordinates come out swapped and are steps from the point before, scaled by 10: (100, 200)
  // gives (2000, 1000), the step (1, -2) gives 198 * 10 and 101 * 10, and (3, 0) keeps 1980 and
  // adds 30.
  EXPECT_EQ(positions[0], (tMercatorPoint{2000, 1000}));
  EXPECT_EQ(positions[1], (tMercatorPoint{1980, 1010}));
  EXPECT_EQ(positions[2], (tMercatorPoint{1980, 1040}));
  EXPECT_FLOAT_EQ(copy.Styles.Elements[0].FirstScale, 7.0f);

  // The definition's arrays are as they were read.
  EXPECT_TRUE(definition.Name.Equals(tString("Depth contour")));
  EXPECT_FLOAT_EQ(definition.Styles.Elements[0].FirstScale, 2.5f);
  EXPECT_EQ(definition.Points.Count, 0);
  EXPECT_NE(copy.Styles.Elements.Get(), definition.Styles.Elements.Get());
}

TEST(Attributes, LineValuesAndFlagsFollowTheVersion) {
  struct tCase {
    int32_t Version;
    int32_t Flags;
    tDA5Bytes Bytes;
    double Value;
    int32_t TwoValues0, SingleValue;
  };
  std::vector<tCase> cases;
  cases.push_back({11, 0x8, tDA5Bytes().Fixed88(10.5), 10.5, 0, 0});
  cases.push_back({12, 0x8, tDA5Bytes().Double(10.25), 10.25, 0, 0});
  // Bit 0x80 reads two values and skips 0x40 although it is set.
  cases.push_back({12, 0x80 | 0x40, tDA5Bytes().Compact(5).Compact(6), 0, 5, 0});
  cases.push_back({12, 0x40, tDA5Bytes().Compact(9), 0, 0, 9});
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Flags);
    tLineAttributes line;
    line.Flags = c.Flags | tFeatureAttributes::kReadBit;
    tRecordStream stream(c.Bytes, c.Version);
    ReadFeatureAttributes(stream.Stream(), line);
    EXPECT_EQ(stream.Left(), 0);
    EXPECT_DOUBLE_EQ(line.Value, c.Value);
    EXPECT_EQ(line.TwoValues[0], c.TwoValues0);
    EXPECT_EQ(line.SingleValue, c.SingleValue);
  }
}

TEST(Attributes, ALineRecordSetsTheMultiplierOfItsPoints) {
  tLineAttributes line;
  tRecordStream defStream(LineDefinitionBytes(10), 12);
  ReadFeatureAttributes(defStream.Stream(), line);
  line.Flags = 0x20 | 0x400 | tFeatureAttributes::kReadBit;
  tDA5Bytes feature;
  WritePointList(feature, 0x1, {{5, 6}}, true).U16(20);
  tRecordStream stream(feature, 12);
  ReadFeatureAttributes(stream.Stream(), line);
  tMercatorPoint position;
  line.Points.MapPositions(&position);
  // The multiplier stands behind the points in the record and still applies to them: 6 * 20 and 5
  // * 20. The definition's 10 would give (60, 50).
  EXPECT_EQ(position, (tMercatorPoint{120, 100}));
}

TEST(Attributes, ShapeRecordsCoverTheirRuns) {
  struct tCase {
    // Run written with the first shape: 1 ends it before point 1, so a second record follows,
    // while 0 and 2 leave no further record to read for the three points.
    uint8_t FirstRun;
    int Records;
  } cases[] = {{1, 2}, {0, 1}, {2, 1}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.FirstRun);
    std::vector<tDA5StoredPoint> points(3);
    points[0].Shape = {4, c.FirstRun, {7, -8}};
    points[1].Shape = {1, 0, {1, 2, 3, -4}};
    points[2].Shape = {5, 0, {9, 9}};  // the last point never starts one
    tDA5Bytes bytes;
    WritePointList(bytes, 0x21, points, true);
    tShapePointList list;
    tRecordStream stream(bytes, 12);
    ReadShapePointList(stream.Stream(), 0x21, list, true);
    EXPECT_EQ(stream.Left(), 0);
    ASSERT_EQ(list.Count, 3);
    EXPECT_EQ(list.ShapeAt(0)->Kind, 4);
    EXPECT_EQ(list.ShapeAt(0)->Pair[1], -8);
    // A shape is kept at the point that starts its run. For a later point of the run ShapeAt still
    // returns an entry, but with kind 0.
    EXPECT_EQ(list.ShapeAt(1)->Kind, c.Records == 2 ? 1 : 0);
    if (c.Records == 2) {
      EXPECT_EQ(list.ShapeAt(1)->Quad[3], -4);
    }
    EXPECT_EQ(list.ShapeAt(2)->Kind, 0);
  }
  // A hand-made list: run 15 and above takes a second byte.
  tDA5Bytes bytes;
  // The low four bits of 0x3F are 15, which sends the reader to the next byte for the run, 40. In
  // the four bytes after it 0x03 gives 1 and 0x09 gives 4, half the byte with the lowest bit
  // dropped.
  bytes.Compact(1).Point(1, 2).U8(0x3F).U8(40).U8(0x03).U8(0x05).U8(0x07).U8(0x09);
  tShapePointList list;
  tRecordStream stream(bytes, 12);
  ReadShapePointList(stream.Stream(), 0x21, list, true);
  EXPECT_EQ(stream.Left(), 0);
  EXPECT_EQ(list.ShapeAt(0)->Run, 40);
  EXPECT_EQ(list.ShapeAt(0)->Quad[0], 1);
  EXPECT_EQ(list.ShapeAt(0)->Quad[3], 4);
}

TEST(Attributes, PointListValuesAccumulateAndHugeCountsReadNothing) {
  tDA5Bytes bytes;
  WritePointList(bytes, 0x1 | 0x2 | 0x8, {{0, 0, 1.5, 0, 7}, {1, 1, 2.0, 0, 8}}, true);
  tShapePointList list;
  tRecordStream stream(bytes, 12);
  ReadShapePointList(stream.Stream(), 0x1 | 0x2 | 0x8, list, true);
  // The value comes back as given for its point, 2.0 and not 1.5 + 2.0, unlike the coordinates,
  // which are given as steps.
  EXPECT_DOUBLE_EQ(list.GetOptionalDouble(1), 2.0);
  EXPECT_EQ(list.GetOptionalByte(1), 8);
  EXPECT_EQ(list.GetOptionalByte(5), 0);
  tDA5Bytes huge;
  // The count claims a million points with bytes for one. The list still holds two points from the
  // read before, so a refused count must also empty it.
  huge.Compact(1000000).Point(1, 2);
  tRecordStream hugeStream(huge, 12);
  ReadShapePointList(hugeStream.Stream(), 0x1, list, true);
  EXPECT_EQ(list.Count, 0);
  EXPECT_TRUE(list.Positions.IsEmpty());
}

TEST(Attributes, AreaRingsByLevel) {
  tDA5Bytes definition;
  // Rings (0x4) are the one field named in the second word, so the definition holds their point
  // layout alone; the number (0x10) and the byte (0x20) wait for the feature.
  WriteAttributeWords(definition, 0x4 | 0x10 | 0x20, 0x4);
  tDA5Layout8 layout;
  layout.Multiplier = 2;
  WritePointLayout(definition, layout);
  tAreaAttributes area;
  tRecordStream defStream(definition, 11);
  ReadFeatureAttributes(defStream.Stream(), area);
  EXPECT_EQ(defStream.Left(), 0) << "only the layout";
  EXPECT_EQ(area.Rings.Count, 0);

  tDA5Bytes feature;
  feature.Compact(2);
  WritePointList(feature, 0x1, {{1, 1}, {1, 0}}, true);
  WritePointList(feature, 0x1, {{5, 5}}, true);
  feature.Compact(77).U8(9);  // number, then the byte of bit 0x20
  tAreaAttributes copy = area;
  tRecordStream stream(feature, 11);
  ReadFeatureAttributes(stream.Stream(), copy);
  EXPECT_EQ(stream.Left(), 0);
  ASSERT_EQ(copy.Rings.Count, 2);
  EXPECT_EQ(copy.Rings.Elements[0].Count, 2);
  EXPECT_EQ(copy.Rings.Elements[1].Template.Multiplier, 2);
  EXPECT_EQ(copy.Number, 77);
  EXPECT_EQ(copy.Byte, 9);

  // Bit 0x100: a double, then the byte; bit 0x8 by version.
  struct tCase {
    int32_t Version;
    int32_t Flags;
    tDA5Bytes Bytes;
  };
  std::vector<tCase> cases;
  cases.push_back({12, 0x120, tDA5Bytes().Double(4.5).U8(3)});
  cases.push_back({11, 0x8, tDA5Bytes().Fixed88(2.5)});
  cases.push_back({12, 0x8, tDA5Bytes().Double(2.5)});
  for (const tCase& c : cases) {
    tAreaAttributes one;
    one.Flags = c.Flags | tFeatureAttributes::kReadBit;
    tRecordStream s(c.Bytes, c.Version);
    ReadFeatureAttributes(s.Stream(), one);
    // The values are not compared here. The length read tells the forms apart: a Double taken for
    // a Fixed88 would leave bytes behind.
    EXPECT_EQ(s.Left(), 0) << c.Flags << " v" << c.Version;
  }
}

TEST(Attributes, IconsReadIntoAReadObjectNameTheCurrentLibrary) {
  tDA5Bytes definition;
  WriteAttributeWords(definition, 0x4, 0x4).Compact(5);
  tAreaStyleAttributes style;
  EXPECT_EQ(style.FillColour, 255);
  EXPECT_EQ(style.Outline.SecondColour, 255);
  tRecordStream defStream(definition, 12);
  ReadFeatureAttributes(defStream.Stream(), style);
  EXPECT_EQ(style.FillPattern, 5);
  tRecordStream featureStream(tDA5Bytes().Compact(5), 12);
  // This second read into the same object is a feature read, since the first one marked it as
  // read. The icon then gets 0x8000 added: 5 becomes 0x8005, as 12 becomes 0x800C below.
  ReadFeatureAttributes(featureStream.Stream(), style);
  EXPECT_EQ(style.FillPattern, 0x8005);

  tPointAttributes point;
  point.Flags = 0x2 | tFeatureAttributes::kReadBit;
  tRecordStream pointStream(tDA5Bytes().Compact(12), 12);
  ReadFeatureAttributes(pointStream.Stream(), point);
  EXPECT_EQ(point.SymbolIcon, 0x800C);
}

TEST(Attributes, GridAndPixelSizesOutsideTheirBuffersAreSkipped) {
  struct tCase {
    const char* What;
    uint32_t Size;
    int32_t KeptSize;
    bool Data;
    int32_t Left;  // bytes not consumed
  } cases[] = {
      {"fits", 12, 12, true, 0},
      {"larger than the buffer", 20, 0, false, 0},
      {"0x80000 or more", 0x80000, 0x80000, false, 20},
      {"zero", 0, 0, false, 20},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    tDA5Bytes bytes;
    bytes.I16(2).I16(2).U32(c.Size);  // a 2 x 2 grid: a buffer of 2 x 3 x 2 bytes
    // Sizes that stop the read get 20 bytes behind them, so that Left shows the reader did not
    // touch them; a size of 20 is skipped instead and leaves nothing.
    const uint32_t body = c.Size < 0x80000 && c.Size > 0 ? c.Size : 20;
    for (uint32_t i = 0; i < body; ++i) bytes.U8(i);
    t3DAttributes grid;
    grid.Flags = 0x800 | 0x80 | tFeatureAttributes::kReadBit;
    tRecordStream stream(bytes, 12);
    ReadFeatureAttributes(stream.Stream(), grid);
    EXPECT_EQ(grid.FirstGrid.Size, c.KeptSize);
    EXPECT_EQ(!grid.FirstGrid.Bytes.IsEmpty(), c.Data);
    EXPECT_EQ(stream.Left(), c.Left);
  }
  // Without positive dimensions no buffer can be had: the read stops there.
  tDA5Bytes flat;
  // Three sizes of four bytes follow the dimensions. Just the first is read, which leaves 8,
  // although 0x100 asks for a further field.
  flat.I16(0).I16(5).U32(4).U32(0).U32(0);
  t3DAttributes grid;
  grid.Flags = 0x800 | 0x80 | 0x100 | tFeatureAttributes::kReadBit;
  tRecordStream stream(flat, 12);
  ReadFeatureAttributes(stream.Stream(), grid);
  EXPECT_TRUE(grid.FirstGrid.Bytes.IsEmpty());
  EXPECT_EQ(stream.Left(), 8);
}

TEST(Attributes, SidesPastTheDecoderSizeNoBuffer) {
  // A few bytes may declare any side: a side the decoder refuses sizes no
  // buffer, and the read stops at the field as for a buffer not to be had.
  struct tCase {
    // The limit is 512 for each side, not for the area: 32767 x 1 has far fewer pixels than 512 x
    // 512 and is refused all the same.
    int16_t Width, Height;
    bool Kept;
  } cases[] = {{512, 512, true}, {513, 2, false}, {2, 513, false}, {4000, 4000, false}, {32767, 1, false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    tDA5Bytes bytes;
    bytes.I16(c.Width).I16(c.Height).U32(16);
    for (uint8_t i = 0; i < 16; ++i) bytes.U8(i);
    const int32_t leftWhenStopped = 16;  // the size is read, its bytes are not

    tRasterAttributes tile;
    tile.Flags = 0x8 | tRasterAttributes::kCompressedPixels | tFeatureAttributes::kReadBit;
    tRecordStream tileStream(bytes, 12);
    ReadFeatureAttributes(tileStream.Stream(), tile);
    EXPECT_EQ(!tile.Compressed.Bytes.IsEmpty(), c.Kept);
    // Two bytes for each pixel, with one side lengthened by one, as in the 2 x 3 x 2 bytes of a 2
    // x 2 grid; 512 * 513 * 2 is 525312.
    EXPECT_EQ(tile.Compressed.Capacity, c.Kept ? 512 * 513 * 2 : 0);
    EXPECT_EQ(tileStream.Left(), c.Kept ? 0 : leftWhenStopped);

    t3DAttributes grid;
    grid.Flags = 0x800 | 0x80 | tFeatureAttributes::kReadBit;
    tRecordStream gridStream(bytes, 12);
    ReadFeatureAttributes(gridStream.Stream(), grid);
    EXPECT_EQ(!grid.FirstGrid.Bytes.IsEmpty(), c.Kept);
    EXPECT_EQ(grid.FirstGrid.Capacity, c.Kept ? 512 * 513 * 2 : 0);
    EXPECT_EQ(gridStream.Left(), c.Kept ? 0 : leftWhenStopped);
  }
}

TEST(Attributes, RasterValuesByVersionAndMaskRunLimits) {
  tDA5Bytes v11;
  for (uint32_t v = 1; v <= 6; ++v) v11.U32(v * 1000);
  tRasterAttributes raster;
  // 0x3F0 sets six bits, one for each of the six words; Scale takes the second and Values[3] the
  // last. In version 11 they are whole 32-bit numbers.
  raster.Flags = 0x3F0 | tFeatureAttributes::kReadBit;
  tRecordStream stream(v11, 11);
  ReadFeatureAttributes(stream.Stream(), raster);
  EXPECT_EQ(stream.Left(), 0);
  EXPECT_DOUBLE_EQ(raster.Scale, 2000);
  EXPECT_DOUBLE_EQ(raster.Values[3], 6000);

  // Ten bytes are the least a mask run block may have: with 9 the buffer stays empty, with 10 it
  // is filled.
  for (uint32_t size : {9u, 10u}) {
    tDA5Bytes bytes;
    bytes.U32(size);
    for (uint32_t i = 0; i < size; ++i) bytes.U8(i);
    tRasterAttributes tile;
    tile.Flags = 0x1000 | tFeatureAttributes::kReadBit;
    tRecordStream s(bytes, 12);
    ReadFeatureAttributes(s.Stream(), tile);
    EXPECT_EQ(tile.MaskRuns.Bytes.IsEmpty(), size < 10) << size;
  }
}

TEST(Attributes, ValueLabelsFollowVersionUnitAndDepthUnit) {
  struct tCase {
    int32_t Version;
    int32_t Flags;
    uint8_t Unit;
    int32_t DepthUnit;
    const char* Label;
  } cases[] = {
      {11, 0, 0, 2, "33"},   {12, 0, 0, 1, "   5.5"},   {12, 0, 0, 2, "  10.0"}, {12, 0, 0, 0, "33"},
      {12, 0, 0, -1, "10%"}, {12, 0x2000, 1, 2, "10%"}, {12, 0x2000, 2, 2, ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Label);
    tLineAttributes line;
    line.Version = c.Version;
    line.Flags = c.Flags;
    line.ValueUnit = c.Unit;
    // The value is 10 throughout. Version 11 gives 33 even for depth unit 2, where version 12
    // gives 10.0 padded to six characters. With 0x2000 the line's own ValueUnit decides instead of
    // the depth unit passed in: unit 1 gives 10%, unit 2 an empty label.
    line.Value = 10;
    tString label = line.GetLabelText(c.DepthUnit);
    EXPECT_TRUE(label.Equals(tString(c.Label))) << label.ToUtf8().Get();
  }
}

}  // namespace
