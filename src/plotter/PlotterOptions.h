#pragma once
// The settings records the plotter keeps for everybody, one per view slot:
// 31, the user-data layer flags (nine bools, one byte each), and 32, the
// chart options (nine fields named by their place in the stream). A read
// fills the defaults, reads the stored fields over them and, when the record
// is missing or short, writes it back as it then stands and commits it; a
// write stores and commits. Stored flag bytes other than 0 and 1 read as set.
//
// Also the chart window options record 30, a LEAST VERSION kept in memory
// until the chart page builds it.
//
// Any task; every call builds its own data-storage proxy.

#include <cstdint>

class tSerialize;

// Record 31, by index.
inline constexpr int32_t kOptions31Size = 9;
enum : int32_t {
  kShowWaypoints = 0,        // layer 1200 draws the waypoint list
  kShowIcons = 1,            // layer 1100 draws icons
  kShowRoutes = 2,           // layer 1300 draws routes and the navigation line
  kShowGrid = 3,             // layer 1000 draws the latitude/longitude grid
  kShowTrails = 4,           // layer 2100 draws trails
  kTrailsInBasePicture = 5,  // layer 2100 draws into the base canvas
  kShowWaypointNames = 6,
  kShowWaypointSymbols = 7,
  kShowWaypointDistance = 8,
};
inline constexpr int32_t kOptions31Trails = kShowTrails;
inline constexpr uint8_t kOptions31Defaults[kOptions31Size] = {1, 1, 1, 0, 1, 0, 1, 1, 0};

// Record 32. The fields keep the memory order 1, 2, 3, 4, 5, 8, 9, 6, 7;
// the stream holds them 1 to 9 (twelve bytes). The plotter only stores the
// record: its readers give the fields their meaning (the chart renderer and
// database, the chart page's boat placement by chartOption3, the steer
// screen).
struct tPlotterOptions32 {
  int16_t chartOption1 = 2;
  bool chartOption2 = true;
  int16_t chartOption3 = 0;
  bool chartOption4 = false;
  bool chartOption5 = true;
  bool chartOption8 = true;
  bool chartOption9 = false;
  int16_t chartOption6 = 1;
  bool chartOption7 = false;

  bool operator==(const tPlotterOptions32&) const = default;
};

inline constexpr int32_t kPlotterOptions31Id = 31;
inline constexpr int32_t kPlotterOptions32Id = 32;

// The records' fields on a stream, in stream order. A reader leaves the
// fields the stream cannot supply as they were.
void ReadOptions31Fields(tSerialize& stream, uint8_t (&flags)[kOptions31Size]);
void WriteOptions31Fields(tSerialize& stream, const uint8_t (&flags)[kOptions31Size]);
void ReadOptions32Fields(tSerialize& stream, tPlotterOptions32& options);
void WriteOptions32Fields(tSerialize& stream, const tPlotterOptions32& options);

// The records of a view slot. The writes answer the store's result: 0 when
// the record is stored and committed, else the refusal (2 no room, 3 bad id
// or not committed, 4 bad slot).
void ReadPlotterOptions31(int16_t slot, uint8_t (&flags)[kOptions31Size]);
int32_t WritePlotterOptions31(int16_t slot, const uint8_t (&flags)[kOptions31Size]);
void ReadPlotterOptions32(int16_t slot, tPlotterOptions32& options);
int32_t WritePlotterOptions32(int16_t slot, const tPlotterOptions32& options);

// Record 30, LEAST VERSION.
inline constexpr int32_t kChartWindowOptions30Size = 16;
struct tChartWindowOptions30 {
  uint8_t Bytes[kChartWindowOptions30Size] = {};
};
void ReadChartWindowOptions30(int16_t slot, tChartWindowOptions30& record);
void WriteChartWindowOptions30(int16_t slot, const tChartWindowOptions30& record);
// Writes of record 30 so far (tests).
int32_t PlotterOptionsWrites(int32_t record);
