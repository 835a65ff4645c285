/*
 * Carries a page's requests to the sonar engine, mostly through the wrapper sonar_ and for a few
 * calls through the object that Sonar() returns. The methods that look inside a chart take the
 * sonar's lock first, then resolve the view to a tSonarChart and refuse one that is itself a data
 * view. Window positions sit on the display chart, while stored columns are reached through its
 * DataView(). A replacement maker affects engines made after it is set.
 */
#include "sonarpages/SonarPageEngine.h"

#include <algorithm>
#include <atomic>

#include "kernel/Rect.h"
#include "kernel/ResourceID.h"
#include "sonar/Sonar.h"
#include "sonar/SonarChart.h"

namespace {

std::atomic<tSonarPageEngineMaker> EngineMaker{nullptr};

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536 and
// reverse a scroll's direction.
int16_t Word(int32_t value) { return int16_t(std::clamp<int32_t>(value, -32768, 32767)); }

}  // namespace

void SetSonarPageEngineMaker(tSonarPageEngineMaker maker) { EngineMaker.store(maker); }

std::unique_ptr<tSonarPageEngine> MakeSonarPageEngine() {
  // Loaded once into a local, so the pointer tested is the pointer called even if the maker is
  // replaced in between.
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
bool tSonarPageEngine::GetViewWindow(const tResourceID& view, int32_t& newest, int32_t& oldest) {
  tSonar& sonar = Sonar();
  tLockScope lock(sonar.Lock());
  auto* chart = dynamic_cast<tSonarChart*>(view.Object());
  // The cast gives null for a null object as well as for one of another type. A negative end means
  // there is no window; newest and oldest then stay as the caller had them.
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
  // Example: newest 900 and oldest 400 on a view 300 wide give a window of 900 and 600. oldest is
  // tested for its sign and otherwise unused.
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

tSonarTestOptions tSonarPageEngine::ReadTestOptions() {
  tSonarTestOptions options;
  sonar_.GetTestOptions(options);
  return options;
}

// feet goes straight to the reader, so check valid before using it.
void tSonarPageEngine::GetDepth(float& feet, bool& valid) {
  uint8_t flag = 0;
  sonar_.GetDepth(feet, flag);
  valid = flag != 0;
}

bool tSonarPageEngine::GetChartScrollPosition(const tResourceID& view, int32_t& history, int32_t& scrolled,
                                              int32_t& visible) {
  // Cleared before the checks, so a known view without columns returns true with three zeros,
  // while a refused view returns false with the same zeros.
  history = scrolled = visible = 0;
  tSonar& sonar = Sonar();
  tLockScope lock(sonar.Lock());
  auto* chart = dynamic_cast<tSonarChart*>(view.Object());
  if (chart == nullptr || chart->IsDataView()) return false;
  tSonarChart& data = chart->DataView();
  if (!chart->HasColumnData()) return true;
  const int32_t newest = data.IdAt(data.WriteX - 1);
  int32_t oldest = newest;
  // Goes over the whole ring, because the oldest column need not sit in slot 0. Slots with an id
  // of 0 or less are skipped.
  for (int32_t i = 0; i < data.Width; ++i) {
    const int32_t id = data.Columns[size_t(i)].Id;
    if (id > 0) oldest = std::min(oldest, id);
  }
  if (newest <= 0) return true;
  // Counted from ids with both ends included: newest 500 and oldest 101 give 400. With a
  // RequestedWidth of 300, visible is 300, and a WindowLeft of 151 gives a scrolled of 350.
  // Without a window, scrolled equals visible, as if the newest columns were shown.
  history = newest - oldest + 1;
  visible = std::min<int32_t>(chart->RequestedWidth, history);
  scrolled = chart->WindowLeft >= 0 ? newest - chart->WindowLeft + 1 : visible;
  return true;
}

bool tSonarPageEngine::ReadTemperatures(const tResourceID& view, int32_t count, float& lowest, float& highest,
                                        std::vector<float>& newestFirst) {
  newestFirst.clear();
  tSonar& sonar = Sonar();
  tLockScope lock(sonar.Lock());
  auto* chart = dynamic_cast<tSonarChart*>(view.Object());
  if (chart == nullptr || chart->IsDataView() || !chart->HasColumnData()) return false;
  tSonarChart& data = chart->DataView();
  bool any = false;
  for (int32_t i = 0; i < data.Width; ++i) {
    const tChartColumn& column = data.Columns[size_t(i)];
    if (column.Id <= 0 || column.WaterTemperature == kSonarNoTemperature) continue;
    // The first usable temperature sets both extremes, so the caller's initial values never count.
    // If none is found, lowest and highest stay untouched.
    lowest = any ? std::min(lowest, column.WaterTemperature) : column.WaterTemperature;
    highest = any ? std::max(highest, column.WaterTemperature) : column.WaterTemperature;
    any = true;
  }
  const int32_t start = chart->WindowRight >= 0 ? data.IndexOf(chart->WindowRight) : -1;
  // Without a start slot the extremes are still delivered and the result is true if a temperature
  // was found, but newestFirst stays empty.
  if (!any || start < 0) return any;
  for (int32_t i = 0; i < std::min<int32_t>(count, data.Width); ++i) {
    // The index falls below zero when the walk passes slot 0, and Wrap brings it back into the
    // ring. The limit of data.Width keeps the walk from going round twice.
    const tChartColumn& column = data.Columns[size_t(data.Wrap(start - i))];
    // An empty slot ends the walk, whereas a column without a temperature is merely left out, so a
    // position in newestFirst is not a distance in columns.
    if (column.Id <= 0) break;
    if (column.WaterTemperature != kSonarNoTemperature) newestFirst.push_back(column.WaterTemperature);
  }
  return true;
}

tSonarPaletteScale tSonarPageEngine::ReadPaletteScale(int32_t setup, int32_t viewKind) {
  tSonarPaletteScale record;
  // The reader takes the view kind before the setup, the reverse of this method's own order, as in
  // ReadGain. These casts do not saturate as Word does.
  sonar_.ReadSetting94(int16_t(viewKind), int16_t(setup), record);
  return record;
}

tSonarGainSettings tSonarPageEngine::ReadGain(int32_t setup, int32_t viewKind) {
  tSonarGainSettings record;
  sonar_.ReadSetting6(int16_t(viewKind), int16_t(setup), record);
  return record;
}
