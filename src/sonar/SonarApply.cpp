// What the sonar package does with its settings records: each writer tells
// the package object, which takes the current set-up's values; the fitted
// transducer brings every set-up's channel selection into line; a set-up's
// reset to its defaults.

#include "graphics/Colours.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/KernelLock.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/Transducers.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

// Takes changed settings into copies_ under lock_ and carries them on to slots_, palettes_ and the
// display views. The Apply methods for set-up records drop a record unless its set-up is the
// current one, store it, then bring the slots and views into line. Fitting a transducer and
// resetting to defaults run the other way: they write records through tPackageSonar and commit
// them once the writes are done. Several methods call others that take lock_ again, so the lock
// has to allow re-entry by its holder.
bool HasBit(int32_t bits, int32_t channel) {
  // The range test comes first because a shift by a negative count is undefined. With bits 5,
  // channel 2 gives 5 >> 2 = 1 and so true, while channel 1 gives 2, whose lowest bit is 0, and so
  // false.
  return channel >= 0 && channel < 8 && (bits >> channel & 1) != 0;
}

// The conventional channels stay when the transducer carries the first and
// the second is the same, carried too, or not conventional; else both take
// the first conventional channel it carries (0 when none).
void FitConventional(tSonarChannelBlock& block, int32_t bits) {
  const int32_t p = block.PrimaryChannel, q = block.SecondaryChannel;
  const bool primaryOk = p >= 0 && p <= 2 && HasBit(bits, p);
  // q == p counts as good here without a look at the bits, because the test below also needs
  // primaryOk, which has checked that same channel. A negative q fails, since HasBit refuses it.
  const bool secondaryOk = q == p || HasBit(bits, q) || q >= 3;
  if (primaryOk && secondaryOk) return;
  int32_t first = 0;
  // Counting down leaves the lowest carried channel in first: with bits 6 it becomes 2, then 1.
  for (int32_t channel = 2; channel >= 0; --channel)
    if (HasBit(bits, channel)) first = channel;
  block.PrimaryChannel = block.SecondaryChannel = first;
}

// The imaging channels stay when both are carried; else both become 455 kHz,
// or 800 kHz when only that one is carried.
void FitImaging(tSonarChannelBlock& block, int32_t bits) {
  auto allowed = [bits](int32_t channel) { return (channel == 3 || channel == 4) && HasBit(bits, channel); };
  const int32_t p = block.PrimaryChannel, q = block.SecondaryChannel;
  if (allowed(p) && (q == p || allowed(q))) return;
  // The condition groups as (carries 3 or lacks 4), so bits 0x10 gives 4, while 0x18 and 0 both
  // give 3.
  block.PrimaryChannel = block.SecondaryChannel = HasBit(bits, 3) || !HasBit(bits, 4) ? 3 : 4;
}

void Commit(int32_t id, int32_t slot) { tInterfaceDataStorage().CommitObject(id, slot); }

}  // namespace

void tSonar::ApplyChannelSelection(int32_t setup, const tSonarChannelSelection& record, bool notify) {
  tLockScope lock(lock_);
  if (!IsCurrentSetup(setup) || record == copies_.Channels) return;
  // Both differences have to be taken before copies_.Channels is overwritten below; afterwards
  // they would always be false.
  const bool firstBlockChanged = !(record.Conventional == copies_.Channels.Conventional);
  const bool fishDepthChanged = record.Conventional.FishDepth != copies_.Channels.Conventional.FishDepth;
  copies_.Channels = record;
  if (fishDepthChanged) ApplyChartRange();
  // The counters start again only on a real change of channel, so a record that alters just the
  // fish depth leaves them running.
  if (!stub_.IsActive() && activeChannel_ != record.Conventional.PrimaryChannel) {
    activeChannel_ = record.Conventional.PrimaryChannel;
    ResetLastCounters();
  }
  // A change to the imaging block alone ends here: the copy is stored, but the replay channel,
  // dual state and history stay as they were.
  if (!firstBlockChanged) return;
  // A channel chosen since answers the channel state, not the test pages'.
  channelStateChannel_ = -1;
  if (notify) stub_.HoldOff();
  const tSonarChannelBlock& block = record.Conventional;
  replayChannel_ = block.PrimaryChannel;
  slots_[currentSlot_].SavedColumnValue = slots_[currentSlot_].ColumnValue;
  // Dual running needs two different channels and a request for it. This only ever switches it
  // off; a record with two channels leaves dualChannel_ as it stands.
  if (block.PrimaryChannel == block.SecondaryChannel || !requestedDual_) {
    dualChannel_.store(0, std::memory_order_release);
    depths_[1].Valid = 0;
  }
  SwapSlotZeroHistory();
}

void tSonar::ApplyGainSettings(int32_t setup, int32_t entry, const tSonarGainSettings& record, bool notify) {
  if (entry < 0 || entry >= kSonarChartSlotCount) return;
  tLockScope lock(lock_);
  if (!IsCurrentSetup(setup)) return;
  // Compared before the copy is replaced, so that ApplyChartRange runs only when the surface
  // filter level really moved.
  const bool surfaceChanged = record.SurfaceFilterLevel != copies_.Gain[entry].SurfaceFilterLevel;
  copies_.Gain[entry] = record;
  // The surface filter and the gain ramp follow the level at once.
  if (surfaceChanged) ApplyChartRange();
  RedrawSlotViews(entry);
}

void tSonar::ApplyPaletteScale(int32_t setup, int32_t entry, const tSonarPaletteScale& record) {
  if (entry < 0 || entry >= kSonarChartSlotCount) return;
  tLockScope lock(lock_);
  if (!IsCurrentSetup(setup)) return;
  copies_.PaletteScale[entry] = record;
  const int32_t v = entry < 2 ? record.Conventional : record.Imaging;
  slots_[entry].PaletteScale = uint16_t(v);
  // Turns a percentage into a factor out of 256: 0 gives 256, 25 gives 256 - 64 = 192 and 100
  // gives 0. Multiplying before dividing matters, as v / 100 in whole numbers would be 0 for
  // anything below 100.
  palettes_[entry].SetScale(256 - v * 256 / 100);
  RedrawSlotViews(entry);
}

void tSonar::ChooseChartSource() { ChooseDemoChart(); }

void tSonar::ApplyPaletteSelection(int32_t setup, const tSonarPaletteChoice& record) {
  tDisplaySettings display;
  tPackageGraphics().LoadDisplaySettings(display);
  const bool night = display.ColourScheme == kNightTheme;
  tLockScope lock(lock_);
  if (!IsCurrentSetup(setup)) return;
  copies_.Palettes = record;
  tInterfaceGraphics graphics;
  // The palette mode is shared graphics state that the loop changes for each slot, so the mode
  // found here is put back afterwards.
  int32_t bank = 0;
  graphics.GetPaletteMode(bank);
  const tSonarPaletteSources sources{&customTable_, &userTables_};
  for (int32_t slot = 0; slot < kSonarChartSlotCount; ++slot) {
    const bool imaging = slot >= 2;
    slots_[slot].PaletteKind = night ? (imaging ? record.ImagingNight : record.ConventionalNight)
                                     : (imaging ? record.Imaging : record.Conventional);
    // The imaging slots' colours live in bank 2, the conventional ones' in 0.
    graphics.SetPaletteMode(imaging ? 2 : 0);
    palettes_[slot].SetKind(slots_[slot].PaletteKind, sources);
  }
  graphics.SetPaletteMode(bank);
  // Display views hold colours, not levels: they show a new palette once
  // drawn again.
  for (int32_t slot = 0; slot < kSonarChartSlotCount; ++slot) RedrawSlotViews(slot);
}

void tSonar::SetTestOptions(const tSonarTestOptions& record) {
  tLockScope lock(lock_);
  copies_.TestOptions = record;
}

tSonarTestOptions tSonar::TestOptions() {
  // The result is copied while the lock is still held, so a caller gets one whole record even if
  // SetTestOptions runs at the same moment.
  tLockScope lock(lock_);
  return copies_.TestOptions;
}

void tSonar::SetRequestedTransducer(int32_t id, bool quiet) {
  {
    tLockScope lock(lock_);
    if (!quiet) stub_.HoldOff();
    // Kept even when ApplyTransducer returns early because this id is already applied.
    copies_.RequestedTransducer = id;
    ApplyTransducer(id);
  }
  // The inner scope has ended, so this method's hold on the lock is released before Notify runs.
  if (!quiet) stub_.Notify();
}

void tSonar::ApplyTransducer(int32_t id) {
  tLockScope lock(lock_);
  if (id == copies_.AppliedTransducer) return;
  const int32_t setup = copies_.SetupIndex;
  tPackageSonar sonar;
  tSonarChannelSelection record;
  sonar.ReadSetting5(setup, record);
  // Set ahead of the writes, so a nested call with the same id would stop at the check above.
  copies_.AppliedTransducer = id;
  const int32_t bits = TransducerChannelBits(id);
  for (tSonarSlot& s : slots_) s.SavedColumnValue = s.ColumnValue;
  FitConventional(record.Conventional, bits);
  FitImaging(record.Imaging, bits);
  sonar.WriteSetting5(setup, record, false);
  for (int32_t other = 0; other < kSonarSetupCount; ++other) {
    if (other == setup) continue;
    tSonarChannelSelection own;
    sonar.ReadSetting5(other, own);
    // Only the four channel numbers are copied over. Each other set-up keeps the rest of its own
    // record, such as its fish depth, but loses its own channel choice to the fitted one.
    own.Conventional.PrimaryChannel = record.Conventional.PrimaryChannel;
    own.Conventional.SecondaryChannel = record.Conventional.SecondaryChannel;
    own.Imaging.PrimaryChannel = record.Imaging.PrimaryChannel;
    own.Imaging.SecondaryChannel = record.Imaging.SecondaryChannel;
    sonar.WriteSetting5(other, own, false);
  }
  for (int32_t slot = 0; slot < kSonarSetupCount; ++slot) Commit(kSonarChannelRecord, slot);
  tInterfaceGroupManager().OptionsChanged();
}

void tSonar::SetCustomColourTable(const tSonarColourTable& table) {
  if (table.EdgeWidth < 0) return;
  tLockScope lock(lock_);
  // Stored before the reload, because ReloadPalettes hands the palettes a pointer to this member.
  customTable_ = table;
  copies_.HasCustomTable = true;
  ReloadPalettes(kSonarCustomPalette);
  for (int32_t slot = 0; slot < kSonarChartSlotCount; ++slot) RedrawSlotViews(slot);
}

void tSonar::SetUserColourTables(const tSonarUserColourTables& tables) {
  if (tables.Tables[0].EdgeWidth < 0) return;
  tLockScope lock(lock_);
  userTables_ = tables;
  copies_.HasUserTables = true;
  ReloadPalettes(kSonarUserPalette);
  for (int32_t slot = 0; slot < kSonarChartSlotCount; ++slot) RedrawSlotViews(slot);
}

// Takes no lock itself; both callers here already hold lock_.
void tSonar::ReloadPalettes(int32_t kind) {
  // A slot already showing the kind takes the new colours at once.
  tInterfaceGraphics graphics;
  int32_t bank = 0;
  graphics.GetPaletteMode(bank);
  const tSonarPaletteSources sources{&customTable_, &userTables_};
  for (int32_t slot = 0; slot < kSonarChartSlotCount; ++slot) {
    if (palettes_[slot].Kind() != kind) continue;
    graphics.SetPaletteMode(slot >= 2 ? 2 : 0);
    palettes_[slot].Reload(sources);
  }
  graphics.SetPaletteMode(bank);
}

void tSonar::SetSetupIndex(int32_t setup, bool notify) {
  {
    tLockScope lock(lock_);
    copies_.SetupIndex = setup;
  }
  if (!notify) stub_.Notify();
}

void tSonar::SetSetupNames(const tSonarSetupNames& names) {
  tLockScope lock(lock_);
  copies_.SetupNames = names;
}

void tSonar::ResetSettingsToDefaults(int32_t setup) {
  tPackageSonar sonar;
  {
    tLockScope lock(lock_);
    const tSonarChartSettings current = copies_.Chart.Checked();
    const float middle = current.UpperLimit + (current.LowerLimit - current.UpperLimit) * 0.5f;
    tSonarChartSettings chart;
    // The new range keeps the current middle depth but starts from the default upper limit. With
    // current limits 20 and 60 the middle is 40, so a default upper limit of 0 gives a lower limit
    // of 80.
    chart.LowerLimit = chart.UpperLimit + (middle - chart.UpperLimit) * 2.0f;
    sonar.WriteSetting7(setup, chart, false);
    sonar.WriteSetting5(setup, DefaultSonarChannels(setup), false);
    for (int16_t entry = 0; entry < kSonarChartSlotCount; ++entry) {
      sonar.WriteSetting94(entry, int16_t(setup), DefaultSonarPaletteScale(setup));
      sonar.WriteSetting6(entry, int16_t(setup), DefaultSonarGain(setup), false);
    }
    sonar.WriteSetting12(setup, DefaultSonarPaletteChoice(setup), false);
    tSonarSetupNames names;
    // One record holds the names of all set-ups, so it is read, changed in one place and written
    // back whole.
    sonar.ReadSetting109(names);
    if (setup >= 0 && setup < kSonarSetupCount) {
      int32_t language = 0;
      names.Names[setup] = DefaultSonarSetupName(setup, &language);
      NoteDefaultNamesLanguage(language);
    }
    sonar.WriteSetting109(names);
    sonar.WriteSetting77(setup, DefaultSonarChartState(setup));
  }
  RefreshChartState();
  // Commits follow all the writes and the release of the lock. Palette scale and gain have one
  // record per chart slot and set-up, so they are committed once per entry; the others once for
  // the set-up.
  for (int32_t id : {kSonarChannelRecord, kSonarChartRecord, kSonarPaletteScaleRecord, kSonarGainRecord,
                     kSonarPaletteChoiceRecord}) {
    const bool perEntry = id == kSonarPaletteScaleRecord || id == kSonarGainRecord;
    for (int32_t entry = 0; entry < (perEntry ? kSonarChartSlotCount : 1); ++entry)
      Commit(id, perEntry ? SonarSetupSlot(setup, entry) : setup);
  }
  Commit(kSonarSetupNamesRecord, 0);
}
