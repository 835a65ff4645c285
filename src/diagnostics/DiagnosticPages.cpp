#include "diagnostics/DiagnosticPages.h"

#include "diagnostics/WndBurnInTest.h"
#include "diagnostics/WndDisplayTest.h"
#include "diagnostics/WndInternalSystemInformation.h"
#include "diagnostics/WndSoftwareInfo.h"
#include "diagnostics/WndSonarDebug.h"
#include "diagnostics/WndSonarTest.h"
#include "diagnostics/WndSpecialModes.h"
#include "diagnostics/WndTestPage.h"
#include "windows/WindowCatalogue.h"

void RegisterFactoryTestSteps() {
  RegisterDisplayTestStep();
  RegisterSoftwareInfoStep();
  RegisterSpecialModesStep();
  RegisterSonarTestStep();
}

void RegisterDiagnosticPages() {
  RegisterWindowClass("tWndInternalSystemInformation", &tWndInternalSystemInformation::Create);
  RegisterWindowClass("tWndBurnInTest", &tWndBurnInTest::Create);
  RegisterWindowClass("tWndTestPage", &tWndTestPage::Create);
  RegisterWindowClass("tWndDisplayTest", &tWndDisplayTest::Create);
  RegisterWindowClass("tWndSonarTest", &tWndSonarTest::Create);
  RegisterWindowClass("tWndSonarDebug", &tWndSonarDebug::Create);
  RegisterFactoryTestSteps();
}
