#pragma once
// Station components (kinds 3-5) of our own: the section table, records
// with names, positions, links and port services, record-language blocks
// with service names, the table directory and the tide (13) and stream
// (14) station tables with the records of every prediction family.
// README.md gives the layout.
//
// Never linked into the emulator.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "orvane/OrvaneWriter.h"

namespace orvane {

// A float written as missing (four 0xFF bytes).
inline const float kMissing = std::nanf("");

inline constexpr uint16_t kTideTableId = 0x8001;
inline constexpr uint16_t kStreamTableId = 0x8002;
inline constexpr uint32_t kStationBase = 64;

// Type words: class bits 5-11 and the family nibble.
inline constexpr uint16_t kClassPort = 0 << 5;  // class 1
inline constexpr uint16_t kClassTide = 17 << 5;
inline constexpr uint16_t kClassCurrent = 25 << 5;

struct tReference {
  uint16_t Code = 0;  // a service code, or a table id (top bit set)
  uint32_t Value = 0;
};

struct tStationRecord {
  uint16_t TypeWord = kClassTide;
  int16_t Dx = 0, Dy = 0;
  int32_t X = 0, Y = 0;
  std::string Name;
  uint32_t LinkTo = 0;  // record number, 0 for none
  std::vector<tReference> References;
};

struct tPrediction {
  uint16_t TypeWord = 0;
  uint16_t ReferenceKind = 0;
  uint32_t ReferenceTo = 0;  // entry number (from 1) in the same table, or in the tide table for kind 13
  std::vector<uint8_t> Record;
};

struct tService {
  uint16_t NameNumber = 0;
  uint16_t Parent = 0;  // service number, 0 for a top service
};

struct tLanguage {
  uint16_t Id = 1;
  std::vector<std::string> Names;  // service names by name number (from 1)
};

// A kind of service block: its header bytes (a leading u16, then one
// {T, K, name text index[, choice list]} entry per service).
struct tServiceKind {
  uint32_t Kind = 300;
  std::vector<uint8_t> Header;
};

// A table of service values: entry n (from 1, 8 bytes at 12 + 8 (n - 1))
// leads to its value stream.
struct tServiceTable {
  uint16_t Kind = 300;
  uint16_t Id = 0x8010;
  std::vector<std::vector<uint8_t>> Streams;
};
inline uint32_t ServiceEntryOffset(uint32_t n) { return 12 + 8 * (n - 1); }

struct tStationComponent {
  std::vector<tStationRecord> Records;
  std::vector<tLanguage> Languages{tLanguage{}};
  std::vector<tService> Services;  // table 2, by service number (from 1)
  std::vector<tService> Tops;      // table 1
  std::vector<tPrediction> Tides, Streams;
  std::vector<std::string> Texts;  // text table 1, ids from 1
  std::vector<tServiceKind> Kinds;
  std::vector<tServiceTable> ServiceTables;
  std::vector<int> OmitTypes;      // section types left out
  int ExtraSections = 0;           // sections of type 16 added
  bool UnlistedTideTable = false;  // the table directory names no tide table
  uint16_t SectionCountOverride = 0;
};

// The entry offset of prediction entry n (from 1) in its table.
inline uint32_t EntryOffset(uint32_t n) { return 12 + 6 * (n - 1); }

std::vector<uint8_t> WriteStationComponent(const tStationComponent& component);
// A ".bp2" or ".bp3" file that a chart set opens: the component in mode 1,
// its resident window the 64-byte head, whose first u16 leads to the table
// (base = that value + 2).
std::vector<uint8_t> WriteStationFile(const tStationComponent& component);
// A chart component of kinds 0-3 with the station table after it, gap zero
// bytes further on (past the component's closing link, where no reader of
// the component looks); the kind-3 index's first entry is the table's
// position.
std::vector<uint8_t> WriteChartWithStations(tComponent cells, const tStationComponent& component,
                                            uint32_t gap = 0);
// The value fields of the ports' service table 300, one of each kind the
// reader makes (texts 1 Power, 2 Amperage, 3 Crane, 4 Lift, 5 Fuel,
// 6 Diesel, 7 Petrol, 8 Rail, 9 Notes).
tBytes PortValueFields();

// Record builders (NaN writes a missing value).
struct tPair {
  float Amplitude = 0;
  float Phase = 0;  // degrees
};
std::vector<uint8_t> HarmonicTideRecord(int16_t zoneMinutes, float z0, const std::vector<tPair>& pairs,
                                        const float levels[4] = nullptr);
// HW time (min), ratio, difference; LW time, ratio, difference.
std::vector<uint8_t> SecondaryTideRecord(int16_t zoneMinutes, const float corrections[6]);
std::vector<uint8_t> HarmonicStreamRecord(int16_t zoneMinutes, float flood, float ebb, float z0,
                                          const std::vector<tPair>& pairs, float z0b = 0,
                                          const std::vector<tPair>* second = nullptr);
// SBF, MF, SBE, ME time differences (min), flood and ebb ratios.
std::vector<uint8_t> SecondaryStreamRecord(int16_t zoneMinutes, const float corrections[6]);
struct tStandardPort {
  int16_t ZoneMinutes = 0;
  float Levels[4] = {5.0f, 4.0f, 1.5f, 0.5f};  // MHWS, MHWN, MLWN, MLWS
  float MeanLevel = 3.0f;
  float Pairs[4][2] = {{100, 1.5f}, {140, 0.5f}, {200, 0.2f}, {190, 0.15f}};  // {phase, amplitude}
  float Shallow[4] = {0, 0, 0, 0};                                            // F4, f4, F6, f6
  std::vector<float> Monthly;  // 12 mean-level corrections, or none
};
std::vector<uint8_t> StandardPortRecord(const tStandardPort& port);
std::vector<uint8_t> SecondaryPortRecord(const float times[8], const float heights[4],
                                         const std::vector<float>& monthly = {});
struct tStreamRow {
  int16_t Direction = 0;
  float RateA = 0, RateB = 0;
};
std::vector<uint8_t> StreamTableRecord(int16_t zoneMinutes, const tStreamRow rows[13]);

// The demo set's station component: a port with services and values
// (record 1), a harmonic (2), a secondary (3) and a standard-port (4) tide
// station, a rotary current (5), a tidal-stream table (6) and a secondary
// port (7), around (x, y) in Mercator metres.
tStationComponent DemoStations(int32_t x = -545000, int32_t y = 6450000);

}  // namespace orvane
