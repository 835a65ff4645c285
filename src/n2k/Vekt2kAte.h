#pragma once
// The answers to the maker's production-test equipment over the
// proprietary PGN 130818: enter and leave test mode, erase the store, read
// the fixed id and the software version. Any device on the bus could send
// these, and one of them erases the whole store, so the unit takes them
// only while its ".ini" says [NMEA 2000] ProductionTest=1; otherwise every
// command is answered with error 1 (not enabled).
//
// Requests arrive on the "Vekt2k" task inside the stack step; the response
// is made and sent on the event generator's task (TransmitPending, on each
// tMsgEGAteCommand). Both, and the node's step that notices a time-out,
// run under the NMEA 2000 host lock.

#include <cstdint>

#include "n2k/stack/NodePgns.h"

class tVekt2k;
struct N2kMsg;

// Errors the unit answers with.
enum : uint8_t {
  kAteNotEnabled = 1,
  kAteConditionFailed = 2,
  kAteBusy = 3,
  kAteTooLong = 4,
  kAteNotInTestMode = 5,
  kAteTimeOut = 6,
};

// A request as received.
struct tAteRequest {
  uint8_t Length = 0;  // data bytes
  uint8_t Address = 0;
  uint8_t Command = 0;
  uint8_t Status = 0;  // 2 bits
  uint8_t Data[N2kPgn130818::kPayload] = {};
};
// False when the message is not the maker's production-test message.
bool DecodeAteRequest(const N2kMsg& message, tAteRequest& request);

class tVekt2kAte {
public:
  static constexpr int32_t kResponseCapacity = 512;

  // enabled: the production-test setting.
  tVekt2kAte(tVekt2k* node, bool enabled);
  virtual ~tVekt2kAte();
  tVekt2kAte(const tVekt2kAte&) = delete;
  tVekt2kAte& operator=(const tVekt2kAte&) = delete;

  // A received request (sender's address), under the host lock.
  void OnRequest(const tAteRequest& request, uint8_t sender);
  // The event generator's part: runs the command's action and sends its
  // response in chunks. Takes the host lock.
  void TransmitPending();
  // The node's step: a command whose deadline passed without a response
  // ends with error 6.
  void Tick(uint32_t now);

  bool Enabled() const { return enabled_; }
  bool InTestMode() const { return testMode_; }
  bool Busy() const { return busy_; }

  // What the actions do to the unit; tests replace them.
  struct tActions {
    void (*EraseStore)() = nullptr;
    void (*StopWave)() = nullptr;
    void (*OpenTestWindow)() = nullptr;
    void (*Post)() = nullptr;  // posts tMsgEGAteCommand
  };
  void SetActions(const tActions& actions) { actions_ = actions; }
  void SetEnabledForTest(bool on) { enabled_ = on; }

private:
  bool ConditionHolds(const tAteRequest& request) const;
  // Fills the response; false when the command gives none.
  bool RunAction();
  void SendError(uint8_t to, uint8_t command, uint8_t code);
  void SendReply(uint8_t command, const uint8_t* data, int32_t count);

  tVekt2k* node_;
  bool enabled_;
  bool testMode_ = false;
  bool busy_ = false;
  bool ready_ = false;
  bool actionRun_ = false;
  bool emptySent_ = false;
  uint32_t deadline_ = 0;
  tAteRequest request_;
  uint8_t requester_ = 255;
  uint8_t response_[kResponseCapacity] = {};
  int32_t responseLength_ = 0;
  int32_t sendPosition_ = 0;
  int32_t chunkSize_ = 0;
  N2kPgn130818 reply_{};
  N2kTransmitRegistration registration_;
  tActions actions_;
};

// The production-test object of the running node, or null.
tVekt2kAte* GetNmea2000Ate();
// The production-test setting of the program's ".ini".
bool ProductionTestEnabled(const char* iniPath);
