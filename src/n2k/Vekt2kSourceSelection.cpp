/*
 * Feeds the stack's source selection its table, collects what each pass reports, and maps data
 * idents to selection indices. InstallHooks points the stack at plain functions that forward to
 * the one hooked instance. A reset is only flagged by Reset and runs later through
 * RunPendingReset, which empties the results that OnChange then refills one report at a time.
 * After a take-over suppressed_ makes both report hooks drop what they get, until the next
 * RunReset clears it.
 */
#include "n2k/Vekt2kSourceSelection.h"

#include <algorithm>
#include <atomic>
#include <iterator>

#include "device/ModelTable.h"
#include "events/PackageEventGenerator.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kEvents.h"
#include "n2k/Vekt2kMainDeviceRx.h"
#include "n2k/Vekt2kTask.h"

namespace {

std::atomic<int32_t> Event16Count{0};
// The instance whose hooks the stack calls.
tVekt2kSourceSelection* Hooked = nullptr;
// Writable copy of the constant table, in static storage so that it outlives InstallHooks and the
// instance.
N2kSourceSelEntry StackTable[kSelectionKinds];

void ChangeHook(uint16_t kind, uint8_t found, uint8_t address) {
  if (Hooked != nullptr) Hooked->OnChange(kind, found, address);
}
void PassHook(uint8_t) {
  if (Hooked != nullptr) Hooked->OnPassEnded();
}
void TakeOverHook() {
  if (Hooked != nullptr) Hooked->OnTakeOver();
}
// The receive side's position feed learns each device's rhythm.
uint32_t QuietHook(const uint8_t name[8]) {
  const tVekt2kMainDeviceRx* side = Hooked != nullptr ? GetNmea2000ReceiveSide() : nullptr;
  return side != nullptr ? side->PositionGoneAfterMs(name) : 0;
}

// The sign is tested before the cast, since a negative key would turn into a huge size_t. In the
// data type table key 161 gives its last entry, 22, and key 162 gives 36.
int32_t Lookup(const uint8_t* table, size_t size, int32_t key) {
  return key >= 0 && static_cast<size_t>(key) < size ? table[key] : kNotSelectable;
}

}  // namespace

tVekt2kSourceSelection::tVekt2kSourceSelection(tVekt2k* owner) : owner_(owner) {}

tVekt2kSourceSelection::~tVekt2kSourceSelection() {
  // An instance that is not the hooked one must leave the hooks alone, as they serve another.
  if (Hooked != this) return;
  N2kSourceSelSetChangeHook(nullptr);
  N2kSourceSelSetHook1(nullptr);
  N2kSourceSelSetHook3(nullptr);
  N2kSourceSelSetQuietHook(nullptr);
  Hooked = nullptr;
}

// Only the value 1 forces the selection; InstallHooks asks here, so SetForced has to come before
// it.
bool tVekt2kSourceSelection::Runs() const {
  const int32_t brand = GetProductBrand();
  return brand == 5 || brand == 6 || forced_ == 1;
}

void tVekt2kSourceSelection::InstallHooks() {
  if (!Runs()) {
    N2kSourceSelSetTable(StackTable, 0);
    return;
  }
  std::copy(std::begin(kSelectionStackTable), std::end(kSelectionStackTable), StackTable);
  N2kSourceSelSetTable(StackTable, static_cast<uint16_t>(kSelectionKinds));
  // Set before the hooks, which do nothing while it is null.
  Hooked = this;
  N2kSourceSelSetChangeHook(&ChangeHook);
  N2kSourceSelSetHook1(&PassHook);
  N2kSourceSelSetHook3(&TakeOverHook);
  N2kSourceSelSetQuietHook(&QuietHook);
}

void tVekt2kSourceSelection::RunReset() {
  if (!Runs()) return;
  suppressed_ = 0;
  N2kSourceSelRun();
  PostNmea2000RedrawEvent(kSelectionResetEvent);
  resultCount_ = 0;
  for (tVekt2kSourceResult& result : results_) result = tVekt2kSourceResult();
  // Counted last, so that a thread seeing the new ResetCount comes after the clearing.
  resets_.fetch_add(1, std::memory_order_acq_rel);
}

void tVekt2kSourceSelection::Reset() {
  // The flag is stored before the wake, so that the woken step finds it; several calls before that
  // step make one reset.
  resetPending_.store(true, std::memory_order_release);
  WakeNmea2000Task();
}

void tVekt2kSourceSelection::RunPendingReset() {
  // Taking and clearing the flag in one operation keeps a request that arrives during RunReset for
  // the next call.
  if (resetPending_.exchange(false, std::memory_order_acq_rel)) RunReset();
}

bool tVekt2kSourceSelection::GetEntry(int32_t n, tVekt2kSourceResult& result) const {
  LockNmea2000Host();
  const bool found = n >= 0 && n < resultCount_;
  if (found) result = results_[n];
  UnlockNmea2000Host();
  return found;
}

tVekt2kName tVekt2kSourceSelection::GetAutomaticSource(int32_t index) const {
  // Index 36, the answer for data that cannot be selected, falls outside the range and gives a
  // default name.
  return index >= 0 && index < kSelectionIndices ? automatic_[index] : tVekt2kName();
}

void tVekt2kSourceSelection::SetAutomaticSource(int32_t index, const tVekt2kName& name) {
  if (index >= 0 && index < kSelectionIndices) automatic_[index] = name;
}

int32_t tVekt2kSourceSelection::IndexOfDataType(int32_t dataType) {
  return Lookup(kSelectionOfDataType, std::size(kSelectionOfDataType), dataType);
}

int32_t tVekt2kSourceSelection::IndexOfSpeedModifier(int32_t modifier) {
  return Lookup(kSelectionOfSpeed, std::size(kSelectionOfSpeed), modifier);
}

int32_t tVekt2kSourceSelection::IndexOfTemperatureModifier(int32_t modifier) {
  return Lookup(kSelectionOfTemperature, std::size(kSelectionOfTemperature), modifier);
}

int32_t tVekt2kSourceSelection::IndexOfDataIdent(const tDataIdent& ident) {
  // The modifier decides for these two: type 30 with modifier 0 gives 2, though the type table
  // alone would give 5.
  if (ident.DataType == 30) return IndexOfSpeedModifier(ident.Modifier);
  if (ident.DataType == 31) return IndexOfTemperatureModifier(ident.Modifier);
  return IndexOfDataType(ident.DataType);
}

// An index out of range keeps type 163. Index 16 gives type 31 with modifier 7, which
// IndexOfDataIdent maps back to 16.
tDataIdent tVekt2kSourceSelection::RepresentativeIdent(int32_t index) {
  tDataIdent ident;
  ident.DataType = kNoRepresentativeType;
  if (index >= 0 && index < kSelectionIndices) {
    ident.DataType = kRepresentativeIdents[index].DataType;
    ident.Modifier = kRepresentativeIdents[index].Modifier;
  }
  ident.Instance = 0;
  ident.Flags = 0;
  return ident;
}

// The position is a row of the stack's table, not a selection index: position 19 is index 26 with
// event 105.
void tVekt2kSourceSelection::OnChange(uint16_t position, uint8_t found, uint8_t address) {
  if (position >= kSelectionKinds || suppressed_ != 0) return;
  const tSelectionListRow& row = kSelectionList[position];
  tVekt2kSourceResult result;
  result.Index = row.Index;
  result.Found = found;
  // When the address has no known NAME, the selected-source record for the index supplies it;
  // failing that the name is put back to its default.
  if (found != 0 && owner_ != nullptr && !owner_->NameOfAddress(address, result.Name)) {
    tVekt2kSelectedSource record;
    bool automatic = false;
    if (owner_->GetSelectedSource(row.Index, record, automatic))
      result.Name = {record.NameLow, record.NameHigh};
    else
      result.Name = tVekt2kName();
  }
  // The records were made with the selection; a report past the last of
  // them (more than one per kind since the reset) has no place and is
  // dropped rather than written past them.
  if (resultCount_ < kSelectionKinds) results_[resultCount_++] = result;
  PostNmea2000RedrawEvent(row.Event);
}

void tVekt2kSourceSelection::OnPassEnded() {
  if (suppressed_ != 0) return;
  PostNmea2000RedrawEvent(kSelectionPassEndedEvent);
  // Only flagged here, because the host lock is held; ApplyPassEnded does the work later.
  passEnded_.store(true, std::memory_order_release);
}

void tVekt2kSourceSelection::ApplyPassEnded() {
  if (passEnded_.exchange(false, std::memory_order_acq_rel)) tPackageEventGenerator().ApplyPendingGpsSource();
}

tVekt2kSourceSelection* GetNmea2000SourceSelection() {
  tVekt2k* node = GetNmea2000Node();
  return node != nullptr ? node->GetSourceSelection() : nullptr;
}

void TriggerNmea2000Event16() {
  // The other displays learn that the unit took the network's GPS source.
  tVekt2kEvents* events = GetNmea2000Events();
  if (events == nullptr) return;
  events->TriggerEvent(kGpsSourceAppliedEntry, 255, 255, 0);
  Event16Count.fetch_add(1);
}

int32_t Nmea2000Event16Count() { return Event16Count.load(); }
