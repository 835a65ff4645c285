#pragma once
// Real stations for the tide tests: Debian's xtide-data, read with libtcd,
// turned into what a DA5 library carries (harmonic records in the engine's
// 37 standard slots, year records of node factors and equilibrium
// arguments) and summed exactly in double precision as the independent
// answer. Tests that include this skip where libtcd or the data file is
// missing (FW_HAVE_LIBTCD and Available()).

#if defined(FW_HAVE_LIBTCD)

#include <tcd.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "da5/DA5TideWriter.h"
#include "kernel/DateTime.h"
#include "kernel/Maths.h"

namespace published {

inline constexpr const char* kDataFile = "/usr/share/xtide/harmonics-dwf-20191229-free.tcd";
// The data file's names of the engine's slots 0 to 36.
inline const char* const kSlotNames[37] = {
    "M2",  "S2",  "N2",   "K1", "M4",   "O1", "M6", "MK3",  "S4", "MN4", "NU2", "S6",   "MU2",
    "2N2", "OO1", "LDA2", "S1", "M1",   "J1", "MM", "SSA",  "SA", "MSF", "MF",  "RHO1", "Q1",
    "T2",  "R2",  "2Q1",  "P1", "2SM2", "M3", "L2", "2MK3", "K2", "M8",  "MS4"};

inline bool Available() { return access(kDataFile, R_OK) == 0; }

inline int32_t StartOfYear(int32_t year) {
  tDateTime date;
  date.Year = int16_t(year);
  return date.ToSeconds();
}

// The open data file with the slots' constituents found; closed with it.
class tDataFile {
public:
  bool Open() {
    std::string path = kDataFile;
    if (!open_tide_db(path.data())) return false;
    open_ = true;
    for (int slot = 0; slot < 37; ++slot) {
      index_[slot] = -1;
      for (int32_t i = 0; i < Constituents(); ++i)
        if (std::strcmp(get_constituent(i), kSlotNames[slot]) == 0) index_[slot] = i;
      if (index_[slot] < 0) return false;
    }
    return true;
  }
  ~tDataFile() {
    if (open_) close_tide_db();
  }

  static int32_t Constituents() { return int32_t(get_tide_db_header().constituents); }
  int32_t Index(int slot) const { return index_[slot]; }
  // A record whose constants all lie in the standard slots, by name.
  bool Read(int32_t number, const char* name, TIDE_RECORD& record) const {
    if (read_tide_record(number, &record) != number) return false;
    if (std::string(record.header.name).find(name) == std::string::npos) return false;
    for (int32_t i = 0; i < Constituents(); ++i) {
      bool known = false;
      for (int slot = 0; slot < 37; ++slot) known |= index_[slot] == i;
      if (record.amplitude[i] != 0 && !known) return false;
    }
    return true;
  }
  // The node factor and the equilibrium argument (degrees) of a slot in a year.
  double Factor(int slot, int32_t year) const {
    return get_node_factor(index_[slot], year - get_tide_db_header().start_year);
  }
  double Argument(int slot, int32_t year) const {
    return get_equilibrium(index_[slot], year - get_tide_db_header().start_year);
  }
  // The year's record as a library carries it: the 37 slots, the rest 1 and 0.
  tDA5YearRecord YearRecord(int32_t year) const {
    tDA5YearRecord record;
    record.Year = uint16_t(year);
    record.Pairs.assign(128, {1.0, 0.0});
    for (int slot = 0; slot < 37; ++slot) {
      double argument = std::fmod(Argument(slot, year), 360.0);
      if (argument < 0) argument += 360;
      record.Pairs[size_t(slot)] = {Factor(slot, year), argument * kRadiansPerDegree};
    }
    return record;
  }
  std::vector<std::pair<double, double>> Pairs(const TIDE_RECORD& record) const {
    std::vector<std::pair<double, double>> pairs;
    for (int slot = 0; slot < 37; ++slot)
      pairs.push_back({record.amplitude[index_[slot]], record.epoch[index_[slot]] * kRadiansPerDegree});
    return pairs;
  }
  // The station's value at a time (datum included, the record's unit) from
  // the constants of a year, the hours counted from that year's start
  // (negative before it).
  double Exact(const TIDE_RECORD& record, int32_t year, int32_t time) const {
    const double hours = (double(time) - StartOfYear(year)) / 3600.0;
    double sum = record.datum_offset;
    for (int slot = 0; slot < 37; ++slot) {
      const int32_t i = index_[slot];
      if (record.amplitude[i] == 0) continue;
      sum += Factor(slot, year) * record.amplitude[i] *
             std::cos((get_speed(i) * hours + Argument(slot, year) - record.epoch[i]) * kRadiansPerDegree);
    }
    return sum;
  }

private:
  bool open_ = false;
  int32_t index_[37] = {};
};

}  // namespace published

#endif
