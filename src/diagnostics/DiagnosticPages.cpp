/*
 * Ties window class names to the Create functions of the diagnostic windows and has each factory
 * step register itself. RegisterDiagnosticPages is the way in for both, as it calls
 * RegisterFactoryTestSteps among its own registrations.
 */
#include "diagnostics/DiagnosticPages.h"

#include "diagnostics/WndBacklightTest.h"
#include "diagnostics/WndBurnInTest.h"
#include "diagnostics/WndCANTest.h"
#include "diagnostics/WndDisplayTest.h"
#include "diagnostics/WndEMITest.h"
#include "diagnostics/WndGPSTest.h"
#include "diagnostics/WndInternalSystemInformation.h"
#include "diagnostics/WndKeyTest.h"
#include "diagnostics/WndMMCTest.h"
#include "diagnostics/WndSerialTest.h"
#include "diagnostics/WndSoftwareInfo.h"
#include "diagnostics/WndSonarDebug.h"
#include "diagnostics/WndSonarTemperatureGraph.h"
#include "diagnostics/WndSonarTest.h"
#include "diagnostics/WndSpecialModes.h"
#include "diagnostics/WndTestPage.h"
#include "windows/WindowCatalogue.h"

void RegisterFactoryTestSteps() {
  RegisterDisplayTestStep();
  RegisterKeyTestStep();
  RegisterBacklightTestStep();
  RegisterSerialTestStep();
  RegisterCardTestStep();
  RegisterCanTestStep();
  RegisterGpsTestStep();
  RegisterSoftwareInfoStep();
  RegisterSpecialModesStep();
  RegisterSonarTestStep();
}

void RegisterDiagnosticPages() {
  // The names are plain strings that the compiler does not compare with the classes, so renaming a
  // class leaves its string unchanged.
  RegisterWindowClass("tWndInternalSystemInformation", &tWndInternalSystemInformation::Create);
  RegisterWindowClass("tWndBurnInTest", &tWndBurnInTest::Create);
  RegisterWindowClass("tWndTestPage", &tWndTestPage::Create);
  // The display and sonar tests are registered by class name here and also as factory steps, so
  // both routes matter when their construction changes.
  RegisterWindowClass("tWndDisplayTest", &tWndDisplayTest::Create);
  RegisterWindowClass("tWndSonarTest", &tWndSonarTest::Create);
  RegisterWindowClass("tWndSonarDebug", &tWndSonarDebug::Create);
  RegisterFactoryTestSteps();
  RegisterWindowClass("tWndEMITest", &tWndEMITest::Create);
  RegisterWindowClass("tWndSonarTemperatureGraph", &tWndSonarTemperatureGraph::Create);
}
