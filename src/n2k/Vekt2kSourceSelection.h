#pragma once
// The node's source selection: which device the unit takes each kind of
// data from. Three layers decide it: the selected-source records of the
// node's network settings (set from the pick page, by another display or
// by the node), the automatic choice kept here (one NAME per selection
// index; the calculated data sets the position entry), and the network
// selection pass, whose results per data kind are collected here.
//
// Selection indices are 0..35; 36 means the data cannot be selected.
//
// The hooks run inside the stack step on the "Vekt2k" task under the NMEA
// 2000 host lock; GetEntry takes that lock itself for the menu and event
// generator threads, and Reset is carried out by the node's next step, so
// that a caller holding a later lock never waits for the host lock.

#include <atomic>
#include <cstdint>
#include <iterator>

#include "n2k/Vekt2kDeviceList.h"
#include "n2k/stack/N2kServices.h"
#include "storage/values/DataIdent.h"

class tVekt2k;

inline constexpr int32_t kSelectionIndices = 35;  // 0..34 carry a record
inline constexpr int32_t kNotSelectable = 36;
inline constexpr int32_t kPositionSelection = 2;
inline constexpr int32_t kNoRepresentativeType = 163;

// Selection index by data type 0..161; any other data type gives 36.
inline constexpr uint8_t kSelectionOfDataType[162] = {
    2,  2,  2,  2,  2,  2,  1,  1,  1,  1,  1,  1,  1,  31, 31, 31, 31, 31, 31, 1,  7,  7,  7,  33,
    33, 2,  36, 36, 36, 36, 5,  6,  36, 8,  8,  8,  20, 20, 20, 20, 20, 20, 20, 22, 22, 21, 36, 36,
    36, 12, 12, 36, 14, 14, 0,  0,  15, 15, 15, 31, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36,
    20, 20, 36, 36, 4,  4,  3,  4,  3,  36, 36, 9,  20, 36, 36, 36, 36, 36, 36, 36, 36, 0,  36, 36,
    33, 33, 10, 10, 0,  10, 10, 10, 10, 10, 10, 36, 36, 36, 36, 36, 36, 10, 2,  2,  2,  2,  2,  2,
    10, 10, 10, 10, 1,  1,  25, 25, 8,  2,  2,  2,  20, 36, 36, 36, 36, 36, 36, 2,  30, 30, 30, 30,
    30, 30, 30, 30, 30, 32, 32, 11, 30, 32, 13, 20, 20, 20, 20, 20, 20, 22,
};
// Data type 30 (speeds) by modifier 0..7, and data type 31 (temperatures)
// by modifier 0..13; larger modifiers give 36.
inline constexpr uint8_t kSelectionOfSpeed[8] = {2, 5, 36, 36, 32, 32, 36, 36};
inline constexpr uint8_t kSelectionOfTemperature[14] = {6,  13, 36, 36, 36, 18, 17,
                                                        16, 36, 36, 36, 36, 36, 36};

// The data ident a selection index stands for on the pick page (data type
// 163: none).
struct tRepresentativeIdent {
  int32_t DataType;
  uint8_t Modifier;
};
inline constexpr tRepresentativeIdent kRepresentativeIdents[kSelectionIndices] = {
    {54, 0},  {9, 0},   {2, 0},   {78, 0},  {77, 0},  {30, 1},  {31, 0},  {35, 0},  {33, 0},
    {83, 0},  {163, 0}, {151, 0}, {49, 0},  {154, 0}, {52, 0},  {58, 0},  {31, 7},  {31, 6},
    {31, 5},  {163, 0}, {36, 0},  {163, 0}, {161, 0}, {163, 0}, {163, 0}, {163, 0}, {126, 0},
    {163, 0}, {163, 0}, {163, 0}, {163, 0}, {163, 0}, {163, 0}, {163, 0}, {163, 0},
};

// One row per entry of the stack's table (same position): the selection
// index it decides, the redraw event posted with its result, the phrase of
// its label and its group on the pick page.
struct tSelectionListRow {
  int32_t Index;
  int32_t Event;
  int32_t Phrase;
  int32_t Group;
};
inline constexpr tSelectionListRow kSelectionList[] = {
    {0, 86, 1835, 2},   {1, 87, 190, 2},    {2, 88, 1829, 2},   {3, 89, 1839, 0},   {4, 90, 1833, 2},
    {5, 91, 1838, 2},   {6, 92, 1879, 2},   {7, 93, 647, 2},    {8, 94, 1880, 2},   {9, 95, 1836, 2},
    {10, 96, 1748, 2},  {11, 97, 1832, 2},  {12, 98, 2006, 2},  {13, 99, 1844, 2},  {14, 100, 1740, 2},
    {15, 101, 1740, 2}, {16, 102, 1740, 2}, {17, 103, 1740, 2}, {18, 104, 1830, 1}, {26, 105, 1831, 1},
    {27, 106, 1881, 1}, {28, 107, 1837, 1}, {29, 108, 54, 0},
};
inline constexpr int32_t kSelectionKinds = static_cast<int32_t>(std::size(kSelectionList));

// The table handed to the stack's selection service: the parameter that
// keeps each kind's choice and the kind's mode.
inline constexpr N2kSourceSelEntry kSelectionStackTable[kSelectionKinds] = {
    {0, 0},  {5, 0},  {4, 0},  {1, 0},  {2, 1},  {6, 0},  {7, 0},  {8, 0},
    {3, 0},  {9, 0},  {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0},
    {16, 0}, {17, 0}, {18, 0}, {19, 2}, {20, 2}, {21, 2}, {22, 2},
};

inline constexpr int32_t kSelectionResetEvent = 85;
inline constexpr int32_t kSelectionPassEndedEvent = 109;

// One result of a selection pass.
struct tVekt2kSourceResult {
  int32_t Index = 0;
  tVekt2kName Name;  // all ones: none found
  uint8_t Found = 0;
};

class tVekt2kSourceSelection {
public:
  explicit tVekt2kSourceSelection(tVekt2k* owner);
  virtual ~tVekt2kSourceSelection();
  tVekt2kSourceSelection(const tVekt2kSourceSelection&) = delete;
  tVekt2kSourceSelection& operator=(const tVekt2kSourceSelection&) = delete;

  void SetForced(uint8_t forced) { forced_ = forced; }
  // Hands the stack its table and installs the hooks, when the selection
  // runs for this brand (5 or 6) or is forced; otherwise an empty table.
  void InstallHooks();
  // Asks for a new pass: the node's next step starts it (RunReset). Any
  // thread.
  void Reset();
  int32_t ResetCount() const { return resets_.load(std::memory_order_acquire); }
  // The reset itself, under the host lock: a pass is started at once,
  // redraw event 85 posted, and 23 fresh results wait for the reports.
  void RunReset();
  void RunPendingReset();

  // Result n of the current pass; takes the host lock.
  bool GetEntry(int32_t n, tVekt2kSourceResult& result) const;
  int32_t ResultCount() const { return resultCount_; }
  tVekt2kName GetAutomaticSource(int32_t index) const;
  void SetAutomaticSource(int32_t index, const tVekt2kName& name);
  uint8_t Suppressed() const { return suppressed_; }

  static int32_t IndexOfDataType(int32_t dataType);
  static int32_t IndexOfSpeedModifier(int32_t modifier);
  static int32_t IndexOfTemperatureModifier(int32_t modifier);
  // Data types 30 and 31 by their modifier, every other by its type.
  static int32_t IndexOfDataIdent(const tDataIdent& ident);
  static tDataIdent RepresentativeIdent(int32_t index);

  // The stack's hooks, on the one instance.
  void OnChange(uint16_t position, uint8_t found, uint8_t address);
  void OnPassEnded();
  // After the steps, outside the host lock: a pass that ended lets the event
  // generator apply a GPS source choice that waited for it (the event
  // generator's and the GPS locks come before the host lock).
  void ApplyPassEnded();
  void OnTakeOver() { suppressed_ = 1; }
  // Whether this unit runs the selection (its brand, or forced): only then
  // are the stack's hooks installed.
  bool Runs() const;

private:
  tVekt2k* owner_;
  tVekt2kSourceResult results_[kSelectionKinds];
  int32_t resultCount_ = 0;
  uint8_t forced_ = 0;
  uint8_t suppressed_ = 0;
  tVekt2kName automatic_[kSelectionIndices];
  std::atomic<bool> resetPending_{false};
  std::atomic<bool> passEnded_{false};
  std::atomic<int32_t> resets_{0};
};

// The running node's source selection, else null.
tVekt2kSourceSelection* GetNmea2000SourceSelection();
// Network event 16 on the bus (the unit applied the network's GPS source),
// through the running node's events; takes the host lock. The count is of
// the events handed to the bus.
void TriggerNmea2000Event16();
int32_t Nmea2000Event16Count();
