#pragma once
// Whose positions the GPS state takes. The chosen position source (the
// user's pick, the selection's choice or the automatic one) while it sends
// valid positions; while it is quiet or without a fix, the unit's own
// receiver when that has a fix, else the bus device that sent a valid
// position last. The choice itself stays as it is, on the pick page and on
// the bus, and the chosen source is taken again at its first valid position.
// So a receiver under a bridge costs neither the user's pick nor the fix,
// and one that reports every few seconds is not replaced between reports.
//
// A source counts as quiet after kPositionQuietMs without a valid position,
// or one and a half of its own intervals when it reports less often.
//
// Owned by the node's receive side and guarded by the NMEA 2000 host lock:
// the receive handlers hold it, the serial fix takes it.

#include <cstdint>

#include "kernel/ReportInterval.h"
#include "n2k/Vekt2kDeviceList.h"

class tVekt2kPositionFeed {
public:
  // A valid position from a bus device, or from the unit's own receiver.
  void NoteBusPosition(const tVekt2kName& sender, uint32_t now);
  void NoteOwnFix(uint32_t now);
  // The source whose data are taken now, given the chosen one and the
  // unit's own NAME.
  tVekt2kName Feeding(const tVekt2kName& chosen, const tVekt2kName& own, uint32_t now) const;
  // Records the source taken; true when it is another than the last time.
  bool Take(const tVekt2kName& fed);

private:
  struct tSender {
    tVekt2kName Name;
    tReportInterval Valid;
  };
  static constexpr int kSenders = 8;
  int IndexOf(const tVekt2kName& name) const;
  // Whether the device sent a valid position within its quiet time.
  bool Sends(const tVekt2kName& name, uint32_t now) const;

  tSender senders_[kSenders];
  int count_ = 0;
  tReportInterval own_;
  tVekt2kName taken_;
  bool anyTaken_ = false;
};
