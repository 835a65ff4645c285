/*
 * Builds the full-screen window and sets its title from the phrase table in the current language,
 * nothing more.
 */
#include "n2k/WndNMEA2000Management.h"

#include "device/ScreenPresent.h"
#include "kernel/Phrase.h"

namespace {
constexpr int32_t kManagementTitlePhrase = 1718;
}

tWndNMEA2000Management::tWndNMEA2000Management(tWindow* parent)
    : tWindow(parent, kNMEA2000ManagementId, 0, 0, FrameWidth, FrameHeight, false, true) {
  Title = tString(GetPhrase(kManagementTitlePhrase, Language));
}
