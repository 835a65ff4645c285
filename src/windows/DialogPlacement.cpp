/*
 * Sets a dialog window's rectangle, gives controls the standard font and a caption, works out how
 * wide a caption column must be, and commits one slot of a stored object. CaptionPercentToFit
 * reads the measured caption width, so the caption has to be set first.
 */
#include "windows/DialogPlacement.h"

#include <algorithm>

#include "graphics/Layout.h"
#include "kernel/Phrase.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/Control.h"
#include "windows/Window.h"

void PlaceDialog(tWindow& window, int16_t x, int16_t y, int16_t width, int16_t height) {
  window.X = x;
  window.Y = y;
  window.Width = width;
  window.Height = height;
  window.Right = int16_t(x + width - 1);
  window.Bottom = int16_t(y + height - 1);
  window.UpdateCoversScreen();
}

int32_t StandardControlFont() {
  int32_t font = 0;
  GetStandardFont(3, font);
  return font;
}

tString PhraseText(int32_t phrase, int32_t language) { return tString(GetPhrase(phrase, language)); }

void SetStandardControlText(tControl& control, const tString& caption, bool fit) {
  control.SetFont(StandardControlFont());
  control.SetCaption(caption, fit);
}

// Rounds up: a caption 91 wide with margins of 5 in a control 200 wide needs 50.5 percent, so 51.
// A percent already above 60 comes back unchanged.
int32_t CaptionPercentToFit(const tControl& control, int32_t percent) {
  if (control.Width <= 0) return percent;
  int16_t margin = 0, unused = 0;
  GetStandardMargins(0, margin, unused);
  // The caption starts at most a margin in and keeps a margin before the value.
  const int32_t needed = ((control.CaptionWidth + 2 * margin) * 100 + control.Width - 1) / control.Width;
  return std::max(percent, std::min(needed, kMostCaptionPercent));
}

void CommitStoredObject(int32_t id, int32_t slot) {
  int32_t object = id;
  tInterfaceDataStorage().CommitObject(object, slot);
}
