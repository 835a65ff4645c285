/*
 * Frames move between nodes purely in memory: a write copies the frame into the queue of every
 * other open node, and a read pops from the node's own queue. The driver-table functions carry no
 * context, so they reach the one shared bus through Get(), and a channel handle is simply the
 * node's index in nodes_. Closing a node keeps its slot, so the other handles stay valid until
 * Reset, after which the same numbers are given out again.
 */
#include "n2k/stack/InProcessBus.h"

#include <cstring>

#include "n2k/stack/N2kStack.h"

namespace {

CanStatus Nothing(CanHandle) { return kCanOk; }
CanStatus SetBusParams(CanHandle, long, unsigned, unsigned, unsigned, unsigned, unsigned) { return kCanOk; }
void Initialize() {}
unsigned short Version() { return 1; }
CanStatus ErrorText(CanStatus, char*, unsigned) { return kCanNotImplemented; }
CanStatus Statistics(CanHandle, void*, size_t) { return kCanNotImplemented; }
CanStatus ErrorCounters(CanHandle, unsigned* transmit, unsigned* receive, unsigned* overrun) {
  if (transmit != nullptr) *transmit = 0;
  if (receive != nullptr) *receive = 0;
  if (overrun != nullptr) *overrun = 0;
  return kCanOk;
}
// Reports no flags even for a node that was put bus-off; that state shows through BusOffTest.
CanStatus Status(CanHandle, unsigned long* flags) {
  *flags = 0;
  return kCanOk;
}

}  // namespace

tInProcessBus& tInProcessBus::Get() {
  static tInProcessBus* bus = new tInProcessBus;  // lives as long as the process
  return *bus;
}

void tInProcessBus::Reset() {
  nodes_.clear();
  framesWritten_ = 0;
  clock_ = nullptr;
  writeTimes_.clear();
}

const CanDriverTable& tInProcessBus::DriverTable() {
  // Built on the first call and then kept, so the returned reference stays valid.
  static const CanDriverTable table = [] {
    CanDriverTable t;
    t.canBusOn = &Nothing;
    t.canBusOff = &Nothing;
    t.canClose = &Close;
    t.canSetBusParams = &SetBusParams;
    t.canOpenChannel = &OpenChannel;
    t.canInitializeLibrary = &Initialize;
    t.canGetVersion = &Version;
    t.canGetErrorText = &ErrorText;
    t.canWrite = &Write;
    t.canRead = &Read;
    t.canGetBusStatistics = &Statistics;
    t.canReadErrorCounters = &ErrorCounters;
    t.canReadStatus = &Status;
    return t;
  }();
  return table;
}

void tInProcessBus::Attach(tN2kStack& stack) { stack.Transport().PresetDriver(DriverTable(), &BusOffTest); }

// The test receives no handle, so it asks the active transport for its channel. Without an active
// transport, or with a channel that is no node, the answer is not bus-off.
bool tInProcessBus::BusOffTest() {
  tCanTransport* transport = tCanTransport::Active();
  if (transport == nullptr) return false;
  const tNode* node = Get().NodeOf(transport->Channel());
  return node != nullptr && node->BusOff;
}

tInProcessBus::tNode* tInProcessBus::NodeOf(CanHandle handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= nodes_.size()) return nullptr;
  return &nodes_[static_cast<size_t>(handle)];
}

const tInProcessBus::tNode* tInProcessBus::NodeOf(CanHandle handle) const {
  if (handle < 0 || static_cast<size_t>(handle) >= nodes_.size()) return nullptr;
  return &nodes_[static_cast<size_t>(handle)];
}

// Growing nodes_ can move the nodes, so a pointer from NodeOf must not be kept across this call.
CanHandle tInProcessBus::OpenNode() {
  nodes_.emplace_back();
  nodes_.back().Open = true;
  return static_cast<CanHandle>(nodes_.size() - 1);
}

void tInProcessBus::Send(CanHandle from, const CanFrame& frame, unsigned flags) {
  SendRaw(from, frame, flags, frame.Length);
}

// Counter and time are noted once per frame, however many nodes receive it, even none. A from of
// -1 equals no index, so every open node gets the frame.
void tInProcessBus::SendRaw(CanHandle from, const CanFrame& frame, unsigned flags, unsigned lengthCode) {
  ++framesWritten_;
  if (clock_ != nullptr) writeTimes_.push_back(clock_());
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (static_cast<CanHandle>(i) == from || !nodes_[i].Open) continue;
    nodes_[i].Queue.push_back({frame, flags, lengthCode});
  }
}

bool tInProcessBus::Receive(CanHandle node, CanFrame& frame) {
  tNode* n = NodeOf(node);
  if (n == nullptr || n->Queue.empty()) return false;
  frame = n->Queue.front().Frame;
  n->Queue.pop_front();
  return true;
}

size_t tInProcessBus::Waiting(CanHandle node) const {
  const tNode* n = NodeOf(node);
  return n != nullptr ? n->Queue.size() : 0;
}

void tInProcessBus::SetBusOff(CanHandle node, bool off) {
  if (tNode* n = NodeOf(node)) n->BusOff = off;
}

void tInProcessBus::SetWriteResult(CanHandle node, CanStatus result) {
  if (tNode* n = NodeOf(node)) n->WriteResult = result;
}

void tInProcessBus::SetWriteBudget(CanHandle node, int32_t count) {
  if (tNode* n = NodeOf(node)) n->WriteBudget = count;
}

CanHandle tInProcessBus::OpenChannel(int, int) { return Get().OpenNode(); }

CanStatus tInProcessBus::Close(CanHandle handle) {
  if (tNode* node = Get().NodeOf(handle)) {
    // Clearing the queue here, with SendRaw skipping closed nodes, keeps the queue of a closed
    // node empty.
    node->Open = false;
    node->Queue.clear();
  }
  return kCanOk;
}

CanStatus tInProcessBus::Write(CanHandle handle, long identifier, void* data, unsigned length,
                               unsigned flags) {
  tInProcessBus& bus = Get();
  tNode* node = bus.NodeOf(handle);
  if (node == nullptr || !node->Open) return kCanNoSocket;
  // The forced result comes before the budget, so writes refused here do not use the budget up.
  if (node->WriteResult != kCanOk) return node->WriteResult;
  if (node->WriteBudget == 0) return kCanBufferFull;
  // A budget of 2 lets two writes out (2, 1, 0) and the third answers kCanBufferFull; a negative
  // budget is never counted down.
  if (node->WriteBudget > 0) --node->WriteBudget;
  CanFrame frame;
  frame.Identifier = static_cast<uint32_t>(identifier);
  frame.Length = static_cast<uint8_t>(length > 8 ? 8 : length);
  // Copies 8 bytes whatever the length, so data must point to 8 readable bytes.
  std::memcpy(frame.Data, data, 8);
  bus.Send(handle, frame, flags);
  return kCanOk;
}

CanStatus tInProcessBus::Read(CanHandle handle, long* identifier, void* data, unsigned* length,
                              unsigned* flags, unsigned long*) {
  tNode* node = Get().NodeOf(handle);
  if (node == nullptr || !node->Open || node->Queue.empty()) return kCanNoMessage;
  const tBusFrame& next = node->Queue.front();
  *identifier = static_cast<long>(next.Frame.Identifier);
  std::memcpy(data, next.Frame.Data, 8);
  *length = next.LengthCode;
  *flags = next.Flags;
  // next refers into the queue, so the pop has to follow its last use.
  node->Queue.pop_front();
  return kCanOk;
}
