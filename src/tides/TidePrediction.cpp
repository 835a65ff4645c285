/*
 * Reads tide and current stations from the tables of a chart library file and turns them into
 * predictions and replies. StationTablesOf finds the file and the tables' position, ReadTideBlock
 * locates the tables, and a station's record names the harmonic record that goes with it. Those
 * two and the year's factors fill a data struct whose predictor does the computing. The tables are
 * located anew for each station loaded, so nothing here is kept between calls. Reading failures
 * come back as false, and the two reply builders take a null station as a request for an empty
 * answer.
 */
#include "tides/TidePrediction.h"

#include <array>
#include <cmath>

#include "database/LibraryReadView.h"
#include "database/MapFeatures.h"
#include "database/da5/DA5Library.h"
#include "database/da5/StationRecords.h"
#include "kernel/DateTime.h"
#include "kernel/MailboxTable.h"
#include "kernel/Serialize.h"
#include "kernel/Trace.h"
#include "search/DataSearchMessages.h"
#include "storage/flash/FileRead.h"

namespace {

// Passed to the mailbox send for both kinds of reply.
constexpr int32_t kInformationWaitMs = 1000;
// Must be no smaller than the largest entry of kTideTableRecordSize: ReadTideRecord writes a whole
// record into the buffer without knowing its size.
constexpr int32_t kLargestRecord = 1029;

// A record's bytes, read with the chart readers and never past its end.
struct tRecordBytes {
  std::array<uint8_t, kLargestRecord> Bytes{};
  tReadStream Stream;

  // Loads the raw record first and then sets the stream over exactly that record's size, so a
  // field reader that wants more meets the end of the stream instead of leftover buffer bytes.
  bool Read(tFileRead& file, const tTideBlock& block, eTideTable table, int32_t index) {
    if (!ReadTideRecord(file, block, table, index, Bytes.data())) return false;
    Stream.SetBuffer(Bytes.data(), kTideTableRecordSize[table]);
    // The field readers get this stream and not the file, so the file's version has to be carried
    // over.
    Stream.Version = file.Version;
    return true;
  }
};

}  // namespace

// The tables lie back to back, each a compact count followed by that many records of fixed size,
// so a table can be found only by walking through those before it. On false the block may be
// partly filled and must not be used.
bool ReadTideBlock(tFileRead& stream, int32_t position, tTideBlock& block) {
  block = {};
  if (position <= 0 || position >= stream.FileSize) return false;
  // Kept in 64 bits because a damaged count times the record size can exceed int32_t; the sum has
  // to stay correct to be compared with the file size.
  int64_t at = position;
  for (int32_t table = 0; table < kTideTableCount; ++table) {
    if (at >= stream.FileSize) return false;
    stream.Seek(static_cast<int32_t>(at));
    // Starts at −1 so that a read that leaves it unchanged is refused below instead of passing for
    // an empty table.
    int32_t count = -1;
    stream.ReadCompactInt32(count);
    const int64_t start = stream.GetPosition();
    // If the count ends at byte 5002 and says 10 records of 15 bytes, the table ends at 5152,
    // where the next table's count begins.
    const int64_t end = start + int64_t{count} * kTideTableRecordSize[table];
    if (count < 0 || end > stream.FileSize) return false;
    block.Count[table] = count;
    block.Start[table] = start;
    at = end;
  }
  return true;
}

bool ReadTideRecord(tFileRead& stream, const tTideBlock& block, eTideTable table, int32_t index,
                    uint8_t* bytes) {
  // The one place where indices are checked. Callers pass on numbers taken from file records or
  // computed from a year and rely on false for those out of range.
  if (table < 0 || table >= kTideTableCount || index < 0 || index >= block.Count[table]) return false;
  const int32_t size = kTideTableRecordSize[table];
  stream.Seek(static_cast<int32_t>(block.Start[table] + int64_t{index} * size));
  // A record read only in part counts as a failure, though some of its bytes may already be in the
  // buffer.
  return stream.ReadBytes(bytes, size) == size;
}

namespace {

// Finds the year's record by its distance from the first one, which relies on the table holding
// consecutive years in rising order.
bool LoadFileYearData(tFileRead& stream, const tTideBlock& block, int32_t year,
                      tHarmonicPredictor& predictor) {
  if (block.Count[kYearTable] <= 0) return false;
  tRecordBytes first;
  if (!first.Read(stream, block, kYearTable, 0)) return false;
  uint16_t firstYear = 0;
  first.Stream.ReadUInt16(firstYear);
  // With a first year of 1990, 2003 gives index 13. A year before the first gives a negative index
  // and one past the last an index beyond the count; ReadTideRecord refuses both, and the caller
  // computes the year instead.
  const int32_t index = year - firstYear;
  tRecordBytes bytes;
  if (!bytes.Read(stream, block, kYearTable, index)) return false;
  tStationValueTable record;
  ReadStationValueTable(bytes.Stream, record);
  tHarmonicYearRecord data;
  data.year = record.Year;
  data.flag = record.Flag;
  // A record cut short is not used: its missing slots would read as
  // constituents without a node factor.
  if (record.Values.Pairs.Count != kConstituentSlots) return false;
  data.pairs.resize(kConstituentSlots);
  for (int32_t i = 0; i < kConstituentSlots; ++i) {
    const tDoublePair pair = record.Values.At(i);
    data.pairs[size_t(i)] = {pair.First, pair.Second};
  }
  return predictor.SetYearData(data);
}

}  // namespace

// The year is that of the given time. The file's own factors are preferred, and false means that
// neither source gave the predictor its year.
bool LoadYearData(tFileRead& stream, const tTideBlock& block, int32_t time, tHarmonicPredictor& predictor) {
  tDateTime date;
  date.FromSeconds(time);
  if (LoadFileYearData(stream, block, date.Year, predictor)) return true;
  // Factors of 1 and arguments of 0 would put the times hours out; the
  // same astronomy the chart core predicts with gives the year instead.
  tHarmonicYearRecord computed;
  return ComputeYearRecord(date.Year, computed) && predictor.SetYearData(computed);
}

namespace {

void LoadTideStation(tTideStationRecord& station, const tTideStationFileRecord& record) {
  station = {};
  // Kind 1 marks a reference station; with any other value the height and time corrections below
  // are applied.
  station.isReference = record.Kind == 1;
  station.highWaterHours = record.Bytes[0];
  station.highWaterMinutes = record.Bytes[1];
  station.lowWaterHours = record.Bytes[2];
  station.lowWaterMinutes = record.Bytes[3];
  // The record stores factor before offset, first for high water and then for low, while the
  // struct declares the offset first. stationId is not filled here and stays 0.
  station.highWaterFactor = record.Values[0];
  station.highWaterOffset = record.Values[1];
  station.lowWaterFactor = record.Values[2];
  station.lowWaterOffset = record.Values[3];
}

// False when the record names more constituents than it carries pairs.
bool LoadTideHarmonics(tTideHarmonicsRecord& harmonics, const tTideValueTable& record) {
  harmonics = {};
  const int32_t pairs = record.Values.Pairs.Count;
  // Checked before the vectors are sized, so a false return leaves a cleared set with no
  // constituents.
  if (record.Second > pairs || record.Second > kMostTideConstituents) return false;
  harmonics.datum = static_cast<float>(record.Datum);
  // The count the record names, not the pairs it carries: pairs beyond it are ignored.
  harmonics.count = record.Second;
  harmonics.amplitudes.resize(size_t(harmonics.count));
  harmonics.phases.resize(size_t(harmonics.count));
  for (int32_t i = 0; i < harmonics.count; ++i) {
    const tDoublePair pair = record.Values.At(i);
    harmonics.amplitudes[size_t(i)] = static_cast<float>(pair.First);
    harmonics.phases[size_t(i)] = static_cast<float>(pair.Second);
  }
  return true;
}

}  // namespace

// Goes from the table block to the station's record and from there to its harmonic record. The
// data is left alone until both have been read; when the harmonics are then refused, it is partly
// filled and false is returned.
bool LoadTideStationData(tFileRead& stream, int32_t tablesPosition, int32_t station, int32_t time,
                         tTideStationData& data) {
  tTideBlock block;
  if (!ReadTideBlock(stream, tablesPosition, block)) return false;
  tRecordBytes stationBytes;
  if (!stationBytes.Read(stream, block, kTideStationTable, station)) return false;
  tTideStationFileRecord record;
  ReadTideStationRecord(stationBytes.Stream, record);
  tRecordBytes harmonicBytes;
  if (!harmonicBytes.Read(stream, block, kTideHarmonicTable, record.ValueTable)) return false;
  tTideValueTable harmonics;
  ReadTideValueTable(harmonicBytes.Stream, harmonics);
  // Has to come before LoadYearData, as it resets the predictor that receives the year.
  data = {};
  LoadYearData(stream, block, time, data.Predictor);
  LoadTideStation(data.Station, record);
  return LoadTideHarmonics(data.Harmonics, harmonics);
}

// Copies out the plain numbers needed to read the station later, so the file work does not need
// the library view. When the station is not a DA5 one, or its library is gone or has no station
// tables, file and position keep their defaults.
tStationTables StationTablesOf(const tStationValues& station) {
  tStationTables tables;
  tables.Station = station.StationIndex;
  if (!station.IsDA5Station) return tables;
  const tLibraryReadView libraries;
  const txDA5Library library = libraries.At(station.LibraryIndex);
  if (library && library->AtlasHeader.StationOffset > 0) {
    tables.FileIndex = library->FileIndex;
    tables.TablesPosition = library->AtlasHeader.StationOffset;
  }
  return tables;
}

bool OpenStationFile(const tStationTables& station, tFileRead& stream) {
  // The checks run before the open, so the file is not touched for a station without a file index
  // or a tables position.
  return station.FileIndex >= 0 && station.TablesPosition > 0 && stream.Open(station.FileIndex, true);
}

// Takes an open file, so a caller with several stations in one file can open it once. The three
// results are in metres and are written only on success.
bool ComputeTideHeightAtTime(tFileRead& stream, const tStationTables& station, int32_t time, double& height,
                             double& low, double& high) {
  tTideStationData data;
  if (!LoadTideStationData(stream, station.TablesPosition, station.Station, time, data)) return false;
  tTideEvent state, highWater, lowWater;
  if (!data.Predictor.ComputeTideHeightAtTime(data.Station, data.Harmonics, time, state, highWater, lowWater))
    return false;
  height = state.height;
  low = lowWater.height;
  high = highWater.height;
  return true;
}

// For a single station: the file is opened for this one call.
bool ComputeTideHeightAtTime(const tStationTables& station, int32_t time, double& height, double& low,
                             double& high) {
  tFileRead stream;
  if (!OpenStationFile(station, stream)) return false;
  return ComputeTideHeightAtTime(stream, station, time, height, low, high);
}

namespace {

void LoadCurrentStation(tCurrentStationRecord& station, const tCurrentStationFileRecord& record) {
  station = {};
  station.isReference = record.Kind == 1;
  // The order of the pointers is the order of the record's bytes: hours and minutes of flood
  // begin, greatest flood, ebb begin and greatest ebb. Moving an entry would hand a difference to
  // the wrong event.
  int32_t* const differences[8] = {&station.floodBeginsHours, &station.floodBeginsMinutes,
                                   &station.maxFloodHours,    &station.maxFloodMinutes,
                                   &station.ebbBeginsHours,   &station.ebbBeginsMinutes,
                                   &station.maxEbbHours,      &station.maxEbbMinutes};
  for (int32_t i = 0; i < 8; ++i) *differences[i] = record.Bytes[i];
  station.floodSpeedFactor = record.Values[0];
  station.ebbSpeedFactor = record.Values[1];
  // Words 0 and 1 are the directions; the third word is the index of the harmonic record and is
  // used by LoadCurrentStationData.
  station.floodDirection = record.Words[0];
  station.ebbDirection = record.Words[1];
}

void LoadPairs(const tDoubleArray& values, int32_t first, std::vector<float>& amplitudes,
               std::vector<float>& phases) {
  amplitudes.resize(kCurrentConstituents);
  phases.resize(kCurrentConstituents);
  for (int32_t i = 0; i < kCurrentConstituents; ++i) {
    // Reads kCurrentConstituents pairs from first on. LoadCurrentHarmonics has already made sure
    // that the array holds them.
    const tDoublePair pair = values.At(first + i);
    amplitudes[size_t(i)] = static_cast<float>(pair.First);
    phases[size_t(i)] = static_cast<float>(pair.Second);
  }
}

// False when the record carries fewer pairs than its components need: the
// missing ones would read as constituents of no amplitude and the station
// would predict a current it does not have.
bool LoadCurrentHarmonics(tCurrentHarmonicsRecord& harmonics, const tCurrentValueTable& record) {
  harmonics = {};
  harmonics.reserved = record.First;
  harmonics.signedRoot = record.Byte1 == 1;
  harmonics.axisMode = record.Byte2;
  harmonics.floodDirection = record.Second;
  harmonics.ebbDirection = record.Third;
  harmonics.datum = static_cast<float>(record.Value1);
  harmonics.axis2Datum = static_cast<float>(record.Value2);
  // Asked only after the mode fields above are filled, since the answer comes from the struct
  // itself. A station with two components needs twice the pairs.
  const int32_t needed = kCurrentConstituents * (harmonics.TwoComponents() ? 2 : 1);
  if (record.Values.Pairs.Count < needed) return false;
  harmonics.axis1Count = kCurrentConstituents;
  LoadPairs(record.Values, 0, harmonics.axis1Amplitudes, harmonics.axis1Phases);
  if (harmonics.TwoComponents()) {
    harmonics.axis2Count = kCurrentConstituents;
    // The second component's pairs follow directly after the first's in the same array.
    LoadPairs(record.Values, kCurrentConstituents, harmonics.axis2Amplitudes, harmonics.axis2Phases);
  }
  return true;
}

}  // namespace

// The same path as for a tide station, through the two current tables; both kinds share the year
// table.
bool LoadCurrentStationData(tFileRead& stream, int32_t tablesPosition, int32_t station, int32_t time,
                            tCurrentStationData& data) {
  tTideBlock block;
  if (!ReadTideBlock(stream, tablesPosition, block)) return false;
  tRecordBytes stationBytes;
  if (!stationBytes.Read(stream, block, kCurrentStationTable, station)) return false;
  tCurrentStationFileRecord record;
  ReadCurrentStationRecord(stationBytes.Stream, record);
  tRecordBytes harmonicBytes;
  // The station's third word picks its harmonic record; an index outside the table makes the load
  // fail.
  if (!harmonicBytes.Read(stream, block, kCurrentHarmonicTable, record.Words[2])) return false;
  tCurrentValueTable harmonics;
  ReadCurrentValueTable(harmonicBytes.Stream, harmonics);
  data = {};
  LoadYearData(stream, block, time, data.Predictor);
  LoadCurrentStation(data.Station, record);
  return LoadCurrentHarmonics(data.Harmonics, harmonics);
}

bool ComputeCurrentAtTime(tFileRead& stream, const tStationTables& station, int32_t time, double& speed,
                          double& direction) {
  tCurrentStationData data;
  if (!LoadCurrentStationData(stream, station.TablesPosition, station.Station, time, data)) return false;
  tCurrentEvent now;
  // An event of kind nothing is turned into false, so the caller does not draw an arrow from an
  // empty result. Speed and direction are then left as they were.
  if (!data.Predictor.ComputeCurrentAtTime(data.Station, data.Harmonics, time, now) ||
      now.kind == kCurrentNothing)
    return false;
  // The arrow points the way the water goes; an ebb's sign is already in
  // its direction.
  speed = std::fabs(now.speed);
  direction = now.direction;
  return true;
}

bool ComputeCurrentAtTime(const tStationTables& station, int32_t time, double& speed, double& direction,
                          double& slack, double& maximum) {
  // Set before the first return, so both are defined on failure as well.
  slack = 0;
  maximum = 0;
  tFileRead stream;
  if (!OpenStationFile(station, stream)) return false;
  return ComputeCurrentAtTime(stream, station, time, speed, direction);
}

// Builds the reply and sends it to the requester. A null data pointer still sends one, with no
// events and no points, so the requester is not left waiting for the reply. False means only that
// no message could be allocated.
bool BuildTideInformation(const tTideStationData* data, const tString& name, int32_t date, int32_t offset,
                          int32_t points, uint16_t sequence, tMailAddress reply) {
  tRef<tMsgDRTideInformation> message = tRef<tMsgDRTideInformation>::New(sequence);
  if (!message) {
    DebugPrint("DataSearch: no memory for a reply; dropped");
    return false;
  }
  tTideInformation& information = message->information;
  // Zeroed first because FillTideInformation is skipped when there is no station.
  information.EventCount = 0;
  information.PointCount = 0;
  if (data != nullptr)
    data->Predictor.FillTideInformation(data->Station, data->Harmonics, name, date, offset, points,
                                        information);
  // The reference is moved into the send, so message and information must not be used after this
  // line.
  MailboxTable.Send(reply, tMessageRef(std::move(message)), kInformationWaitMs);
  return true;
}

// The counterpart for currents, with the same rules for a null station and for the returned value.
bool BuildCurrentInformation(const tCurrentStationData* data, const tString& name, int32_t date,
                             int32_t offset, int32_t points, uint16_t sequence, tMailAddress reply) {
  tRef<tMsgDRCurrentInformation> message = tRef<tMsgDRCurrentInformation>::New(sequence);
  if (!message) {
    DebugPrint("DataSearch: no memory for a reply; dropped");
    return false;
  }
  tCurrentInformation& information = message->information;
  // Clears the kind of each entry in the array, not just of those that will be filled, so entries
  // beyond the count read as empty.
  for (tCurrentPoint& point : information.Points) point.Kind = 0;
  information.EventCount = 0;
  information.PointCount = 0;
  if (data != nullptr)
    data->Predictor.FillCurrentInformation(data->Station, data->Harmonics, name, date, offset, points,
                                           information);
  MailboxTable.Send(reply, tMessageRef(std::move(message)), kInformationWaitMs);
  return true;
}
