/*
 * Gives callers a thin front to the sonar code: the package methods mostly hand their arguments to
 * the object Sonar() returns, adapting types and argument order where the two sides differ.
 * Subscriptions are filed by list, key and mail address, and the same three values take them out
 * again. Standby is set differently, by a message sent to the package's target address. The free
 * functions reduce records of the current set-up to single bytes, read and write a slot's level,
 * and keep the last software information, which is touched only under the Sonar() lock.
 */
#include "sonar/PackageSonar.h"

#include <cmath>
#include <utility>

#include "kernel/MailboxTable.h"
#include "kernel/ResourceID.h"
#include "sonar/Sonar.h"
#include "sonar/SonarMessages.h"
#include "sonar/SonarRecords.h"

namespace {

// The object is an optional extra stored with the subscription; callers that need no parameters
// leave it as an empty reference. Of the methods here only the range cell subscription passes one.
void Subscribe(eSonarList list, int16_t key, tMailAddress address, tAnyRef object = tAnyRef()) {
  Sonar().Subscribe(list, key, address, std::move(object));
}

void Unsubscribe(eSonarList list, int16_t key, tMailAddress address) {
  Sonar().Unsubscribe(list, key, address);
}

}  // namespace

tPackageSonar::tPackageSonar() : tPackage(kSonarPackageId) {}

// Chart updates need the view as well, so this goes to a call of its own instead of the Subscribe
// helper. The matching unsubscribe uses the ordinary list path and names no view: key and address
// are enough there.
void tPackageSonar::SubscribeChartUpdate(int16_t key, const tResourceID& view, tMailAddress a) {
  Sonar().SubscribeChartUpdates(key, a, view);
}
void tPackageSonar::UnsubscribeChartUpdate(int16_t key, tMailAddress a) {
  Unsubscribe(kSonarChartUpdateList, key, a);
}
void tPackageSonar::SubscribeDepth(int16_t key, tMailAddress a) { Subscribe(kSonarDepthList, key, a); }
void tPackageSonar::UnsubscribeDepth(int16_t key, tMailAddress a) { Unsubscribe(kSonarDepthList, key, a); }
void tPackageSonar::SubscribeTemperature(int16_t key, tMailAddress a) {
  Subscribe(kSonarTemperatureList, key, a);
}
void tPackageSonar::UnsubscribeTemperature(int16_t key, tMailAddress a) {
  Unsubscribe(kSonarTemperatureList, key, a);
}
void tPackageSonar::SubscribeWaterSpeed(int16_t key, tMailAddress a) {
  Subscribe(kSonarWaterSpeedList, key, a);
}
void tPackageSonar::UnsubscribeWaterSpeed(int16_t key, tMailAddress a) {
  Unsubscribe(kSonarWaterSpeedList, key, a);
}
void tPackageSonar::SubscribeSonarPosition(int16_t key, tMailAddress a) {
  Subscribe(kSonarPositionList, key, a);
}
void tPackageSonar::UnsubscribeSonarPosition(int16_t key, tMailAddress a) {
  Unsubscribe(kSonarPositionList, key, a);
}
void tPackageSonar::SubscribeSensitivity(int16_t key, tMailAddress a) {
  Subscribe(kSonarSensitivityList, key, a);
}
void tPackageSonar::UnsubscribeSensitivity(int16_t key, tMailAddress a) {
  Unsubscribe(kSonarSensitivityList, key, a);
}
void tPackageSonar::SubscribePingConfiguration(int16_t key, tMailAddress a) {
  Subscribe(kSonarPingConfigurationList, key, a);
}
void tPackageSonar::UnsubscribePingConfiguration(int16_t key, tMailAddress a) {
  Unsubscribe(kSonarPingConfigurationList, key, a);
}
void tPackageSonar::SubscribeRangeCellUpdate(int16_t key, int32_t cellCount, tMailAddress a) {
  // The cell count has no place in the common subscription arguments, so it travels in a
  // reference-counted record. If the record cannot be made, the subscription still goes in, with
  // an empty reference and no count.
  tRef<tRangeCellUpdateInfo> info = tRef<tRangeCellUpdateInfo>::New();
  if (info) info->CellCount = cellCount;
  Subscribe(kSonarRangeCellList, key, a, tAnyRef(info));
}
void tPackageSonar::UnsubscribeRangeCellUpdate(int16_t key, tMailAddress a) {
  Unsubscribe(kSonarRangeCellList, key, a);
}

// The result is 0 whatever happens; whether the depth can be used is told by valid alone. The
// temperature and water speed getters work the same way.
int32_t tPackageSonar::GetDepth(float& depth, uint8_t& valid) {
  Sonar().GetDepth(depth, valid);
  return 0;
}

int32_t tPackageSonar::GetTemperatures(float& first, uint8_t& firstValid, float& second, uint8_t& secondValid,
                                       float& third, uint8_t& thirdValid) {
  // Both arrays start zeroed, so an entry the call leaves unwritten comes out as 0 with its valid
  // byte clear.
  float values[3] = {};
  uint8_t valid[3] = {};
  Sonar().GetTemperatures(values, valid);
  first = values[0];
  second = values[1];
  third = values[2];
  firstValid = valid[0];
  secondValid = valid[1];
  thirdValid = valid[2];
  return 0;
}

int32_t tPackageSonar::GetWaterSpeed(float& speed, uint8_t& valid) {
  Sonar().GetWaterSpeed(speed, valid);
  return 0;
}

int32_t tPackageSonar::GetDualChannelMode(bool& dual) {
  dual = Sonar().GetDualChannelMode();
  return 0;
}

void tPackageSonar::SetDualChannelMode(bool requested, bool quiet) {
  Sonar().SetDualChannelMode(requested, quiet);
}
void tPackageSonar::SetServerSettingsByte(uint8_t value) { Sonar().SetServerSettingsByte(value); }
void tPackageSonar::StoreSettingsRecord9(const uint8_t (&record)[32]) {
  Sonar().StoreSettingsRecord9(record);
}
void tPackageSonar::SetLoggingOptions(const tSonarLoggingOptions& options) {
  Sonar().SetLoggingOptions(options);
}

void tPackageSonar::AdjustSensitivity(int32_t sub, int32_t slot, int16_t delta, bool quiet, bool& clamped) {
  Sonar().AdjustSensitivity(sub, slot, delta, quiet, clamped);
}

void tPackageSonar::RefreshChartState() { Sonar().RefreshChartState(); }
bool tPackageSonar::GetChartStateWord(int32_t index, int16_t& value) {
  return Sonar().GetChartStateWord(index, value);
}
bool tPackageSonar::SetChartStateWord(int32_t index, int16_t value) {
  return Sonar().SetChartStateWord(index, value);
}
void tPackageSonar::GetGainRamp(int32_t slot, uint8_t (&ramp)[kSonarRampRows]) {
  Sonar().CopyGainRamp(slot, ramp);
}
void tPackageSonar::SetChartChannel(const tSonarChartChannelRequest& request) {
  Sonar().SetChartChannel(request);
}

void tPackageSonar::SetStandbyMode(int32_t standby) {
  // The message is moved into the send, so it must not be used afterwards. When it cannot be made
  // nothing is sent, and the caller is not told.
  tRef<tMsgSNSetStandbyMode> message = tRef<tMsgSNSetStandbyMode>::New(standby);
  if (message) MailboxTable.Send(targetAddress_, tMessageRef(std::move(message)), kSonarSendWait);
}

void tPackageSonar::ResetSettingsToDefaults(int32_t setup) { Sonar().ResetSettingsToDefaults(setup); }

int32_t tPackageSonar::GetColumnInfo(const tResourceID& view, int32_t columnsBack, tSonarColumnInfo& info) {
  return Sonar().GetColumnInfo(view, columnsBack, info);
}

void tPackageSonar::AddWaypointMark(const tResourceID& view, int32_t columnsBack, int32_t waypointSlot) {
  Sonar().AddWaypointMark(view, columnsBack, waypointSlot);
}

void tPackageSonar::SetViewFlag(int32_t index, uint8_t value) { Sonar().SetViewFlag(index, value); }

// The unnamed third argument is accepted and ignored. The view parameter is handed on by reference
// for the call to fill.
int32_t tPackageSonar::CreateChart(const tShortPair& size, int32_t scaleStep, int32_t, int32_t dataView,
                                   int32_t slot, int32_t valueF, bool valueD, bool valueC, int32_t flagG,
                                   int32_t flagH, tResourceID& view) {
  // The arguments are narrowed here: any non-zero dataView counts as true, scaleStep and valueF
  // keep 16 bits, and the flags keep 8, so a flag of 256 would arrive as 0.
  return Sonar().CreateChart(size, int16_t(scaleStep), dataView != 0, slot, int16_t(valueF), valueD ? 1 : 0,
                             valueC ? 1 : 0, uint8_t(flagG), uint8_t(flagH), view);
}

tSonarChannelState tPackageSonar::GetChannelState() { return Sonar().GetChannelState(); }

uint8_t tPackageSonar::GetZoomed() { return Sonar().GetZoomed(); }

void tPackageSonar::GetTestOptions(tSonarTestOptions& record) { record = Sonar().TestOptions(); }

void tPackageSonar::DrawChart(const tResourceID& view, int32_t firstRow) {
  Sonar().DrawChart(view, firstRow);
}

void tPackageSonar::DrawChartLayer(const tResourceID& target, const tShortPair& origin,
                                   const tShortPair& size, int32_t shift, const tResourceID& view,
                                   int32_t extraOffset, float upper, float lower) {
  Sonar().DrawChartLayer(target, origin.first, origin.second, size.first, size.second, shift, view,
                         extraOffset, upper, lower);
}

int32_t tPackageSonar::LoadPaletteFile(int32_t fileId) { return Sonar().LoadPaletteFile(fileId); }

bool tPackageSonar::HasPlumbeamCapability() {
  // One matching bit is enough; the mask need not hold the whole group.
  return (GetTransducerCapabilityMask() & kImagingChannelBits) != 0;
}

bool tPackageSonar::HasConventionalCapability() {
  return (GetTransducerCapabilityMask() & kConventionalChannelBits) != 0;
}

// The leading :: picks the free function. Without it the name would find this method again and
// recurse without end.
bool tPackageSonar::HasTransducerCapability(int32_t bit) { return ::HasTransducerCapability(bit); }

// The logger's bytes of the current set-up.

bool ReadSetting5FlagClear() {
  tPackageSonar sonar;
  int32_t setup = 0;
  // The set-up number has to be read first, since it selects the record read next.
  sonar.ReadSetting108(setup);
  tSonarChannelSelection record;
  sonar.ReadSetting5(setup, record);
  // The sense is inverted: true means AutoRange is off.
  return !record.Conventional.AutoRange;
}

uint8_t ReadSetting7Step() {
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarChartSettings record;
  sonar.ReadSetting7(setup, record);
  // A value outside -1 to 1 is replaced by 0, not clamped to the nearer end. NaN fails both
  // comparisons and becomes 0 too.
  const float v =
      record.ChartSpeedFloat >= -1.0f && record.ChartSpeedFloat <= 1.0f ? record.ChartSpeedFloat : 0.0f;
  // Maps -1..1 onto 0..20 with 10 as the middle: -0.5 gives 5, and 0.25 gives 12.5, which lround
  // takes away from zero to 13.
  return uint8_t(std::lround(10.0f * v + 10.0f));
}

uint8_t ReadSetting6First() {
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarGainSettings record;
  sonar.ReadSetting6(0, int16_t(setup), record);
  return record.AutoSensitivity ? 1 : 0;
}

// What the package holds of the sonar module: the software information the
// module last reported, and the channel levels.

namespace {

// SoftwareInfo means something only while HasSoftwareInfo is true; clearing drops the flag and
// leaves the old contents in place.
struct tModuleState {
  bool HasSoftwareInfo = false;
  tCSMSoftwareInfo SoftwareInfo;
};

// The state is built on first use. The reference is unguarded, so callers take the Sonar() lock
// before calling and hold it while they use the result.
tModuleState& Module() {
  static tModuleState state;
  return state;
}

}  // namespace

int16_t GetChannelLevel(int32_t slot) {
  // A slot out of range reads as 0, which a caller cannot tell from a real level of 0.
  if (slot < 0 || slot >= kSonarChartSlotCount) return 0;
  return Sonar().SlotValues(slot).ColumnValueB;
}

void SetChannelLevel(int32_t slot, int16_t level) {
  if (slot < 0 || slot >= kSonarChartSlotCount) return;
  // The setter takes both column values together, so the current ColumnValueA is read and written
  // back to change only the level.
  const tSonarSlot values = Sonar().SlotValues(slot);
  Sonar().SetColumnValues(slot, values.ColumnValueA, level);
}

// The settings cache's mode word (0..3, by the kind of the current page
// mode): the one value the cache keeps of its own beside what it reads from
// the records, as the frame's neighbouring bytes carry those.
uint8_t GetModuleStateByte() { return uint8_t(GetSonarModeWord()); }

void SetCSMSoftwareInfo(const tCSMSoftwareInfo& info) {
  tLockScope lock(Sonar().Lock());
  Module().SoftwareInfo = info;
  Module().HasSoftwareInfo = true;
}

void ClearCSMSoftwareInfo() {
  tLockScope lock(Sonar().Lock());
  Module().HasSoftwareInfo = false;
}

tString FormatCSMSoftwareInfo() {
  tLockScope lock(Sonar().Lock());
  if (!Module().HasSoftwareInfo) return tString();
  // This is the overload that takes the record, not a recursive call. It runs with the lock still
  // held because it reads the shared record directly.
  return FormatCSMSoftwareInfo(Module().SoftwareInfo);
}

void tPackageSonar::IsReplayStopped(bool& stopped) { stopped = Sonar().IsReplayStopped(); }

void tPackageSonar::MoveReplayTrack(bool moved, const tMercatorPoint& place) {
  Sonar().MoveReplayTrack(moved, place);
}
