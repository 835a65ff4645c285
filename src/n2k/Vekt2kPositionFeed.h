#pragma once
// Whose positions the GPS state takes. The preferred source is the chosen
// position source (the user's pick, the selection's choice or the automatic
// one) while it sends valid positions; while it is quiet or without a fix,
// the unit's own receiver when that has a fix, else the bus device that
// sent a valid position last, kept while it sends. The preferred source is
// taken at its next valid position; the one taken before goes on until
// then, so that the fix never waits for it. The choice itself stays as it
// is, on the pick page and on the bus. So a receiver under a bridge costs
// neither the user's pick nor the fix, and one that reports every few
// seconds is not replaced between reports.
//
// With no valid position anywhere and a chosen source that sends nothing
// (the unit itself, or a pick gone from the bus), the device taken last
// goes on while it reports anything (its heading, its "no fix"), so that
// what it sends without a fix is shown; once it has been quiet past its
// quiet time (below), the chosen source is taken again: the unit's own
// receiver, searching as it may be, whose satellites are then shown.
//
// A source counts as quiet after kPositionQuietMs without a valid position,
// or one and a half of its own intervals when it reports less often. The
// feed hears every valid position, so it is where each source's rhythm is
// learned, once: it knows every device that sends positions (as many as the
// address table holds; the chosen one and the one standing in never make
// room for another) and the unit's own receiver. The GPS state's fix
// time-out and the navigation state's wait take the fed source's quiet time
// from here, and the source selection asks here how long a device it chose
// may be quiet.
//
// Owned by the node's receive side and guarded by the NMEA 2000 host lock:
// the receive handlers hold it, the serial fix takes it.

#include <cstdint>

#include "kernel/ReportInterval.h"
#include "n2k/Vekt2kDeviceList.h"
#include "n2k/stack/AddressTable.h"

class tVekt2kPositionFeed {
public:
  static constexpr int kSenders = tN2kAddressTable::kEntries;

  // A valid position from a bus device (the chosen one is never the one
  // that makes room for a new sender), or from the unit's own receiver.
  void NoteBusPosition(const tVekt2kName& sender, const tVekt2kName& chosen, uint32_t now);
  void NoteOwnFix(uint32_t now);
  // Any report of a source, with a fix or without (a position, a heading, a
  // course and speed, dilutions, satellites): heard when it is the one taken
  // or the chosen one.
  void NoteReport(const tVekt2kName& source, const tVekt2kName& chosen, uint32_t now);
  // The source to take at its next valid position, given the chosen one
  // and the unit's own NAME; and the source whose data are taken now: the
  // one taken last while it sends, until the preferred one is taken.
  tVekt2kName Preferred(const tVekt2kName& chosen, const tVekt2kName& own, uint32_t now) const;
  tVekt2kName Feeding(const tVekt2kName& chosen, const tVekt2kName& own, uint32_t now) const;
  // Whether a valid position of the source is taken now: it is the
  // preferred one, or the one taken last while it sends.
  bool Takes(const tVekt2kName& source, const tVekt2kName& chosen, const tVekt2kName& own,
             uint32_t now) const;
  // How long the source may send no valid position before another stands
  // in: kPositionQuietMs, or one and a half of its own intervals.
  uint32_t QuietMs(const tVekt2kName& source, const tVekt2kName& own) const;
  // How long a bus device may send no valid position before it counts as
  // gone: one and a half of its own intervals, or, while its rhythm is not
  // known yet, of the longest interval a sender may have.
  uint32_t GoneAfterMs(const tVekt2kName& device) const;
  // Records the source taken at its report now and its quiet time; true
  // when either differs from the last taken, or none was taken before.
  bool Take(const tVekt2kName& fed, uint32_t quietMs, uint32_t now);
  // Whether the source is the one taken last.
  bool Taken(const tVekt2kName& source) const { return anyTaken_ && taken_ == source; }

private:
  struct tSender {
    tVekt2kName Name;
    tReportInterval Valid;
  };
  // The rhythm of a source's valid positions; none heard: nullptr.
  const tReportInterval* RhythmOf(const tVekt2kName& source, const tVekt2kName& own) const;
  int IndexOf(const tVekt2kName& name) const;
  // Whether the source sent a valid position within its quiet time.
  bool Sends(const tVekt2kName& source, const tVekt2kName& own, uint32_t now) const;
  // Whether the chosen bus device reported anything within its quiet time.
  bool Reports(const tVekt2kName& chosen, const tVekt2kName& own, uint32_t now) const;

  tSender senders_[kSenders];
  int count_ = 0;
  tReportInterval own_;
  tVekt2kName taken_;
  uint32_t takenQuietMs_ = 0;
  uint32_t takenHeardAt_ = 0;  // its last report, valid or not
  bool anyTaken_ = false;
  tVekt2kName chosenHeard_;  // the chosen source at its last report
  uint32_t chosenHeardAt_ = 0;
  bool anyChosenHeard_ = false;
};
