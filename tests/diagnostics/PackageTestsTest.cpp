#include "diagnostics/PackageTests.h"

#include <gtest/gtest.h>

#include "kernel/StartupFlags.h"
#include "storage/flash/FlashStore.h"

namespace {

// The shutdown runs while other tasks may still run: it makes nothing on
// its way. A flash package that never started has nothing to flush, so its
// state object is not made just to be flushed.
TEST(EnterShutdownModeTest, MakesNoFlashStateAndSetsTheFlag) {
  ThreadsStarted = 1;
  ASSERT_EQ(ExistingFlashStore(), nullptr);
  tPackageTests::PrepareShutdown();
  EXPECT_EQ(ExistingFlashStore(), nullptr);
  EXPECT_TRUE(IsShuttingDown());
}

}  // namespace
