// The sonar package's settings records beyond those of its chart state:
// palette scales (94) and kinds (12), the test options (16), the
// transducer (72), the colour tables (73, 74) and the server options (141).
// Each reader fills the record's defaults and writes a missing or short
// record back; each writer stores the record, with the notify flag where
// the record has one.

#include "kernel/Serialize.h"
#include "sonar/PackageSonar.h"
#include "sonar/SonarRecordStreams.h"
#include "storage/datastorage/SettingsIds.h"

namespace {

constexpr int32_t kPaletteChoiceRecord = 12;
constexpr int32_t kTestOptionsRecord = 16;
constexpr int32_t kTransducerRecord = 72;
constexpr int32_t kColourTableRecord = 73;
constexpr int32_t kUserColourTablesRecord = 74;
constexpr int32_t kPaletteScaleRecord = 94;
constexpr int32_t kServerOptionsRecord = 141;
constexpr int32_t kLastSetup = 8;
// The stream order of record 16's bytes.
constexpr int32_t kTestOptionOrder[kSonarTestOptionBytes] = {2, 0, 1, 4, 3, 5, 6};

int32_t SetupRow(int32_t setup) { return setup >= 0 && setup < kSonarSetupCount ? setup : 0; }

tSonarPaletteScale DefaultScale(int32_t setup) {
  tSonarPaletteScale record;
  if (SetupRow(setup) == kLastSetup) record.Conventional = record.Imaging = 30;
  return record;
}

tSonarPaletteChoice DefaultChoice(int32_t setup) {
  const int32_t row = SetupRow(setup);
  tSonarPaletteChoice record;
  if (row == 3) record.Conventional = 5;
  if (row == kLastSetup) record = {3, 3, 3, 3};
  return record;
}

// Stores a record, the notify flag after it where the record has one.
template <class T, class tWriter>
void Store(int32_t id, int32_t slot, const T& record, tWriter write, const bool* notify = nullptr) {
  SaveSettings(
      id, slot, record,
      [&](tSerialize& s, const T& r) {
        write(s, r);
        if (notify) s.WriteBool(*notify);
      },
      false);
}

}  // namespace

void ReadSonarPaletteScale(tSerialize& s, tSonarPaletteScale& r) {
  s.ReadUInt16(r.Conventional).ReadUInt16(r.Imaging);
}
void WriteSonarPaletteScale(tSerialize& s, const tSonarPaletteScale& r) {
  s.WriteUInt16(r.Conventional).WriteUInt16(r.Imaging);
}

void ReadSonarPaletteChoice(tSerialize& s, tSonarPaletteChoice& r) {
  s.ReadInt32(r.Conventional).ReadInt32(r.ConventionalNight).ReadInt32(r.Imaging).ReadInt32(r.ImagingNight);
}
void WriteSonarPaletteChoice(tSerialize& s, const tSonarPaletteChoice& r) {
  s.WriteInt32(r.Conventional)
      .WriteInt32(r.ConventionalNight)
      .WriteInt32(r.Imaging)
      .WriteInt32(r.ImagingNight);
}

void ReadSonarTestOptions(tSerialize& s, tSonarTestOptions& r) {
  for (int32_t byte : kTestOptionOrder) s.ReadUInt8(r.Bytes[byte]);
}
void WriteSonarTestOptions(tSerialize& s, const tSonarTestOptions& r) {
  for (int32_t byte : kTestOptionOrder) s.WriteUInt8(r.Bytes[byte]);
}

void ReadSonarTransducer(tSerialize& s, int32_t& v) { s.ReadInt32(v); }
void WriteSonarTransducer(tSerialize& s, const int32_t& v) { s.WriteInt32(v); }

// The two colour indices are stored as a byte each.
void ReadSonarColourTable(tSerialize& s, tSonarColourTable& r) {
  uint8_t edge = uint8_t(r.EdgeColour), background = uint8_t(r.Background);
  s.ReadInt16(r.EdgeWidth).ReadUInt8(edge).ReadUInt8(background);
  r.EdgeColour = edge;
  r.Background = background;
  for (uint8_t& c : r.Colours) s.ReadUInt8(c);
}
void WriteSonarColourTable(tSerialize& s, const tSonarColourTable& r) {
  s.WriteInt16(r.EdgeWidth).WriteUInt8(uint8_t(r.EdgeColour)).WriteUInt8(uint8_t(r.Background));
  for (uint8_t c : r.Colours) s.WriteUInt8(c);
}

void ReadSonarUserColourTables(tSerialize& s, tSonarUserColourTables& r) {
  for (tSonarColourTable& table : r.Tables) ReadSonarColourTable(s, table);
}
void WriteSonarUserColourTables(tSerialize& s, const tSonarUserColourTables& r) {
  for (const tSonarColourTable& table : r.Tables) WriteSonarColourTable(s, table);
}

void tPackageSonar::ReadSetting94(int16_t entry, int16_t setup, tSonarPaletteScale& record) {
  record = DefaultScale(setup);
  ReadSettingsWithDefaults(kPaletteScaleRecord, setup * 4 + entry, record, ReadSonarPaletteScale,
                           WriteSonarPaletteScale);
}

void tPackageSonar::WriteSetting94(int16_t entry, int16_t setup, const tSonarPaletteScale& record) {
  Store(kPaletteScaleRecord, setup * 4 + entry, record, WriteSonarPaletteScale);
}

void tPackageSonar::ReadSetting12(int32_t setup, tSonarPaletteChoice& record) {
  record = DefaultChoice(setup);
  ReadSettingsWithDefaults(kPaletteChoiceRecord, setup, record, ReadSonarPaletteChoice,
                           WriteSonarPaletteChoice);
}

void tPackageSonar::WriteSetting12(int32_t setup, const tSonarPaletteChoice& record, bool notify) {
  // This record's notify flag is stored as an int16.
  SaveSettings(
      kPaletteChoiceRecord, setup, record,
      [notify](tSerialize& s, const tSonarPaletteChoice& r) {
        WriteSonarPaletteChoice(s, r);
        s.WriteInt16(notify ? 1 : 0);
      },
      false);
}

void tPackageSonar::ReadSetting16(tSonarTestOptions& record) {
  record = tSonarTestOptions();
  ReadSettingsWithDefaults(kTestOptionsRecord, 0, record, ReadSonarTestOptions, WriteSonarTestOptions);
}

void tPackageSonar::WriteSetting16(const tSonarTestOptions& record) {
  Store(kTestOptionsRecord, 0, record, WriteSonarTestOptions);
}

void tPackageSonar::ReadSetting72(int32_t& transducer) {
  transducer = kSonarDefaultTransducer;
  ReadSettingsWithDefaults(kTransducerRecord, 0, transducer, ReadSonarTransducer, WriteSonarTransducer);
}

void tPackageSonar::WriteSetting72(int32_t transducer, bool notify) {
  Store(kTransducerRecord, 0, transducer, WriteSonarTransducer, &notify);
}

void tPackageSonar::ReadSetting73(tSonarColourTable& record) {
  record = tSonarColourTable();
  ReadSettingsWithDefaults(kColourTableRecord, 0, record, ReadSonarColourTable, WriteSonarColourTable);
}

void tPackageSonar::WriteSetting73(const tSonarColourTable& record) {
  Store(kColourTableRecord, 0, record, WriteSonarColourTable);
}

void tPackageSonar::ReadSetting74(tSonarUserColourTables& record) {
  record = tSonarUserColourTables();
  ReadSettingsWithDefaults(kUserColourTablesRecord, 0, record, ReadSonarUserColourTables,
                           WriteSonarUserColourTables);
}

void tPackageSonar::WriteSetting74(const tSonarUserColourTables& record) {
  Store(kUserColourTablesRecord, 0, record, WriteSonarUserColourTables);
}

void tPackageSonar::ReadSetting141() {
  bool none = false;
  ReadSettingsWithDefaults(
      kServerOptionsRecord, 0, none, [](tSerialize&, bool&) {}, [](tSerialize&, const bool&) {});
}

void tPackageSonar::WriteSetting141(bool notify) {
  SaveSettings(
      kServerOptionsRecord, 0, notify, [](tSerialize& s, const bool& flag) { s.WriteBool(flag); }, false);
}
