#pragma once
// The tests package's proxy (package 20) and its free operations: the
// burn-in mode and the factory-test start option (settings objects 97 and
// 154), the burn-in history (object 122), the free text (object 0), the
// supply voltage, the software version texts, the tone of the EMI test and
// the step that makes the system safe to stop.
//
// The package has no messages and its proxy no state, so every operation
// is static: callers may call them on the class or on a proxy built on the
// stack. They run on the caller's task, on the package's data object under
// its lock (see TestsData.h) or on data storage.

#include <cstdint>

#include "kernel/Package.h"

class tString;
struct tBurnInRecord;

inline constexpr int32_t kTestsPackageId = 20;
inline constexpr int32_t kBurnInModeOptionId = 97;
inline constexpr int32_t kTestsStartOptionId = 154;
inline constexpr int32_t kBurnInHistoryId = 122;
inline constexpr int32_t kTestTextId = 0;
// Data storage offers slots 0..35 of the history.
inline constexpr int16_t kBurnInHistorySlots = 36;
// Nothing of a run is stored in its first 15 minutes.
inline constexpr uint32_t kBurnInStoreAfterMs = 900000;
inline constexpr int16_t kBurnInRunEnd = 3900;
inline constexpr int16_t kBurnInCounterStep = 10;
// Stores between two commits of the open record.
inline constexpr int16_t kBurnInCommitEvery = 6;
// Redraw event that refreshes the burn-in page's open row.
inline constexpr int32_t kTestsRedrawEvent = 58;

enum eTestRecordResult : int32_t {
  kTestRecordFound = 0,
  kTestRecordBurnInOff = 1,
  kTestRecordMissing = 2,
};

enum eTestTextResult : int32_t {
  kTestTextOk = 0,
  kTestTextNotStored = 3,
};

// {on, frequency Hz, volume 0..1024, mode}; mode 3 only sets the volume.
struct tTestTune {
  uint8_t On = 0;
  int16_t Frequency = 0;
  int16_t Volume = 0;
  int16_t Mode = 0;
};
inline constexpr int16_t kTestTuneVolumeOnly = 3;

class tPackageTests : public tPackage {
public:
  tPackageTests() : tPackage(kTestsPackageId) {}

  // Object 97; a missing or short record reads 0 and is written back (not
  // committed).
  static void ReadBurnInMode(uint8_t& mode);
  static void WriteBurnInMode(bool mode);
  static void ReadSetting154(uint8_t& option);
  static void WriteSetting154(bool option);

  static int32_t ReadTestRecord(int16_t n, tBurnInRecord& record);
  static int16_t CountTestRecords();
  static void ClearBurnInHistory();
  static void StoreBurnInRecord(bool final);
  // The burn-in step of the demo tick (every 2001 event-generator ticks).
  static void BurnInTick(bool& running);

  static int32_t GetStatusPair(int32_t& voltage, uint8_t& flag);
  static int32_t GetSupplyVoltage(float& volts, uint8_t& flag);
  // The battery flags the screen's warning reads; lock-free.
  static void GetBatteryFlags(uint8_t& warning, uint8_t& noBattery);
  // The key-echo flag: clear at start; while set, every key press is echoed
  // on serial port 0.
  static bool KeyEchoOn();
  static void SetKeyEcho(bool on);

  static void PrepareShutdown();
  static void PlayTestTune(const tTestTune& tune);
  static void StopAudioPlayback();
  static void WaitForDataLock();
  static void WaitForIdle();
  static void DrawMixedRandom(uint32_t& value);
  static int32_t WriteTestText(const tString& text);
  static int32_t ReadTestText(tString& text);
};

// Makes the system safe to stop: waits until no tone step is half done,
// flushes every storage device and every file the flash package still
// holds open, then sets the shutting-down flag (every kernel lock a no-op
// from then on; the arena keeps its own lock, so tasks still running may
// allocate). It makes no object on its way. The argument is ignored.
void EnterShutdownMode(int32_t argument = 0);
// Stops wave-file playback (posted to the audio package).
void StopAudioPlayback();
// Replaces the running tone by the tune's, or only sets the volume.
void PlayTestTune(const tTestTune& tune);
// Returns once the idle-priority task has had a turn.
void WaitForIdle();
int32_t WriteTestText(const tString& text);
int32_t ReadTestText(tString& text);

// Product name, version numbers and texts; result 0.
int32_t GetSoftwareVersion(tString& product, int32_t& major, int32_t& minor, tString& secondName,
                           tString& version, tString& buildStamp);
// The same; a failure empties the texts and sets both numbers to -1.
int32_t GetSoftwareVersionInfo(tString& product, int32_t& major, int32_t& minor, tString& secondName,
                               tString& version, tString& buildStamp);
