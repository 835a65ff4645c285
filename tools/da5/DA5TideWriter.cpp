/*
 * Turns the tide structures into the bytes of a tide block and can place them in an in-memory
 * file. One byte writer per record type lists its fields in order; AppendTable writes a table's
 * count and brings each record to the table's fixed size, so that a record can be found by
 * multiplying. Real values become 16.16 or 8.8 fixed point on the way. MakeSimpleYearRecords is a
 * separate source of input: its records go into a block's Years before the block is written.
 */
#include "da5/DA5TideWriter.h"

#include <cmath>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// 16.16 fixed point: 1.5 becomes 98304. The value must stay within about -32768 to 32768 to fit 32
// bits.
int32_t Round1616(double value) { return static_cast<int32_t>(std::llround(value * 65536)); }
// 8.8 fixed point: 1.25 becomes 320. The results are written as 16-bit words, so values must lie
// from -128 to just below 128.
int32_t Round88(double value) { return static_cast<int32_t>(std::lround(value * 256)); }

// The record's bytes padded with zeros to its size (cut at it).
void AppendRecord(tDA5Bytes& out, tDA5Bytes record, int32_t size) {
  record.Data.resize(size_t(size), 0);
  out.Append(record);
}

tDA5Bytes StationBytes(const tDA5TideStation& station) {
  tDA5Bytes b;
  b.U8(station.Kind)
      .I8(station.HighHours)
      .I8(station.HighMinutes)
      .I8(station.LowHours)
      .I8(station.LowMinutes);
  b.I16(Round88(station.HighFactor)).I16(Round88(station.HighOffset));
  b.I16(Round88(station.LowFactor)).I16(Round88(station.LowOffset));
  return b.U16(station.Harmonics);
}

tDA5Bytes HarmonicBytes(const tDA5TideHarmonics& harmonics) {
  tDA5Bytes b;
  const auto pairs = static_cast<int32_t>(harmonics.Constituents.size());
  b.I16(harmonics.Word).I32(Round1616(harmonics.Datum));
  // Count replaces only the first number; the compact one before the pairs still tells how many
  // pairs really follow.
  b.U16(static_cast<uint32_t>(harmonics.Count < 0 ? pairs : harmonics.Count)).Compact(pairs);
  for (const auto& [amplitude, phase] : harmonics.Constituents)
    b.I32(Round1616(amplitude)).I32(Round1616(phase));
  return b;
}

tDA5Bytes YearBytes(const tDA5YearRecord& year) {
  tDA5Bytes b;
  b.U16(year.Year).U8(year.Flag).Compact(static_cast<int32_t>(year.Pairs.size()));
  for (const auto& [factor, argument] : year.Pairs) b.I32(Round1616(factor)).I32(Round1616(argument));
  return b;
}

tDA5Bytes CurrentStationBytes(const tDA5CurrentStation& station) {
  tDA5Bytes b;
  b.U8(station.Kind);
  for (const int8_t difference : station.Differences) b.I8(difference);
  b.I16(Round88(station.FloodFactor)).I16(Round88(station.EbbFactor));
  return b.U16(station.FloodDirection).U16(station.EbbDirection).U16(station.Harmonics);
}

tDA5Bytes CurrentHarmonicBytes(const tDA5CurrentHarmonics& harmonics) {
  tDA5Bytes b;
  b.U16(harmonics.Word).U8(harmonics.Kind).U8(harmonics.AxisMode);
  b.U16(harmonics.FloodDirection).U16(harmonics.EbbDirection);
  b.I32(Round1616(harmonics.Datum)).I32(Round1616(harmonics.Axis2Datum));
  const auto pairs = static_cast<int32_t>(harmonics.Pairs.size());
  // Here there is a single count, so an override changes the only number that describes the pairs.
  b.Compact(harmonics.Count < 0 ? pairs : harmonics.Count);
  for (const auto& [amplitude, phase] : harmonics.Pairs) b.I32(Round1616(amplitude)).I32(Round1616(phase));
  return b;
}

template <class T, class F>
void AppendTable(tDA5Bytes& out, const std::vector<T>& records, int32_t size, F bytesOf) {
  // An empty table is just its zero count, so the next table follows at once.
  out.Compact(static_cast<int32_t>(records.size()));
  for (const T& record : records) AppendRecord(out, bytesOf(record), size);
}

// fmod keeps the sign, so the result lies between -2 pi and 2 pi.
double Radians(double degrees) { return std::fmod(degrees, 360.0) * M_PI / 180.0; }

}  // namespace

tDA5Bytes WriteTideBlock(const tDA5TideBlock& block) {
  tDA5Bytes out;
  AppendTable(out, block.Stations, kDA5TideRecordSizes[0], StationBytes);
  AppendTable(out, block.Harmonics, kDA5TideRecordSizes[1], HarmonicBytes);
  AppendTable(out, block.CurrentStations, kDA5TideRecordSizes[2], CurrentStationBytes);
  AppendTable(out, block.CurrentHarmonics, kDA5TideRecordSizes[3], CurrentHarmonicBytes);
  AppendTable(out, block.Years, kDA5TideRecordSizes[4], YearBytes);
  return out;
}

std::vector<tDA5YearRecord> MakeSimpleYearRecords(int32_t firstYear, int32_t count) {
  std::vector<tDA5YearRecord> years;
  for (int32_t y = firstYear; y < firstYear + count; ++y) {
    // Julian centuries from J2000.0 to 1 January 00:00 UT of the year.
    int32_t days = 0;
    // Whole days are counted forward from 2000, so the first year must not be earlier.
    for (int32_t k = 2000; k < y; ++k) days += (k % 4 == 0 && (k % 100 != 0 || k % 400 == 0)) ? 366 : 365;
    // J2000.0 is noon of 1 January 2000, half a day after that year's start: for 2001 this gives
    // (366 - 0.5) / 36525.
    const double t = (days - 0.5) / 36525.0;
    const double s = 218.3165 + 481267.8813 * t;  // the moon's mean longitude
    const double h = 280.4665 + 36000.7698 * t;   // the sun's
    const double p = 83.3532 + 4069.0137 * t;     // the lunar perigee's
    tDA5YearRecord year;
    year.Year = static_cast<uint16_t>(y);
    year.Pairs.assign(128, {1.0, 0.0});
    const auto set = [&](int slot, double degrees) {
      double a = Radians(degrees);
      // Negative angles move up one turn, so stored arguments lie between 0 and 2 pi. M2 for 2000
      // is about 136.5 degrees, stored as 2.382.
      if (a < 0) a += 2 * M_PI;
      year.Pairs[size_t(slot)].second = a;
    };
    set(0, 2 * h - 2 * s);         // M2
    set(1, 0);                     // S2
    set(2, 2 * h - 3 * s + p);     // N2
    set(3, h + 90);                // K1
    set(5, h - 2 * s - 90 + 360);  // O1
    years.push_back(year);
  }
  return years;
}

int WriteTideBlockToMemory(const tDA5TideBlock& block, size_t headBytes) {
  std::vector<uint8_t> bytes(headBytes, 0);
  const tDA5Bytes tables = WriteTideBlock(block);
  bytes.insert(bytes.end(), tables.Data.begin(), tables.Data.end());
  // The file has no path and lives as long as a descriptor to it is open. After the write its
  // position is at the end, so a reader must seek or read by offset.
  const int fd = memfd_create("tideblock", 0);
  if (fd < 0) return -1;
  // A short write counts as a failure too, and the descriptor is closed before -1 is returned.
  if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
    close(fd);
    return -1;
  }
  return fd;
}
