// The tide, current and port information of the card charts' stations and
// ports: the reply builders and the database's requests that feed them from
// the chart library's objects.
//
// Times: the pages ask with the local time of their day; the chart library
// takes UTC and adds the offset its station was made with. The request is
// turned into UTC by that same offset here, once, so that the library lands
// on the asked day in every time zone.

#include "database/OrvaneTideInfo.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "chartlib/NavDateTime.h"
#include "chartlib/NavTimeSpan.h"
#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/MapFeatures.h"
#include "database/OrvaneObjectTexts.h"
#include "kernel/DateTime.h"
#include "kernel/MailboxTable.h"
#include "kernel/String.h"
#include "search/DataSearchMessages.h"

namespace {

// Turns a station's day from the chart library into the records the tide and current pages
// receive, and reads a port's service lists. The tide and current requests look the feature up,
// ask the library with a UTC moment, let a Fill function build the record and mail it to the
// asker. Both Fill functions resample a copy of the curve, convert minutes to reply times and sort
// the events; the current one then flags its points from those events. The port request fills the
// caller's record directly and sends no message.
constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kReplyTimeout = 1000;

// Tide event kinds and point trends of the reply.
enum : int32_t { kHighWater = 1, kLowWater = 2, kTideRising = 5, kTideFalling = 6 };
// Current event kinds and point flags.
enum : int32_t {
  kSlack = 3,
  kFlood = 4,
  kEbb = 5,
  // Kinds 6 and 7 are not stored by the fill step: slack waters go in as 3 and
  // MarkOrvaneCurrentPoints rewrites them.
  kSlackBeforeEbb = 6,
  kSlackBeforeFlood = 7,
  // These flags live in the Kind of curve points, the kinds above in the Kind of events. The value
  // 3 therefore means slack on an event and no known direction on a point.
  kSetsSecond = 1,
  kSetsFirst = 2,
  kNoDirection = 3,
};

// Out-of-range sums stop at the nearest int32 limit instead of wrapping round to a far-off date.
int32_t SaturateSeconds(int64_t value) {
  return int32_t(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Stable, as the repeated neighbour swaps it stands for.
template <class tEvent>
void SortByTime(tEvent* events, int32_t count) {
  // Events with equal times keep the order they were stored in: lows before highs for tides, and
  // floods, ebbs, then slacks for currents.
  std::stable_sort(events, events + count, [](const tEvent& a, const tEvent& b) { return a.Time < b.Time; });
}

}  // namespace

Orvane::NavDateTime OrvaneLibraryMoment(int32_t utcSeconds) {
  tDateTime split;
  split.FromSeconds(utcSeconds);
  Orvane::NavDateTime moment;
  moment.SetDate(split.Day, split.Month, split.Year);
  moment.SetTime(split.Hour, split.Minute, split.Second);
  return moment;
}

// Division truncates towards zero, so a negative remainder moves the day back by one: second -1
// belongs to day -1, which starts at -86400. For a request of 90000 and minute 30 the day is 1 and
// the result 86400 + 1800 = 88200.
int32_t OrvaneMinuteToReplyTime(int32_t requestSeconds, int32_t minutes) {
  int64_t day = requestSeconds / kSecondsPerDay;
  if (requestSeconds % kSecondsPerDay < 0) --day;
  return SaturateSeconds(day * kSecondsPerDay + int64_t{minutes} * 60);
}

template <class tEntry>
void ResampleOrvaneCurve(std::vector<tEntry>& curve, int32_t wanted) {
  const int32_t m = std::min(wanted, kOrvaneReplyPointLimit);
  if (m < 1 || curve.empty()) {
    curve.clear();
    return;
  }
  const int32_t n = int32_t(curve.size());
  // A short curve is repeated by the smallest factor that reaches the wanted count, and the
  // surplus is thinned out below. With 5 entries and 12 wanted, the factor is 3 and gives 15
  // entries.
  if (n < m) {
    int32_t factor = 2;
    while (n * factor < m) ++factor;
    std::vector<tEntry> stretched;
    stretched.reserve(size_t(n) * size_t(factor));
    for (const tEntry& entry : curve)
      for (int32_t k = 0; k < factor; ++k) stretched.push_back(entry);
    curve.swap(stretched);
  }
  const int32_t c = int32_t(curve.size());
  if (c > m) {
    // Points are dropped evenly from the end backwards; the step is at least
    // one, so each index lies below the one before.
    const int32_t r = c - m;
    // With 15 entries and 12 wanted, r is 3 and the step 5, so indices 10, 5 and 0 are erased.
    // Going downwards matters: an erase shifts just the entries behind it, so the indices still to
    // come stay valid.
    const float step = float(c) / float(r);
    float x = float(r) * step;
    for (int32_t k = 0; k < r; ++k) {
      x -= step;
      // The clamp keeps float rounding from pushing the index outside the vector.
      const int32_t index = std::clamp(int32_t(x), 0, int32_t(curve.size()) - 1);
      curve.erase(curve.begin() + index);
    }
  }
}

// The template's body is in this file alone, so other files can link just these two instances; a
// further entry type needs its own line here.
template void ResampleOrvaneCurve(std::vector<Orvane::NavTideEntry>&, int32_t);
template void ResampleOrvaneCurve(std::vector<Orvane::NavCurrentEntry>&, int32_t);

bool FillOrvaneTideReply(const tOrvaneTideDay& day, int32_t requestSeconds, int32_t wanted,
                         tTideInformation& information) {
  // Clears the kinds of the whole array, as a new curve may fill fewer points than the record held
  // before.
  for (tTidePoint& point : information.Points) point.Kind = 0;
  information.PointCount = 0;
  if (day.CurveRead) {
    // Copied because resampling works in place and the day belongs to the caller.
    std::vector<Orvane::NavTideEntry> curve = day.Curve;
    ResampleOrvaneCurve(curve, wanted);
    information.PointCount = int32_t(curve.size());
    for (int32_t i = 0; i < information.PointCount; ++i) {
      tTidePoint& point = information.Points[i];
      point.Height = float(curve[size_t(i)].Height);
      point.Time = OrvaneMinuteToReplyTime(requestSeconds, curve[size_t(i)].Minutes);
      // Each point is compared with the one before it, already written in this loop. Heights 1.0,
      // 1.2, 1.1 give kinds 0, 5, 6; an equal height counts as falling.
      point.Kind = i == 0 ? 0 : information.Points[i - 1].Height < point.Height ? kTideRising : kTideFalling;
    }
  }
  // The tide's event count is fixed: slots without an event keep the default record and stand
  // behind the sorted ones.
  information.EventCount = kTideEvents;
  for (tTidePoint& event : information.Events) event = tTidePoint{};
  int32_t stored = 0;
  auto store = [&](const std::vector<Orvane::NavTideEntry>& list, int32_t kind) {
    for (const Orvane::NavTideEntry& entry : list) {
      // Entries beyond the array's room are dropped. Lows are stored first, so when space runs out
      // it is highs that go missing.
      if (stored == kTideEvents) return;
      information.Events[stored++] =
          tTidePoint{kind, float(entry.Height), OrvaneMinuteToReplyTime(requestSeconds, entry.Minutes)};
    }
  };
  store(day.Lows, kLowWater);
  store(day.Highs, kHighWater);
  SortByTime(information.Events, stored);
  return day.CurveRead;
}

void FillOrvaneCurrentReply(const tOrvaneCurrentDay& day, int32_t requestSeconds, int32_t wanted,
                            tCurrentInformation& information) {
  for (tCurrentPoint& point : information.Points) point.Kind = 0;
  // A curve that cannot be read gives no points: zeros would be shown as a
  // day of slack water.
  information.PointCount = 0;
  if (day.CurveRead) {
    std::vector<Orvane::NavCurrentEntry> curve = day.Curve;
    ResampleOrvaneCurve(curve, wanted);
    information.PointCount = int32_t(curve.size());
    for (int32_t i = 0; i < information.PointCount; ++i) {
      const Orvane::NavCurrentEntry& entry = curve[size_t(i)];
      information.Points[i] = tCurrentPoint{0, float(entry.Speed), float(entry.Direction),
                                            OrvaneMinuteToReplyTime(requestSeconds, entry.Minutes)};
    }
  }
  // All slots are reset, but unlike the tide reply EventCount below tells how many were really
  // filled.
  for (tCurrentPoint& event : information.Events) event = tCurrentPoint{};
  int32_t stored = 0;
  auto store = [&](const std::vector<Orvane::NavCurrentEntry>& list, int32_t kind) {
    for (const Orvane::NavCurrentEntry& entry : list) {
      if (stored == kCurrentEvents) return;
      information.Events[stored++] = tCurrentPoint{kind, float(entry.Speed), float(entry.Direction),
                                                   OrvaneMinuteToReplyTime(requestSeconds, entry.Minutes)};
    }
  };
  store(day.Floods, kFlood);
  store(day.Ebbs, kEbb);
  store(day.Slacks, kSlack);
  information.EventCount = stored;
  SortByTime(information.Events, stored);
  // Has to follow the sort, since the marking walks the events in time order. Without points it is
  // skipped and slack waters keep kind 3.
  if (information.PointCount > 0) MarkOrvaneCurrentPoints(information);
}

// Works through the events once, giving each a run of points to flag, then makes a second pass
// over the slack waters using the finished flags. Point s starts the run not yet settled and state
// is the flag last given.
void MarkOrvaneCurrentPoints(tCurrentInformation& information) {
  const int32_t count = std::clamp(information.PointCount, 0, kCurvePoints);
  const int32_t events = std::clamp(information.EventCount, 0, kCurrentEvents);
  if (count == 0) return;
  tCurrentPoint* points = information.Points;
  auto mark = [&](int32_t from, int32_t to, int32_t flag) {
    for (int32_t i = from; i <= to; ++i) points[i].Kind = flag;
  };
  int32_t s = 0;
  int32_t state = kNoDirection;
  for (int32_t e = 0; e < events; ++e) {
    const tCurrentPoint& event = information.Events[e];
    // The run ends at the first point later than the event, searched from s so that it cannot go
    // backwards. If no point is later, or the event's time is 0, it reaches to the last point.
    int32_t p = count - 1;
    if (event.Time != 0)
      for (int32_t i = s; i < count; ++i)
        if (points[i].Time > event.Time) {
          p = i;
          break;
        }
    int32_t flag = 0;
    if (event.Kind == kFlood) flag = kSetsFirst;
    if (event.Kind == kEbb) flag = kSetsSecond;
    if (event.Kind == kSlack && state == kSetsSecond) flag = kSetsFirst;
    if (event.Kind == kSlack && state == kSetsFirst) flag = kSetsSecond;
    if (flag != 0) {
      mark(s, p, flag);
      state = flag;
      // The next run begins on the point where this one ended, so that point takes the later run's
      // flag.
      s = p;
      continue;
    }
    // A slack before any flagged event has no earlier direction to go by, so the speeds at point 0
    // and at k, the last point before the slack, decide. When k would be below 1 the event is
    // passed over and the direction stays unknown.
    if (event.Kind == kSlack && state == kNoDirection && count >= 2) {
      int32_t k = -1;
      for (int32_t i = 1; i < count; ++i)
        if (points[i].Time < event.Time) k = i;
      if (k < 1) continue;
      state = points[k].Speed < points[0].Speed ? kSetsFirst : kSetsSecond;
      mark(0, k - 1, state);
      s = k;
    }
  }
  // Points after the last run take the final state; if no event gave a direction, that is flag 3
  // for the whole curve.
  mark(s, count - 1, state);
  // Needs the flags complete, hence a loop of its own. A slack with no earlier point from index 1
  // on, or whose earlier point is flagged 3, stays kind 3.
  for (int32_t e = 0; e < events; ++e) {
    tCurrentPoint& event = information.Events[e];
    if (event.Kind != kSlack) continue;
    int32_t before = -1;
    for (int32_t i = 1; i < count; ++i)
      if (points[i].Time < event.Time) before = i;
    if (before < 1) continue;
    if (points[before].Kind == kSetsSecond) event.Kind = kSlackBeforeFlood;
    if (points[before].Kind == kSetsFirst) event.Kind = kSlackBeforeEbb;
  }
}

// --- the database's requests

bool tDatabase::GetOrvaneTideInformation(const tResourceID& station, int32_t time, int16_t wanted,
                                         uint16_t sequence, tMailAddress reply) {
  auto message = tRef<tMsgDRTideInformation>::New(sequence);
  // Without a message there is nothing to send, so the asker gets no reply at all.
  if (!message) return false;
  const tRef<tDBMapFeature> feature = MapFeatureOf(station);
  auto* tide = dynamic_cast<tDBTideFeature*>(feature.Get());
  tOrvaneTideDay day;
  // An unknown station, or one that is no tide station, leaves the day empty; the reply still goes
  // out, without points, so the page need not wait in vain.
  if (tide && tide->TideInfo) {
    Orvane::NavTideInfo& info = *tide->TideInfo;
    message->information.StationName = OrvaneLibraryText(info.GetName());
    // Subtracted in 64 bits and then saturated. With an offset of 60 minutes, local 36000 becomes
    // 32400. The unshifted local time goes to the fill step below, so reply times are on the
    // page's own day.
    const Orvane::NavDateTime moment =
        OrvaneLibraryMoment(SaturateSeconds(int64_t{time} - int64_t{info.UtcOffset()} * 60));
    int32_t lowest = 0, highest = 0;
    day.CurveRead = info.GetCurve(moment, day.Curve, lowest, highest);
    info.GetEvents(moment, day.Lows, day.Highs);
  }
  const bool read = FillOrvaneTideReply(day, time, wanted, message->information);
  // The message is moved away here, so nothing may touch it afterwards.
  MailboxTable.Send(reply, tMessageRef(std::move(message)), kReplyTimeout);
  return read;
}

void tDatabase::GetOrvaneCurrentInformation(const tResourceID& station, int32_t time, int16_t wanted,
                                            uint16_t sequence, tMailAddress reply) {
  auto message = tRef<tMsgDRCurrentInformation>::New(sequence);
  if (!message) return;
  const tRef<tDBMapFeature> feature = MapFeatureOf(station);
  auto* current = dynamic_cast<tDBCurrentFeature*>(feature.Get());
  tOrvaneCurrentDay day;
  if (current && current->CurrentInfo) {
    Orvane::NavCurrentInfo& info = *current->CurrentInfo;
    message->information.StationName = OrvaneLibraryText(info.GetName());
    const Orvane::NavDateTime moment =
        OrvaneLibraryMoment(SaturateSeconds(int64_t{time} - int64_t{info.UtcOffset()} * 60));
    int32_t slowest = 0, fastest = 0;
    day.CurveRead = info.GetCurve(moment, day.Curve, slowest, fastest);
    info.GetEvents(moment, day.Floods, day.Ebbs, day.Slacks);
  }
  // Also runs for a missing station, giving a reply with zero points and zero events.
  FillOrvaneCurrentReply(day, time, wanted, message->information);
  MailboxTable.Send(reply, tMessageRef(std::move(message)), kReplyTimeout);
}

int32_t tDatabase::GetOrvanePortInformation(const tResourceID& port, tOrvanePortInformation& information) {
  const tRef<tDBMapFeature> feature = MapFeatureOf(port);
  auto* found = dynamic_cast<tDBOrvanePortFeature*>(feature.Get());
  if (!found || !found->PortInfo) return kInformationMissing;
  Orvane::NavPortInfo& info = *found->PortInfo;
  information.Name = OrvaneLibraryText(info.GetName());
  Orvane::NavServiceEntries services;
  if (!info.ReadServiceEntries(services)) services.clear();
  information.SectionCount = int16_t(std::min<size_t>(services.size(), INT16_MAX));
  // Cleared ahead of the early return, so a port without services does not keep sections from an
  // earlier use of the caller's record.
  information.Sections.Clear();
  if (information.SectionCount == 0) return kInformationFilled;
  // Failing to get the sections is reported as missing, with the count reset to match; a port that
  // merely has no services counts as filled.
  if (!information.Sections.Create(information.SectionCount)) {
    information.SectionCount = 0;
    return kInformationMissing;
  }
  for (int32_t s = 0; s < information.SectionCount; ++s) {
    tOrvaneInformationSection& section = information.Sections[s];
    section.Title = OrvaneLibraryText(services[size_t(s)].Name);
    Orvane::NavServiceEntries lines;
    if (!info.ReadServiceEntriesFor(services[size_t(s)], lines)) lines.clear();
    section.LineCount = int16_t(std::min<size_t>(lines.size(), INT16_MAX));
    // A section without lines, or whose lines cannot be created, keeps its title with a count of
    // 0, and the remaining sections are still read.
    if (section.LineCount == 0 || !section.Lines.Create(section.LineCount)) {
      section.LineCount = 0;
      continue;
    }
    for (int32_t l = 0; l < section.LineCount; ++l)
      section.Lines[l] = OrvaneLibraryText(lines[size_t(l)].Name);
  }
  return kInformationFilled;
}
