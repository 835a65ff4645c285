#pragma once
// Area features: the area style (fill and outline), the style header that
// scales it, and the area attribute record with its rings.
//
// Thread ownership: see FeatureAttributes.h.

#include <cstdint>

#include "database/da5/CountedArrays.h"
#include "database/da5/FeatureAttributes.h"
#include "database/da5/LineAttributes.h"
#include "database/da5/ShapePoints.h"
#include "kernel/String.h"

class tSerialize;

class tAreaStyleAttributes : public tFeatureAttributes {
public:
  tAreaStyleAttributes() { Outline.SecondColour = 255; }
  void Read(tSerialize& stream, int32_t flags) override;

  uint8_t FillColour = 255;
  tLineStyleAttributes Outline;
  int32_t FillPattern = -1;  // icon number, -1 none
  int32_t Value = 0;
};

class tAreaStyleHeader : public tFeatureAttributes {
public:
  void Read(tSerialize& stream, int32_t flags) override;

  float FirstScale = 0;
  float SecondScale = 0;
  uint8_t Byte = 0;
  tAreaStyleAttributes Style;
};

class tAreaAttributes : public tFeatureAttributes {
public:
  enum : int32_t {
    kName = 0x1,
    kStyles = 0x2,
    kRings = 0x4,
    kValue = 0x8,
    kNumber = 0x10,
    kByte = 0x20,
    kSecondValue = 0x100,
  };

  void Read(tSerialize& stream, int32_t flags) override;

  tString Name;
  tCountedArray<tAreaStyleHeader> Styles;
  // The template holds the rings' point layout; each ring starts from it.
  tShapePointList Template;
  tCountedArray<tShapePointList> Rings;
  double Value = 0;
  int32_t Number = 0;
  double SecondValue = 0;
  uint8_t Byte = 0;
  uint8_t FlagsRead = 0;
};
