/*
 * Builds the full-screen window, stores the two bytes passed in as they are, and sets the title
 * from the phrase table.
 */
#include "n2k/WndPickDataSources.h"

#include "device/ScreenPresent.h"
#include "kernel/Phrase.h"

namespace {
constexpr int32_t kPickTitlePhrase = 510;
}

tWndPickDataSources::tWndPickDataSources(tWindow* parent, uint8_t kept, uint8_t menuMode)
    : tWindow(parent, kPickDataSourcesId, 0, 0, FrameWidth, FrameHeight, false, true),
      Kept(kept),
      MenuMode(menuMode) {
  Title = tString(GetPhrase(kPickTitlePhrase, Language));
}
