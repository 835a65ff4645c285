#pragma once
// tDial: an analog or digital gauge. The face (bezel, scale, threshold arcs
// and texts) is drawn once by Configure onto an off-screen canvas of the
// dial's size; Draw copies it to the screen and puts up to three needles
// over it. A description may come with a face picture from a memory card
// (name.gif beside name.gdx in a card's root folder).
//
// Angles are compass degrees (0 at the top, growing clockwise), the way the
// arc segments of the graphics package take them.
//
// Thread ownership: driven by its window's code under the window lock.

#include <cstdint>

#include "images/SkinImage.h"
#include "kernel/ResourceID.h"
#include "windows/Control.h"
#include "windows/DialInfo.h"

class tDial : public tControl {
public:
  // Colour indices the dial draws with, one scheme per row.
  struct tColours {
    int32_t BezelOutline, BezelFill, Face, Needle, NeedleOutline, MinorTick, MajorTick, Text, TextOutline;
  };
  static constexpr tColours kColourSchemes[5] = {
      {2, 4, 2, 43, 2, 45, 4, 45, 2}, {2, 10, 31, 43, 2, 3, 31, 3, 31}, {2, 44, 1, 43, 2, 2, 4, 43, 1},
      {2, 45, 1, 43, 2, 2, 4, 2, 32}, {2, 10, 1, 43, 2, 2, 3, 2, 1},
  };
  // Threshold colours by place in their set (lower or upper).
  static constexpr int32_t kThresholdColours[3] = {32, 11, 43};

  tDial(uint32_t size, const tRef<tPackageGraphics>& graphics);

  int32_t GetKind() const override { return kControlDial; }
  void Draw(bool focused) override;

  void Configure(const tDialInfo& info);
  tDialInfo GetInfo() const { return Info; }
  void SetValue(float value, int32_t needle);

  // The angle of a value on the dial, in degrees 0..359.
  int32_t ValueToAngle(float value) const;
  // Whether an angle (0..359) lies on the dial's sweep.
  bool AngleOnDial(int32_t angle) const;
  int32_t SweepAngle() const;

  tSkinImage FaceImage;
  int32_t ImageWidth = 0, ImageHeight = 0;  // nominal size of the face image
  tResourceID FaceCanvas;
  tRef<tPackageGraphics> FaceGraphics;
  tDialInfo Info;
  int32_t SweepMode = 0;
  uint8_t ImageFound = 0;
  tColours Colours = kColourSchemes[0];
  int32_t HubRadius = 0;
  int32_t OuterRadius = 0;
  int32_t InnerRadius = 0;
  int32_t LabelRadius = 0;
  int32_t InnerLabelRadius = 0;
  float NeedleValues[3] = {};
  uint8_t ValueChanged[3] = {};
  int16_t FaceOffsetX = 0, FaceOffsetY = 0;
  int16_t CentreX = 0, CentreY = 0;
  int16_t NeedleCentreX = 0, NeedleCentreY = 0;
  int16_t LastDrawnX = 0, LastDrawnY = 0;
  int16_t TextX = 0, TextY = 0, TextWidth = 0, TextHeight = 0;
  uint8_t Thousands = 0;

private:
  // The first card with both name.gif and name.gdx: the description read
  // into Info and the face loaded. False when no card holds them or the
  // name is not a plain file name.
  bool FindCardImage();
  void DrawFace(tPackageGraphics& g);
  void DrawScale(tPackageGraphics& g);
  // The text block's place; the texts themselves only when draw is set.
  void DrawTexts(tPackageGraphics& g, bool draw);
  void DrawDigital(tPackageGraphics& g);
  void DrawNeedle(tPackageGraphics& g, int32_t needle, bool counterweight);
  void ComputeFaceOffset();
  int32_t MinorTickRadius = 0;
  int32_t MajorTickRadius = 0;
  int32_t NeedleLengths[3] = {};
};
