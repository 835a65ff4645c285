#pragma once
// The hooks through which a lower floor calls a higher one. Each lower
// floor keeps its hook beside the code that calls it (an empty hook answers
// "nothing", so the floor's own tests run without the floors above) and
// registers it here once, under the name of its setter, with a test of
// whether it is installed:
//
//   const tUpwardHook BlinkPhaseHookEntry("SetBlinkPhaseHook", [] { return BlinkPhase.load() != nullptr; });
//
// A floor that may not use the kernel (the NMEA 2000 stack) has its hooks
// registered by the floor that installs them.
//
// The program installs most of them while it starts (app/Startup.cpp); a
// task that installs its own later, once it runs (the NMEA 2000 node's
// task, after the store has loaded), names itself as their installer. Each
// installer says when it has installed its hooks (the start-up once the
// window is up); once every installer has, the unit traces each hook still
// empty and a summary, so that a hook nobody installs shows instead of a
// feature that silently does nothing (the start-up test fails on it).
//
// Registrations run during static initialisation, on one thread; the
// listings and the installers' word come afterwards from any thread.

#include <cstdint>
#include <vector>

class tUpwardHook {
public:
  // name: the setter's name, as the trace and the tests show it. Installed
  // by the start-up.
  tUpwardHook(const char* name, bool (*installed)());
  // Installed by the task named installer once it runs.
  tUpwardHook(const char* name, bool (*installed)(), const char* installer);
};

struct tUpwardHookState {
  const char* Name = nullptr;
  // The task that installs it; null for the start-up.
  const char* Installer = nullptr;
  // Whether it is looked at: always for the start-up's, which are in place
  // before any task starts; a task's once the task said it installed them.
  bool Due = false;
  bool Installed = false;
};

// Every registered hook, in registration order, with its state now.
std::vector<tUpwardHookState> UpwardHookStates();
// The names of the due hooks that are empty now.
std::vector<const char*> UninstalledUpwardHooks();
// Writes one trace line per due hook that is empty and a summary line
// ("Upward hooks: N installed, M missing"); answers M.
int32_t TraceUninstalledUpwardHooks();
// The installer (null: the start-up) has installed its hooks. The call that
// makes every registered installer's hooks due traces them
// (TraceUninstalledUpwardHooks), once per run; answers whether it did.
bool UpwardHooksInstalledBy(const char* installer);
