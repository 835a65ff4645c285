#pragma once
// What the database needs around an Orvane draw: positions between the
// unit's Mercator metres and the chart library's, the meaning of a view
// slot's draw settings (filled by tDatabase::LoadOrvaneDrawSettings), the
// library's sixteen base colours in the canvas colour table, and the RGB
// components of its colours.
//
// The conversions are plain functions (any thread); the palette runs under
// the graphics lock, the colour components read the database's table
// without a lock (it is filled once, before any draw).

#include <cstdint>
#include <vector>

#include "chartlib/NavPositions.h"
#include "kernel/MercatorPoint.h"

struct tOrvaneDrawSettings;
struct tUnitOptions;
namespace Orvane {
struct NavLayerEntry;
}

// Mercator metres -> degrees -> the library's position. Answers the
// library's result (Orvane::kNavOk, or kNavPositionLimited when the
// latitude was held at ±80°).
uint32_t ToOrvanePosition(const tMercatorPoint& point, Orvane::NavGeoPoint& position);
// The library's position -> degrees -> Mercator metres. Answers the
// library's result; a y past what the library's inverse takes (it stops
// near 79.9°) is converted by the same formula, held at ±80° and answered
// kNavPositionLimited.
uint32_t OrvaneToMercator(const Orvane::NavGeoPoint& position, tMercatorPoint& point);
tMercatorPoint OrvaneToMercator2(const Orvane::NavGeoPoint& position);

// The bytes of a view slot's draw settings, each 1 when the chart overlay
// sublayer it stands for is shown. Bytes 5 and 6 hold the same flag;
// bytes 10, 11 and 26, 27 stay 0.
enum : int32_t {
  kOrvaneDepthAreasByte = 0,
  kOrvaneDepthContoursByte = 1,
  kOrvaneSoundingsByte = 2,
  kOrvaneNavigationAidsByte = 3,
  kOrvaneLightSectorsByte = 4,
  kOrvaneNamesByte = 5,
  kOrvaneNamesSecondByte = 6,
  kOrvaneLandFeaturesByte = 7,
  kOrvaneMarineServicesByte = 8,
  kOrvaneHazardsByte = 9,
  kOrvanePointsOfInterestByte = 12,  // bytes 12..15: one 32-bit flag
  kOrvaneTracksByte = 16,
  kOrvaneMarinasByte = 17,
  kOrvaneFuelByte = 18,
  kOrvaneAnchoragesByte = 19,
  kOrvaneBoatRampsByte = 20,
  kOrvaneRestaurantsByte = 21,
  kOrvaneShopsByte = 22,
  kOrvaneLodgingByte = 23,
  kOrvaneAttractionsByte = 24,
  kOrvaneServicesByte = 25,
};
inline constexpr int32_t kOrvaneDrawSettingsSize = 28;

// The chart page's layer states: entries 0..17, 24, 25, 28..32, 36..44, 47
// and 48 shown, the others hidden, then the entries the draw settings
// decide (byte 16, the tracks' flag, decides entry 45).
void ApplyOrvaneLayerSettings(std::vector<Orvane::NavLayerEntry>& entries,
                              const tOrvaneDrawSettings& settings);
// The library's depth unit (1 metres, 2 feet, 3 fathoms) of the unit
// options' depth selector.
int32_t OrvaneDepthUnitOf(const tUnitOptions& units);

// The 32-bit flag at bytes 12..15.
int32_t OrvanePointsOfInterestFlag(const tOrvaneDrawSettings& settings);

// The colour-table entries the library's base colours take, and its two
// palettes.
inline constexpr int32_t kOrvaneFirstColourEntry = 172;
inline constexpr int32_t kOrvaneColourCount = 16;
inline constexpr int32_t kOrvaneDayPalette = 1;
inline constexpr int32_t kOrvaneNightPalette = 2;
struct tOrvaneRgb {
  uint8_t Red, Green, Blue;
};
extern const tOrvaneRgb kOrvaneBaseColours[2][kOrvaneColourCount];  // day, night

// Loads the base colours of the display's colour theme into entries
// 172..187 of the current colour-table bank; answers the library palette
// number of that theme (2 in the night theme, else 1).
int32_t SetOrvanePalette();

// Component 0..2 (red, green, blue) of the library's colour 0..14 from the
// database's table; any other colour is answered as it came, and a
// component outside 0..2 gives 0.
int32_t OrvaneColourComponent(int32_t colour, int32_t component);
