#pragma once
// A CAN bus inside the process, so that several stacks and scripted devices
// can meet without a network (tests, benchmarks, fuzzing). It is a driver
// table: each channel opened on it is a node, a frame one node writes
// reaches every other open node in the order written, and a node's reads
// take its own frames in that order. Nodes can be put bus-off and can be
// made to refuse writes.
//
// One thread at a time, like the stacks that use it.

#include <cstdint>
#include <deque>
#include <vector>

#include "n2k/stack/CanTypes.h"

class tN2kStack;

class tInProcessBus {
public:
  static tInProcessBus& Get();

  // Forgets every node and frame.
  void Reset();
  // Makes the stack's transport use the bus (before its Init); the stack
  // becomes a node when it opens its channel.
  static void Attach(tN2kStack& stack);
  static const CanDriverTable& DriverTable();
  static bool BusOffTest();

  // A node for a scripted device or a monitor.
  CanHandle OpenNode();
  // Writes a frame from a node (or from outside the bus: -1) to every other
  // node; flags and the length code as a driver would report them.
  void Send(CanHandle from, const CanFrame& frame, unsigned flags = kCanExtendedFlag);
  void SendRaw(CanHandle from, const CanFrame& frame, unsigned flags, unsigned lengthCode);
  // Takes the node's next frame; false when none waits.
  bool Receive(CanHandle node, CanFrame& frame);
  size_t Waiting(CanHandle node) const;
  void SetBusOff(CanHandle node, bool off);
  // Every later write of the node answers result (0 again: writes go out).
  void SetWriteResult(CanHandle node, CanStatus result);
  // The node's next count writes go out, later ones answer kCanBufferFull
  // (-1: no limit).
  void SetWriteBudget(CanHandle node, int32_t count);

  uint64_t FramesWritten() const { return framesWritten_; }
  // With a clock, the bus notes the time of every frame written.
  void RecordTimes(uint32_t (*clock)()) { clock_ = clock; }
  const std::vector<uint32_t>& WriteTimes() const { return writeTimes_; }

private:
  struct tBusFrame {
    CanFrame Frame;
    unsigned Flags;
    unsigned LengthCode;
  };
  struct tNode {
    bool Open = false;
    bool BusOff = false;
    CanStatus WriteResult = 0;
    int32_t WriteBudget = -1;
    std::deque<tBusFrame> Queue;
  };
  tNode* NodeOf(CanHandle handle);
  const tNode* NodeOf(CanHandle handle) const;

  static CanHandle OpenChannel(int channel, int flags);
  static CanStatus Close(CanHandle handle);
  static CanStatus Write(CanHandle handle, long identifier, void* data, unsigned length, unsigned flags);
  static CanStatus Read(CanHandle handle, long* identifier, void* data, unsigned* length, unsigned* flags,
                        unsigned long* time);

  std::vector<tNode> nodes_;
  uint64_t framesWritten_ = 0;
  uint32_t (*clock_)() = nullptr;
  std::vector<uint32_t> writeTimes_;
};
