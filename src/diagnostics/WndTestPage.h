#pragma once
// tWndTestPage {0, 1}: the factory test page. It puts the unit into a known
// test state and runs the factory test sequence, one test window at a time;
// each test window is its child and, when the tester ends it, calls
// RunNextTest and closes itself. The page draws nothing of its own.
//
// The sequence is a table of steps, each with the model condition under
// which it runs and the builder of its window. The pages of the later steps
// install their builders (SetFactoryTestBuilder); a step without one is
// skipped like a step whose condition fails, so the sequence runs with the
// steps that exist.
//
// Thread ownership: runs on the group manager's task under the window lock.
// The builders are installed at start-up (and by tests) before any test page
// opens.

#include <cstdint>

#include "windows/Window.h"

inline constexpr tInt32Pair kTestPageId{0, 1};

enum eFactoryTestStep : int16_t {
  kStepDisplayTest = 0,
  kStepKeyTest = 1,
  kStepBacklightTest = 2,
  kStepSonarTest = 3,
  kStepSerialTest = 4,
  kStepCardTest = 5,
  kStepCanTest = 6,
  kStepGpsTest = 7,
  kStepSoftwareInfo = 8,
  kStepSpecialModes = 9,
  kFactoryTestStepCount = 10,
};

class tWndTestPage;
// Builds and opens a step's window as a child of the page; empty when none
// could be made.
using tFactoryTestBuilder = tRef<tWindow> (*)(tWndTestPage& page);

// Installs (or, with null, removes) the window builder of a step.
void SetFactoryTestBuilder(int16_t step, tFactoryTestBuilder builder);
// Whether the selected model runs the step at all.
bool FactoryTestStepAllowed(int16_t step);

class tWndTestPage : public tWindow {
public:
  explicit tWndTestPage(const tWindowCreationRecord& record);
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnOpen() override;
  void Draw() override {}

  // Opens the next step whose condition holds and whose window exists: one
  // window per call. After the last step the sequence starts again.
  void RunNextTest();

  // The known test state of the sound, sonar and unit settings.
  static void ApplyTestState();

  // The number of the next step to run.
  int16_t Step = 0;
  // The step whose window was opened last; -1 before the first.
  int16_t LastStep = -1;
};

// Installs the builders of the steps built in this folder.
void RegisterFactoryTestSteps();
