#include "diagnostics/DiagnosticPages.h"

#include "diagnostics/WndBurnInTest.h"
#include "diagnostics/WndInternalSystemInformation.h"
#include "windows/WindowCatalogue.h"

void RegisterDiagnosticPages() {
  RegisterWindowClass("tWndInternalSystemInformation", &tWndInternalSystemInformation::Create);
  RegisterWindowClass("tWndBurnInTest", &tWndBurnInTest::Create);
}
