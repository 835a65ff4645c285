/*
 * Small helpers that place the set-up dialogs, dress their controls and reach the storage and the
 * event generator for them.
 */
#include "sonarpages/SonarSetupDialogs.h"

#include "events/EventGenerator.h"
#include "events/SettingsRecords.h"
#include "graphics/Layout.h"
#include "kernel/Phrase.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/Control.h"

void PlaceSonarDialog(tWindow& window, int16_t x, int16_t y, int16_t width, int16_t height) {
  window.X = x;
  window.Y = y;
  window.Width = width;
  window.Height = height;
  // Right and Bottom are the last pixels inside the window: x 10 with width 100 gives 109. The
  // edges are set before the coverage update runs.
  window.Right = int16_t(x + width - 1);
  window.Bottom = int16_t(y + height - 1);
  window.UpdateCoversScreen();
}

int32_t SonarDialogFont() {
  int32_t font = 0;
  GetStandardFont(3, font);
  return font;
}

tString SonarPhrase(int32_t phrase, int32_t language) { return tString(GetPhrase(phrase, language)); }

void SetSonarControlText(tControl& control, const tString& caption, bool fit) {
  control.SetFont(SonarDialogFont());
  control.SetCaption(caption, fit);
}

void CommitSonarObject(int32_t id, int32_t slot) {
  int32_t object = id;
  tInterfaceDataStorage().CommitObject(object, slot);
}

tSonarInstallationSettings CachedSonarInstallation() {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  // The copy is made before the lock is released, so the caller holds a consistent record and
  // needs no lock to use it.
  return generator.SonarData.Installation;
}
