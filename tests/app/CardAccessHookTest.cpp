/*
 * Calls the card access hook with the demo flag set, then cleared, and reads one canvas pixel
 * after each call to tell whether it drew.
 */
#include <gtest/gtest.h>

#include "app/Startup.h"
#include "events/EventGenerator.h"
#include "graphics/CardAccessScreen.h"
#include "storage/flash/PackageFlash.h"

namespace {

// The card device's hook as the program installs it.
struct CardAccessHookTest : tCardAccessScreen {};

TEST_F(CardAccessHookTest, NeverInDemoMode) {
  ScreenGraphics = &screen;
  EventGenerator().DemoModeFlag = 1;
  ShowCardAccessUnlessDemo();
  EXPECT_EQ(tInterfaceFlash().SetCardImageShown(), 0) << "demo mode leaves the byte alone";
  EXPECT_EQ(canvas->ReadPixel(775, 447), 0x1234);
  // The probe above sets the byte itself, so it is cleared before the second call.
  tInterfaceFlash().ClearCardImageShown();
  EventGenerator().DemoModeFlag = 0;
  ShowCardAccessUnlessDemo();
  EXPECT_EQ(canvas->ReadPixel(775, 447), 0x7C00);
}

}  // namespace
