#include "windows/NavigationCommands.h"

namespace {
tNavigationCommands Installed;
}  // namespace

void SetNavigationCommands(const tNavigationCommands& commands) { Installed = commands; }

const tNavigationCommands& NavigationCommands() { return Installed; }
