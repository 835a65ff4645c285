#include "kernel/UpwardHooks.h"

#include "kernel/Trace.h"

namespace {

struct tEntry {
  const char* Name;
  bool (*Installed)();
};

// Filled during static initialisation, read only afterwards.
std::vector<tEntry>& Entries() {
  static std::vector<tEntry> entries;
  return entries;
}

}  // namespace

tUpwardHook::tUpwardHook(const char* name, bool (*installed)()) {
  if (name && installed) Entries().push_back({name, installed});
}

std::vector<tUpwardHookState> UpwardHookStates() {
  std::vector<tUpwardHookState> states;
  for (const tEntry& entry : Entries()) states.push_back({entry.Name, entry.Installed()});
  return states;
}

std::vector<const char*> UninstalledUpwardHooks() {
  std::vector<const char*> names;
  for (const tEntry& entry : Entries())
    if (!entry.Installed()) names.push_back(entry.Name);
  return names;
}

int32_t TraceUninstalledUpwardHooks() {
  int32_t installed = 0, missing = 0;
  for (const tUpwardHookState& state : UpwardHookStates()) {
    if (state.Installed) {
      ++installed;
      continue;
    }
    ++missing;
    DebugPrint("Upward hook %s is not installed\n", state.Name);
  }
  DebugPrint("Upward hooks: %d installed, %d missing\n", int(installed), int(missing));
  return missing;
}
