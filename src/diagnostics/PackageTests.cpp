/*
 * Keeps burn-in records and test options in data storage, and the live run in the shared TestsData
 * object under its lock. CountTestRecords opens the current run at the first index that has no
 * readable record; BurnInTick then advances that run and passes it to StoreBurnInRecord, which
 * writes it and commits it from time to time. Readers get the open run from memory and older runs
 * from storage. Much of the rest forwards to TestsData or to free functions of the same name.
 */
#include "diagnostics/PackageTests.h"

#include "diagnostics/TestsData.h"
#include "events/PackageEventGenerator.h"
#include "gps/GPSState.h"
#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

// A bool option (objects 97 and 154): a missing or short record reads false
// and false is written back, uncommitted.
uint8_t ReadBoolOption(int32_t object) {
  tInterfaceDataStorage storage;
  tPackedOptions options;
  int32_t id = object;
  if (storage.ReadObject(id, 0, options) == 0) {
    bool stored = false;
    options.ReadBool(stored);
    if (options.ReadPastEnd == 0) return stored ? 1 : 0;
  }
  tPackedOptions defaults;
  defaults.WriteBool(false);
  id = object;
  storage.WriteObject(id, 0, defaults);
  return 0;
}

void WriteBoolOption(int32_t object, bool value) {
  tPackedOptions options;
  options.WriteBool(value);
  int32_t id = object;
  tInterfaceDataStorage().WriteObject(id, 0, options);
}

bool ReadHistoryRecord(int16_t n, tBurnInRecord& record) {
  tPackedOptions options;
  int32_t id = kBurnInHistoryId;
  if (tInterfaceDataStorage().ReadObject(id, n, options) != 0) return false;
  // Reading into a local first leaves the caller's record untouched when the stored one is too
  // short.
  tBurnInRecord stored;
  options.ReadInt16(stored.Index)
      .ReadInt16(stored.FixCycles)
      .ReadInt16(stored.Cycles)
      .ReadInt16(stored.RunCounter);
  if (options.ReadPastEnd) return false;
  record = stored;
  return true;
}

}  // namespace

void tPackageTests::ReadBurnInMode(uint8_t& mode) { mode = ReadBoolOption(kBurnInModeOptionId); }

void tPackageTests::WriteBurnInMode(bool mode) {
  WriteBoolOption(kBurnInModeOptionId, mode);
  TestsData().SetBurnInMode(mode);
}

void tPackageTests::ReadSetting154(uint8_t& option) { option = ReadBoolOption(kTestsStartOptionId); }

void tPackageTests::WriteSetting154(bool option) {
  WriteBoolOption(kTestsStartOptionId, option);
  tTestsData& data = TestsData();
  tLockScope lock(data.Lock());
  data.TestsStartOption = option ? 1 : 0;
}

int32_t tPackageTests::ReadTestRecord(int16_t n, tBurnInRecord& record) {
  tTestsData& data = TestsData();
  {
    // The lock must allow nested entry by its holder, because CountTestRecords calls this method
    // with it already held, as BurnInTick does with StoreBurnInRecord. A direct caller has
    // released it again before the slower path to storage.
    tLockScope lock(data.Lock());
    if (!data.BurnInMode) return kTestRecordBurnInOff;
    if (n == data.CurrentRecord.Index) {
      record = data.CurrentRecord;
      return kTestRecordFound;
    }
  }
  return ReadHistoryRecord(n, record) ? kTestRecordFound : kTestRecordMissing;
}

int16_t tPackageTests::CountTestRecords() {
  tTestsData& data = TestsData();
  tLockScope lock(data.Lock());
  // The count is made once, and not before burn-in mode is on. With records 0, 1 and 2 stored, k
  // stops at 3: the new run takes index 3 and RecordCount becomes 4, which includes the open run.
  // The first gap ends the count, so the indices have to stay contiguous.
  if (!data.RecordsCounted && data.BurnInMode) {
    int16_t k = 0;
    tBurnInRecord record;
    while (ReadTestRecord(k, record) == kTestRecordFound) ++k;
    data.RecordCount = int16_t(k + 1);
    data.CurrentRecord = {k, 0, 0, 0};
    data.RecordsCounted = 1;
  }
  return data.RecordCount;
}

void tPackageTests::ClearBurnInHistory() {
  int32_t id = kBurnInHistoryId;
  tInterfaceDataStorage().DeleteObject(id);
  tTestsData& data = TestsData();
  tLockScope lock(data.Lock());
  data.CurrentRecord = {0, 0, 0, 0};
  // The freshly opened run 0 counts as a record, hence 1 and not 0.
  data.RecordCount = 1;
  data.HistoryFullTraced = false;
}

void tPackageTests::StoreBurnInRecord(bool final) {
  // Until the clock has passed this mark nothing is written, not even a final record.
  if (GetMilliseconds() <= kBurnInStoreAfterMs) return;
  tTestsData& data = TestsData();
  tLockScope lock(data.Lock());
  const tBurnInRecord record = data.CurrentRecord;
  if (record.Index < 0) return;  // no run open
  if (record.Index >= kBurnInHistorySlots) {
    // The history is full: the run lives in memory only. Said once, so that
    // a lost run can be told from one that was never there.
    if (!data.HistoryFullTraced) DebugPrint("Burn-in history full: run %d is not stored", record.Index);
    data.HistoryFullTraced = true;
    return;
  }
  tPackedOptions options;
  options.WriteInt16(record.Index)
      .WriteInt16(record.FixCycles)
      .WriteInt16(record.Cycles)
      .WriteInt16(record.RunCounter);
  tInterfaceDataStorage storage;
  int32_t id = kBurnInHistoryId;
  storage.WriteObject(id, record.Index, options);
  // The value before the decrement is tested, so a countdown of 2 lets two writes pass uncommitted
  // and commits the third. A final record is committed whatever the countdown says, and each
  // commit starts it afresh.
  const int16_t before = data.CommitCountdown--;
  if (before == 0 || final) {
    id = kBurnInHistoryId;
    storage.CommitObject(id, record.Index);
    data.CommitCountdown = kBurnInCommitEvery;
  }
}

// Running is an output, set on each call: false when burn-in is off, when the start mode is 1 or
// when the run has reached its end. With no run open (index -1) it stays true although nothing is
// counted. The caller has to stop ticking at false, since the run is not closed here.
void tPackageTests::BurnInTick(bool& running) {
  tTestsData& data = TestsData();
  {
    tLockScope lock(data.Lock());
    running = data.BurnInMode != 0;
    if (GetStartMode() == 1) {
      running = false;
      return;
    }
    if (!data.BurnInMode || data.CurrentRecord.Index == -1) return;
    tBurnInRecord& record = data.CurrentRecord;
    if (GetGPSState().HasReceivedFix()) ++record.FixCycles;
    ++record.Cycles;
    record.RunCounter = int16_t(record.RunCounter + kBurnInCounterStep);
    if (record.RunCounter >= kBurnInRunEnd) running = false;
    // The tick that reaches the end stores the record as final, so the last counts are committed
    // at once.
    StoreBurnInRecord(!running);
  }
  // Posted after the lock's scope has ended; the early returns above post nothing.
  tPackageEventGenerator().PostRedrawEvent(kTestsRedrawEvent);
}

int32_t tPackageTests::GetStatusPair(int32_t& voltage, uint8_t& flag) {
  TestsData().GetStatusPair(voltage, flag);
  return 0;
}

int32_t tPackageTests::GetSupplyVoltage(float& volts, uint8_t& flag) {
  int32_t hundredths = 0;
  TestsData().GetStatusPair(hundredths, flag);
  // The shared value is in hundredths: 1234 becomes 12.34.
  volts = float(hundredths) / 100.0f;
  return 0;
}

void tPackageTests::PrepareShutdown() { EnterShutdownMode(0); }

void tPackageTests::GetBatteryFlags(uint8_t& warning, uint8_t& noBattery) {
  tTestsData& data = TestsData();
  warning = data.BatteryWarning.load(std::memory_order_relaxed);
  // The second flag is reported only along with a warning; without one it reads 0 whatever is
  // stored.
  noBattery = warning ? data.NoBattery : 0;
}

bool tPackageTests::KeyEchoOn() { return TestsData().KeyEcho.load(std::memory_order_relaxed) != 0; }

void tPackageTests::SetKeyEcho(bool on) { TestsData().KeyEcho.store(on ? 1 : 0, std::memory_order_relaxed); }
// The leading :: selects the free function; without it the name would find this member. The other
// forwarding methods written this way need it for the same reason.
void tPackageTests::PlayTestTune(const tTestTune& tune) { ::PlayTestTune(tune); }
void tPackageTests::StopAudioPlayback() { ::StopAudioPlayback(); }

// Entering and leaving at once changes no data; it only holds the caller until another thread that
// has the lock lets go.
void tPackageTests::WaitForDataLock() {
  tTestsData& data = TestsData();
  data.Enter();
  data.Leave();
}

void tPackageTests::WaitForIdle() { ::WaitForIdle(); }
void tPackageTests::DrawMixedRandom(uint32_t& value) { TestsData().DrawMixedRandom(value); }
int32_t tPackageTests::WriteTestText(const tString& text) { return ::WriteTestText(text); }
int32_t tPackageTests::ReadTestText(tString& text) { return ::ReadTestText(text); }

int32_t WriteTestText(const tString& text) {
  tPackedOptions options;
  options.WriteString(text);
  tInterfaceDataStorage storage;
  int32_t id = kTestTextId;
  // Success needs both the write and the commit; a failure of either gives the same answer.
  if (storage.WriteObject(id, 0, options) != 0) return kTestTextNotStored;
  id = kTestTextId;
  return storage.CommitObject(id, 0) == 0 ? kTestTextOk : kTestTextNotStored;
}

// A missing or short record gives an empty text and still answers kTestTextOk, so the caller
// cannot tell it from a stored empty text.
int32_t ReadTestText(tString& text) {
  text = tString();
  tPackedOptions options;
  int32_t id = kTestTextId;
  if (tInterfaceDataStorage().ReadObject(id, 0, options) != 0) return kTestTextOk;
  tString stored;
  options.ReadString(stored);
  if (!options.ReadPastEnd) text = stored;
  return kTestTextOk;
}
