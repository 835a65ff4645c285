#include "diagnostics/DiagnosticPages.h"

#include "diagnostics/WndBurnInTest.h"
#include "diagnostics/WndEMITest.h"
#include "diagnostics/WndInternalSystemInformation.h"
#include "diagnostics/WndSonarTemperatureGraph.h"
#include "windows/WindowCatalogue.h"

void RegisterDiagnosticPages() {
  RegisterWindowClass("tWndInternalSystemInformation", &tWndInternalSystemInformation::Create);
  RegisterWindowClass("tWndBurnInTest", &tWndBurnInTest::Create);
  RegisterWindowClass("tWndEMITest", &tWndEMITest::Create);
  RegisterWindowClass("tWndSonarTemperatureGraph", &tWndSonarTemperatureGraph::Create);
}
