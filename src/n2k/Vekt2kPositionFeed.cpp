#include "n2k/Vekt2kPositionFeed.h"

#include "gps/GPSState.h"

int tVekt2kPositionFeed::IndexOf(const tVekt2kName& name) const {
  for (int i = 0; i < count_; ++i)
    if (senders_[i].Name == name) return i;
  return -1;
}

bool tVekt2kPositionFeed::Sends(const tVekt2kName& name, uint32_t now) const {
  const int i = IndexOf(name);
  return i >= 0 && !senders_[i].Valid.Lapsed(now, kPositionQuietMs);
}

void tVekt2kPositionFeed::NoteBusPosition(const tVekt2kName& sender, uint32_t now) {
  int i = IndexOf(sender);
  if (i < 0) {
    if (count_ < kSenders) {
      i = count_++;
    } else {
      // The one heard longest ago makes room.
      i = 0;
      for (int j = 1; j < count_; ++j)
        if (int32_t(senders_[j].Valid.LastAt - senders_[i].Valid.LastAt) < 0) i = j;
    }
    senders_[i] = tSender{sender, {}};
  }
  senders_[i].Valid.Note(now);
}

void tVekt2kPositionFeed::NoteOwnFix(uint32_t now) { own_.Note(now); }

tVekt2kName tVekt2kPositionFeed::Feeding(const tVekt2kName& chosen, const tVekt2kName& own,
                                         uint32_t now) const {
  if (chosen != own && Sends(chosen, now)) return chosen;
  if (!own_.Lapsed(now, kPositionQuietMs)) return own;
  // Another device stays taken while it sends, so that two of them do not
  // take turns; else the one with the latest valid position.
  if (anyTaken_ && taken_ != own && Sends(taken_, now)) return taken_;
  const tSender* latest = nullptr;
  for (int i = 0; i < count_; ++i) {
    const tSender& sender = senders_[i];
    if (sender.Valid.Lapsed(now, kPositionQuietMs)) continue;
    if (latest == nullptr || int32_t(sender.Valid.LastAt - latest->Valid.LastAt) > 0) latest = &sender;
  }
  // With no valid position anywhere the chosen source's data go on as they
  // come.
  return latest != nullptr ? latest->Name : chosen;
}

bool tVekt2kPositionFeed::Take(const tVekt2kName& fed) {
  const bool changed = anyTaken_ && fed != taken_;
  taken_ = fed;
  anyTaken_ = true;
  return changed;
}
