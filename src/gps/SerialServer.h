#pragma once
// The serial server's one state object: the unit's serial ports (port 0 the
// NMEA 0183 port, which a differential beacon may take over; port 1 the
// internal GPS receiver), the cutting of received bytes into sentences, the
// routing of each sentence by kind, the beacon's status protocol, the
// pass-through of correction bytes to the receiver, and the two settings
// records as last applied.
//
// Threads and locks:
// - The receive callbacks run on the "ComPort n" threads with the kernel
//   lock held. They touch only what the kernel lock guards here (a port's
//   receive buffer, the beacon parser, the pass-through and loop-back
//   buffers, the server's address) and never take the server's lock: a
//   holder of that lock may be closing their port and waiting for them.
// - The dispatch, the pulse and the component notices run on the
//   "Initialization" thread; the proxy operations on their callers' threads.
//   They take the server's recursive lock (7500) for the settings and the
//   ports. Lock order: GPS state, server, kernel. The dispatch copies the
//   settings under the server lock and calls the GPS state and data storage
//   without it.
//
// Where it lives: applying the port settings, writing sentences, the
// 1000 ms pulse and the loop-back test in SerialServer.cpp; the port
// threads' side (the sentence scanner posting tMsgSEReceiveNMEASentence,
// the beacon's status frames, the correction bytes passed on as PSRF108) in
// SerialReceive.cpp, which logs each kind of input loss once when a burst
// of them begins and its count when the burst ends, and drops sentences
// while the server's mailbox holds kSentenceQueueLimit; the dispatch on the
// task in SerialDispatch.cpp (WII answers, RF1 to the receiver, WPL/DSC/DSE
// stored as waypoints with event 49, HDG/HDM made true with the unit's
// variation for the event generator, every sentence into the GPS state's
// table, each RMC's fix to the NMEA 2000 node first). Fix sentences from COM1 count when both external-GPS
// flags ask for them or when the receiver's port is closed (no receiver on the model, another source chosen,
// or no device mapped to COM2), so a user's NMEA 0183 on COM1 gives the position unless a receiver on COM2
// does.

#include <atomic>
#include <cstdint>

#include "gps/PackageSerialServer.h"
#include "kernel/CriticalSection.h"
#include "kernel/LatLon.h"
#include "kernel/MailAddress.h"
#include "kernel/Message.h"
#include "kernel/Ref.h"
#include "storage/datastorage/UserDataRecords.h"

inline constexpr int16_t kSerialPortCount = 4;
inline constexpr int32_t kReceiveBufferSize = 2048;
inline constexpr int32_t kPassThroughSize = 200;
inline constexpr int32_t kPassThroughChunk = 15;  // bytes in one "$PSRF108" sentence
inline constexpr uint32_t kPassThroughIntervalMs = 100;
inline constexpr int32_t kLoopbackSize = 1024;
inline constexpr int32_t kLoopbackBaud = 250000;
inline constexpr uint32_t kLoopbackWaitMs = 300;
inline constexpr uint32_t kSerialPulseMs = 1000;
inline constexpr int32_t kReceiverPortBaud = 115200;
inline constexpr int16_t kUnusedPort = 4;  // asked for at start; the serial layer refuses it
inline constexpr uint32_t kReceiverCheckIntervalMs = 200;
inline constexpr uint32_t kReceiverCheckRunTimeMs = 5000;
inline constexpr int32_t kWaypointsAddedEvent = 49;
// Sentences waiting in the server's mailbox beyond which the scanner drops
// new ones (the queue length the server registers with): a talker faster
// than the task would otherwise fill the arena with them.
inline constexpr int16_t kSentenceQueueLimit = 128;
// A burst of input losses ends after this long without one; its count is
// logged then, and once a minute while it lasts.
inline constexpr uint32_t kLossBurstQuietMs = 1000;
inline constexpr uint32_t kLossBurstReportMs = 60000;
// Component types the server follows.
inline constexpr int32_t kGPSComponent = 8;
inline constexpr int32_t kEventGeneratorComponent = 22;

class tString;

class tSerialServer {
public:
  tSerialServer();
  ~tSerialServer();
  tSerialServer(const tSerialServer&) = delete;
  tSerialServer& operator=(const tSerialServer&) = delete;

  // The receiver's differential corrections come from the beacon, not from
  // an SBAS satellite; read by the GPS fix update.
  const uint8_t DifferentialSource = 1;

  tCriticalSection& Lock() { return lock_; }
  // The package's own mailbox: the scanners post sentences there and the
  // pulse is asked for it.
  void SetAddress(tMailAddress address);
  tMailAddress Address();

  // Start-up port opening of the global server; also when the GPS source
  // setting selects the internal receiver.
  static void OpenPorts();
  void Open();

  // --- Settings (server lock) ------------------------------------------------
  void ApplyPortSettings(const tSerialPortSettings& settings);
  void SetOutputSettings(const tNmeaOutputSettings& settings);
  tSerialPortSettings PortSettings();
  tNmeaOutputSettings OutputSettings();
  bool SettingsChanged() const { return settingsChanged_.load(std::memory_order_relaxed) != 0; }

  // --- Writing (server lock) -------------------------------------------------
  void SendSentence(const tString& text);
  void SendToReceiver(const tString& text);
  void SetReceiverBaud(int32_t baud);
  void SendBytes(const uint8_t* bytes, int32_t length);
  eLoopbackResult LoopbackTest(int32_t port);

  // --- Receiving -------------------------------------------------------------
  // The scanner of one port (kernel lock, or a single thread): bytes are
  // appended to the port's buffer and each sentence is posted to the server.
  void ScanBytes(int16_t port, const uint8_t* bytes, int32_t count);
  // The beacon port's bytes (kernel lock, or a single thread).
  void ParseBeaconBytes(const uint8_t* bytes, int32_t count);
  // One received sentence, on the server's task.
  void DispatchSentence(const tString& text, int16_t port);

  // --- Server task -----------------------------------------------------------
  void HandleMessage(const tMessageRef& message);
  void Pulse();
  void OnPrimaryComponent(int32_t type);

  // --- Queries ---------------------------------------------------------------
  bool BeaconSeen() const { return beaconSeen_.load(std::memory_order_relaxed) != 0; }
  int32_t BufferedBytes(int16_t port);
  int32_t PassThroughBytes();
  bool PulseWanted();
  // The DSC call that waits for its expansion (empty name when none).
  tWaypointRecord PendingDSC() const { return pendingDSC_; }

  // The pauses of the loop-back wait and of the answer to a query; tests
  // replace them.
  using tPause = void (*)(uint32_t ms);
  void SetPause(tPause pause) { pause_ = pause; }

private:
  struct tPortContext {
    tSerialServer* server;
    int16_t port;
  };
  struct tReceiveBuffer {
    uint8_t bytes[kReceiveBufferSize];
    int32_t fill = 0;
  };
  // The scanner's losses, each logged when its burst begins and counted
  // until it ends, so that a flood writes a line or two rather than one per
  // read.
  enum eInputLoss : int32_t {
    kLossBufferOverrun,   // bytes set aside: the buffer was full
    kLossDataLost,        // a sentence cut short by the next "$"
    kLossOverrunDropped,  // set-aside bytes that still did not fit
    kLossQueueFull,       // a sentence dropped: the server's mailbox is full
    kLossKinds,
  };
  struct tLossBurst {
    bool open = false;
    int32_t count = 0;  // losses since the last line written
    uint32_t lastAt = 0;
    uint32_t reportedAt = 0;
  };
  // The beacon's status protocol: frames opened by 0xC1 (tuning) or 0xC5
  // (signal) and filled with the status bytes that follow.
  struct tBeaconParser {
    int32_t expected = 0;
    uint8_t frameType = 0;
    int32_t count = 0;
    uint8_t bytes[6] = {};
    int16_t strength = 0;
    int16_t quality = 0;
    int16_t bitRateIndex = 0;
    float frequency = 0.0f;
  };

  static void ReceiverCallback(const tRef<uint8_t>& bytes, int32_t count, void* context);
  static void NmeaCallback(const tRef<uint8_t>& bytes, int32_t count, void* context);
  static void BeaconCallback(const tRef<uint8_t>& bytes, int32_t count, void* context);
  static void LoopbackCallback(const tRef<uint8_t>& bytes, int32_t count, void* context);

  void OpenReceiverPort();
  void Pause(uint32_t ms) const;
  void WriteFinished(int16_t port, const tString& text);
  void PostSentence(int16_t port, const uint8_t* bytes, int32_t length);
  void NoteLoss(eInputLoss loss);
  void EndQuietLossBursts();
  void BeaconStatusByte(uint8_t byte);
  void CompleteBeaconFrame();
  void AddPassThrough(const uint8_t* bytes, int32_t count);
  void FlushPassThrough();
  void DriveTextBeacon();
  void DriveBinaryBeacon();
  void CollectLoopback(const uint8_t* bytes, int32_t count);
  void CancelPulse();
  void RequestPulse();

  // Dispatch steps (SerialDispatch.cpp).
  void AnswerQuery();
  bool ReceiverCheck();
  void RunReceiverChecks();
  void TakeWaypointSentence(int32_t kind, const tString& text);
  void TakeHeading(int32_t kind, const tString& text);
  void TakeGPSSentence(int32_t kind, const tString& text);

  mutable tCriticalSection lock_{7500, "ComponentServer"};
  tPortContext contexts_[kSerialPortCount];

  // Server lock.
  tMailAddress address_{-1, 0};
  const uint8_t receiverNmea_ = 1;  // the receiver link carries NMEA 0183 text
  tSerialPortSettings ports_;
  tNmeaOutputSettings output_;
  bool opened_ = false;
  bool pulseWanted_ = false;
  bool pulseRequested_ = false;

  // The dispatch's own (the server's task).
  bool firstCheckDone_ = false;
  bool secondCheckDone_ = false;
  uint32_t lastCheck_ = 0;
  bool checkedOnce_ = false;
  tWaypointRecord pendingDSC_;
  tLatLon remembered_;  // the fix assembly's last good position

  // Read by the port threads without the server lock.
  std::atomic<uint8_t> settingsChanged_{1};
  std::atomic<uint8_t> beaconSeen_{0};
  std::atomic<int32_t> tunedBitRateIndex_{3};
  std::atomic<int32_t> tunedFrequencyTenths_{2990};

  // Kernel lock (the port threads).
  tReceiveBuffer receive_[kSerialPortCount];
  tLossBurst losses_[kLossKinds];
  tBeaconParser beacon_;
  uint8_t passThrough_[kPassThroughSize] = {};
  int32_t passThroughFill_ = 0;
  uint32_t nextFlush_ = 0;
  uint8_t loopback_[kLoopbackSize] = {};
  int32_t loopbackFill_ = -1;  // -1 until the first 0xAC

  tPause pause_ = nullptr;
};

// The one server of the unit, built on first use.
tSerialServer& GetSerialServer();
