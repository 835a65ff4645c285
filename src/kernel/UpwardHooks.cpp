/*
 * Collects the hooks registered during static initialisation and reports those still empty once
 * their installers have spoken. Entries are fixed after start-up and read without a lock; the list
 * of finished installers and the traced flag change later and need DoneLock.
 */
#include "kernel/UpwardHooks.h"

#include <cstring>
#include <mutex>

#include "kernel/Trace.h"

namespace {

struct tEntry {
  const char* Name;
  bool (*Installed)();
  const char* Installer;
};

// Filled during static initialisation, read only afterwards.
std::vector<tEntry>& Entries() {
  // A local static exists as soon as the first registration asks for it, whatever order the units
  // are initialised in.
  static std::vector<tEntry> entries;
  return entries;
}

bool SameInstaller(const char* a, const char* b) {
  // Compared by text, as equal literals in two units may have different addresses; null, the
  // start-up, matches only null.
  return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

// The installers that have said so, and whether the trace has run; the
// start-up and the tasks say so on their own threads.
std::mutex DoneLock;
// Holds the pointers, not copies: an installer's name must live as long as the program.
std::vector<const char*> DoneInstallers;
bool Traced = false;

// DoneLock held.
bool Done(const char* installer) {
  for (const char* done : DoneInstallers)
    if (SameInstaller(done, installer)) return true;
  return false;
}

bool InstallerDone(const char* installer) {
  std::lock_guard<std::mutex> lock(DoneLock);
  return Done(installer);
}

}  // namespace

tUpwardHook::tUpwardHook(const char* name, bool (*installed)()) : tUpwardHook(name, installed, nullptr) {}

tUpwardHook::tUpwardHook(const char* name, bool (*installed)(), const char* installer) {
  if (name && installed) Entries().push_back({name, installed, installer});
}

std::vector<tUpwardHookState> UpwardHookStates() {
  std::vector<tUpwardHookState> states;
  for (const tEntry& entry : Entries()) {
    const bool due = entry.Installer == nullptr || InstallerDone(entry.Installer);
    states.push_back({entry.Name, entry.Installer, due, entry.Installed()});
  }
  return states;
}

std::vector<const char*> UninstalledUpwardHooks() {
  std::vector<const char*> names;
  for (const tUpwardHookState& state : UpwardHookStates())
    if (state.Due && !state.Installed) names.push_back(state.Name);
  return names;
}

int32_t TraceUninstalledUpwardHooks() {
  int32_t installed = 0, missing = 0;
  for (const tUpwardHookState& state : UpwardHookStates()) {
    if (!state.Due) continue;
    if (state.Installed) {
      ++installed;
      continue;
    }
    ++missing;
    TellUser("Upward hook %s is not installed", state.Name);
  }
  DebugPrint("Upward hooks: %d installed, %d missing\n", int(installed), int(missing));
  return missing;
}

bool UpwardHooksInstalledBy(const char* installer) {
  {
    std::lock_guard<std::mutex> lock(DoneLock);
    if (!Done(installer)) DoneInstallers.push_back(installer);
    if (Traced) return false;
    // Start-up hooks count here too: with null and "A" registered, the first to report gets false
    // and the second goes on to trace.
    for (const tEntry& entry : Entries())
      if (!Done(entry.Installer)) return false;
    // Set under the lock, so that of two installers finishing together only one traces.
    Traced = true;
  }
  // Called after the lock is released: the listing takes DoneLock again through InstallerDone, and
  // std::mutex is not recursive.
  TraceUninstalledUpwardHooks();
  return true;
}
