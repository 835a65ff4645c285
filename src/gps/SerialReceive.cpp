// What the serial server does with received bytes on the port threads: the
// sentence scanner, the beacon's status protocol and the pass-through of
// correction bytes to the receiver. Each part runs under the kernel lock
// (the port thread already holds it; a direct caller takes it here), which
// also guards the buffers; none of them takes the server's lock.

#include <cstring>

#include "gps/NMEAOutput.h"
#include "gps/PackageGPS.h"
#include "gps/SerialServer.h"
#include "gps/SerialServerMessages.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/String.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"

namespace {

constexpr uint8_t kTuningFrame = 0xC1;
constexpr uint8_t kSignalFrame = 0xC5;
constexpr int32_t kTuningFrameBytes = 6;
constexpr int32_t kSignalFrameBytes = 3;

// Status bytes have both top bits set, 0xC0 to 0xFF; ParseBeaconBytes takes the others as
// correction bytes.
bool IsStatusByte(uint8_t byte) { return (byte & 0xC0) == 0xC0; }

// The signed difference keeps the order right when the millisecond counter wraps: now 5 and due
// 0xFFFFFFF0 give 21, so the due time has been reached. This holds while the two are less than
// 2^31 ms apart.
bool TimeReached(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }

class tKernelScope {
public:
  tKernelScope() { EnterKernelLock(); }
  ~tKernelScope() { LeaveKernelLock(); }
  tKernelScope(const tKernelScope&) = delete;
  tKernelScope& operator=(const tKernelScope&) = delete;
};

// Indexed by eInputLoss, so the order here must follow that enum.
constexpr const char* kLossTexts[] = {
    "Overrun NMEA input serial buffer!",
    "Data lost in NMEA input serial buffer!",
    "Overrun data lost!",
    "NMEA input sentence dropped: the server is behind!",
};

// Index of the first byte equal to wanted in [from, end), or -1.
int32_t FindByte(const uint8_t* bytes, int32_t from, int32_t end, uint8_t wanted) {
  if (from >= end) return -1;
  const void* found = std::memchr(bytes + from, wanted, static_cast<size_t>(end - from));
  return found ? static_cast<int32_t>(static_cast<const uint8_t*>(found) - bytes) : -1;
}

}  // namespace

// --- Sentence scanner --------------------------------------------------------

void tSerialServer::ScanBytes(int16_t port, const uint8_t* bytes, int32_t count) {
  if (port < 0 || port >= kSerialPortCount) return;
  if (count <= 0 || bytes == nullptr) {
    DebugPrint("Port %d had %d bytes?!", static_cast<int>(port), static_cast<int>(count));
    return;
  }
  tKernelScope kernel;
  EndQuietLossBursts();
  tReceiveBuffer& buffer = receive_[port];
  // With 2000 bytes held and 100 arriving, 48 are copied now and 52 wait until the loop below has
  // freed room.
  int32_t fit = kReceiveBufferSize - buffer.fill;
  if (fit > count) fit = count;
  std::memcpy(buffer.bytes + buffer.fill, bytes, static_cast<size_t>(fit));
  buffer.fill += fit;
  if (fit < count) NoteLoss(kLossBufferOverrun);

  for (;;) {
    const int32_t start = FindByte(buffer.bytes, 0, buffer.fill, '$');
    // Without a "$" nothing held can begin a sentence, so all of it goes.
    if (start < 0) {
      buffer.fill = 0;
      break;
    }
    const int32_t end = FindByte(buffer.bytes, start, buffer.fill, '\r');
    if (end < 0) {
      // The unfinished sentence moves to the front, where the next read's bytes continue it.
      std::memmove(buffer.bytes, buffer.bytes + start, static_cast<size_t>(buffer.fill - start));
      buffer.fill -= start;
      break;
    }
    int32_t first = start;
    // The last "$" before the CR starts the sentence: in "$GPG$GPRMC,1" with its CR at index 12,
    // first moves from 0 to 4 and the 8 bytes "$GPRMC,1" are posted. However many starts are
    // skipped, one loss is noted.
    for (int32_t next = FindByte(buffer.bytes, first + 1, end, '$'); next >= 0;
         next = FindByte(buffer.bytes, first + 1, end, '$'))
      first = next;
    if (first != start) NoteLoss(kLossDataLost);
    PostSentence(port, buffer.bytes + first, end - first);
    // The sentence leaves with its CR only; an LF behind it goes in the next pass, with whatever
    // else precedes a "$".
    std::memmove(buffer.bytes, buffer.bytes + end + 1, static_cast<size_t>(buffer.fill - end - 1));
    buffer.fill -= end + 1;
  }

  const int32_t rest = count - fit;
  if (rest <= 0) return;
  if (rest <= kReceiveBufferSize - buffer.fill) {
    std::memcpy(buffer.bytes + buffer.fill, bytes + fit, static_cast<size_t>(rest));
    buffer.fill += rest;
  } else {
    NoteLoss(kLossOverrunDropped);
    // A "$" followed by 2047 bytes without a CR fills the buffer; at the next read fit is 0 and
    // nothing can be cut, so only this clearing lets the scanner start again.
    buffer.fill = 0;
  }
}

void tSerialServer::NoteLoss(eInputLoss loss) {
  tLossBurst& burst = losses_[loss];
  const uint32_t now = GetMilliseconds();
  // Moved on by repeated losses too, so a steady flood stays one burst.
  burst.lastAt = now;
  if (burst.open) {
    ++burst.count;
    return;
  }
  DebugPrint("%s", kLossTexts[loss]);
  burst = tLossBurst{true, 0, now, now};
}

// Losses at 0, 10 and 20 ms log the text once at 0, then "(2 more times)" at the first call from
// 1020 ms on; a burst of one loss closes without a second line. The lock is taken here because
// Pulse calls this without it.
void tSerialServer::EndQuietLossBursts() {
  tKernelScope kernel;
  const uint32_t now = GetMilliseconds();
  for (int32_t loss = 0; loss < kLossKinds; ++loss) {
    tLossBurst& burst = losses_[loss];
    if (!burst.open) continue;
    const bool over = now - burst.lastAt >= kLossBurstQuietMs;
    if (burst.count > 0 && (over || now - burst.reportedAt >= kLossBurstReportMs)) {
      DebugPrint("%s (%d more times)", kLossTexts[loss], static_cast<int>(burst.count));
      burst.count = 0;
      burst.reportedAt = now;
    }
    if (over) burst.open = false;
  }
}

void tSerialServer::PostSentence(int16_t port, const uint8_t* bytes, int32_t length) {
  // Checked before the text and message are built, so a dropped sentence costs neither.
  if (MailboxTable.QueueLength(address_) >= kSentenceQueueLimit) {
    NoteLoss(kLossQueueFull);
    return;
  }
  // The scanner cuts in front of the CR, so the line end is put back here.
  tString text = tString::FromBytes(bytes, length);
  text.AppendChar('\r');
  text.AppendChar('\n');
  tRef<tMsgSEReceiveNMEASentence> message = tRef<tMsgSEReceiveNMEASentence>::New(text, port);
  if (message) MailboxTable.Send(address_, tMessageRef(message));
}

int32_t tSerialServer::BufferedBytes(int16_t port) {
  if (port < 0 || port >= kSerialPortCount) return 0;
  tKernelScope kernel;
  return receive_[port].fill;
}

// --- Beacon status protocol --------------------------------------------------

void tSerialServer::ParseBeaconBytes(const uint8_t* bytes, int32_t count) {
  if (bytes == nullptr || count <= 0) return;
  tKernelScope kernel;
  int32_t run = 0;  // start of the current run of correction bytes
  // The bytes 0x41 0x42 0xC1 0x43 pass on two correction bytes, then handle the status byte, then
  // pass on the last one. Correction bytes between the status bytes of a frame do not disturb it.
  for (int32_t i = 0; i < count; ++i) {
    if (!IsStatusByte(bytes[i])) continue;
    AddPassThrough(bytes + run, i - run);
    run = i + 1;
    BeaconStatusByte(bytes[i]);
  }
  AddPassThrough(bytes + run, count - run);
}

void tSerialServer::BeaconStatusByte(uint8_t byte) {
  tBeaconParser& p = beacon_;
  // Outside a frame only the two opening bytes count and other status bytes are ignored; inside
  // one, 0xC1 and 0xC5 are data like the rest. The state outlives the call, so a frame may span
  // reads.
  if (p.expected == 0) {
    if (byte == kTuningFrame || byte == kSignalFrame) {
      p.frameType = byte;
      p.expected = byte == kTuningFrame ? kTuningFrameBytes : kSignalFrameBytes;
      p.count = 0;
    }
    return;
  }
  p.bytes[p.count++] = byte;
  if (p.count < p.expected) return;
  p.expected = 0;
  CompleteBeaconFrame();
}

void tSerialServer::CompleteBeaconFrame() {
  tBeaconParser& p = beacon_;
  if (p.frameType == kSignalFrame) {
    // Each byte carries six bits, high part first: 0xC1 0xC5 gives 1 * 64 + 5 = 69.
    p.strength = static_cast<int16_t>((p.bytes[0] - 0xC0) * 64 + (p.bytes[1] - 0xC0));
    p.quality = static_cast<int16_t>(p.bytes[2] - 0xC0);
  } else if (p.frameType == kTuningFrame) {
    p.bitRateIndex = static_cast<int16_t>(p.bytes[2] - 0xD4);
    // The high byte carries its 0xC0 marker plus three sixty-fours, which
    // the low byte's own marker makes up for.
    const int32_t tenths = (p.bytes[0] - 0xC3) * 64 + p.bytes[1];
    p.frequency = static_cast<float>(tenths) / 10.0f;
    // The bytes 0xEE 0xEE give 43 * 64 + 238 = 2990, as DriveBinaryBeacon packs 299.0. A report
    // that differs from the wanted tuning sets the flag, and the next binary pulse sends the
    // tuning again.
    const bool tuned = p.bitRateIndex == tunedBitRateIndex_.load() && tenths == tunedFrequencyTenths_.load();
    settingsChanged_ = tuned ? 0 : 1;
  } else {
    return;
  }
  beaconSeen_ = 1;
  tPackageGPS().DGPSSignalInformation(p.strength, p.quality, p.bitRateIndex, p.frequency);
}

// --- Pass-through to the receiver --------------------------------------------

void tSerialServer::AddPassThrough(const uint8_t* bytes, int32_t count) {
  if (count <= 0) return;
  // When the buffer is full, the newest bytes are the ones dropped.
  int32_t take = kPassThroughSize - passThroughFill_;
  if (take > count) take = count;
  std::memcpy(passThrough_ + passThroughFill_, bytes, static_cast<size_t>(take));
  passThroughFill_ += take;
  FlushPassThrough();
}

void tSerialServer::FlushPassThrough() {
  const uint32_t now = GetMilliseconds();
  // At most one chunk leaves per interval, and a lone byte waits for company. Of 40 bytes held, 15
  // go out and 25 move to the front.
  if (passThroughFill_ <= 1 || !TimeReached(now, nextFlush_)) return;
  nextFlush_ = now + kPassThroughIntervalMs;
  const int32_t sent = passThroughFill_ < kPassThroughChunk ? passThroughFill_ : kPassThroughChunk;
  tString text;
  BuildPSRF108(sent, passThrough_, text);
  WriteFinished(kReceiverPort, text);
  std::memmove(passThrough_, passThrough_ + sent, static_cast<size_t>(passThroughFill_ - sent));
  passThroughFill_ -= sent;
}

int32_t tSerialServer::PassThroughBytes() {
  tKernelScope kernel;
  return passThroughFill_;
}
