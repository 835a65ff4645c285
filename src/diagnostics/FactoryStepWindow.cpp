/*
 * Builds a step's full-screen window on the test page and, on key release, starts the next test
 * before closing.
 */
#include "diagnostics/FactoryStepWindow.h"

#include "diagnostics/WndTestPage.h"

tFactoryStepWindow::tFactoryStepWindow(tWndTestPage& page, const tInt32Pair& id)
    : tWindow(&page, id, 0, 0, 800, 480, false, true), Page(&page) {
  Focusable = 1;
}

void tFactoryStepWindow::OnExitKey(bool pressed) {
  if (!pressed) Leave();
}

void tFactoryStepWindow::Leave() {
  if (Page) Page->RunNextTest();
  Close();
}
