#pragma once
// tWndBurnInTest {0, 4}: the page of a unit in burn-in mode. It lists the
// burn-in runs (fix ratio, run time, verdict), the run in progress and the
// 4- and 8-hour verdicts, and alternates every 21 draws with a screen saver
// of falling characters. The fifth EXIT release asks whether to clear the
// history. PAGES moves on to the other page of the test mode, the EMI page,
// as PAGES moves a test page on to the next test.
//
// Thread ownership: runs on the group manager's task under the window lock;
// the tests package's operations take its data lock. The table-or-saver
// flag, the draw count and the saver are shared by every burn-in page.

#include <cstdint>
#include <vector>

#include "diagnostics/TestsData.h"
#include "windows/Window.h"

inline constexpr tInt32Pair kBurnInPage{kGroupPages, 4};
// The test mode of the mode tree (offered in burn-in mode): its entry 2 is
// the burn-in page, entry 3 the EMI page.
inline constexpr int32_t kTestPagesMode = 1;
inline constexpr int32_t kEMITestEntry = 3;

// The runs read when the page opened. Writing past the end pads with empty
// runs ({-1, 0, 0, 0}); a run missing from it reads as one.
class tBurnInRecordArray {
public:
  void Set(int32_t index, const tBurnInRecord& record);
  void Append(const tBurnInRecord& record) { Set(Count(), record); }
  tBurnInRecord Get(int32_t index) const;
  int32_t Count() const { return int32_t(records_.size()); }
  void Clear() { records_.clear(); }

private:
  std::vector<tBurnInRecord> records_;
};

class tWndBurnInTest : public tWindow {
public:
  // Draws of each of the table and the saver in turn.
  static constexpr int32_t kDrawsEach = 21;
  static constexpr int16_t kMostRows = 9;
  static constexpr int16_t kExitsBeforeQuestion = 4;

  explicit tWndBurnInTest(const tWindowCreationRecord& record);
  ~tWndBurnInTest() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnDialogResult(int32_t result) override;
  void OnExitKey(bool pressed) override;
  void OnPagesKey(bool pressed) override;
  void OnOpen() override;
  void Draw() override;
  void OnEvent(int32_t event) override;

  // The shared display state (tests start from the page's first draw).
  static bool ShowsTable();
  static void ResetDisplayForTest();

  // The verdicts of the rows shown: a completed run passes with at least
  // 320 cycles and fewer than 5 without a fix.
  static bool RunPassed(const tBurnInRecord& record);
  struct tVerdicts {
    bool FourHours = false;
    bool EightHours = false;
  };
  tVerdicts Verdicts() const;

  int16_t OpenIndex = 0;
  int16_t Rows = 0;
  tBurnInRecord OpenRecord;
  tBurnInRecordArray Records;
  int16_t ExitCount = 0;

private:
  void DrawTable();
};
