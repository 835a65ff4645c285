#pragma once
// Point features: the point style, its style header, and the point
// attribute record with its single shape point, details and label.
//
// Thread ownership: see FeatureAttributes.h.

#include <cstdint>

#include "database/da5/CountedArrays.h"
#include "database/da5/FeatureAttributes.h"
#include "database/da5/LineAttributes.h"
#include "database/da5/ShapePoints.h"
#include "kernel/MercatorPoint.h"
#include "kernel/String.h"

class tSerialize;

class tPointStyleAttributes : public tFeatureAttributes {
public:
  void Read(tSerialize& stream, int32_t flags) override;

  uint8_t Value1 = 0;
  uint16_t Value2 = 0;
  uint8_t Bytes[4] = {};
  tInt16Pair FirstPair;
  tInt16Pair SecondPair;
  int32_t SymbolIcon = 0;  // uint16 in the file; bit 0x8000 for the current library's icons
  uint8_t Value3 = 0;
  tMercatorPoint FirstPoint;
  tMercatorPoint SecondPoint;
  uint8_t MoreBytes[3] = {};
  uint32_t Words[4] = {};
  int16_t FlagsRead = 0;
};

using tPointStyleHeader = tStyleHeader<tPointStyleAttributes>;

// One detail entry of a point (bit 0x100).
struct tPointDetailEntry {
  tCountedArray<int32_t> FirstValues;
  int8_t SignedByte = 0;
  int32_t Value = 0;
  tCountedArray<int32_t> SecondValues;
  int32_t Icon = 0;
};

class tPointAttributes : public tFeatureAttributes {
public:
  enum : int32_t {
    kName = 0x1,
    kSymbolIcon = 0x2,
    kStyles = 0x4,
    kPoints = 0x8,
    kShapePoint = 0x10,
    kValue20 = 0x20,
    kValue40 = 0x40,
    kFiveValues = 0x80,
    kDetail = 0x100,
    kNameReference = 0x200,
    kNameReferences = 0x400,
    kSecondNameReferences = 0x1000,
    kValue2000 = 0x2000,
    kValue4000 = 0x4000,
    kLabelFlags = 0x8000,
    kText1 = 0x10000,
    kText2 = 0x20000,
    kDepth = 0x40000,
    kValueUnit = 0x80000,
  };
  // Label flags: names pass through the name converter; the label is built.
  static constexpr uint32_t kConvertNames = 0x1;
  static constexpr uint32_t kLabelBuilt = 0x80000000u;

  void Read(tSerialize& stream, int32_t flags) override;
  // Builds the label in the name field and returns a copy; a second call
  // returns the same text.
  tString GetLabelText(int32_t depthUnit);
  // The texts of the second name references joined by single spaces.
  tString GetSecondNames() const;
  double GetOptionalDouble(int32_t n) const { return Points.GetOptionalDouble(n); }
  uint8_t GetOptionalByte(int32_t n) const { return Points.GetOptionalByte(n); }

  int32_t Version = 0;
  tString Name;
  int32_t SymbolIcon = 0;
  tCountedArray<tPointStyleHeader> Styles;
  tShapePointList Points;
  int32_t Value20 = 0;
  int32_t Value40 = 0;
  int32_t FiveFirst = 0;
  double FiveDouble = 0;  // the 40-bit value
  int32_t FiveThird = 0;
  int32_t FiveSigned = 0;
  int32_t FiveLast = 0;
  tString DetailText1;
  tString DetailText2;
  int32_t DetailValue1 = 0;
  int32_t DetailValue2 = 0;
  tCountedArray<tPointDetailEntry> Details;
  tCountedArray<int32_t> NameReferences;
  tCountedArray<int32_t> SecondNameReferences;
  int32_t Value2000 = 0;
  int32_t Value4000 = 0;
  uint32_t LabelFlags = 0;
  tString Text1;
  tString Text2;
  double Depth = 0;
  uint8_t ValueUnit = 0;
  int16_t FlagsRead = 0;
  uint16_t LibraryNumber = 0xFFFF;
};
