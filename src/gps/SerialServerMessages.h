#pragma once
// Messages of the serial server (package 17): one received NMEA 0183
// sentence, posted by a port's scanner to the server's own mailbox so that
// the server's task classifies and routes it.
//
// A message belongs to its sender until it is sent, then to its receiver.

#include <cstdint>

#include "kernel/Message.h"
#include "kernel/String.h"

inline constexpr int32_t kSerialServerPackageId = 17;

enum : int16_t {
  kMsgSEReceiveNMEASentence = 2,
};
// The task's table covers numbers 0..12.
inline constexpr int16_t kSerialServerMessageSlots = 13;

// One sentence from "$" to its CR LF and the port it came from.
class tMsgSEReceiveNMEASentence : public tMessage {
public:
  tMsgSEReceiveNMEASentence(const tString& text = tString(), int16_t port = 0)
      : tMessage(kSerialServerPackageId, kMsgSEReceiveNMEASentence), Text(text), Port(port) {}
  tString Text;
  int16_t Port;
};
