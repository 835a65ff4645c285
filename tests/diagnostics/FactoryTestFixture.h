#pragma once
// The factory test pages' harness: the service pages' store, fonts and
// canvas, the model chosen by name, and step builders that record which
// step opened and whether card detection was paused at that moment.

#include <vector>

#include "ServicePageFixture.h"
#include "device/ModelTable.h"
#include "diagnostics/WndDisplayTest.h"
#include "diagnostics/WndTestPage.h"
#include "storage/flash/FlashStore.h"

struct tOpenedStep {
  int16_t Step;
  bool CardDetectionPaused;
  bool operator==(const tOpenedStep&) const = default;
};

inline std::vector<int16_t> StepsOf(const std::vector<tOpenedStep>& opened) {
  std::vector<int16_t> steps;
  for (const tOpenedStep& o : opened) steps.push_back(o.Step);
  return steps;
}

class FactoryTestPageTest : public ServicePageTest {
public:
  void SetUp() override {
    ServicePageTest::SetUp();
    ResetProductForTest("Quillonex7");
    tWndDisplayTest::ResetSharedState();
    Opened().clear();
    Windows().clear();
  }
  void TearDown() override {
    Windows().clear();
    for (int16_t step = 0; step < kFactoryTestStepCount; ++step) SetFactoryTestBuilder(step, nullptr);
    RegisterFactoryTestSteps();
    ServicePageTest::TearDown();
  }

  static std::vector<tOpenedStep>& Opened() {
    static std::vector<tOpenedStep> opened;
    return opened;
  }
  // The windows the real builders made, newest last.
  static std::vector<tRef<tWindow>>& Windows() {
    static std::vector<tRef<tWindow>> windows;
    return windows;
  }
  // Every step only records that it opened.
  static void RecordEveryStep() {
    for (int16_t step = 0; step < kFactoryTestStepCount; ++step)
      SetFactoryTestBuilder(step, [](tWndTestPage& page) {
        Opened().push_back({page.LastStep, GetFlashStore().PollingSuspended != 0});
        return tRef<tWindow>();
      });
  }

  tRef<tWndTestPage> NewPage() { return tRef<tWndTestPage>::New(Record(kTestPageId)); }
};
