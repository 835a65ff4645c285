/*
 * Sums a station's harmonic constituents at a minute of the year. A tHarmonicPredictor holds
 * speed, node factor and equilibrium argument by slot; the year's values come in through
 * SetYearData, from a record that ComputeYearRecord can work out. The tHarmonicTerms constructor
 * folds them with a station's amplitudes and phases into arrays of its own, so year data must be
 * set before the terms are built. MinuteOf gives the minute that Sum, or StartAdvance followed by
 * AdvanceSum and Advance, works from.
 */
#include "tides/HarmonicPredictor.h"

#include <array>
#include <cmath>
#include <cstring>

#include "chartlib/core/NavHarmonic.h"
#include "kernel/DateTime.h"
#include "kernel/Maths.h"

// The index is the slot that node factors, arguments and a set's amplitudes share, so the order
// must stay. M2's 0.505868 is 28.984 degrees per hour, a period of 12.42 hours.
const double kConstituentSpeeds[kConstituentSlots] = {
    // 0 .. 36: M2, S2, N2, K1, M4, O1, M6, MK3, S4, MN4, NU2, S6, MU2, 2N2,
    // OO1, LAM2, S1, M1, J1, MM, SSA, SA, MSF, MF, RHO, Q1, T2, R2, 2Q1, P1,
    // 2SM2, M3, L2, 2MK3, K2, M8, MS4
    0.505868049031117, 0.523598775598299, 0.496366918151561, 0.262516170088334, 1.01173609806223,
    0.243351878942783, 1.51760414883868, 0.76838422086478, 1.0471975511966, 1.00223496718268,
    0.497638453343492, 1.5707963267949, 0.488137322463935, 0.486865787272004, 0.281680462979214,
    0.514097644718743, 0.261799387799149, 0.253015039208778, 0.27201730096789, 0.00950113087955638,
    0.00143356632369834, 0.000716782289184543, 0.0177307265671818, 0.0191642928908802, 0.235122283255158,
    0.233850748063227, 0.52288202647037, 0.524315524726228, 0.22434961718367, 0.261082605509965,
    0.541329502165481, 0.758802073546676, 0.515369179910673, 0.7492199279739, 0.525032341921997,
    2.0234721978698, 1.02946682462942,
    // 37 .. 123
    0.225621152375601, 0.244785445266481, 0.254286576146038, 0.278813332077147, 0.280246896655516,
    0.533099906477855, 0.478636191584379, 0.504434482707419, 0.507301615354815, 0.469135060704822,
    0.470406595896753, 0.47990772677631, 0.542763068489179, 0.485270189816539, 0.49907201966719,
    0.508735181678514, 0.512664078395044, 0.535967039125252, 0.766950654541082, 0.786114945686633,
    0.739718797094344, 1.03090039095311, 1.01996569374986, 1.00350650237461, 0.994005373240382,
    1.02123722894179, 0.992733836303121, 1.03896795550897, 1.24558684612546, 1.25508797700502,
    1.27425226815057, 1.29198299471775, 1.29341655929612, 1.2728187035722, 1.25652154332872, 1.26475113727101,
    1.55306560022771, 1.50810301795912, 1.52583374278098, 1.53533487366053, 1.49037228964661,
    1.49860188533424, 1.54483600454009, 1.52710527797291, 1.55449916655141, 1.49987342052617,
    1.50937455315105, 1.53676843998423, 1.75145489515658, 1.76111805542257, 1.77868675260332, 1.7978510454942,
    2.03170179355742, 2.04120292443698, 2.05893364925883, 2.00446993436536, 2.01397106699024,
    2.05070405357121, 2.01524260218217, 2.03297332874935, 2.04263649076068, 2.06036721558253,
    2.26698610445369, 2.27648723707858, 2.28598836795813, 2.30371909452531, 2.51983911602136,
    2.52934024690091, 2.53756984258854, 2.5470709734681, 2.55657210434765, 2.56480170003528, 2.80958714355643,
    3.04343789161966, 3.05293902249921, 3.06244015337877, 3.0706697490664, 0.260365856382036,
    0.263232919216263, 0.263949736412032, 0.270745765775959, 0.534533471056224, 0.47720262700601,
    0.47720262700601, 1.0486311175203, 0.281680461233885, 0.224187587797232,
    // 124 .. 127: no constituent
    0, 0, 0, 0};

namespace {

// Compared in the amplitudes' own precision, so that 1e-7 itself is cut.
constexpr float kAmplitudeCutOff = 1e-7f;

// The standard constituents of slots 0 to 36 by the core's names.
constexpr const char* kStandardNames[37] = {
    "M2",  "S2",  "N2",   "K1", "M4",   "O1", "M6", "MK3",  "S4", "MN4", "NU2", "S6",   "MU2",
    "2N2", "OO1", "LDA2", "S1", "M1",   "J1", "MM", "SSA",  "SA", "MSF", "MF",  "RHO1", "Q1",
    "T2",  "R2",  "2Q1",  "P1", "2SM2", "M3", "L2", "2MK3", "K2", "M8",  "MS4"};
constexpr int32_t kNoRow = -1;
// Speeds that differ by less than the tables' rounding are one speed.
constexpr double kSameSpeed = 5e-7;  // degrees per hour

// Degrees per hour from a fixed-point period with Scale fractional bits: 43200 seconds gives
// 1296000 / 43200 = 30. A period of one second or less gives 0, which matches no slot and avoids a
// division by zero.
double RowSpeed(int32_t row) {
  const Orvane::NavConstituentRow& r = Orvane::kNavConstituentTable[row];
  const double period = std::ldexp(double(r.Period), -int32_t(r.Scale));  // seconds
  return period > 1 ? 360.0 * 3600.0 / period : 0;
}

// The core's constituent of each slot, found once.
const std::array<int32_t, kConstituentSlots>& RowOfSlot() {
  static const std::array<int32_t, kConstituentSlots> rows = [] {
    std::array<int32_t, kConstituentSlots> found;
    found.fill(kNoRow);
    for (int32_t slot = 0; slot < kConstituentsWithSpeed; ++slot) {
      // The first matching row wins and ends the search; slots that find none, and slots 124 to
      // 127, which are not searched, keep kNoRow.
      for (int32_t row = 0; row < Orvane::kNavConstituentCount && found[size_t(slot)] == kNoRow; ++row) {
        const char* name = Orvane::kNavConstituentNames[row];
        // Names decide for slots 0 to 36, speeds for the rest. The slot's speed is turned into
        // degrees per hour to suit RowSpeed, and rows with an empty name cannot match by speed.
        if (slot < 37 ? std::strcmp(name, kStandardNames[slot]) == 0
                      : *name != 0 && std::fabs(RowSpeed(row) -
                                                kConstituentSpeeds[slot] / kRadiansPerDegree) < kSameSpeed)
          found[size_t(slot)] = row;
      }
    }
    return found;
  }();
  return rows;
}

}  // namespace

bool ComputeYearRecord(int32_t year, tHarmonicYearRecord& record) {
  Orvane::NavNodalArray nodal;
  if (!Orvane::NavYearNodalArray(year, nodal)) return false;
  record.year = static_cast<uint16_t>(year);
  record.flag = 0;
  record.pairs.assign(kConstituentSlots, {1.0, 0.0});
  const std::array<int32_t, kConstituentSlots>& rows = RowOfSlot();
  for (int32_t slot = 0; slot < kConstituentSlots; ++slot) {
    if (rows[size_t(slot)] == kNoRow) continue;
    const Orvane::NavYearConstituent c =
        Orvane::NavConstituentForYear(nodal, year, uint32_t(rows[size_t(slot)]));
    // Both are fixed-point numbers with 16 fractional bits: a Factor of 65536 is 1.0, and an
    // Argument counts turns, so 16384 is a quarter turn, π/2.
    record.pairs[size_t(slot)] = {c.Factor / 65536.0, c.Argument / 65536.0 * kTwoPi};
  }
  return true;
}

tHarmonicPredictor::tHarmonicPredictor() {
  for (int32_t i = 0; i < kConstituentSlots; ++i) {
    speed[i] = kConstituentSpeeds[i];
    nodeFactor[i] = 1.0f;
    equilibriumArgument[i] = 0.0f;
  }
}

bool tHarmonicPredictor::SetYearData(const tHarmonicYearRecord& record) {
  if (record.pairs.size() != size_t{kConstituentSlots}) return false;
  // A record of year 0 is taken too, but MinuteOf then still counts as if no year data were held.
  year = record.year;
  yearFlag = record.flag == 1;
  for (int32_t i = 0; i < kConstituentSlots; ++i) {
    nodeFactor[i] = static_cast<float>(record.pairs[size_t(i)].First);
    equilibriumArgument[i] = static_cast<float>(record.pairs[size_t(i)].Second);
  }
  return true;
}

int32_t StartOfYearSeconds(int32_t seconds) {
  tDateTime date;
  date.FromSeconds(seconds);
  return StartOfCalendarYear(date.Year);
}

int32_t StartOfCalendarYear(int32_t year) {
  tDateTime start;
  start.Year = static_cast<int16_t>(year);
  return start.ToSeconds();
}

// yearOf is a time in seconds, not a year number. The subtraction is done in 64 bits because two
// 32-bit times can lie further apart than 32 bits hold.
int32_t MinuteOfYear(int32_t seconds, int32_t yearOf) {
  return static_cast<int32_t>((int64_t{seconds} - StartOfYearSeconds(yearOf)) / 60);
}

int32_t tHarmonicPredictor::MinuteOf(int32_t time, int32_t firstTime) const {
  if (year == 0) return MinuteOfYear(time, firstTime);
  // Whole minutes down: 30 s before the base lies in minute -1, not 0.
  const int64_t seconds = int64_t{time} - StartOfCalendarYear(year);
  // Rounds towards minus infinity: -30 gives -(89 / 60) = -1, -60 gives -(119 / 60) = -1 and -61
  // gives -(120 / 60) = -2.
  return static_cast<int32_t>(seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60));
}

tHarmonicTerms::tHarmonicTerms(const tHarmonicPredictor& predictor, const tHarmonicSet& set)
    : datum_(set.Datum) {
  // Holds the loop inside the predictor's arrays; the set's own arrays must have as many values as
  // remain.
  const int32_t n = set.Count < 0 ? 0 : (set.Count > kConstituentSlots ? kConstituentSlots : set.Count);
  for (int32_t j = 0; j < n; ++j) {
    const float h = set.Amplitudes[j];
    // Written as a negation so that a NaN amplitude, which fails both comparisons, is dropped as
    // well; negative amplitudes beyond the cut-off stay.
    if (!(h > kAmplitudeCutOff || h < -kAmplitudeCutOff)) continue;
    // One added turn is enough while argument and phase both lie in [0, 2π): 1 - 2 = -1 becomes
    // 5.283.
    double b = double{predictor.equilibriumArgument[j]} - set.Phases[j];
    if (b < 0) b += kTwoPi;
    a_.push_back(double{predictor.nodeFactor[j]} * h);
    b_.push_back(b);
    s_.push_back(predictor.speed[j] / 60.0);
  }
  // Zeros until StartAdvance sets them, so AdvanceSum needs that call first.
  phase_.assign(a_.size(), 0.0);
}

double tHarmonicTerms::Phase(int32_t i, int32_t t) const {
  double x = (s_[size_t(i)] * t + b_[size_t(i)]) / kTwoPi;
  // Any 32-bit minute count keeps x far inside 32 bits. Before the base x
  // may be negative: its fraction is then negative too, the same angle.
  x -= static_cast<int32_t>(x);
  return x * 2 * kPi;
}

double tHarmonicTerms::Sum(int32_t t) const {
  double sum = 0;
  for (int32_t i = 0; i < Count(); ++i) sum += a_[size_t(i)] * std::cos(Phase(i, t));
  return sum;
}

// After this and n calls of Advance, AdvanceSum equals Sum(t + n) but for rounding, which builds
// up with the additions; another StartAdvance clears it.
void tHarmonicTerms::StartAdvance(int32_t t) {
  for (int32_t i = 0; i < Count(); ++i) phase_[size_t(i)] = Phase(i, t);
}

double tHarmonicTerms::AdvanceSum() const {
  double sum = 0;
  for (size_t i = 0; i < a_.size(); ++i) sum += a_[i] * std::cos(phase_[i]);
  return sum;
}

void tHarmonicTerms::Advance() {
  for (size_t i = 0; i < phase_.size(); ++i) phase_[i] += s_[i];
}
