/*
 * Supplies the defaults of the sonar settings records, turns the records into streams and back,
 * and works out the mode word. A caller fills a record with its defaults and then reads the stream
 * over it, so fields the stream lacks keep their defaults. The codecs write bare values without
 * field names, so the reader and writer of a record must keep the same order and widths. Set-up
 * names are turned into English before they are stored and back into the current language after a
 * read. The mode word is the one piece of shared state, held in an atomic.
 */
#include "sonar/SonarRecords.h"

#include <atomic>
#include <cmath>

#include "device/ModelTable.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Phrase.h"
#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr int32_t kLastSetup = 8;
// The nine names are consecutive phrases: set-up 0 is 1126 and set-up 8 is 1134.
constexpr int32_t kFirstSetupNamePhrase = 1126;
constexpr int32_t kTestModeWord = 3;
constexpr int32_t kOtherModesWord = 2;
constexpr int32_t kFastestChartSpeed = 8;
// The stream order of record 16's bytes.
constexpr int32_t kTestOptionOrder[kSonarTestOptionBytes] = {2, 0, 1, 4, 3, 5, 6};

std::atomic<int32_t> ModeWord{kOtherModesWord};

// The settings cache's word for a sonar mode: the conventional modes, the
// down-looking modes, anything else.
int32_t ModeWordOf(int32_t mode) {
  switch (mode) {
    case 3:
    case 5:
    case 6: return 0;
    case 4:
    case 7:
    case 8: return 1;
    default: return kOtherModesWord;
  }
}

// Record 5 holds two of these blocks back to back, so a field added or widened here also moves the
// whole second block.
void ReadBlock(tSerialize& s, tSonarChannelBlock& b) {
  s.ReadBool(b.AutoRange).ReadInt32(b.PrimaryChannel).ReadInt32(b.SecondaryChannel);
  s.ReadBool(b.FishSymbols).ReadBool(b.FishDepth).ReadBool(b.ThirdFlag);
}

void WriteBlock(tSerialize& s, const tSonarChannelBlock& b) {
  s.WriteBool(b.AutoRange).WriteInt32(b.PrimaryChannel).WriteInt32(b.SecondaryChannel);
  s.WriteBool(b.FishSymbols).WriteBool(b.FishDepth).WriteBool(b.ThirdFlag);
}

}  // namespace

tSonarChartSettings tSonarChartSettings::Checked() const {
  tSonarChartSettings checked = *this;
  const float span = LowerLimit - UpperLimit;
  // The span is tested besides the limits because two finite limits can overflow: 3e38 less -3e38
  // is infinite. Writing !(span > 0) also catches NaN. Equal or reversed limits fail too, and both
  // limits are then replaced together, since one kept limit might not fit the other's default.
  if (!std::isfinite(UpperLimit) || !std::isfinite(LowerLimit) || !std::isfinite(span) || !(span > 0.0f)) {
    checked.UpperLimit = 0.0f;
    checked.LowerLimit = kDefaultLower;
  }
  // Checked apart from the limits, so a bad speed leaves good limits alone: 0 and 9 both become 8,
  // while 3 stays.
  if (ChartSpeed < 1 || ChartSpeed > kFastestChartSpeed) checked.ChartSpeed = kFastestChartSpeed;
  return checked;
}

int32_t tSonarTestOptions::FirstValue() const {
  // Byte 0 is the lowest, whatever the byte order of the processor: bytes 1, 2, 0, 0 give 513. The
  // bytes are widened to unsigned first, so that a byte 3 of 128 or more is not shifted into the
  // sign of an int.
  return int32_t(uint32_t(Bytes[0]) | uint32_t(Bytes[1]) << 8 | uint32_t(Bytes[2]) << 16 |
                 uint32_t(Bytes[3]) << 24);
}

// Byte 4 is the low half: 0x34 and 0x12 give 0x1234, and two bytes of 0xFF give -1.
int16_t tSonarTestOptions::SecondValue() const { return int16_t(uint16_t(Bytes[4] | Bytes[5] << 8)); }

bool tSonarSetupNames::operator==(const tSonarSetupNames& other) const {
  for (int32_t i = 0; i < kSonarSetupCount; ++i)
    if (!Names[i].Equals(other.Names[i])) return false;
  return true;
}

tSonarChannelSelection DefaultSonarChannels(int32_t) {
  // Every set-up's row is the same; only the model changes the fish flags.
  tSonarChannelSelection record;
  // Only the conventional block is changed, as the imaging block has both fish flags off by its
  // own defaults.
  if (GetProductSonarChannels() > 1 || GetProductBrand() == 0)
    record.Conventional.FishSymbols = record.Conventional.FishDepth = false;
  return record;
}

tSonarGainSettings DefaultSonarGain(int32_t setup) {
  const int32_t row = SonarDefaultsRow(setup);
  tSonarGainSettings record;
  // The tests use the row, not the set-up, so a set-up outside 0..8 gets the plain defaults of row
  // 0.
  if (row == kLastSetup) record.AutoSensitivity = record.SecondAutoFlag = false;
  if (row == 7) record.ValueA = 2;
  if (row == 3) record.SurfaceFilterLevel = 1;
  return record;
}

tSonarPaletteScale DefaultSonarPaletteScale(int32_t setup) {
  // The chart is tested first, so set-up 8 gets 32 on a model with the chart and 30 only on one
  // without. Other set-ups without the chart keep 31.
  if (ProductHasChart() != 0) return {32, 32};
  if (SonarDefaultsRow(setup) == kLastSetup) return {30, 30};
  return {};
}

tSonarPaletteChoice DefaultSonarPaletteChoice(int32_t setup) {
  const int32_t row = SonarDefaultsRow(setup);
  if (row == kLastSetup) return {3, 3, 3, 3};
  tSonarPaletteChoice record;
  // Only the day palette of the conventional view differs for set-up 3: 5 in place of 3, with 12,
  // 4 and 16 kept.
  if (row == 3) record.Conventional = 5;
  return record;
}

namespace {

// The language of the default set-up names: the group manager's, with 34
// (none chosen yet) counted as 0.
int32_t NamesLanguage() {
  // Starts as not chosen, so if GetLanguage leaves the value alone the result is 0.
  int32_t language = kLanguageNotChosen;
  tInterfaceGroupManager().GetLanguage(language);
  return language == kLanguageNotChosen ? 0 : language;
}

tString PhraseName(int32_t setup) {
  // The second argument picks the text: 1 the current language, 0 in EnglishName the English one.
  return tString(GetPhrase(kFirstSetupNamePhrase + SonarDefaultsRow(setup), 1));
}

tString EnglishName(int32_t setup) {
  return tString(GetPhrase(kFirstSetupNamePhrase + SonarDefaultsRow(setup), 0));
}

}  // namespace

tString DefaultSonarSetupName(int32_t setup, int32_t* language) {
  const int32_t current = NamesLanguage();
  // The index is only reported to the caller; PhraseName does not take it.
  if (language != nullptr) *language = current;
  return PhraseName(setup);
}

tSonarSetupNames DefaultSonarSetupNames(int32_t* language) {
  const int32_t current = NamesLanguage();
  if (language != nullptr) *language = current;
  tSonarSetupNames names;
  for (int32_t setup = 0; setup < kSonarSetupCount; ++setup) names.Names[setup] = PhraseName(setup);
  return names;
}

void SonarSetupNamesToStore(tSonarSetupNames& names) {
  for (int32_t setup = 0; setup < kSonarSetupCount; ++setup) {
    const tString english = EnglishName(setup);
    // Each name is compared with the default of its own set-up only, so set-up 1's default given
    // to set-up 2 stays as typed. An empty English phrase changes nothing, as it would wipe the
    // name.
    if (!english.IsEmpty() && names.Names[setup].Equals(PhraseName(setup))) names.Names[setup] = english;
  }
}

void SonarSetupNamesToShow(tSonarSetupNames& names) {
  for (int32_t setup = 0; setup < kSonarSetupCount; ++setup) {
    const tString english = EnglishName(setup), current = PhraseName(setup);
    // The reverse of SonarSetupNamesToStore. Here the current phrase must not be empty either, or
    // a missing translation would blank the name on show.
    if (!english.IsEmpty() && !current.IsEmpty() && names.Names[setup].Equals(english))
      names.Names[setup] = current;
  }
}

void ReadSonarFields(tSerialize& s, tSonarChannelSelection& r) {
  ReadBlock(s, r.Conventional);
  ReadBlock(s, r.Imaging);
}

void WriteSonarFields(tSerialize& s, const tSonarChannelSelection& r) {
  WriteBlock(s, r.Conventional);
  WriteBlock(s, r.Imaging);
}

void ReadSonarFields(tSerialize& s, tSonarGainSettings& r) {
  // The two numbers are int32 in memory but int16 in the stream. The temporaries start from the
  // record's values, so a short read puts the defaults back unchanged. The skipped values hold the
  // places where the writer puts 0.
  int16_t skipped = 0, valueA = int16_t(r.ValueA), level = int16_t(r.SurfaceFilterLevel);
  s.ReadInt16(skipped).ReadBool(r.AutoSensitivity).ReadBool(r.SecondAutoFlag);
  s.ReadInt16(skipped).ReadInt16(skipped).ReadInt16(valueA).ReadInt16(level);
  r.ValueA = valueA;
  r.SurfaceFilterLevel = level;
}

void WriteSonarFields(tSerialize& s, const tSonarGainSettings& r) {
  s.WriteInt16(0).WriteBool(r.AutoSensitivity).WriteBool(r.SecondAutoFlag).WriteInt16(0).WriteInt16(0);
  s.WriteInt16(int16_t(r.ValueA)).WriteInt16(int16_t(r.SurfaceFilterLevel));
}

void ReadSonarFields(tSerialize& s, tSonarPaletteScale& r) {
  s.ReadUInt16(r.Conventional).ReadUInt16(r.Imaging);
}

void WriteSonarFields(tSerialize& s, const tSonarPaletteScale& r) {
  s.WriteUInt16(r.Conventional).WriteUInt16(r.Imaging);
}

void ReadSonarFields(tSerialize& s, tSonarChartSettings& r) {
  s.ReadBool(r.ScrollChart).ReadInt16(r.ChartSpeed).ReadFloat(r.UpperLimit).ReadFloat(r.LowerLimit);
  s.ReadBool(r.AutoRange).ReadFloat(r.ChartSpeedFloat).ReadBool(r.LastFlag);
}

void WriteSonarFields(tSerialize& s, const tSonarChartSettings& r) {
  s.WriteBool(r.ScrollChart).WriteInt16(r.ChartSpeed).WriteFloat(r.UpperLimit).WriteFloat(r.LowerLimit);
  s.WriteBool(r.AutoRange).WriteFloat(r.ChartSpeedFloat).WriteBool(r.LastFlag);
}

void ReadSonarFields(tSerialize& s, tSonarChartSource& r) {
  s.ReadBool(r.Replay).ReadUInt32(r.ReplayFileId).ReadBool(r.GpsFlag);
}

void WriteSonarFields(tSerialize& s, const tSonarChartSource& r) {
  s.WriteBool(r.Replay).WriteUInt32(r.ReplayFileId).WriteBool(r.GpsFlag);
}

void ReadSonarFields(tSerialize& s, tSonarPaletteChoice& r) {
  // The stream order is not the memory order: the plain defaults are stored as 3, 4, 12, 16 but
  // lie in the struct as 3, 12, 4, 16.
  s.ReadInt32(r.Conventional).ReadInt32(r.ConventionalNight).ReadInt32(r.Imaging).ReadInt32(r.ImagingNight);
}

void WriteSonarFields(tSerialize& s, const tSonarPaletteChoice& r) {
  s.WriteInt32(r.Conventional)
      .WriteInt32(r.ConventionalNight)
      .WriteInt32(r.Imaging)
      .WriteInt32(r.ImagingNight);
}

void ReadSonarFields(tSerialize& s, tSonarTestOptions& r) {
  // Reader and writer share one order table, so they cannot drift apart. Bytes 10, 11, 12, 13, 14,
  // 15, 16 are stored as 12, 10, 11, 14, 13, 15, 16.
  for (int32_t byte : kTestOptionOrder) s.ReadUInt8(r.Bytes[byte]);
}

void WriteSonarFields(tSerialize& s, const tSonarTestOptions& r) {
  for (int32_t byte : kTestOptionOrder) s.WriteUInt8(r.Bytes[byte]);
}

void ReadSonarFields(tSerialize& s, tSonarColourTable& r) {
  // The indices pass through single bytes preset from the record, so a short read keeps them. Only
  // 0..255 survives a round trip; 256 would come back as 0.
  uint8_t edge = uint8_t(r.EdgeColour), background = uint8_t(r.Background);
  s.ReadInt16(r.EdgeWidth).ReadUInt8(edge).ReadUInt8(background);
  r.EdgeColour = edge;
  r.Background = background;
  s.ReadBytes(r.Colours, int32_t(sizeof r.Colours));
}

void WriteSonarFields(tSerialize& s, const tSonarColourTable& r) {
  s.WriteInt16(r.EdgeWidth).WriteUInt8(uint8_t(r.EdgeColour)).WriteUInt8(uint8_t(r.Background));
  for (uint8_t c : r.Colours) s.WriteUInt8(c);
}

void ReadSonarFields(tSerialize& s, tSonarUserColourTables& r) {
  for (tSonarColourTable& table : r.Tables) ReadSonarFields(s, table);
}

void WriteSonarFields(tSerialize& s, const tSonarUserColourTables& r) {
  for (const tSonarColourTable& table : r.Tables) WriteSonarFields(s, table);
}

void ReadSonarFields(tSerialize& s, tSonarSetupNames& r) {
  for (tString& name : r.Names) s.ReadString(name);
}

void WriteSonarFields(tSerialize& s, const tSonarSetupNames& r) {
  for (const tString& name : r.Names) s.WriteString(name);
}

// The stored order of one [slot][sub] entry of record 77.
namespace {
// Makes 4 x 2 x 7 = 56 visits to 52 words, since adjustment 7 has no sub index and comes up twice
// per slot. For slot 1, sub 1 the words are 27, 3, 19, 49, 11, 35 and 43.
template <class tState, class tVisit>
void ForEachStoredChartValue(tState& r, tVisit visit) {
  for (int32_t slot = 0; slot < 4; ++slot)
    for (int32_t sub = 0; sub < 2; ++sub) {
      visit(r.Adjustment(4, slot, sub));
      visit(r.Sensitivity(slot, sub));
      visit(r.Adjustment(3, slot, sub));
      visit(r.Adjustment7(slot));
      visit(r.SensitivityOffset(slot, sub));
      visit(r.Adjustment(5, slot, sub));
      visit(r.Adjustment(6, slot, sub));
    }
}
}  // namespace

void ReadSonarFields(tSerialize& s, tSonarChartState& r) {
  ForEachStoredChartValue(r, [&s](int16_t& value) { s.ReadInt16(value); });
}

void WriteSonarFields(tSerialize& s, const tSonarChartState& r) {
  // The accessors return non-const references, so the shared visitor needs a state it may change;
  // the copy keeps r const.
  tSonarChartState copy = r;
  ForEachStoredChartValue(copy, [&s](int16_t& value) { s.WriteInt16(value); });
}

void ReadSonarFields(tSerialize& s, tSonarKeptRange& r) {
  s.ReadInt32(r.Setup).ReadFloat(r.UpperLimit).ReadFloat(r.LowerLimit).ReadBool(r.AutoRange);
}

void WriteSonarFields(tSerialize& s, const tSonarKeptRange& r) {
  s.WriteInt32(r.Setup).WriteFloat(r.UpperLimit).WriteFloat(r.LowerLimit).WriteBool(r.AutoRange);
}

void ReadSonarFields(tSerialize& s, int32_t& r) { s.ReadInt32(r); }

void WriteSonarFields(tSerialize& s, const int32_t& r) { s.WriteInt32(r); }

// Relaxed order is enough because the word stands alone: no other data is published with it.
int32_t GetSonarModeWord() { return ModeWord.load(std::memory_order_relaxed); }

void RefreshSonarModeWord() {
  int32_t word = kTestModeWord;
  if (GetStartMode() != kSonarTestStartMode) {
    int32_t mode = 0;
    // If the current mode cannot be read the word is 2, whatever mode holds. In the test start
    // mode storage is not asked at all.
    word = tInterfaceDataStorage().GetCurrentMode(mode) == 0 ? ModeWordOf(mode) : kOtherModesWord;
  }
  // The word is worked out in a local and stored once, so another thread sees the old or the new
  // word and nothing in between.
  ModeWord.store(word, std::memory_order_relaxed);
}
