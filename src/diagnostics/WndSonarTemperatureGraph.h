#pragma once
// tWndSonarTemperatureGraph {0, 1007}: a pane of the sonar pages that plots
// the last 20 minutes of up to three water temperature series, with a
// legend of each series' latest value, a self-scaling temperature axis on
// the right and a time axis along the bottom, in the user's temperature
// unit. The graph keeps no history of its own: each draw copies the event
// generator's.
//
// Thread ownership: runs on the group manager's task under the window lock;
// the history is configured and copied under the event generator's lock.

#include <cstdint>
#include <vector>

#include "kernel/UnitOptions.h"
#include "windows/Window.h"

inline constexpr tInt32Pair kSonarTemperatureGraph{kGroupPages, 1007};

// The temperature axis spans two steps of this table: the first step whose
// two steps from the lowest multiple below low reach high.
inline constexpr float kTemperatureAxisSteps[] = {0.25f, 0.5f, 1,   2,   5,   10,  15,  20,  30,  40,  50,
                                                  75,    100,  150, 200, 250, 300, 400, 500, 750, 1000};

struct tTickPair {
  float Major, Minor;
};
// Minutes between the time axis' labels and its ticks.
inline constexpr tTickPair kTimeTicks[] = {{1, 0.2f}, {2, 0.5f}, {5, 1},   {10, 2},   {15, 3},  {20, 5},
                                           {30, 10},  {60, 15},  {90, 18}, {120, 30}, {150, 30}};
// Degrees between the temperature axis' labels and its ticks.
inline constexpr tTickPair kTemperatureTicks[] = {
    {0.1f, 0.02f}, {0.2f, 0.05f}, {0.5f, 0.1f}, {1, 0.2f}, {2, 0.5f},  {5, 1},     {10, 2},
    {20, 5},       {50, 10},      {100, 20},    {200, 50}, {500, 100}, {1000, 200}};

// The axis through low and high: from a multiple of a table step, two steps
// long.
struct tTemperatureAxis {
  float Low = 0.0f, High = 0.0f, Range = 0.0f;
};
tTemperatureAxis ChooseTemperatureAxis(float low, float high);
// The first pair whose major step is at least span / (pixels / 55), the
// last when none is; fewer than 55 pixels count as 55.
tTickPair ChooseTicks(const tTickPair* table, int32_t count, float span, int32_t pixels);
// A Celsius value in the unit of the temperature selector (0 Fahrenheit,
// 1 Celsius, 2 Kelvin).
float TemperatureInUnit(float celsius, int32_t unit);

class tWndSonarTemperatureGraph : public tWindow {
public:
  static constexpr int32_t kSeriesCount = 3;
  static constexpr float kEmptySample = -10000.0f;
  static constexpr int32_t kSpanMinutes = 20;

  explicit tWndSonarTemperatureGraph(const tWindowCreationRecord& record);
  ~tWndSonarTemperatureGraph() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnOptionsChanged() override;
  void OnOpen() override;
  void Draw() override;
  // Draw with the blink phase given (Draw takes the event generator's).
  void DrawGraph(bool blink);

  tUnitOptions Units;
  int32_t SpanMinutes = kSpanMinutes;
  uint8_t BlinkPhase = 0;
  float LastValue[kSeriesCount] = {};
  float SavedLow = -10.0f, SavedHigh = 10.0f, SavedRange = 20.0f;
  int16_t PlotLeft = 8, PlotRight = 0, SampleCount = 0;
  int16_t TitleHeight = 4, PlotTop = 0, PlotHeight = 0, PlotBottom = 0;
  uint8_t HasData[kSeriesCount] = {};
  uint8_t BelowRange = 0, AboveRange = 0;
  int16_t LineHeight = 0;
  int16_t LegendWidth[kSeriesCount] = {};
  // The samples of the last draw, oldest first, and how many were copied.
  std::vector<float> Series[kSeriesCount];
  int32_t Samples = 0;
  // The axis of the last draw.
  tTemperatureAxis Axis;

private:
  int32_t Unit() const { return Units.S[kTemperatureSelector]; }
  int32_t DrawLegend();
  void DrawTimeAxis();
  void DrawTemperatureAxis();
  void DrawCentredNote(int32_t phrase);
  tString AxisNumber(float value) const;
};
