/*
 * Opens and closes the unit's serial ports to match the settings, writes sentences and binary
 * blocks to them, and drives a beacon from a periodic pulse. ApplyPortSettings picks the callback
 * for port 0, and with it whether received bytes go to the sentence scanner or to the beacon
 * parser. Cut sentences return as messages through HandleMessage, which passes them to the
 * dispatch. SetAddress has to come before the first Open, because Open subscribes to the component
 * notices only that once and skips it without an address. Settings changes raise a flag that the
 * next beacon pulse acts on and clears.
 */
#include "gps/SerialServer.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "device/ModelTable.h"
#include "events/Messages.h"
#include "events/PackageEventGenerator.h"
#include "gps/NMEAInput.h"
#include "gps/NMEAOutput.h"
#include "gps/PackageGPS.h"
#include "gps/SerialServerMessages.h"
#include "kernel/Checksum.h"
#include "kernel/ComPort.h"
#include "kernel/ComponentServer.h"
#include "kernel/ComponentServerMessages.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/Random.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "platform/Clock.h"

namespace {

constexpr int32_t kSerialServerTestStartMode = 1;
constexpr uint8_t kLoopbackMarker = 0xAC;

// The unit's own receiver sits on port 1 of a standard-size model, and of a
// seven-inch one that has it.
bool HasReceiverPort() {
  const int32_t size = GetProductSizeClass();
  return size == 0 || (size == 2 && ProductHasGps() != 0);
}

int32_t BaudOfIndex(int32_t index) {
  // An index outside the table, such as -1, takes entry 2 instead of reading beyond it.
  if (index < 0 || index >= kSerialBaudRateCount) index = 2;
  return kSerialBaudRates[index];
}

// Holds the kernel lock for a block. It may be taken inside the server's lock but not the other
// way round, and must not span a Serial.Close, which can wait for a port thread that needs it.
class tSerialServerKernelScope {
public:
  tSerialServerKernelScope() { EnterKernelLock(); }
  ~tSerialServerKernelScope() { LeaveKernelLock(); }
  tSerialServerKernelScope(const tSerialServerKernelScope&) = delete;
  tSerialServerKernelScope& operator=(const tSerialServerKernelScope&) = delete;
};

// The random part of the loop-back pattern: 0..254.
uint8_t RandomPatternByte() {
  const int32_t value = Random(SharedRandom()) % 255;
  // The remainder keeps the sign of a negative random number, so -1 becomes 254.
  return static_cast<uint8_t>(value < 0 ? value + 255 : value);
}

// The bytes of a text as they go out on the wire.
void SendText(int16_t port, const tString& text) {
  const tCharRef bytes = text.ToUtf8();
  Serial.Send(port, bytes.Get(), bytes.Length());
}

}  // namespace

tSerialServer::tSerialServer() {
  // The ports are handed pointers to these entries as callback contexts; they stay valid because
  // the object cannot be copied.
  for (int16_t i = 0; i < kSerialPortCount; ++i) contexts_[i] = {this, i};
  ports_.NmeaOutputOn = 0;  // the start-up settings of the ports: only input on
}

tSerialServer::~tSerialServer() {
  // The callbacks hold this object's address; no port may outlive it.
  for (int16_t i = 0; i < kSerialPortCount; ++i) Serial.Close(i);
}

void tSerialServer::SetAddress(tMailAddress address) {
  // Both locks are taken, server first, because the port threads read the address under the kernel
  // lock alone.
  tLockScope lock(lock_);
  tSerialServerKernelScope kernel;
  address_ = address;
}

tMailAddress tSerialServer::Address() {
  tSerialServerKernelScope kernel;
  return address_;
}

void tSerialServer::Pause(uint32_t ms) const {
  if (pause_)
    pause_(ms);
  else
    SleepMilliseconds(ms);
}

// --- Ports -------------------------------------------------------------------

void tSerialServer::OpenPorts() { GetSerialServer().Open(); }

void tSerialServer::OpenReceiverPort() {
  Serial.Open(kReceiverPort, kReceiverPortBaud, &ReceiverCallback, &contexts_[kReceiverPort]);
}

void tSerialServer::Open() {
  tLockScope lock(lock_);
  if (HasReceiverPort()) OpenReceiverPort();
  Serial.Open(kUnusedPort, kReceiverPortBaud, nullptr, nullptr);
  // A repeated call opens the ports again but leaves the settings and subscriptions as they are.
  if (opened_) return;
  opened_ = true;
  output_ = tNmeaOutputSettings();
  output_.SentenceMask = DefaultNmeaSentenceMask();
  tSerialPortSettings start;
  start.NmeaOutputOn = 0;
  ports_ = start;
  const tMailAddress self = Address();
  if (self.IsNone()) return;
  ComponentServer.SubscribeToComponent(kGPSComponent, self);
  ComponentServer.SubscribeToComponent(kEventGeneratorComponent, self);
}

void tSerialServer::CancelPulse() {
  // Only a pulse that was asked for is cancelled, so callers may call this at any time.
  if (!pulseRequested_) return;
  pulseRequested_ = false;
  tPackageEventGenerator().CancelPulseUpdate(static_cast<int32_t>(kSerialPulseMs), Address());
}

void tSerialServer::RequestPulse() {
  const tMailAddress self = Address();
  // Without an address nothing is requested and pulseRequested_ stays false; pulseWanted_ still
  // records the wish for OnPrimaryComponent to act on.
  if (self.IsNone()) return;
  pulseRequested_ = true;
  tPackageEventGenerator().RequestPulseUpdate(static_cast<int32_t>(kSerialPulseMs), self);
}

// Replaces the port set-up as a whole: the pulse stops first, port 1 follows the external GPS
// flags, and port 0 is closed and opened anew. LoopbackTest calls this with the server's lock
// already held, which works because that lock is recursive.
void tSerialServer::ApplyPortSettings(const tSerialPortSettings& s) {
  tLockScope lock(lock_);
  CancelPulse();
  pulseWanted_ = false;
  const bool externalBefore = ports_.ExternalGpsA != 0 || ports_.ExternalGpsB != 0;
  const bool externalNow = s.ExternalGpsA != 0 || s.ExternalGpsB != 0;
  // The receiver port is opened only on the change away from an external source; if neither the
  // old nor the new settings name one, port 1 is left alone.
  if (!externalNow && externalBefore) {
    OpenReceiverPort();
    pulseWanted_ = true;
  } else if (externalNow && GetStartMode() != kSerialServerTestStartMode) {
    Serial.Close(kReceiverPort);
  }
  Serial.Close(kNmeaPort);
  const int32_t baud = BaudOfIndex(s.Port0Baud);
  // A beacon takes port 0 ahead of NMEA traffic, even when both are switched on. With none of
  // these flags set the port stays closed.
  if (s.BinaryBeacon || s.TextBeacon) {
    Serial.Open(kNmeaPort, baud, &BeaconCallback, &contexts_[kNmeaPort]);
    pulseWanted_ = true;
  } else if (s.NmeaOutputOn || s.NmeaInputOn || s.ExternalGpsA) {
    Serial.Open(kNmeaPort, baud, &NmeaCallback, &contexts_[kNmeaPort]);
    pulseWanted_ = true;
  }
  // LoopbackTest may pass ports_ itself as s, so the member is assigned only after the old and new
  // values have been compared.
  ports_ = s;
  settingsChanged_ = 1;
  if (pulseWanted_) RequestPulse();
}

void tSerialServer::SetOutputSettings(const tNmeaOutputSettings& s) {
  tLockScope lock(lock_);
  output_ = s;
  settingsChanged_ = 1;
  tunedBitRateIndex_ = s.BeaconBitRateIndex;
  // The same conversion as in DriveBinaryBeacon, 299.0 to 2990, so that the tuning a beacon
  // reports can equal it exactly.
  tunedFrequencyTenths_ = static_cast<int32_t>(s.BeaconFrequency * 10.0f);
}

tSerialPortSettings tSerialServer::PortSettings() {
  tLockScope lock(lock_);
  return ports_;
}

tNmeaOutputSettings tSerialServer::OutputSettings() {
  tLockScope lock(lock_);
  return output_;
}

bool tSerialServer::PulseWanted() {
  tLockScope lock(lock_);
  return pulseWanted_;
}

// --- Writing -----------------------------------------------------------------

void tSerialServer::WriteFinished(int16_t port, const tString& text) {
  // FinishNMEASentence changes its argument, hence the copy. No lock is taken here, since
  // FlushPassThrough also gets here from a port thread, which must not wait for the server's lock.
  tString sentence(text);
  FinishNMEASentence(sentence);
  SendText(port, sentence);
}

void tSerialServer::SendSentence(const tString& text) {
  tLockScope lock(lock_);
  if (ports_.NmeaOutputOn) WriteFinished(kNmeaPort, text);
}

void tSerialServer::SendToReceiver(const tString& text) {
  tLockScope lock(lock_);
  WriteFinished(kReceiverPort, text);
}

void tSerialServer::SetReceiverBaud(int32_t baud) {
  tLockScope lock(lock_);
  Serial.SetBaudRate(kReceiverPort, baud, true);
}

// Frames a block as a 9-byte header, the data and a CRC-16, high byte first. The size takes three
// bytes, so 300 is sent as 00 01 2C and the whole block is 311 bytes; a length must stay below
// 2^24.
void tSerialServer::SendBytes(const uint8_t* bytes, int32_t length) {
  if (length <= 0 || bytes == nullptr) return;
  const uint32_t size = static_cast<uint32_t>(length);
  uint8_t header[9] = {0xAA,
                       0x55,
                       7,
                       static_cast<uint8_t>(size >> 16),
                       static_cast<uint8_t>(size >> 8),
                       static_cast<uint8_t>(size),
                       0,
                       0,
                       0};
  // The header's check byte covers the eight bytes before it.
  header[8] = Crc8(header, 8);
  const uint16_t crc = Crc16(bytes, length);
  const uint8_t tail[2] = {static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
  tLockScope lock(lock_);
  // One request, so that no other writer's bytes land inside the block.
  std::vector<uint8_t> block(header, header + sizeof header);
  block.insert(block.end(), bytes, bytes + length);
  block.insert(block.end(), tail, tail + sizeof tail);
  Serial.Send(kNmeaPort, block.data(), static_cast<int32_t>(block.size()));
}

// --- Task --------------------------------------------------------------------

void tSerialServer::HandleMessage(const tMessageRef& m) {
  if (!m) return;
  if (m->packageId == kSerialServerPackageId) {
    if (m->number == kMsgSEReceiveNMEASentence) {
      const auto* sentence = MessageAs<tMsgSEReceiveNMEASentence>(m);
      // Called without the server's lock: the dispatch may need the GPS state, which comes before
      // that lock in the order.
      DispatchSentence(sentence->Text, sentence->Port);
    }
    return;
  }
  if (m->packageId == kEventGeneratorPackage && m->number == kMsgEGPulseEvent) {
    Pulse();
    return;
  }
  if (m->packageId == kComponentServerPackageId && m->number == kMsgCPNewPrimaryComponent)
    OnPrimaryComponent(MessageAs<tMsgCPNewPrimaryComponent>(m)->type);
}

void tSerialServer::OnPrimaryComponent(int32_t type) {
  // The proxies are made per call and find the newest registration
  // themselves; only the pulse must be asked for again.
  if (type != kEventGeneratorComponent) return;
  tLockScope lock(lock_);
  // The old request is withdrawn first, which also clears pulseRequested_, so the server never
  // counts two.
  CancelPulse();
  if (pulseWanted_) RequestPulse();
}

void tSerialServer::Pulse() {
  // A flood that stopped reports its losses here, as no read comes to.
  EndQuietLossBursts();
  tLockScope lock(lock_);
  {
    tSerialServerKernelScope kernel;
    // Correction bytes left over when the beacon falls silent go out here, one chunk per pulse, as
    // no new read flushes them.
    if (passThroughFill_ > 1) FlushPassThrough();
  }
  if (ports_.BinaryBeacon) DriveBinaryBeacon();
  if (ports_.TextBeacon) DriveTextBeacon();
}

// --- Beacon commands ---------------------------------------------------------

void tSerialServer::DriveTextBeacon() {
  const int32_t index = output_.BeaconBitRateIndex;
  // An index outside 0..3 falls back to the last bit rate.
  const int32_t bitRate = index >= 0 && index < 4 ? kBeaconBitRates[index] : kBeaconBitRates[3];
  // Manual tuning is sent only after a change, automatic tuning at each pulse; with manual tuning
  // unchanged only the two sentences below go out.
  if (!output_.BeaconAutomaticTuning && settingsChanged_) {
    const int32_t tenths = static_cast<int32_t>(output_.BeaconFrequency * 10.0f);
    char text[48];
    // The digits come from two integers: 285.5 gives 285 and 2855 % 10 = 5, printed as "285.5".
    std::snprintf(text, sizeof text, "$PSLIB,%d.%d,%d", static_cast<int>(output_.BeaconFrequency),
                  static_cast<int>(tenths % 10), static_cast<int>(bitRate));
    WriteFinished(kNmeaPort, tString(text));
  } else if (output_.BeaconAutomaticTuning) {
    WriteFinished(kNmeaPort, tString("$PSLIB,0,0"));
  }
  WriteFinished(kNmeaPort, tString("$PSLIB,,,J"));
  WriteFinished(kNmeaPort, tString("$PSLIB,,,K"));
  settingsChanged_ = 0;
}

void tSerialServer::DriveBinaryBeacon() {
  const uint8_t query[2] = {0xC1, 0xC5};
  Serial.Send(kNmeaPort, query, 2);
  // The flag stays down once the beacon reports the wanted tuning; CompleteBeaconFrame raises it
  // again on a mismatch, which repeats the command at the next pulse.
  if (!settingsChanged_) return;
  const int32_t f = static_cast<int32_t>(output_.BeaconFrequency * 10.0f);
  // The tenths are split into six-bit halves, each marked with 0xC0: 2990 is 46 * 64 + 46, so both
  // bytes are 0xEE. Bit rate index 3 gives 0xD7.
  const uint8_t tune[4] = {static_cast<uint8_t>(0xD4 + output_.BeaconBitRateIndex), 0xCE,
                           static_cast<uint8_t>(0xC0 | ((f >> 6) & 63)),
                           static_cast<uint8_t>(0xC0 | (f & 63))};
  Serial.Send(kNmeaPort, tune, 4);
  settingsChanged_ = 0;
}

// --- Loop-back test ----------------------------------------------------------

eLoopbackResult tSerialServer::LoopbackTest(int32_t port) {
  if (port != kNmeaPort && port != kReceiverPort) return kLoopbackPassed;
  const int16_t index = static_cast<int16_t>(port);
  tLockScope lock(lock_);
  const tSerialPortSettings before = ports_;
  if (index == kNmeaPort) {
    tSerialPortSettings on = ports_;
    on.NmeaOutputOn = 1;
    on.NmeaInputOn = 1;
    ApplyPortSettings(on);
  }
  uint8_t pattern[kLoopbackSize];
  // Indices 1 to 255 carry 254 down to 0 and the rest is random; index 0 is then overwritten with
  // the marker that CollectLoopback waits for.
  for (int32_t i = 0; i < kLoopbackSize; ++i)
    pattern[i] = i < 256 ? static_cast<uint8_t>(255 - i) : RandomPatternByte();
  pattern[0] = kLoopbackMarker;
  {
    // The scope ends before the port is closed, as the port thread needs the kernel lock to
    // finish.
    tSerialServerKernelScope kernel;
    loopbackFill_ = -1;
  }
  Serial.Close(index);
  Serial.Open(index, kLoopbackBaud, &LoopbackCallback, &contexts_[index]);
  Serial.Send(index, pattern, kLoopbackSize);
  // At ten bits a byte, 1024 bytes take about 41 ms at 250000 baud, well within the wait.
  Pause(kLoopbackWaitMs);
  Serial.Close(index);

  eLoopbackResult result = kLoopbackFailed;
  {
    tSerialServerKernelScope kernel;
    // A short reception fails on the count alone, before the contents are compared.
    if (loopbackFill_ == kLoopbackSize && std::memcmp(loopback_, pattern, kLoopbackSize) == 0)
      result = kLoopbackPassed;
    loopbackFill_ = -1;
  }
  // The settings go back as they were: clearing the two flags, as a bare
  // restore would, would stop the unit's NMEA input and output.
  ApplyPortSettings(index == kNmeaPort && GetStartMode() == kSerialServerTestStartMode ? ports_ : before);
  // The external GPS flags did not change during the test, so ApplyPortSettings does not open port
  // 1 and it has to be done here.
  if (index == kReceiverPort && HasReceiverPort()) OpenReceiverPort();
  return result;
}

// --- Receive callbacks -------------------------------------------------------

void tSerialServer::ReceiverCallback(const tRef<uint8_t>& bytes, int32_t count, void* context) {
  auto* c = static_cast<tPortContext*>(context);
  if (c == nullptr) return;
  c->server->ScanBytes(kReceiverPort, bytes.Get(), count);
}

void tSerialServer::NmeaCallback(const tRef<uint8_t>& bytes, int32_t count, void* context) {
  auto* c = static_cast<tPortContext*>(context);
  if (c == nullptr) return;
  c->server->ScanBytes(kNmeaPort, bytes.Get(), count);
}

void tSerialServer::BeaconCallback(const tRef<uint8_t>& bytes, int32_t count, void* context) {
  auto* c = static_cast<tPortContext*>(context);
  if (c == nullptr) return;
  c->server->ParseBeaconBytes(bytes.Get(), count);
}

void tSerialServer::LoopbackCallback(const tRef<uint8_t>& bytes, int32_t count, void* context) {
  auto* c = static_cast<tPortContext*>(context);
  if (c == nullptr) return;
  c->server->CollectLoopback(bytes.Get(), count);
}

// Bytes before the first marker are skipped as noise: 00 12 AC FE stores AC at 0 and FE at 1.
// Later 0xAC bytes are ordinary data, since the pattern holds that value again at index 83. The
// fill level lives between calls, so the pattern may arrive in pieces.
void tSerialServer::CollectLoopback(const uint8_t* bytes, int32_t count) {
  tSerialServerKernelScope kernel;
  for (int32_t i = 0; i < count && bytes != nullptr; ++i) {
    if (loopbackFill_ < 0) {
      if (bytes[i] != kLoopbackMarker) continue;
      loopbackFill_ = 0;
    }
    // Surplus bytes are ignored, which keeps the fill at kLoopbackSize for the comparison.
    if (loopbackFill_ >= kLoopbackSize) return;
    loopback_[loopbackFill_++] = bytes[i];
  }
}

tSerialServer& GetSerialServer() {
  // The language runs this initialisation once even if several threads arrive together. The object
  // is never deleted, so callbacks cannot outlive it.
  static tSerialServer* server = new tSerialServer;  // lives for the whole run
  return *server;
}
