/*
 * Describes each hook the node installs in the stack by its setter's name, a check that tells
 * whether it is in place, and its installer. The checks read the live stack each time they are
 * called, under the host lock, and keep no state of their own. Hooks of the source selection have
 * a check that also passes when the unit runs no selection.
 */
#include "n2k/Vekt2kStackHooks.h"

#include "kernel/UpwardHooks.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "n2k/stack/N2kStack.h"
#include "n2k/stack/Services.h"

namespace {

// The entries and the closing call share this name, which ties them together.
constexpr const char* kInstaller = "Vekt2k";

// Looked at under the host lock, as every use of the program's stack is.
template <class tHas>
bool StackHas(tHas has) {
  // Held until the check's answer has been computed, as the scope ends after the return value is
  // made.
  tNmea2000HostScope lock;
  return has(tN2kStack::Process());
}
template <class tHas>
bool ServicesHave(tHas has) {
  return StackHas([has](tN2kStack& stack) { return has(stack.Services()); });
}
// The source selection's hooks stay empty on a unit that runs none.
template <class tHas>
bool SelectionHas(tHas has) {
  // One lock covers the node, its selection and the services, so that all three are read in the
  // same state.
  tNmea2000HostScope lock;
  const tVekt2k* node = GetNmea2000Node();
  const tVekt2kSourceSelection* selection = node != nullptr ? node->GetSourceSelection() : nullptr;
  // InstallHooks sets no hooks when Runs is false, so an empty hook is right there. Without a node
  // or a selection the hook itself is still looked at, and an empty one counts as not installed.
  return (selection != nullptr && !selection->Runs()) || has(tN2kStack::Process().Services());
}

// The lambdas capture nothing and look only when called, so building the table does not touch the
// stack. A further source selection hook needs SelectionHas; with ServicesHave it would count as
// not installed on units that run no selection.
const tUpwardHook StackHookEntries[] = {
    {"CanSetTimeHook", [] { return StackHas([](tN2kStack& s) { return s.Transport().HasTimeHook(); }); },
     kInstaller},
    {"tN2kStack::SetGuard", [] { return StackHas([](tN2kStack& s) { return s.HasGuard(); }); }, kInstaller},
    {"N2kEventsSetFilterHook",
     [] { return ServicesHave([](tN2kServices& s) { return s.EntryHook != nullptr; }); }, kInstaller},
    {"N2kEventsSetNotifyHook",
     [] { return ServicesHave([](tN2kServices& s) { return s.NotifyHook != nullptr; }); }, kInstaller},
    {"N2kEventsSetIdleHook",
     [] { return ServicesHave([](tN2kServices& s) { return s.ReplyHook != nullptr; }); }, kInstaller},
    {"N2kParamsSetHook1",
     [] { return ServicesHave([](tN2kServices& s) { return s.ParamNotifyHook != nullptr; }); }, kInstaller},
    {"N2kParamsSetHook2",
     [] { return ServicesHave([](tN2kServices& s) { return s.ParamRefusedHook != nullptr; }); }, kInstaller},
    {"N2kParamsSetHook3",
     [] { return ServicesHave([](tN2kServices& s) { return s.ParamReadHook != nullptr; }); }, kInstaller},
    {"N2kParamsSetReadHook",
     [] { return ServicesHave([](tN2kServices& s) { return s.ParamCounterHook != nullptr; }); }, kInstaller},
    {"N2kParamsSetUpdateHook",
     [] { return ServicesHave([](tN2kServices& s) { return s.ParamSetCounterHook != nullptr; }); },
     kInstaller},
    {"N2kParamsSetHook8",
     [] { return ServicesHave([](tN2kServices& s) { return s.ParamGroupHook != nullptr; }); }, kInstaller},
    {"N2kParamsSetGetValueHook",
     [] { return ServicesHave([](tN2kServices& s) { return s.ValueHook != nullptr; }); }, kInstaller},
    {"N2kSourceSelSetChangeHook",
     [] { return SelectionHas([](tN2kServices& s) { return s.ChangeHook != nullptr; }); }, kInstaller},
    {"N2kSourceSelSetHook1",
     [] { return SelectionHas([](tN2kServices& s) { return s.PassHook != nullptr; }); }, kInstaller},
    {"N2kSourceSelSetHook3",
     [] { return SelectionHas([](tN2kServices& s) { return s.TakeOverHook != nullptr; }); }, kInstaller},
    {"N2kSourceSelSetQuietHook",
     [] { return SelectionHas([](tN2kServices& s) { return s.QuietHook != nullptr; }); }, kInstaller},
};

}  // namespace

// Call this only after the hooks are set, InstallHooks included, or the checks find them empty.
void Nmea2000StackHooksInstalled() { UpwardHooksInstalledBy(kInstaller); }
