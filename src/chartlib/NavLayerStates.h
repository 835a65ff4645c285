#pragma once
// The layer states of one chart view as the host sees them (49 layers, each
// naming one entry of the core's 50-entry state table), the class masks
// that each sweep of a drawing run lays over the chart context's class
// enable set, and the simplification a kind-1 run or a point query makes
// for its own length and undoes after.
//
// Layer states in the table: 1 off, 2 on, 3 partly on.
//
// Thread ownership: owned by its NavDraw (its host's drawing lock).

#include <array>
#include <cstdint>
#include <vector>

#include "chartlib/core/NavChartContext.h"
#include "chartlib/core/NavVisibility.h"

namespace Orvane {

class NavChartDataSet;
class NavDrawSettings;

// One layer as the host sees it: State 1 on, 0 off, 2 partly; Partly 1 when
// built, 2 when partly; the state-table indices it stands for.
struct NavLayerEntry {
  int32_t State = 0;
  int32_t Partly = 1;
  int32_t LayerId = 0;
  std::vector<int32_t> Indices;
};

struct NavLayerIndex {
  int32_t LayerId;
  int32_t Index;
};

// The host's layers in the order it is given them; index 0 is none's.
inline constexpr std::array<NavLayerIndex, 49> kNavLayerIndices = {{
    {20, 1},  {19, 2},  {18, 3},  {17, 4},  {16, 5},  {15, 6},  {14, 7},  {13, 8},  {12, 9},  {11, 10},
    {10, 11}, {9, 12},  {8, 13},  {7, 14},  {6, 15},  {5, 16},  {3, 17},  {1, 18},  {2, 19},  {22, 20},
    {28, 21}, {23, 22}, {24, 23}, {25, 24}, {32, 25}, {49, 26}, {50, 27}, {35, 28}, {51, 29}, {52, 30},
    {36, 31}, {53, 32}, {54, 33}, {37, 34}, {56, 35}, {57, 36}, {38, 37}, {55, 38}, {39, 39}, {40, 40},
    {41, 41}, {42, 42}, {43, 43}, {44, 44}, {45, 45}, {46, 46}, {47, 47}, {48, 48}, {0, 49},
}};

// Object class bytes of the sweeps.
inline constexpr std::array<uint8_t, 36> kNavPointClassSet = {
    12,  16,  20,  28,  32,  48,  60,  64,  68,  80,  84,  92,  96,  100, 104, 112, 124, 128,
    132, 136, 140, 144, 148, 152, 160, 164, 168, 172, 176, 188, 184, 192, 196, 116, 120, 56};
inline constexpr uint8_t kNavSinglePointClass = 88;
inline constexpr std::array<uint8_t, 32> kNavLineClassSet = {
    9,   13,  25,  33,  37,  41,  45,  49,  61,  65,  69,  85,  89,  93,  97,  101,
    105, 109, 113, 117, 121, 137, 145, 149, 161, 165, 173, 181, 157, 185, 197, 169};
inline constexpr std::array<uint8_t, 2> kNavSeaAreaClassSet = {38, 62};
inline constexpr std::array<uint8_t, 35> kNavAreaClassSet = {
    6,   10,  14,  22,  26,  34,  42,  46,  50,  58,  66,  70,  78,  82,  86,  90,  94, 98,
    102, 106, 118, 130, 138, 146, 150, 158, 162, 166, 170, 174, 178, 182, 190, 186, 183};

enum class eNavSweepMask : uint8_t {
  Point,        // lines, sea areas, areas and 88 off: kind 1, sweeps 1-3
  Top,          // points, lines, sea areas and areas off: kind 1, sweeps 4-5
  Sea,          // points, 88, lines and areas off: kind 3
  LineAndArea,  // points, 88 and sea areas off: kinds 0, 2, 3, 4
};

// Simplifications.
inline constexpr int32_t kNavSimplifyDrawing = 2;
inline constexpr int32_t kNavSimplifyQuery = 3;

// A table value as the host's layer: 3 gives {2, partly 2}, 2 {1, 1}, any
// other {0, 1}.
void NavLayerEntryFromValue(int32_t value, NavLayerEntry& entry);
// The table value of a host state: 1 gives 2, 0 gives 1, any other 3.
int32_t NavLayerValueOfState(int32_t state);

class NavLayerStates {
public:
  // The table starts as the drawing context's states; neither object is
  // owned, and a null data set has no chart context to mask.
  NavLayerStates(NavChartDataSet* dataSet, NavDrawSettings& settings);

  const NavLayerStateTable& Table() const { return table_; }
  NavLayerStateTable& Table() { return table_; }

  // Hands the table to the core: the drawing context takes it and the
  // chart context's class enable set is rebuilt from it.
  void Apply();

  // Saves the chart context's class set, then clears the mask's classes in
  // it; EndMask copies the saved set back. RestoreIfMasked does so only
  // while a mask is laid, as a failing run ends.
  void ApplyMask(eNavSweepMask mask);
  void EndMask();
  void RestoreIfMasked();
  bool Masked() const { return masked_; }

  void Simplify(int32_t type);
  void Undo();
  bool Simplified() const { return saved_ != 0; }

private:
  NavChartContext* Chart() const;

  NavChartDataSet* dataSet_;
  NavDrawSettings& settings_;
  NavClassSet savedMask_ = {};
  bool masked_ = false;
  NavLayerStateTable table_ = {};
  NavLayerStateTable backup_ = {};
  uint8_t saved_ = 0;
  int32_t savedValue_ = 0;
};

}  // namespace Orvane
