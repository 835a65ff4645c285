#pragma once
// The library scan's fixture for the card charts: every case starts and ends
// with the card charts released (no claim, nothing open, no view using them)
// and the card scan's hooks as they were; a scan trigger left by an earlier
// case is taken at the start without a set-up.

#include <functional>

#include "LibraryScanSupport.h"
#include "database/Database.h"
#include "database/OrvanePort.h"

namespace library_scan {

class tOrvaneCardTest : public tScanTest {
protected:
  void SetUp() override {
    tScanTest::SetUp();
    ResetClaim();
    OrvaneDemoChartFlag.store(0);
    tOrvaneFileScan& scan = OrvaneFileScan();
    sleep_ = scan.Sleep;
    setUp_ = scan.SetUp;
    if (scan.Pending()) {
      scan.Sleep = nullptr;
      scan.SetUp = nullptr;
      scan.RunOnce();
    }
    scan.Sleep = sleep_;
    scan.SetUp = setUp_;
  }
  void TearDown() override {
    OrvaneFileScan().Sleep = sleep_;
    OrvaneFileScan().SetUp = setUp_;
    for (int16_t slot = 0; slot < kViewSlotCount; ++slot) database.ViewFlags[slot].OrvaneInUse.store(0);
    ResetClaim();
    tScanTest::TearDown();
  }
  void ResetClaim() {
    {
      tLockScope lock(database.DrawingLock);
      database.OrvaneClaim = kOrvaneFree;
      database.DeferredClose = 0;
    }
    database.CloseOrvaneObjects();
  }

  std::function<void(uint32_t)> sleep_;
  std::function<void()> setUp_;
};

}  // namespace library_scan
