#pragma once
// The sonar engine as a sonar chart page uses it: its chart views, their
// windows and freeze flags, waypoint marks, and the sonar records the page
// reads and writes. The page owns one and makes every engine call through
// it; tests put a recording one in its place (SetSonarPageEngineMaker).
//
// The page's task, under the window lock; the engine takes its own locks.

#include <cstdint>
#include <memory>
#include <vector>

#include "sonar/PackageSonar.h"

class tResourceID;
struct tShortPair;

class tSonarPageEngine {
public:
  virtual ~tSonarPageEngine() = default;

  // A display view of the view kind's chart slot: level is the scale step,
  // the offset travels in the engine's unused argument, and the
  // down-looking flag fills both of its flags. 0 made; the view stays empty
  // otherwise.
  virtual int32_t CreateChart(const tShortPair& size, int32_t level, int32_t offset, int32_t viewKind,
                              int32_t channel, bool downLooking, tResourceID& view);
  virtual void DrawChart(const tResourceID& view, int32_t firstRow);
  virtual void DrawChartLayer(const tResourceID& target, const tShortPair& origin, const tShortPair& size,
                              const tResourceID& view, float upper, float lower);
  virtual int32_t GetColumnInfo(const tResourceID& view, int32_t columnsBack, tSonarColumnInfo& info);
  virtual void AddWaypointMark(const tResourceID& view, int32_t columnsBack, int32_t waypointSlot);
  virtual void SetViewFlag(int32_t index, uint8_t value);
  virtual void ScrollChartToNewest(const tResourceID& view);
  virtual void ScrollChartView(const tResourceID& view, int32_t columns);
  // A view's window on its history (the newest and the oldest column id
  // shown; false without one), and the same window given to a new view, so
  // a view made again keeps what it showed.
  virtual bool GetViewWindow(const tResourceID& view, int32_t& newest, int32_t& oldest);
  virtual void SetViewWindow(const tResourceID& view, int32_t newest, int32_t oldest);
  virtual void SetZoomed(bool zoomed, int32_t index);
  virtual bool GetZoomed();
  virtual void SetDualChannelMode(bool on);
  // True when no log replays: no log open, or its replay stopped.
  virtual bool IsReplayStopped();

  // A view's place in its history: the stored columns, how far back from
  // the newest the window's oldest column lies, and the columns shown.
  // False for an unknown view.
  virtual bool GetChartScrollPosition(const tResourceID& view, int32_t& history, int32_t& scrolled,
                                      int32_t& visible);
  // The water temperatures (degrees Celsius) of the view's columns, from
  // its newest shown column back over at most count columns, those without
  // one left out; lowest and highest over the whole history. False for an
  // unknown view or one without a window.
  virtual bool ReadTemperatures(const tResourceID& view, int32_t count, float& lowest, float& highest,
                                std::vector<float>& newestFirst);

  // The records, through the package's readers and writers.
  virtual tSonarPaletteScale ReadPaletteScale(int32_t setup, int32_t viewKind);
  virtual tSonarGainSettings ReadGain(int32_t setup, int32_t viewKind);
  virtual int32_t ReadSetup();
  virtual void ReadChannels(int32_t setup, tSonarChannelBlock& conventional, tSonarChannelBlock& imaging);
  virtual void WriteChannels(int32_t setup, const tSonarChannelBlock& conventional,
                             const tSonarChannelBlock& imaging);
  virtual void ReadChart(int32_t setup, tSonarChartSettings& record);
  virtual void WriteChart(int32_t setup, const tSonarChartSettings& record);
  virtual void ReadSource(tSonarChartSource& record);
  virtual void ReadPalettes(int32_t setup, tSonarPaletteChoice& record);
  virtual void WritePalettes(int32_t setup, const tSonarPaletteChoice& record, bool flag);
  virtual void GetDepth(float& feet, bool& valid);
  // The sonar's own copy of record 16, the debug page's switches.
  virtual tSonarTestOptions ReadTestOptions();

protected:
  tPackageSonar sonar_;
};

using tSonarPageEngineMaker = std::unique_ptr<tSonarPageEngine> (*)();
// The engine a page made now gets; null restores the real one.
void SetSonarPageEngineMaker(tSonarPageEngineMaker maker);
std::unique_ptr<tSonarPageEngine> MakeSonarPageEngine();
