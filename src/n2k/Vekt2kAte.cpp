/*
 * Answers production-test requests on PGN 130818, one command at a time. A request that passes
 * decoding and the checks of OnRequest is stored with its requester and deadline, then Post is
 * called. TransmitPending runs the action in one pass and sends its result in the next, while Tick
 * ends a command whose result did not come in time. The command state (busy_, ready_, actionRun_)
 * and the reply record are shared by these paths, so each works on them under the host lock.
 */
#include "n2k/Vekt2kAte.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "alarms/PackageAudio.h"
#include "device/ProductStubs.h"
#include "events/PackageEventGenerator.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Time.h"
#include "n2k/Vekt2k.h"
#include "n2k/stack/N2kApi.h"
#include "platform/IniFile.h"
#include "storage/store/Persistant.h"

namespace {

// The stack calls plain functions, so ReceiveRequest finds the object through this pointer; null
// means that requests are dropped.
std::atomic<tVekt2kAte*> Ate{nullptr};

constexpr uint32_t kPgnProductionTest = 130818;
constexpr uint16_t kTestMaker = 275;
constexpr uint8_t kReplyStatus = 1;
constexpr uint8_t kErrorStatus = 2;
constexpr uint8_t kLastEnabledCommand = 22;
constexpr int32_t kMostReplyBytes = N2kPgn130818::kPayload;
constexpr int32_t kFixedIdBytes = 40;
constexpr int32_t kCommand16Bytes = 40;

// Each command's deadline (ms); 0: its condition always fails.
struct tCommandRow {
  uint8_t Command;
  uint32_t DeadlineMs;
};
constexpr tCommandRow kCommands[] = {
    {1, 1000}, {2, 500}, {16, 500}, {17, 500}, {18, 500}, {19, 500}, {20, 500}, {21, 1000},
};

uint32_t DeadlineOf(uint8_t command) {
  for (const tCommandRow& row : kCommands)
    if (row.Command == command) return row.DeadlineMs;
  return 0;
}

void ReceiveRequest(N2kMsg* message) {
  tVekt2kAte* ate = GetNmea2000Ate();
  tAteRequest request;
  if (ate == nullptr || message == nullptr || !DecodeAteRequest(*message, request)) return;
  ate->OnRequest(request, message->Source);
}

void EraseStore() { PersistantStore.EraseAll(); }
void StopWave() { tPackageAudio().StopWaveFile(); }
void OpenTestWindow() { tInterfaceGroupManager().OpenWindow(tInt32Pair{0, 1}); }

}  // namespace

// The request is written only when the result is true. The count is limited to the payload size
// before the copy, so a larger count in the message cannot overrun Data.
bool DecodeAteRequest(const N2kMsg& message, tAteRequest& request) {
  if (N2kManufacturerCode(&message) != kTestMaker || message.Length < 5) return false;
  N2kPgn130818 record{};
  N2kParsePgn130818(&message, &record);
  request.Length = std::min<uint8_t>(record.Count, N2kPgn130818::kPayload);
  request.Address = record.A;
  request.Command = record.B;
  request.Status = record.C;
  std::memcpy(request.Data, record.Payload, request.Length);
  return true;
}

// Only the exact text "1" enables the test; a null or empty path, a missing key or a value such as
// "true" leaves it off.
bool ProductionTestEnabled(const char* iniPath) {
  if (iniPath == nullptr || iniPath[0] == '\0') return false;
  platform::tIniFile ini;
  ini.Load(iniPath);
  return ini.Get("NMEA 2000", "ProductionTest", "0") == "1";
}

tVekt2kAte::tVekt2kAte(tVekt2k* node, bool enabled) : node_(node), enabled_(enabled) {
  // The actions are replaceable pointers; each is tested for null before it is called.
  actions_.EraseStore = &EraseStore;
  actions_.StopWave = &StopWave;
  actions_.OpenTestWindow = &OpenTestWindow;
  actions_.Post = &PostAteCommand;
  registration_ = N2kTransmitRegistration();
  registration_.Pgn = kPgnProductionTest;
  registration_.Kind = kN2kFastPacket;
  registration_.Data = &reply_;
  registration_.Fill = &N2kFillPgn130818;
  registration_.Interval = kN2kIntervalRefused;
  node_->RegisterTransmit(&registration_);
  node_->RegisterReceive(kPgnProductionTest, kN2kFastPacket, &ReceiveRequest, 0);
  Ate.store(this, std::memory_order_release);
}

tVekt2kAte::~tVekt2kAte() {
  tVekt2kAte* self = this;
  // Clears the pointer only while it still names this object, so a newer one that has stored
  // itself stays reachable.
  Ate.compare_exchange_strong(self, nullptr);
}

tVekt2kAte* GetNmea2000Ate() { return Ate.load(std::memory_order_acquire); }

bool tVekt2kAte::ConditionHolds(const tAteRequest& r) const {
  switch (r.Command) {
    case 1: return r.Length == 1 && r.Data[0] <= 1;
    case 16:
      return r.Length <= kCommand16Bytes &&
             std::find(r.Data, r.Data + kCommand16Bytes, uint8_t{0}) != r.Data + kCommand16Bytes;
    default: return DeadlineOf(r.Command) != 0;
  }
}

void tVekt2kAte::OnRequest(const tAteRequest& r, uint8_t sender) {
  LockNmea2000Host();
  const uint8_t own = node_->GetOwnAddress(0);
  // Replies carry status 1 or 2, so taking only status 0 keeps one unit's reply from being read as
  // a request by another.
  if ((r.Address != kN2kGlobal && r.Address != own) || r.Status != 0) {
    UnlockNmea2000Host();
    return;
  }
  // A refused request is answered to its sender; the command in hand keeps
  // its requester, whom its reply still goes to.
  if (!enabled_) {
    // The order of the checks decides the answer: outside test mode command 0 gets
    // kAteNotInTestMode. In test mode command 23 gets kAteNotEnabled, while 22 passes the range
    // check but has no deadline, so when idle it gets kAteConditionFailed.
    SendError(sender, r.Command, kAteNotEnabled);
  } else if (!testMode_ && r.Command != 1) {
    SendError(sender, r.Command, kAteNotInTestMode);
  } else if (r.Command == 0 || r.Command > kLastEnabledCommand) {
    SendError(sender, r.Command, kAteNotEnabled);
  } else if (busy_) {
    SendError(sender, r.Command, kAteBusy);
  } else if (!ConditionHolds(r)) {
    SendError(sender, r.Command, kAteConditionFailed);
  } else {
    requester_ = sender;
    request_ = r;
    busy_ = true;
    ready_ = false;
    actionRun_ = false;
    emptySent_ = false;
    deadline_ = CanGetTimeMs() + DeadlineOf(r.Command);
    if (actions_.Post != nullptr) actions_.Post();
  }
  UnlockNmea2000Host();
}

// Returns true when a reply can be sent. On false the command stays busy until its deadline, when
// a time-out error goes out. A length left at 0 gives an empty reply.
bool tVekt2kAte::RunAction() {
  responseLength_ = 0;
  switch (request_.Command) {
    case 1:
      if (request_.Data[0] == 1) {
        testMode_ = true;
        if (actions_.OpenTestWindow != nullptr) actions_.OpenTestWindow();
      } else if (testMode_) {
        // A 0 sent while test mode is already off does not reach this, so it erases nothing.
        testMode_ = false;
        if (actions_.EraseStore != nullptr) actions_.EraseStore();
        if (actions_.StopWave != nullptr) actions_.StopWave();
      }
      return testMode_;
    case 2:
      if (actions_.EraseStore != nullptr) actions_.EraseStore();
      return true;
    case 16: return true;
    case 17: {
      const char* text = GetFixedIdText();
      // One byte is kept for the closing zero, which counts in the length: a 50-character text
      // gives 39 characters and 40 bytes, "ABC" gives 4.
      const size_t length = strnlen(text, kFixedIdBytes - 1);
      std::memcpy(response_, text, length);
      response_[length] = 0;
      responseLength_ = static_cast<int32_t>(length + 1);
      return true;
    }
    case 20:
      response_[0] = response_[1] = 0;
      responseLength_ = 2;
      return true;
    case 21: {
      const std::string text = std::string(GetVersionText()) + " " + GetBuildLabel();
      // Unlike command 17 this text has no closing zero. A result longer than one payload is
      // refused later by TransmitPending.
      responseLength_ = static_cast<int32_t>(std::min<size_t>(text.size(), kResponseCapacity));
      std::memcpy(response_, text.data(), static_cast<size_t>(responseLength_));
      return true;
    }
    default: return false;  // 18, 19: nothing answers
  }
}

void tVekt2kAte::TransmitPending() {
  LockNmea2000Host();
  if (!busy_) {
    UnlockNmea2000Host();
    return;
  }
  bool again = false;
  if (!ready_) {
    if (actionRun_) {
      // Waiting for the deadline, which the node's step notices.
    } else if (static_cast<int32_t>(CanGetTimeMs() - deadline_) >= 0) {
      // Checked before the action runs: command 2 taken at 1000 ms and first handled at 1500 is
      // answered with a time-out and erases nothing.
      SendError(requester_, request_.Command, kAteTimeOut);
      busy_ = false;
    } else {
      // Set before the call, so an action that gives no result is not run again by a later pass.
      actionRun_ = true;
      if (RunAction()) {
        ready_ = true;
        sendPosition_ = 0;
        chunkSize_ = responseLength_;
        again = true;
      }
    }
  } else if (responseLength_ > kMostReplyBytes) {
    SendError(requester_, request_.Command, kAteTooLong);
    busy_ = ready_ = false;
  } else if (responseLength_ == 0) {
    SendReply(request_.Command, nullptr, 0);
    busy_ = ready_ = false;
  } else {
    // chunkSize_ equals the whole length, so 40 bytes go out at once: min(40, 40 - 0) is 40, and
    // the position then ends the command.
    const int32_t chunk = std::min(chunkSize_, responseLength_ - sendPosition_);
    if (chunk > 0) {
      SendReply(request_.Command, response_ + sendPosition_, chunk);
      sendPosition_ += chunk;
      again = true;
    }
    if (sendPosition_ >= responseLength_) busy_ = ready_ = false, again = false;
  }
  UnlockNmea2000Host();
  if (again && actions_.Post != nullptr) actions_.Post();
}

void tVekt2kAte::Tick(uint32_t now) {
  LockNmea2000Host();
  // The signed difference survives the clock's wrap: a deadline of 0xFFFFFFF0 + 500 wraps to
  // 0x1E4, and at 0xFFFFFFF8 the difference is -492, not yet due. A ready result is no longer
  // timed out.
  if (busy_ && !ready_ && static_cast<int32_t>(now - deadline_) >= 0) {
    SendError(requester_, request_.Command, kAteTimeOut);
    busy_ = false;
  }
  UnlockNmea2000Host();
}

// The caller keeps count within the payload; data may be null when count is 0. The record is
// cleared first so that no bytes of an earlier message remain.
void tVekt2kAte::SendReply(uint8_t command, const uint8_t* data, int32_t count) {
  reply_ = N2kPgn130818{};
  reply_.A = requester_;
  reply_.B = command;
  reply_.C = kReplyStatus;
  reply_.Count = static_cast<uint8_t>(count);
  if (count > 0) std::memcpy(reply_.Payload, data, static_cast<size_t>(count));
  N2kTransmitRegisteredFirst(0, 0, kPgnProductionTest);
}

// The receiver is passed in because a refusal may go to another sender than requester_. It
// overwrites reply_ but not response_, so the command in hand keeps its result.
void tVekt2kAte::SendError(uint8_t to, uint8_t command, uint8_t code) {
  reply_ = N2kPgn130818{};
  reply_.A = to;
  reply_.B = command;
  reply_.C = kErrorStatus;
  reply_.Count = 1;
  reply_.Payload[0] = code;
  N2kTransmitRegisteredFirst(0, 0, kPgnProductionTest);
}
