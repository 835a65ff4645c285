#include "n2k/Vekt2kPositionFeed.h"

#include "gps/GPSState.h"

int tVekt2kPositionFeed::IndexOf(const tVekt2kName& name) const {
  for (int i = 0; i < count_; ++i)
    if (senders_[i].Name == name) return i;
  return -1;
}

const tReportInterval* tVekt2kPositionFeed::RhythmOf(const tVekt2kName& source,
                                                     const tVekt2kName& own) const {
  if (source == own) return &own_;
  const int i = IndexOf(source);
  return i >= 0 ? &senders_[i].Valid : nullptr;
}

bool tVekt2kPositionFeed::Sends(const tVekt2kName& source, const tVekt2kName& own, uint32_t now) const {
  const tReportInterval* rhythm = RhythmOf(source, own);
  return rhythm != nullptr && !rhythm->Lapsed(now, kPositionQuietMs);
}

void tVekt2kPositionFeed::NoteBusPosition(const tVekt2kName& sender, const tVekt2kName& chosen,
                                          uint32_t now) {
  int i = IndexOf(sender);
  if (i < 0) {
    if (count_ < kSenders) {
      i = count_++;
    } else {
      // Only when more devices sent positions than the bus has addresses:
      // the one heard longest ago makes room, never the chosen one nor the
      // one standing in for it.
      for (int j = 0; j < count_; ++j) {
        const tSender& candidate = senders_[j];
        if (candidate.Name == chosen || (anyTaken_ && candidate.Name == taken_)) continue;
        if (i < 0 || int32_t(candidate.Valid.LastAt - senders_[i].Valid.LastAt) < 0) i = j;
      }
      if (i < 0) return;
    }
    senders_[i] = tSender{sender, {}};
  }
  senders_[i].Valid.Note(now);
}

void tVekt2kPositionFeed::NoteOwnFix(uint32_t now) { own_.Note(now); }

void tVekt2kPositionFeed::NoteReport(const tVekt2kName& source, const tVekt2kName& chosen, uint32_t now) {
  if (Taken(source)) takenHeardAt_ = now;
  if (source != chosen) return;
  chosenHeard_ = source;
  chosenHeardAt_ = now;
  anyChosenHeard_ = true;
}

bool tVekt2kPositionFeed::Reports(const tVekt2kName& chosen, const tVekt2kName& own, uint32_t now) const {
  return chosen != own && anyChosenHeard_ && chosenHeard_ == chosen &&
         now - chosenHeardAt_ <= QuietMs(chosen, own);
}

tVekt2kName tVekt2kPositionFeed::Feeding(const tVekt2kName& chosen, const tVekt2kName& own,
                                         uint32_t now) const {
  const tVekt2kName preferred = Preferred(chosen, own, now);
  if (anyTaken_ && taken_ != preferred && Sends(taken_, own, now)) return taken_;
  return preferred;
}

bool tVekt2kPositionFeed::Takes(const tVekt2kName& source, const tVekt2kName& chosen, const tVekt2kName& own,
                                uint32_t now) const {
  return source == Preferred(chosen, own, now) || (Taken(source) && Sends(source, own, now));
}

tVekt2kName tVekt2kPositionFeed::Preferred(const tVekt2kName& chosen, const tVekt2kName& own,
                                           uint32_t now) const {
  if (chosen != own && Sends(chosen, own, now)) return chosen;
  if (Sends(own, own, now)) return own;
  // Another device stays taken while it sends, so that two of them do not
  // take turns; else the one with the latest valid position.
  if (anyTaken_ && taken_ != own && Sends(taken_, own, now)) return taken_;
  const tSender* latest = nullptr;
  for (int i = 0; i < count_; ++i) {
    const tSender& sender = senders_[i];
    if (sender.Valid.Lapsed(now, kPositionQuietMs)) continue;
    if (latest == nullptr || int32_t(sender.Valid.LastAt - latest->Valid.LastAt) > 0) latest = &sender;
  }
  if (latest != nullptr) return latest->Name;
  // With no valid position anywhere the chosen source's data go on as they
  // come. When it sends none (the unit itself without a fix, or a pick gone
  // from the bus), the device taken last goes on giving what it still sends
  // without a fix (its heading, its "no fix"), until it has been quiet for
  // its quiet time, so that one gone from the bus does not keep out the
  // unit's own receiver, searching as it is.
  if (anyTaken_ && !Reports(chosen, own, now) && now - takenHeardAt_ <= QuietMs(taken_, own)) return taken_;
  return chosen;
}

uint32_t tVekt2kPositionFeed::QuietMs(const tVekt2kName& source, const tVekt2kName& own) const {
  const tReportInterval* rhythm = RhythmOf(source, own);
  return rhythm != nullptr ? rhythm->LapseMs(kPositionQuietMs) : kPositionQuietMs;
}

uint32_t tVekt2kPositionFeed::GoneAfterMs(const tVekt2kName& device) const {
  const int i = IndexOf(device);
  const uint32_t interval = i >= 0 ? senders_[i].Valid.IntervalMs() : 0;
  const uint32_t longest = interval != 0 ? interval : tReportInterval::kLongestIntervalMs;
  return longest + longest / 2;
}

bool tVekt2kPositionFeed::Take(const tVekt2kName& fed, uint32_t quietMs, uint32_t now) {
  const bool changed = !anyTaken_ || fed != taken_ || quietMs != takenQuietMs_;
  taken_ = fed;
  takenQuietMs_ = quietMs;
  takenHeardAt_ = now;
  anyTaken_ = true;
  return changed;
}
