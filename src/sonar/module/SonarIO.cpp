/*
 * Every message the framer passes arrives at OnMessage, which sorts it by type and hands it to
 * OnPing or OnSettings. Both go through DecodeMessage, drop the message when a handle is empty or
 * the limits make no sense, emit the pieces and finish with SendStoredSettings. SendSettings
 * transmits nothing: it only rebuilds the stored frame, which goes out with the next accepted
 * message. That frame is shared between threads under frameLock_, while the rest of the message
 * path works on the framer's buffer and locals.
 */
#include "sonar/module/SonarIO.h"

#include <atomic>
#include <cstring>

#include "kernel/Checksum.h"
#include "kernel/Event.h"
#include "kernel/Trace.h"
#include "sonar/PackageSonar.h"
#include "sonar/module/WaterTemperature.h"

tEvent SonarServerReadyEvent;

namespace {

std::atomic<uint8_t> SonarModulePresent{1};

// Little-endian: the bytes 0x34 0x12 give 0x1234. Nothing is checked here, so the caller must know
// that at + 1 lies within the payload.
uint32_t Word(const uint8_t* p, int32_t at) { return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8; }

// The thermistor of the transducer the unit applies.
int32_t FittedThermistorKind() {
  int32_t transducer = kSonarDefaultTransducer;
  tPackageSonar().ReadSetting72(transducer);
  return TransducerTable[FindTransducerIndex(transducer)].Thermistor;
}

bool IsReplaying() {
  tSonarChartSource source;
  tPackageSonar().ReadSetting8(source);
  return source.Replay;
}

}  // namespace

// The acquire load pairs with the release store below: a thread that sees the new flag also sees
// what the setting thread wrote before it.
bool IsSonarModulePresent() { return SonarModulePresent.load(std::memory_order_acquire) != 0; }
void SetSonarModulePresent(bool present) {
  SonarModulePresent.store(present ? 1 : 0, std::memory_order_release);
}

// OnMessage is pure virtual at this level. Connecting only stores the member pointer and the call
// is dispatched when the signal fires, so no message may be emitted before the derived object is
// complete.
tSonarIO::tSonarIO() : link_(std::make_unique<tDrvSPI>()), framer_(std::make_unique<tSPIDataProcessing>()) {
  framer_->MessageSignal.Connect(this, &tSonarIO::OnMessage);
  framer_->EventSignal.Connect(this, &tSonarIO::ReEmitFramerEvent);
  link_->DataSignal.Connect(framer_.get(), &tSPIDataProcessing::OnData);
  link_->Wired = 1;
}

// The framer and the link go before the holder's own bookkeeping, so no
// slot of this object can be called while it is being taken apart.
tSonarIO::~tSonarIO() {
  DisconnectAll();
  // Left to themselves the members would go in reverse order of declaration, the framer before the
  // link whose data signal is connected to it.
  link_.reset();
  framer_.reset();
}

// The settings are encoded before the lock is taken, which keeps the locked part down to building
// the frame. An early return sends nothing and reports nothing.
void tQuillonexIO::SendSettings(const tCSMSettings& settings) {
  tRangeCellArray payload = settings.Encode(tCSMSettings::kFullSize, true);
  // An encoding of another length would not fit the fixed frame layout; the frame built last then
  // stays in force.
  if (payload.Length != tCSMSettings::kFullSize) return;
  tLockScope lock(frameLock_);
  if (settingsFrame_.Length != tSonarPayload::kSettingsFrameSize &&
      !settingsFrame_.Resize(tSonarPayload::kSettingsFrameSize))
    return;
  uint8_t* frame = settingsFrame_.Data;
  std::memset(frame, 0, tSonarPayload::kSettingsFrameSize);
  uint8_t header[kSPIHeaderSize];
  WriteSPIFrameHeader(header, tSonarPayload::kSettingsFrameId, payload.Data, uint16_t(payload.Length));
  std::memcpy(frame, header, kSPIHeaderSize);
  std::memcpy(frame + kSPIHeaderSize, payload.Data, size_t(payload.Length));
  frame[kSPIHeaderSize + tCSMSettings::kFullSize] = kSPISync2;
  frame[kSPIHeaderSize + tCSMSettings::kFullSize + 1] = kSPISync1;
}

tRangeCellArray tQuillonexIO::SettingsFrame() {
  tLockScope lock(frameLock_);
  return settingsFrame_;
}

void tQuillonexIO::SendStoredSettings() {
  // Taking the frame first means frameLock_ is free again during Send, so a slow link does not
  // hold up SendSettings on another thread.
  tRangeCellArray frame = SettingsFrame();
  Link().Send(frame);
}

void tQuillonexIO::DecodeMessage(const tRangeCellArray& payload, tCSMSettingsXPtr& settings,
                                 tCSMSoftwareInfoXPtr& softwareInfo, tTemperatureAndSpeed& water) {
  // The outputs are emptied before the length is looked at, so a short payload cannot leave values
  // of an earlier message in the caller's variables.
  water = tTemperatureAndSpeed();
  settings.Clear();
  softwareInfo.Clear();
  const uint8_t* p = payload.Data;
  const int32_t length = payload.Length;
  if (length < tSonarPayload::kSettingsMinimum) return;
  settings = tCSMSettings::Decode(p, length, true);
  softwareInfo = tCSMSoftwareInfoXPtr::New();
  if (softwareInfo) softwareInfo->Decode(p, length, tSonarPayload::kSoftwareInfoAt);
  // Each water value is read only where the payload holds all its bytes.
  if (length >= tSonarPayload::kSpeedAt) {
    // The thermistor word ends at 120 + 2 = 122, which is why kSpeedAt serves as the length needed
    // here. Only the low four bits of the status count: 0x10 means invalid, 0x01 valid.
    water.TemperatureValid = (p[tSonarPayload::kTemperatureStatusAt] & 0x0F) != 0;
    if (water.TemperatureValid)
      water.Temperature =
          ThermistorTemperature(int32_t(Word(p, tSonarPayload::kThermistorAt)), FittedThermistorKind());
  }
  if (length >= tSonarPayload::kWaterEnd) {
    water.SpeedValid = true;
    // The word counts hundredths: 523 becomes 5.23.
    water.Speed = float(Word(p, tSonarPayload::kSpeedAt)) / 100.0f;
  }
}

void tQuillonexIO::OnMessage(const tSPIDataProcessing::tMessage& message) {
  // During a replay the message is dropped before any signal, and no settings frame is sent in
  // answer either.
  if (IsReplaying()) return;
  switch (message.Type) {
    case tSonarPayload::kPingId:
      // The last block OnPing uses ends at 4558 + 1920 = 6478, so this one check covers all its
      // fixed offsets. A longer payload passes and its tail is ignored.
      if (message.Payload.Length < tSonarPayload::kPingSize) {
        DebugPrint("Sonar - short ping: %i bytes", int(message.Payload.Length));
        return;
      }
      OnPing(message.Payload);
      return;
    case tSonarPayload::kSettingsId:
      if (message.Payload.Length < tSonarPayload::kSettingsMinimum) {
        DebugPrint("Sonar - short settings msg: %i bytes", int(message.Payload.Length));
        return;
      }
      OnSettings(message.Payload);
      return;
    default: DebugPrint("Sonar - invalid msg id: %i", int(message.Type)); return;
  }
}

void tQuillonexIO::EmitWater(const tTemperatureAndSpeed& water) {
  // Invalid readings are emitted too, as 0 with a false flag, so that the slots learn when a value
  // is lost.
  TemperatureSignal.Emit(water.Temperature, water.TemperatureValid, kWaterTemperatureModule);
  SpeedSignal.Emit(water.Speed, water.SpeedValid);
}

void tQuillonexIO::OnPing(const tRangeCellArray& payload) {
  tCSMSettingsXPtr settings;
  tCSMSoftwareInfoXPtr softwareInfo;
  tTemperatureAndSpeed water;
  DecodeMessage(payload, settings, softwareInfo, water);
  if (!settings || !softwareInfo) return;
  const tCSMSettings& s = *settings;
  // Equal limits count as wrong: 20 and 20 is dropped, while an upper limit of 5 with a lower
  // limit of 0.8 goes on.
  const float upper = s.UpperLimit(s.PrimaryActive != 0);
  const float lower = s.LowerLimit(s.PrimaryActive != 0);
  // A ping whose lower limit is at most 1.0 passes whatever its upper limit.
  if (!(upper < lower) && lower > 1.0f) return;
  SoftwareInfoSignal.Emit(softwareInfo);
  EmitWater(water);

  uint8_t* p = payload.Data;
  tReceivedSonarInformation sonar;
  sonar.Channel = s.PrimaryActive ? kSonarChannel200 : kSonarChannel50;
  sonar.Frequency = s.Active().Frequency;
  sonar.UpperLimit = upper;
  sonar.LowerLimit = lower;
  sonar.Cells = tRangeCellArray::Over(p + tSonarPayload::kCellsAt, tSonarPayload::kCells);
  sonar.RangeExtent = s.RangeExtent(s.PrimaryActive != 0);
  sonar.Cells2 = tRangeCellArray::Over(p + tSonarPayload::kDepthCellsAt, tSonarPayload::kDepthCells);
  sonar.Cells3 = tRangeCellArray::Over(p + tSonarPayload::kRawSamplesAt, tSonarPayload::kRawSampleBytes);
  tReceivedStructureInformation structure;
  structure.FrequencyA = int16_t(s.Imaging.FrequencyA);
  structure.FrequencyB = int16_t(s.Imaging.FrequencyB);
  structure.ImagingUpperLimit = s.ImagingUpperLimit();
  structure.ImagingLowerLimit = s.ImagingLowerLimit();
  structure.Cells = tRangeCellArray::Over(p + tSonarPayload::kImagingCellsAt, tSonarPayload::kCells);
  PingSignal.Emit(settings, sonar, structure);

  if (s.EventFlag == 1) EventSignal.Emit();
  // This must stay behind PingSignal: the sonar master's slot calls SendSettings while it handles
  // the ping, so the frame sent here already carries the answer to this ping.
  SendStoredSettings();
}

void tQuillonexIO::OnSettings(const tRangeCellArray& payload) {
  tCSMSettingsXPtr settings;
  tCSMSoftwareInfoXPtr softwareInfo;
  tTemperatureAndSpeed water;
  DecodeMessage(payload, settings, softwareInfo, water);
  if (!settings || !softwareInfo) return;
  const tCSMSettings& s = *settings;
  // Stricter than OnPing, with no exception for small lower limits: 5 and 0.8 is dropped here.
  if (!(s.UpperLimit(s.PrimaryActive != 0) < s.LowerLimit(s.PrimaryActive != 0))) return;
  // The master's slot rebuilds the settings frame during this emission, before SendStoredSettings
  // sends it below.
  SettingsSignal.Emit(settings);
  SoftwareInfoSignal.Emit(softwareInfo);
  EmitWater(water);
  SendStoredSettings();
}

tQuillonexIO& SonarIO() {
  static tQuillonexIO io;
  return io;
}
