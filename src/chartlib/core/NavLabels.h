#pragma once
// The chart core's placing layer for what is not a line or an area: texts
// in the built-in fonts, symbols by their hot spot, symbols and boxed texts
// at a line's label point, soundings with a subscript decimal, and the
// small symbols of the draw settings' item lists.
//
// Every entry returns the first error of the raster primitives it calls
// (1027 from an aborted context at once); a missing label point or a symbol
// index of 255 is no failure. A context belongs to one drawing job.

#include <cstdint>

#include "chartlib/core/NavBitmapFont.h"
#include "chartlib/core/NavRasterContext.h"

namespace Orvane {

inline constexpr uint8_t kNavNoSymbol = 255;
inline constexpr int32_t kNavLabelMinimum = 50;  // every line label asks for more than this

struct NavTextStyle {
  int32_t font = 0;  // registry slot
  uint8_t xRepeat = 1, yRepeat = 1;
};
struct NavSymbolRef {
  uint8_t set = 0, index = 0, xRepeat = 1, yRepeat = 1;
};
// Registry slots of the six built-in fonts, in their order.
struct NavFontSlots {
  int32_t slot[kNavBuiltInFonts] = {0, 1, 2, 3, 4, 5};
};
struct NavSoundingRequest {
  int32_t x = 0, y = 0;
  int32_t underline = 0;
  int32_t whole = 0;
  int32_t decimal = -1;  // -1: none
  int32_t large = 0;     // 2: large
};
struct NavDecoration {
  NavSymbolRef symbol;
  int32_t dx = 0, dy = 0;  // the hot spot, used when it is the only one
};

uint32_t NavCoreDrawText(NavRasterContext& c, const NavTextStyle& style, int32_t x, int32_t y,
                         const char* text);
uint32_t NavCoreDrawTextInColour(NavRasterContext& c, const NavTextStyle& style, int32_t x, int32_t y,
                                 const char* text, uint16_t colour, bool centre);
uint32_t NavCoreDrawSymbolRef(NavRasterContext& c, const NavSymbolRef& symbol, int32_t x, int32_t y);
uint32_t NavCoreDrawSymbolAt(NavRasterContext& c, int32_t x, int32_t y, int32_t dx, int32_t dy, uint8_t set,
                             uint8_t index);
uint32_t NavCoreDrawItemSymbol(NavRasterContext& c, int32_t x, int32_t y, int32_t itemKind);

// Point lists as the raster's: list[0] the count of ints, then {x, y} pairs.
bool NavLabelPoint(const int32_t* list, int32_t minimum, int32_t& x, int32_t& y);
uint32_t NavCoreSymbolAtLabelPoint(NavRasterContext& c, const int32_t* list, int32_t dx, int32_t dy,
                                   uint8_t set, uint8_t index);
uint32_t NavCoreDecorationsAtLabelPoint(NavRasterContext& c, const int32_t* list, int32_t count,
                                        const NavDecoration* decorations);
uint32_t NavCoreBoxedTextAtLabelPoint(NavRasterContext& c, const NavFontSlots& fonts, const int32_t* list,
                                      const char* text, uint16_t textColour, uint16_t boxColour,
                                      uint16_t borderColour);
uint32_t NavCoreSoundingLabel(NavRasterContext& c, const NavFontSlots& fonts,
                              const NavSoundingRequest& request);

}  // namespace Orvane
