#pragma once
// The tide data of a DA5 chart library and the predictions made from it:
// the five tables that follow the library's tide-data offset (tide
// stations, tide harmonic records, current stations, current harmonic
// records, year records), one loader of a station's records shared by the
// chart renderer and the data search, the height now for a chart symbol and
// the day's information for the tide page.
//
// Any task; nothing is kept between calls. Outside bytes: every count is
// tested against the file, every index against its table, and each record
// is read inside its own size.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "tides/CurrentEngine.h"
#include "tides/TideEngine.h"

class tFileRead;
class tString;
struct tStationValues;

// Where a station's tables lie: the library's file and the start of its
// tide data (the station tables), and the station's number there.
struct tStationTables {
  int32_t FileIndex = -1;
  int32_t TablesPosition = 0;
  int32_t Station = 0;
};

// The five tables, named by what they hold.
enum eTideTable : int32_t {
  kTideStationTable,
  kTideHarmonicTable,
  kCurrentStationTable,
  kCurrentHarmonicTable,
  kYearTable,
  kTideTableCount
};
inline constexpr int32_t kTideTableRecordSize[kTideTableCount] = {15, 1001, 19, 609, 1029};
// The constituents a 1001-byte harmonic record can carry.
inline constexpr int32_t kMostTideConstituents = 124;

struct tTideBlock {
  int32_t Count[kTideTableCount] = {};
  int64_t Start[kTideTableCount] = {};  // file position of the first record
};

// Reads the five counts from position on; false when a count is negative or
// its records do not fit in the file.
bool ReadTideBlock(tFileRead& stream, int32_t position, tTideBlock& block);
// Copies record index of a table into bytes (the table's record size);
// false for an index outside the table.
bool ReadTideRecord(tFileRead& stream, const tTideBlock& block, eTideTable table, int32_t index,
                    uint8_t* bytes);
// Gives the predictor the year data of the year of a time: the library's
// record when it has one for the year that carries 128 pairs, else the
// year worked out from the astronomy (ComputeYearRecord). False when
// neither is there (a year outside the astronomy's tables): the predictor
// then keeps factors of 1 and arguments of 0.
bool LoadYearData(tFileRead& stream, const tTideBlock& block, int32_t time, tHarmonicPredictor& predictor);

// A tide station's prediction data.
struct tTideStationData {
  tTidePredictor Predictor;
  tTideStationRecord Station;
  tTideHarmonicsRecord Harmonics;
};
// Loads station number station of the tide data at tablesPosition with the
// year data for the year of time; false when the station cannot be
// predicted (no such station or harmonic record, or a constituent count the
// record does not carry).
bool LoadTideStationData(tFileRead& stream, int32_t tablesPosition, int32_t station, int32_t time,
                         tTideStationData& data);

// The station's tables from the chart database's library list (FileIndex
// -1 when the station is not of a loaded DA5 library).
tStationTables StationTablesOf(const tStationValues& station);
// Opens the station's library file.
bool OpenStationFile(const tStationTables& station, tFileRead& stream);

// The height (metres) at a prediction time and the low and high water
// around it; false when there is no prediction.
bool ComputeTideHeightAtTime(const tStationTables& station, int32_t time, double& height, double& low,
                             double& high);
bool ComputeTideHeightAtTime(tFileRead& stream, const tStationTables& station, int32_t time, double& height,
                             double& low, double& high);
// A current station's prediction data.
struct tCurrentStationData {
  tCurrentPredictor Predictor;
  tCurrentStationRecord Station;
  tCurrentHarmonicsRecord Harmonics;
};
// Loads current station number station of the tide data at tablesPosition
// with the year data for the year of time; false when the station cannot be
// predicted (no such station or harmonic record, or a harmonic record with
// fewer pairs than its axis mode needs).
bool LoadCurrentStationData(tFileRead& stream, int32_t tablesPosition, int32_t station, int32_t time,
                            tCurrentStationData& data);

// The current at a prediction time for a chart arrow: its speed (knots, a
// magnitude) and direction (degrees true); false when there is no value.
// The two further values are not predicted and stay 0.
bool ComputeCurrentAtTime(const tStationTables& station, int32_t time, double& speed, double& direction,
                          double& slack, double& maximum);
bool ComputeCurrentAtTime(tFileRead& stream, const tStationTables& station, int32_t time, double& speed,
                          double& direction);

// Posts the tide information of a displayed date to reply: the day of the
// loaded station, or an empty one without data; true once posted.
bool BuildTideInformation(const tTideStationData* data, const tString& name, int32_t date, int32_t offset,
                          int32_t points, uint16_t sequence, tMailAddress reply);
// Posts the current information of a displayed date to reply: the day of
// the loaded station, or an empty one without data; true once posted.
bool BuildCurrentInformation(const tCurrentStationData* data, const tString& name, int32_t date,
                             int32_t offset, int32_t points, uint16_t sequence, tMailAddress reply);
