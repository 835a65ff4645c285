#include "sonarpages/SonarPages.h"

#include "sonarpages/WndSonarAdjustSonar.h"
#include "sonarpages/WndSonarSonar.h"
#include "windows/WindowCatalogue.h"

void RegisterSonarPages() {
  RegisterWindowClass("tWndConventionalSonar", &tWndConventionalSonar::Create);
  RegisterWindowClass("tWndPlumbeamSonar", &tWndPlumbeamSonar::Create);
  RegisterWindowClass("tWndSonarAdjustSonar", &tWndSonarAdjustSonar::Create);
}
