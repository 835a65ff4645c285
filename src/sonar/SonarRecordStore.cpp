// The proxy's readers and writers of the sonar settings records: data
// storage underneath, the package object told after each write.

#include "kernel/MailboxTable.h"
#include "kernel/Serialize.h"
#include "kernel/Trace.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/SonarMessages.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/SettingsIds.h"

namespace {

// The record's defaults are in value already; the stored slot is read over
// them, and a missing or short record is written back.
template <class T>
void ReadRecord(int32_t id, int32_t slot, T& value) {
  // The codec is picked by overload on T, so a new record type needs its own ReadSonarFields and
  // WriteSonarFields pair. Defaults written back from here end after the last field, without the
  // notify flag that StoreRecord can add.
  ReadSettingsWithDefaults(
      id, slot, value, [](tSerialize& s, T& v) { ReadSonarFields(s, v); },
      [](tSerialize& s, const T& v) { WriteSonarFields(s, v); });
}

// The stored slot is read over the defaults in value; a missing record is
// left missing.
template <class T>
void ReadStoredRecord(int32_t id, int32_t slot, T& value) {
  tPackedOptions stored;
  // Any result but 0 leaves the defaults in value as they are. After a good read, fields beyond
  // the end of a short record keep their defaults too.
  if (tInterfaceDataStorage().ReadObject(id, slot, stored) == 0) ReadSonarFields(stored, value);
}

// Stores the record with its trailing notify flag (none when flag is null).
// A refused store is traced; the caller applies the value all the same, so
// the unit runs with what the user chose while the store is full.
template <class T, class tFlag = bool>
int32_t StoreRecord(int32_t id, int32_t slot, const T& value, const tFlag* flag = nullptr) {
  const int32_t result = SaveSettings(
      id, slot, value,
      [flag](tSerialize& s, const T& v) {
        WriteSonarFields(s, v);
        // The flag follows all the fields, so the readers, which take the fields alone, are not
        // shifted by it.
        if (flag == nullptr) return;
        // The flag's type sets its width in the stream: an int16_t pointer gives an int16, any
        // other a bool. Only record 12 passes an int16_t.
        if constexpr (sizeof(tFlag) == 2)
          s.WriteInt16(*flag);
        else
          s.WriteBool(*flag);
      },
      false);
  if (result != 0) TellUser("Sonar: record %d slot %d not stored (%d)", int(id), int(slot), int(result));
  return result;
}

}  // namespace

void tPackageSonar::ReadSetting108(int32_t& setup) {
  // Set-up 0 stands if nothing is stored. The number read is not range-checked here;
  // SonarDefaultsRow turns one outside 0..8 into row 0.
  setup = 0;
  ReadRecord(kSonarSetupRecord, 0, setup);
}

int32_t tPackageSonar::WriteSetting108(int32_t setup, bool notify) {
  // The store comes first, so unless it is refused the record already holds the new value when the
  // package object is told. The returned result speaks of the store alone.
  const int32_t result = StoreRecord(kSonarSetupRecord, 0, setup, &notify);
  Sonar().SetSetupIndex(setup, notify);
  return result;
}

void tPackageSonar::ReadSetting5(int32_t setup, tSonarChannelSelection& record) {
  record = DefaultSonarChannels(setup);
  // Refreshed before the store is touched, so GetSonarModeWord answers for the mode that is
  // current at this read.
  RefreshSonarModeWord();
  ReadRecord(kSonarChannelRecord, setup, record);
}

int32_t tPackageSonar::WriteSetting5(int32_t setup, const tSonarChannelSelection& record, bool notify) {
  RefreshSonarModeWord();
  const int32_t result = StoreRecord(kSonarChannelRecord, setup, record, &notify);
  Sonar().ApplyChannelSelection(setup, record, notify);
  return result;
}

void tPackageSonar::ReadSetting5(int32_t setup, tSonarChannelBlock& block1, tSonarChannelBlock& block2) {
  tSonarChannelSelection record;
  ReadSetting5(setup, record);
  block1 = record.Conventional;
  block2 = record.Imaging;
}

// Both blocks form one record and are replaced together; a caller that changes one must pass the
// other as it was read.
int32_t tPackageSonar::WriteSetting5(int32_t setup, const tSonarChannelBlock& block1,
                                     const tSonarChannelBlock& block2, bool notify) {
  return WriteSetting5(setup, tSonarChannelSelection{block1, block2}, notify);
}

void tPackageSonar::ReadSetting6(int16_t entry, int16_t setup, tSonarGainSettings& record) {
  record = DefaultSonarGain(setup);
  // The method takes the entry before the set-up, but SonarSetupSlot takes the set-up first. Both
  // are integers, so swapped arguments would still compile: set-up 2 with entry 3 is slot 11, the
  // reverse slot 14.
  ReadRecord(kSonarGainRecord, SonarSetupSlot(setup, entry), record);
}

int32_t tPackageSonar::WriteSetting6(int16_t entry, int16_t setup, const tSonarGainSettings& record,
                                     bool notify) {
  const int32_t result = StoreRecord(kSonarGainRecord, SonarSetupSlot(setup, entry), record, &notify);
  Sonar().ApplyGainSettings(setup, entry, record, notify);
  return result;
}

void tPackageSonar::ReadSetting94(int16_t entry, int16_t setup, tSonarPaletteScale& record) {
  // The defaults depend on the set-up and the model, not on the entry, so the four chart slots of
  // a set-up start alike.
  record = DefaultSonarPaletteScale(setup);
  ReadRecord(kSonarPaletteScaleRecord, SonarSetupSlot(setup, entry), record);
}

int32_t tPackageSonar::WriteSetting94(int16_t entry, int16_t setup, const tSonarPaletteScale& record) {
  const int32_t result = StoreRecord(kSonarPaletteScaleRecord, SonarSetupSlot(setup, entry), record);
  Sonar().ApplyPaletteScale(setup, entry, record);
  return result;
}

void tPackageSonar::ReadSetting7(int32_t setup, tSonarChartSettings& record) {
  record = tSonarChartSettings();
  // The record is returned as stored, without Checked(); a caller that divides by the span of the
  // limits has to call that first.
  ReadRecord(kSonarChartRecord, setup, record);
}

int32_t tPackageSonar::WriteSetting7(int32_t setup, const tSonarChartSettings& record, bool notify) {
  const int32_t result = StoreRecord(kSonarChartRecord, setup, record, &notify);
  // The notify flag goes into the stored record only; the package object gets false here whatever
  // the caller passed.
  Sonar().SetChartSettings(setup, record, false);
  return result;
}

void tPackageSonar::ReadSetting8(tSonarChartSource& record) {
  record = tSonarChartSource();
  ReadRecord(kSonarChartSourceRecord, 0, record);
}

int32_t tPackageSonar::WriteSetting8(const tSonarChartSource& record) {
  const int32_t result = StoreRecord(kSonarChartSourceRecord, 0, record);
  // The call hands over no record, so the new source has to be in the store before it is made.
  Sonar().ChooseChartSource();
  return result;
}

// A source that is not a replay gives true without a check. For a replay the answer is the Replay
// flag read back after the write, so a flag cleared in the meantime gives false. The result of the
// write itself is not looked at.
bool tPackageSonar::ChooseChartSource(const tSonarChartSource& record) {
  WriteSetting8(record);
  if (!record.Replay) return true;
  // The log is opened while the record is written.
  tSonarChartSource now;
  ReadSetting8(now);
  return now.Replay;
}

void tPackageSonar::ReadSetting12(int32_t setup, tSonarPaletteChoice& record) {
  record = DefaultSonarPaletteChoice(setup);
  ReadRecord(kSonarPaletteChoiceRecord, setup, record);
}

int32_t tPackageSonar::WriteSetting12(int32_t setup, const tSonarPaletteChoice& record, bool notify) {
  // This record's notify flag is an int16.
  const int16_t flag = notify ? 1 : 0;
  // Passing the address of an int16_t makes StoreRecord deduce that type for the flag and write
  // two bytes.
  const int32_t result = StoreRecord(kSonarPaletteChoiceRecord, setup, record, &flag);
  Sonar().ApplyPaletteSelection(setup, record);
  return result;
}

void tPackageSonar::ReadSetting16(tSonarTestOptions& record) {
  record = tSonarTestOptions();
  ReadRecord(kSonarTestOptionsRecord, 0, record);
}

int32_t tPackageSonar::WriteSetting16(const tSonarTestOptions& record) {
  const int32_t result = StoreRecord(kSonarTestOptionsRecord, 0, record);
  Sonar().SetTestOptions(record);
  return result;
}

void tPackageSonar::ReadSetting70(int32_t& transducer) {
  transducer = kSonarDefaultTransducer;
  ReadRecord(kSonarTransducerEnteredRecord, 0, transducer);
}

int32_t tPackageSonar::WriteSetting70(int32_t transducer) {
  const int32_t result = StoreRecord(kSonarTransducerEnteredRecord, 0, transducer);
  // Record 70 is applied at once as the transducer, while record 72 is passed on as the requested
  // one together with its flag. Both read as transducer 26 by default.
  Sonar().ApplyTransducer(transducer);
  return result;
}

void tPackageSonar::ReadSetting72(int32_t& transducer) {
  transducer = kSonarDefaultTransducer;
  ReadRecord(kSonarTransducerRecord, 0, transducer);
}

int32_t tPackageSonar::WriteSetting72(int32_t transducer, bool flag) {
  const int32_t result = StoreRecord(kSonarTransducerRecord, 0, transducer, &flag);
  Sonar().SetRequestedTransducer(transducer, flag);
  return result;
}

void tPackageSonar::ReadSetting73(tSonarColourTable& record) {
  record = tSonarColourTable();
  ReadRecord(kSonarColourTableRecord, 0, record);
}

int32_t tPackageSonar::WriteSetting73(const tSonarColourTable& record) {
  const int32_t result = StoreRecord(kSonarColourTableRecord, 0, record);
  Sonar().SetCustomColourTable(record);
  return result;
}

// The three tables are one record, so changing a single table means reading all three, altering
// one and writing all three back.
void tPackageSonar::ReadSetting74(tSonarUserColourTables& record) {
  record = tSonarUserColourTables();
  ReadRecord(kSonarUserColourTablesRecord, 0, record);
}

int32_t tPackageSonar::WriteSetting74(const tSonarUserColourTables& record) {
  const int32_t result = StoreRecord(kSonarUserColourTablesRecord, 0, record);
  Sonar().SetUserColourTables(record);
  return result;
}

void tPackageSonar::ReadSetting109(tSonarSetupNames& record) {
  int32_t language = 0;
  record = DefaultSonarSetupNames(&language);
  Sonar().NoteDefaultNamesLanguage(language);
  // The defaults turn into their English form before the read, because ReadRecord writes them back
  // when the record is missing. Without this step the names of the current language would be
  // stored.
  SonarSetupNamesToStore(record);
  ReadRecord(kSonarSetupNamesRecord, 0, record);
  // Done after the read, so stored English defaults and fresh ones alike come out in the current
  // language.
  SonarSetupNamesToShow(record);
}

int32_t tPackageSonar::WriteSetting109(const tSonarSetupNames& record) {
  // Only this copy is turned into the stored form; the package object gets the names as the caller
  // gave them.
  tSonarSetupNames stored = record;
  SonarSetupNamesToStore(stored);
  const int32_t result = StoreRecord(kSonarSetupNamesRecord, 0, stored);
  Sonar().SetSetupNames(record);
  return result;
}

void tPackageSonar::ReadSetting141() {
  // The readers take no field from this record, so an empty struct stands in for the value and
  // both codecs do nothing.
  struct tNone {
  } none;
  ReadSettingsWithDefaults(
      kSonarServerOptionsRecord, 0, none, [](tSerialize&, tNone&) {}, [](tSerialize&, const tNone&) {});
}

int32_t tPackageSonar::WriteSetting141(bool notify) {
  // The flag is the whole record here, so it is saved as the value itself instead of through
  // StoreRecord.
  const int32_t result = SaveSettings(
      kSonarServerOptionsRecord, 0, notify, [](tSerialize& s, const bool& flag) { s.WriteBool(flag); },
      false);
  if (result != 0)
    TellUser("Sonar: record %d slot %d not stored (%d)", int(kSonarServerOptionsRecord), 0, int(result));
  tRef<tMsgSNSetSonarServerOptions> message = tRef<tMsgSNSetSonarServerOptions>::New(uint8_t(notify ? 1 : 0));
  // The server options go as a message to the target's mailbox, not through Sonar(). If no message
  // could be made nothing is sent, and the result still tells only how the store went.
  if (message) MailboxTable.Send(targetAddress_, tMessageRef(std::move(message)), kSonarSendWait);
  return result;
}

// A missing record 77 reads as the defaults and is not written back: the
// Sonar task writes the block after the next scroll step anyway.
void tPackageSonar::ReadSetting77(int32_t setup, tSonarChartState& record) {
  record = DefaultSonarChartState(setup);
  ReadStoredRecord(kSonarChartStateRecord, setup, record);
}

int32_t tPackageSonar::WriteSetting77(int32_t setup, const tSonarChartState& record) {
  // Nothing is sent to the package object, and no notify flag is stored.
  return StoreRecord(kSonarChartStateRecord, setup, record);
}

void tPackageSonar::ReadSetting110(tSonarKeptRange& record) {
  // The default set-up is -1, so a missing record reads as no range kept and Kept() gives false.
  record = tSonarKeptRange();
  ReadStoredRecord(kSonarKeptRangeRecord, 0, record);
}

int32_t tPackageSonar::WriteSetting110(const tSonarKeptRange& record) {
  const int32_t result = StoreRecord(kSonarKeptRangeRecord, 0, record);
  // A refused store ends here with its own result, as there is nothing new to commit. Otherwise
  // the caller gets the result of the commit, which is asked for at once because this range has to
  // outlast a stop during the replay.
  if (result != 0) return result;
  int32_t id = kSonarKeptRangeRecord;
  return tInterfaceDataStorage().CommitObject(id, 0);
}
