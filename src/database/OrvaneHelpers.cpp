// Positions, draw settings, palette and colour components around an Orvane
// draw.

#include "database/OrvaneHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/OverlayCategories.h"
#include "gps/Positions.h"
#include "graphics/Colours.h"
#include "graphics/PackageGraphics.h"
#include "kernel/CriticalSection.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/String.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

// Which sublayer of the chart overlays each byte of the draw settings
// shows. Data storage keeps every one of them under the overlay layer
// (phrase 376), the points of interest (1509) and their kinds beside the
// others; bytes 12..15 take 1509's flag as one 32-bit value.
struct tOrvaneSettingsRow {
  int32_t Byte;
  int32_t Sublayer;  // phrase
};
constexpr tOrvaneSettingsRow kOrvaneSettingsRows[] = {
    {kOrvaneDepthAreasByte, 1505},    {kOrvaneDepthContoursByte, 1506}, {kOrvaneSoundingsByte, 1507},
    {kOrvaneNavigationAidsByte, 382}, {kOrvaneLightSectorsByte, 1508},  {kOrvaneNamesByte, 383},
    {kOrvaneNamesSecondByte, 383},    {kOrvaneLandFeaturesByte, 384},   {kOrvaneMarineServicesByte, 385},
    {kOrvaneHazardsByte, 386},        {kOrvaneTracksByte, 1510},        {kOrvaneMarinasByte, 377},
    {kOrvaneFuelByte, 378},           {kOrvaneAnchoragesByte, 1501},    {kOrvaneBoatRampsByte, 1502},
    {kOrvaneRestaurantsByte, 1503},   {kOrvaneShopsByte, 379},          {kOrvaneLodgingByte, 1504},
    {kOrvaneAttractionsByte, 380},    {kOrvaneServicesByte, 381},
};
constexpr int32_t kOrvanePointsOfInterestPhrase = 1509;

// The library's latitude (degrees) of a y, without its limit; worked out
// north of the equator, where its rounded quarter turn keeps the sign.
double OrvaneLatitudeOf(int32_t y) {
  const double north = std::fabs(double(y));
  const double converted = 2.0 * std::atan(std::exp(north / Orvane::kNavEarthRadius)) - 1.570796327;
  const double latitude =
      std::atan(std::tan(converted) * Orvane::kNavLatitudeFactor) * Orvane::kNavDegreesPerRadian;
  return y < 0 ? -latitude : latitude;
}

tString OrvanePhraseText(int32_t id) { return tString(GetPhrase(id, CurrentLanguageIndex())); }

// 1 when data storage knows the sublayer and has it shown.
uint8_t OrvaneSublayerShown(tInterfaceDataStorage& storage, const tString& layer, int32_t sublayer) {
  uint8_t shown = 0, available = 0, flag3 = 0;
  bool notFound = true;
  storage.GetSublayerFlags(layer, OrvanePhraseText(sublayer), shown, available, flag3, notFound);
  return !notFound && shown != 0 ? 1 : 0;
}

}  // namespace

// --- positions

uint32_t ToOrvanePosition(const tMercatorPoint& point, Orvane::NavGeoPoint& position) {
  const tLatLon radians = MercatorToLatLon(point);
  const Orvane::NavLatLon degrees{radians.latitude * kDegreesPerRadian,
                                  radians.longitude * kDegreesPerRadian};
  return Orvane::NavMercatorFromLatLon(degrees, position);
}

uint32_t OrvaneToMercator(const Orvane::NavGeoPoint& position, tMercatorPoint& point) {
  Orvane::NavLatLon degrees;
  uint32_t result = Orvane::NavMercatorToLatLon(position, degrees);
  if (result == Orvane::kNavPositionOutOfRange) {
    // The library's inverse stops near 79.9°, short of the 80° its forward
    // conversion reaches; past that the same formula is applied here and the
    // latitude held at 80°, so a position it made never lands on the equator.
    Orvane::NavMercatorToLatLon(Orvane::NavGeoPoint{position.X, 0}, degrees);
    degrees.Latitude =
        std::clamp(OrvaneLatitudeOf(position.Y), -Orvane::kNavLatitudeLimit, Orvane::kNavLatitudeLimit);
    result = Orvane::kNavPositionLimited;
  }
  point =
      LatLonToMercator(tLatLon{degrees.Latitude * kRadiansPerDegree, degrees.Longitude * kRadiansPerDegree});
  return result;
}

tMercatorPoint OrvaneToMercator2(const Orvane::NavGeoPoint& position) {
  tMercatorPoint point;
  OrvaneToMercator(position, point);
  return point;
}

// --- draw settings

int32_t OrvanePointsOfInterestFlag(const tOrvaneDrawSettings& settings) {
  int32_t flag = 0;
  std::memcpy(&flag, settings.Bytes + kOrvanePointsOfInterestByte, sizeof flag);
  return flag;
}

void tDatabase::LoadOrvaneDrawSettings(int16_t viewSlot) {
  if (!IsViewSlot(viewSlot)) return;
  tOrvaneDrawSettings settings;
  tInterfaceDataStorage storage;
  const tString layer = OrvanePhraseText(kOrvaneCategoryPhrase);
  for (const tOrvaneSettingsRow& row : kOrvaneSettingsRows)
    settings.Bytes[row.Byte] = OrvaneSublayerShown(storage, layer, row.Sublayer);
  const int32_t pointsOfInterest = OrvaneSublayerShown(storage, layer, kOrvanePointsOfInterestPhrase);
  std::memcpy(settings.Bytes + kOrvanePointsOfInterestByte, &pointsOfInterest, sizeof pointsOfInterest);
  tLockScope lock(ViewSlotLocks[viewSlot]);
  OrvaneDrawSettings[viewSlot] = settings;
}

// --- colours

const tOrvaneRgb kOrvaneBaseColours[2][kOrvaneColourCount] = {
    {{0, 0, 0},
     {132, 0, 0},
     {180, 200, 109},
     {254, 220, 105},
     {0, 0, 132},
     {132, 0, 132},
     {28, 191, 204},
     {189, 189, 189},
     {132, 132, 132},
     {255, 0, 0},
     {0, 255, 0},
     {255, 255, 0},
     {0, 0, 255},
     {255, 0, 255},
     {146, 228, 245},
     {255, 255, 254}},
    {{255, 255, 255},
     {128, 0, 0},
     {200, 200, 100},
     {128, 128, 50},
     {0, 0, 255},
     {204, 0, 204},
     {36, 130, 254},
     {234, 234, 234},
     {150, 150, 150},
     {255, 51, 0},
     {0, 255, 0},
     {255, 255, 0},
     {0, 0, 255},
     {255, 0, 255},
     {51, 51, 204},
     {0, 0, 0}},
};

int32_t SetOrvanePalette() {
  tInterfaceGraphics graphics;
  tDisplaySettings display;
  graphics.LoadDisplaySettings(display);
  const int32_t palette = display.ColourScheme == kNightTheme ? kOrvaneNightPalette : kOrvaneDayPalette;
  const tOrvaneRgb* colours = kOrvaneBaseColours[palette - 1];
  for (int32_t c = 0; c < kOrvaneColourCount; ++c)
    graphics.SetColourTableEntry(uint8_t(kOrvaneFirstColourEntry + c), colours[c].Red, colours[c].Green,
                                 colours[c].Blue);
  return palette;
}

int32_t OrvaneColourComponent(int32_t colour, int32_t component) {
  if (colour < 0 || colour > 14) return colour;
  if (component < 0 || component > 2) return 0;
  return GetDatabase().OrvaneColours[colour][component];
}
