#pragma once
// What the chart drawing collects for the pages while it draws: the labels
// placed on a view (one list per view slot; the chart page shares it), the
// features the last feature query found, and the regions of the loaded
// libraries a view shows.
//
// Values guarded by their holder's lock: the view slot's lock for the
// labels and the visible regions, the drawing lock for the found features.

#include <cstdint>

#include "database/GrowableArray.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Rect.h"
#include "kernel/Ref.h"
#include "kernel/String.h"

// A symbol or label the chart renderer collects for a perspective view
// instead of drawing it on the flat layer; the chart page maps its point
// into the tilted picture and draws it upright. Symbol kNoLabelSymbol
// means a label without a symbol; an empty text a symbol without a label.
inline constexpr int32_t kNoLabelSymbol = 20000;
struct tMapLabel {
  tMapLabel() = default;
  // A symbol alone.
  tMapLabel(int16_t x, int16_t y, int32_t symbol, int32_t imageSet)
      : X(x), Y(y), Symbol(symbol), ImageSet(imageSet) {}
  // A label alone.
  tMapLabel(int16_t x, int16_t y, int16_t dx, int16_t dy, const tString& text, int32_t flags, int32_t angle,
            int32_t font, uint8_t textColour, uint8_t outlineColour, uint8_t boxColour, uint8_t frameColour)
      : X(x),
        Y(y),
        TextDx(dx),
        TextDy(dy),
        TextColour(textColour),
        OutlineColour(outlineColour),
        BoxColour(boxColour),
        FrameColour(frameColour),
        Font(font),
        Text(text),
        TextFlags(flags),
        Angle(angle) {}

  int16_t X = 0, Y = 0;            // flat screen point of the symbol or the text anchor
  int16_t TextDx = 0, TextDy = 0;  // the text's offset from the point
  int32_t Symbol = kNoLabelSymbol;
  int32_t ImageSet = 0;
  uint8_t TextColour = 0;     // colour slot 1
  uint8_t OutlineColour = 0;  // slot 2
  uint8_t BoxColour = 0;      // fill slot 5
  uint8_t FrameColour = 0;    // slot 0
  int32_t Font = 0;
  tString Text;
  int32_t TextFlags = 0;
  int32_t Angle = 0;
};
using tMapLabelArray = tGrowableArray<tMapLabel>;

// A feature found by a feature query: its two texts, four numbers and two
// handles of the finder's own.
struct tFoundFeature {
  tString Name;
  tString SecondName;
  int32_t Values[4] = {};
  tAnyRef Objects[2];
};
using tFoundFeatureArray = tGrowableArray<tFoundFeature>;

// One tile of a visible region and the tiles nested in it. The record
// range runs from FirstRecord (the tile's 4-byte header; -1 when the tile
// has no records) to End; the cursors let each later layer kind and pass
// start reading where the one before stopped (records are stored in
// ascending layer order).
struct tTileNode {
  int16_t ChildCount = 0;
  tRef<tTileNode> Children;
  int32_t FirstRecord = -1;
  int32_t End = 0;
  tMercatorRect Bounds;
  int32_t ResumeOffset = -1;  // where the first record above the last layer read lies
  int16_t ResumeLayer = 0;    // that record's layer
  int16_t StartLayer = -1;    // -1: none read yet
  uint8_t HeaderPending = 1;  // the tile header still lies at StartOffset
  int32_t StartOffset = -1;
};

// A region of a loaded library that a view shows, with its tiles in the
// view (the renderer keeps at most 200 regions per view).
struct tVisibleRegion {
  int16_t TileCount = 0;
  tRef<tTileNode> Tiles;
  int16_t Library = 0;
  int32_t Region = 0;  // the block of the library
  // Set when the region lies under other listed regions: it is drawn only
  // inside Clip (pixels of the frame), the part the others leave.
  uint8_t Clipped = 0;
  tRect Clip;
  // In a turned or tilted view, where no upright clip fits: the bounds of
  // the regions over it. Its tiles those bounds wholly hold are left out,
  // and its points inside them are left to those regions.
  int16_t CoverCount = 0;
  tRef<tMercatorRect> Covers;
};
