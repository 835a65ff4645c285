#pragma once
// The hooks through which a lower floor calls a higher one. Each lower
// floor keeps its hook beside the code that calls it (an empty hook answers
// "nothing", so the floor's own tests run without the floors above) and
// registers it here once, under the name of its setter, with a test of
// whether it is installed:
//
//   const tUpwardHook BlinkPhaseHookEntry("SetBlinkPhaseHook", [] { return BlinkPhase.load() != nullptr; });
//
// The program installs every one of them while it starts
// (app/Startup.cpp); a debug build traces each one still empty once the
// unit is up, and the start-up test fails on it, so that a hook nobody
// installs shows instead of a feature that silently does nothing.
//
// Registrations run during static initialisation, on one thread; the
// listings read them afterwards from any thread.

#include <cstdint>
#include <vector>

class tUpwardHook {
public:
  // name: the setter's name, as the trace and the tests show it.
  tUpwardHook(const char* name, bool (*installed)());
};

struct tUpwardHookState {
  const char* Name = nullptr;
  bool Installed = false;
};

// Every registered hook, in registration order, with its state now.
std::vector<tUpwardHookState> UpwardHookStates();
// The names of the hooks that are empty now.
std::vector<const char*> UninstalledUpwardHooks();
// Writes one trace line per empty hook and a summary line
// ("Upward hooks: N installed, M missing"); answers M.
int32_t TraceUninstalledUpwardHooks();
