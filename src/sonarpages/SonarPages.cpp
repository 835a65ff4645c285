/*
 * Hands the window catalogue the Create function of seven sonar window classes, each under its
 * class name. The names are plain strings, so the compiler does not notice when one no longer
 * matches its class; rename both together.
 */
#include "sonarpages/SonarPages.h"

#include "sonarpages/WndLogSonar.h"
#include "sonarpages/WndSonarAdjustSonar.h"
#include "sonarpages/WndSonarFlasher.h"
#include "sonarpages/WndSonarInstallation.h"
#include "sonarpages/WndSonarLimits.h"
#include "sonarpages/WndSonarSonar.h"
#include "windows/WindowCatalogue.h"

void RegisterSonarPages() {
  RegisterWindowClass("tWndConventionalSonar", &tWndConventionalSonar::Create);
  RegisterWindowClass("tWndPlumbeamSonar", &tWndPlumbeamSonar::Create);
  RegisterWindowClass("tWndSonarLimits", &tWndSonarLimits::Create);
  RegisterWindowClass("tWndLogSonar", &tWndLogSonar::Create);
  RegisterWindowClass("tWndSonarInstallation", &tWndSonarInstallation::Create);
  RegisterWindowClass("tWndSonarFlasher", &tWndSonarFlasher::Create);
  RegisterWindowClass("tWndSonarAdjustSonar", &tWndSonarAdjustSonar::Create);
}
