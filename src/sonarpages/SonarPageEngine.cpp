#include "sonarpages/SonarPageEngine.h"

#include <algorithm>
#include <atomic>

#include "kernel/Rect.h"
#include "kernel/ResourceID.h"
#include "sonar/Sonar.h"
#include "sonar/SonarChart.h"

namespace {

std::atomic<tSonarPageEngineMaker> EngineMaker{nullptr};

int16_t Word(int32_t value) { return int16_t(std::clamp<int32_t>(value, -32768, 32767)); }

}  // namespace

void SetSonarPageEngineMaker(tSonarPageEngineMaker maker) { EngineMaker.store(maker); }

std::unique_ptr<tSonarPageEngine> MakeSonarPageEngine() {
  if (const tSonarPageEngineMaker maker = EngineMaker.load()) return maker();
  return std::make_unique<tSonarPageEngine>();
}

int32_t tSonarPageEngine::CreateChart(const tShortPair& size, int32_t level, int32_t offset, int32_t viewKind,
                                      int32_t channel, bool downLooking, tResourceID& view) {
  return sonar_.CreateChart(size, level, offset, 0, viewKind, channel, downLooking, downLooking, 0, 0, view);
}

void tSonarPageEngine::DrawChart(const tResourceID& view, int32_t firstRow) {
  sonar_.DrawChart(view, firstRow);
}

void tSonarPageEngine::DrawChartLayer(const tResourceID& target, const tShortPair& origin,
                                      const tShortPair& size, const tResourceID& view, float upper,
                                      float lower) {
  sonar_.DrawChartLayer(target, origin, size, 0, view, 0, upper, lower);
}

int32_t tSonarPageEngine::GetColumnInfo(const tResourceID& view, int32_t columnsBack,
                                        tSonarColumnInfo& info) {
  return sonar_.GetColumnInfo(view, columnsBack, info);
}

void tSonarPageEngine::AddWaypointMark(const tResourceID& view, int32_t columnsBack, int32_t waypointSlot) {
  sonar_.AddWaypointMark(view, columnsBack, waypointSlot);
}

void tSonarPageEngine::SetViewFlag(int32_t index, uint8_t value) { sonar_.SetViewFlag(index, value); }
void tSonarPageEngine::ScrollChartToNewest(const tResourceID& view) { Sonar().ScrollChartToNewest(view); }
void tSonarPageEngine::ScrollChartView(const tResourceID& view, int32_t columns) {
  Sonar().ScrollChartView(view, Word(columns));
}
int32_t tSonarPageEngine::ScrollState(const tResourceID& view) {
  tSonar& sonar = Sonar();
  tLockScope lock(sonar.Lock());
  auto* chart = dynamic_cast<tSonarChart*>(view.Object());
  if (chart == nullptr || chart->IsDataView() || !chart->Source) return 0;
  const tSonarChart& source = *chart->Source;
  if (chart->WindowRight < 0 || chart->WindowLeft < 0) return 0;
  if (chart->WindowRight >= source.IdAt(source.WriteX - 1)) return 1;
  if (chart->WindowLeft <= source.IdAt(source.WriteX + 1)) return -1;
  return 0;
}

bool tSonarPageEngine::GetViewWindow(const tResourceID& view, int32_t& newest, int32_t& oldest) {
  tSonar& sonar = Sonar();
  tLockScope lock(sonar.Lock());
  auto* chart = dynamic_cast<tSonarChart*>(view.Object());
  if (chart == nullptr || chart->IsDataView() || chart->WindowRight < 0 || chart->WindowLeft < 0)
    return false;
  newest = chart->WindowRight;
  oldest = chart->WindowLeft;
  return true;
}

// The engine keeps the window inside the history at its next step.
void tSonarPageEngine::SetViewWindow(const tResourceID& view, int32_t newest, int32_t oldest) {
  tSonar& sonar = Sonar();
  tLockScope lock(sonar.Lock());
  auto* chart = dynamic_cast<tSonarChart*>(view.Object());
  if (chart == nullptr || chart->IsDataView() || newest < 0 || oldest < 0) return;
  const int32_t width = chart->RequestedWidth;
  chart->WindowRight = newest;
  chart->WindowLeft = newest - width;  // the new view's own width
  (void)oldest;
}

void tSonarPageEngine::SetZoomed(bool zoomed, int32_t index) { Sonar().SetZoomed(zoomed, index); }
bool tSonarPageEngine::GetZoomed() { return sonar_.GetZoomed() != 0; }
void tSonarPageEngine::SetDualChannelMode(bool on) { sonar_.SetDualChannelMode(on, false); }
// The package answers whether a replay runs; a stopped or absent log
// runs none.
bool tSonarPageEngine::IsReplayStopped() { return !Sonar().IsReplayActive(); }

int32_t tSonarPageEngine::ReadSetup() {
  int32_t setup = 0;
  sonar_.ReadSetting108(setup);
  return setup;
}

void tSonarPageEngine::ReadChannels(int32_t setup, tSonarChannelBlock& conventional,
                                    tSonarChannelBlock& imaging) {
  sonar_.ReadSetting5(setup, conventional, imaging);
}

void tSonarPageEngine::WriteChannels(int32_t setup, const tSonarChannelBlock& conventional,
                                     const tSonarChannelBlock& imaging) {
  sonar_.WriteSetting5(setup, conventional, imaging, false);
}

void tSonarPageEngine::ReadChart(int32_t setup, tSonarChartSettings& record) {
  sonar_.ReadSetting7(setup, record);
}

void tSonarPageEngine::WriteChart(int32_t setup, const tSonarChartSettings& record) {
  sonar_.WriteSetting7(setup, record, false);
}

void tSonarPageEngine::ReadSource(tSonarChartSource& record) { sonar_.ReadSetting8(record); }

void tSonarPageEngine::ReadPalettes(int32_t setup, tSonarPaletteChoice& record) {
  sonar_.ReadSetting12(setup, record);
}

void tSonarPageEngine::WritePalettes(int32_t setup, const tSonarPaletteChoice& record, bool flag) {
  sonar_.WriteSetting12(setup, record, flag);
}

void tSonarPageEngine::GetDepth(float& feet, bool& valid) {
  uint8_t flag = 0;
  sonar_.GetDepth(feet, flag);
  valid = flag != 0;
}
