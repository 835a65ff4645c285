#pragma once
// Line features: the line style, the style header that scales it, and the
// line attribute record with its points and its label.
//
// Thread ownership: see FeatureAttributes.h.

#include <cstdint>

#include "database/da5/CountedArrays.h"
#include "database/da5/FeatureAttributes.h"
#include "database/da5/ShapePoints.h"
#include "kernel/String.h"

class tSerialize;

class tLineStyleAttributes : public tFeatureAttributes {
public:
  void Read(tSerialize& stream, int32_t flags) override;

  uint8_t WidthMode = 0;  // 0 as given; 1, 2, 3 scaled with the view
  uint16_t Width = 0;
  uint16_t MinimumWidth = 0;
  uint16_t Inset = 0;
  uint8_t Colour = 0;
  uint32_t DashPattern = 0;
  uint8_t DashLength = 0;
  uint8_t LineKind = 0;
  uint8_t SecondColour = 0;
  int32_t Value = 0;
  uint32_t Values[2] = {};
  int16_t FlagsRead = 0;
};

// The style header of lines and points: two scales, a byte and the style.
template <class tStyle>
class tStyleHeader : public tFeatureAttributes {
public:
  void Read(tSerialize& stream, int32_t flags) override;

  float FirstScale = 0;
  float SecondScale = 0;
  uint8_t Byte = 0;
  tStyle Style;
};

using tLineStyleHeader = tStyleHeader<tLineStyleAttributes>;

class tLineAttributes : public tFeatureAttributes {
public:
  enum : int32_t {
    kName = 0x1,
    kNumber = 0x2,
    kValueList = 0x4,
    kValue = 0x8,
    kStyles = 0x10,
    kPoints = 0x20,
    kSingleValue = 0x40,
    kTwoValues = 0x80,
    kNameReference = 0x100,
    kNameReferences = 0x200,
    kMultiplier = 0x400,
    kShortList = 0x800,
    kDropped = 0x1000,
    kValueUnit = 0x2000,
    kDropValues = 0x4000,
  };

  void Read(tSerialize& stream, int32_t flags) override;
  // Builds the label in the name field (names with their references, or the
  // value in the depth unit: 0 feet, 1 fathoms, 2 metres; map features pass
  // -1) and returns a copy.
  tString GetLabelText(int32_t depthUnit);
  double GetOptionalDouble(int32_t n) const { return Points.GetOptionalDouble(n); }
  uint8_t GetOptionalByte(int32_t n) const { return Points.GetOptionalByte(n); }
  // Short-list element n, or 0 (traced) outside the list.
  int16_t ShortAt(int32_t n) const;

  int32_t Version = 0;
  tString Name;
  int32_t Number = 0;
  tCountedArray<int32_t> ValueList;
  double Value = 0;
  tCountedArray<tLineStyleHeader> Styles;
  tShapePointList Points;
  int32_t TwoValues[2] = {};
  int32_t SingleValue = 0;
  tCountedArray<int32_t> NameReferences;
  tCountedArray<int16_t> ShortList;
  uint8_t ValueUnit = 0;
  int16_t FlagsRead = 0;
  uint16_t LibraryNumber = 0xFFFF;  // set by the owner: whose name texts the label uses
};
