// The event searches of the current engine: maxima of flood and ebb and the
// two slacks, found by hourly, then quarter-hourly, then one-minute tests,
// for one-axis and two-component records alike (each kind of record brings
// its own tests and its own way of making an event).

#include <optional>

#include "tides/CurrentEngine.h"
#include "tides/CurrentSums.h"

using current_detail::NextSoughtKind;
using current_detail::tCurrentBudget;
using current_detail::tCurrentSums;
using current_detail::tVector;

namespace {

// One axis: the signed value against its neighbour and zero.
class tAxialTests {
public:
  explicit tAxialTests(const tCurrentSums& sums) : sums_(sums) {}

  // Tells whether the event sought lies at m, or, when m is a coarse step, whether it has been
  // passed. The reference to k matches tVectorTests::Forward, which may change it; here it stays
  // as it is.
  bool Forward(int32_t& k, int32_t m) const {
    const double next = sums_.V(m + 1);
    switch (k) {
      // The strict comparison runs over equal values to the last of them: of 1.8, 1.9, 1.9, 1.7
      // the second 1.9 is the maximum.
      case kCurrentMaxFlood: return next < sums_.V(m);
      case kCurrentMaxEbb: return next > sums_.V(m);
      case kCurrentFloodBegins: return next > 0;
      default: return next < 0;
    }
  }
  // The mirror of Forward, looking at the minute before. The two can name neighbouring minutes for
  // one slack: with -0.1 at minute 5 and 0.1 at minute 6, Forward gives flood beginning at 5 and
  // Backward at 6.
  bool Backward(int32_t k, int32_t m) const {
    const double before = sums_.V(m - 1);
    switch (k) {
      case kCurrentMaxFlood: return before < sums_.V(m);
      case kCurrentMaxEbb: return before > sums_.V(m);
      case kCurrentFloodBegins: return before < 0;
      default: return before > 0;
    }
  }
  // The event of the sought kind at m; the kind sought moves on.
  tCurrentEvent Event(int32_t& k, int32_t m, int32_t time) const {
    const tCurrentHarmonicsRecord& r = sums_.Record();
    // A slack keeps the speed of 0 set here; the two maxima overwrite it with a positive
    // magnitude, the ebb by negating its value.
    tCurrentEvent event{k, 0, 0, time};
    if (k == kCurrentMaxFlood) event.speed = static_cast<float>(sums_.V(m));
    if (k == kCurrentMaxEbb) event.speed = static_cast<float>(-sums_.V(m));
    // A slack takes the direction of the stream it opens, not of the one that ends.
    const bool flood = k == kCurrentMaxFlood || k == kCurrentFloodBegins;
    event.direction = static_cast<float>(flood ? r.floodDirection : r.ebbDirection);
    // Moved on last, because the speed and direction above depend on the kind just found.
    k = NextSoughtKind(k);
    return event;
  }
  // The kind a forward search seeks first from minute m0.
  int32_t ForwardStart(int32_t m0) const {
    // The slope picks the pair of candidates and the sign picks one of them: 0.4 then 0.3 is a
    // falling flood, so the start of ebb comes next; -0.4 then -0.3 is a falling ebb, so the start
    // of flood does.
    const double a = sums_.V(m0), b = sums_.V(m0 + 1);
    if (a <= b) return b > 0 ? kCurrentMaxFlood : kCurrentFloodBegins;
    return b <= 0 ? kCurrentMaxEbb : kCurrentEbbBegins;
  }

private:
  // Held by reference, so the sums must outlive the tests.
  const tCurrentSums& sums_;
};

// Two components: the speed's turns, and where the bearing points at a
// speed minimum; a minimum that keeps to the flood (or ebb) bearing at some
// speed is no slack, and the search turns to the next maximum instead.
class tVectorTests {
public:
  explicit tVectorTests(const tCurrentSums& sums) : sums_(sums) {}

  // May change k although it returns false: a speed minimum that proves to be no slack sends the
  // search on to the next maximum. Callers must therefore carry the same k through all their
  // stages.
  bool Forward(int32_t& k, int32_t m) const {
    const tVector p1 = sums_.Vector(m), p2 = sums_.Vector(m + 1);
    const double change = p2.Speed - p1.Speed;
    if (k == kCurrentMaxFlood || k == kCurrentMaxEbb) return change <= 0;
    if (change <= 0) return false;
    const bool ebbBegins = k == kCurrentEbbBegins;
    // Measured from the record's flood or ebb direction, where ScanCurrentEvents measures from the
    // last maximum it found.
    const double away = ebbBegins ? sums_.FromFlood(p1.Bearing) : sums_.FromEbb(p1.Bearing);
    // Seeking the start of ebb, a minimum of 1.2 only 4 degrees off the flood direction is
    // rejected and the maximum flood is sought again; at 0.4 the bearing would not matter.
    if (away >= 10 || p1.Speed <= 0.5) return true;
    k = ebbBegins ? kCurrentMaxFlood : kCurrentMaxEbb;
    return false;
  }
  // The backward search's coarse stages: the speed's turn alone.
  bool Coarse(int32_t k, int32_t first, int32_t second) const {
    // The backward search passes the earlier minute as second, so a positive change means the
    // speed was higher before: going back, a minimum has been passed.
    const double change = sums_.Vector(second).Speed - sums_.Vector(first).Speed;
    return (k == kCurrentMaxFlood || k == kCurrentMaxEbb) ? change <= 0 : change > 0;
  }
  // A maximum is named by the bearing it is reached at, whatever was sought.
  tCurrentEvent Event(int32_t& k, int32_t m, int32_t time) const {
    const tVector p = sums_.Vector(m);
    const double fromEbb = sums_.FromEbb(p.Bearing), fromFlood = sums_.FromFlood(p.Bearing);
    int32_t kind = k;
    // With a maximum flood sought but reached 20 degrees from the ebb direction and 160 from the
    // flood, the event becomes a maximum ebb. An equal distance also changes the name.
    if (k == kCurrentMaxFlood) kind = fromEbb <= fromFlood ? kCurrentMaxEbb : kCurrentMaxFlood;
    if (k == kCurrentMaxEbb) kind = fromFlood <= fromEbb ? kCurrentMaxFlood : kCurrentMaxEbb;
    // Follows the kind found, not the kind sought, so a renamed maximum puts the search back in
    // step with the water.
    k = NextSoughtKind(kind);
    return {kind, static_cast<float>(p.Speed), static_cast<float>(p.Bearing), time};
  }
  // The same rule as the start of ScanCurrentEvents: the nearer direction at the first minute
  // names the stream, and its rising or falling speed tells whether a maximum or a slack comes
  // next. No change counts as falling.
  int32_t ForwardStart(int32_t m0) const {
    const tVector p1 = sums_.Vector(m0), p2 = sums_.Vector(m0 + 1);
    const bool floodNearer = sums_.FromFlood(p1.Bearing) <= sums_.FromEbb(p1.Bearing);
    if (p2.Speed - p1.Speed <= 0) return floodNearer ? kCurrentEbbBegins : kCurrentFloodBegins;
    return floodNearer ? kCurrentMaxFlood : kCurrentMaxEbb;
  }
  // A window's start state: taken where the speed first reaches 0.01 or
  // starts to change, so that slack water at the start decides nothing.
  int32_t WindowStart(int32_t d) const {
    tVector p1, p2;
    // The bound ends the loop on water that never moves; the last pair tried then decides. Only
    // the kind comes from this later minute, as the window search itself still begins at d.
    for (int32_t j = 0; j < kCurrentSearchBudget; ++j) {
      p1 = sums_.Vector(d + j);
      p2 = sums_.Vector(d + j + 1);
      if (std::fabs(p2.Speed - p1.Speed) >= 0.005 || p1.Speed >= 0.01) break;
    }
    const double change = p2.Speed - p1.Speed;
    const double fromEbb = sums_.FromEbb(p1.Bearing), fromFlood = sums_.FromFlood(p1.Bearing);
    // When the bearing lies about midway between flood and ebb, or the water hardly moves,
    // nearness says little, so the way the bearing turns decides. With flood 90 and ebb 270,
    // bearing 185 is 95 and 85 degrees away; if the next minute points to 183 it is leaving the
    // ebb and counts as flood.
    if (std::fabs(fromEbb - fromFlood) < 20 || (std::fabs(change) < 0.01 && p1.Speed < 0.01)) {
      if (fromEbb <= sums_.FromEbb(p2.Bearing)) return change > 0 ? kCurrentMaxFlood : kCurrentFloodBegins;
      return change > 0 ? kCurrentMaxEbb : kCurrentEbbBegins;
    }
    if (change > 0) return fromFlood <= fromEbb ? kCurrentMaxFlood : kCurrentMaxEbb;
    return fromEbb < fromFlood ? kCurrentFloodBegins : kCurrentEbbBegins;
  }

private:
  const tCurrentSums& sums_;
};

// The forward search from minute t0 of time: hours, quarters, minutes.
template <class tTests>
std::optional<tCurrentEvent> ForwardSearch(const tTests& tests, int32_t t0, int32_t time) {
  // One budget covers all three stages, and running out in any of them ends the search without an
  // event.
  tCurrentBudget budget;
  int32_t k = tests.ForwardStart(t0);
  int32_t u = 0, w = 0;
  // Each stage keeps the start of the step in which the test turned true. For an event 200 minutes
  // on, the hour tests at 60, 120 and 180 fail and 240 passes, so u is 180; the quarter at 195
  // fails and 210 passes, so w is 195; the minutes then run from 195 to 200.
  for (int32_t n = 0;; n += 60) {
    if (!budget.Take()) return std::nullopt;
    if (tests.Forward(k, t0 + n + 60)) {
      u = n;
      break;
    }
  }
  for (int32_t n = u;; n += 15) {
    if (!budget.Take()) return std::nullopt;
    if (tests.Forward(k, t0 + n + 15)) {
      w = n;
      break;
    }
  }
  // Begins at t0 itself when w is 0, so an event can fall on the given minute. The budget is the
  // one upper bound here; the loop does not stop at the end of the quarter.
  for (int32_t m = t0 + w;; ++m) {
    if (!budget.Take()) return std::nullopt;
    if (tests.Forward(k, m)) return tests.Event(k, m, time + (m - t0) * 60);
  }
}

// The passes of a window search from minute d to minute e; events detected
// beyond e are dropped and the sought kind kept.
template <class tTests>
tCurrentEventList WindowSearch(const tTests& tests, int32_t d, int32_t e, int32_t k, int32_t baseTime) {
  tCurrentEventList list;
  // Cancels the subtraction at the top of the first pass, which so begins at d.
  int32_t n = 60;
  for (int32_t pass = 0; pass < kCurrentSearchBudget; ++pass) {
    // Each pass gets a fresh budget, so a stretch without events uses up one pass and not the
    // whole window search.
    tCurrentBudget budget;
    n -= 60;
    // The last minute the pass reached; the next pass starts an hour on.
    int32_t reached = 0;
    bool spent = false;
    int32_t u = 0;
    for (;;) {
      if (d + n > e) return list;
      if (!budget.Take()) {
        spent = true;
        // The hour step at n was not tested. With this value the next pass begins an hour before
        // it, overlapping the last step that was.
        reached = d + n - 61;
        break;
      }
      const bool turned = tests.Forward(k, d + n + 60);
      // The start of the hour is kept in u before n moves on, since the quarters have to search
      // that hour from its beginning.
      if (turned) u = n;
      n += 60;
      if (turned) break;
    }
    int32_t w = u;
    // A pass that spent its budget on the hours skips both finer stages and goes straight to
    // setting up the next pass.
    for (int32_t v = u; !spent; v += 15) {
      if (!budget.Take()) {
        spent = true;
        reached = d + v;
        break;
      }
      if (tests.Forward(k, d + v + 15)) {
        w = v;
        break;
      }
    }
    for (int32_t m = d + w; !spent; ++m) {
      if (!budget.Take()) {
        spent = true;
        reached = m;
        break;
      }
      if (tests.Forward(k, m)) {
        // An event at e itself is still kept, one at e + 1 is not. Event also moves k on, so
        // leaving out the call is what keeps the sought kind.
        if (m - 1 < e) list.push_back(tests.Event(k, m, baseTime + (m - d) * 60));
        reached = m;
        break;
      }
    }
    // The extra 60 is taken off again at the top of the loop: after an event at d + 200, n becomes
    // 261 and the next pass begins at d + 201.
    n = (reached - d) + 1 + 60;
    // A further pass runs only while more than 46 minutes of the window remain after the minute
    // reached.
    if (d + n - 15 >= e) break;
  }
  return list;
}

}  // namespace

double AngularDistance(double a, double b) {
  // Both bearings must lie within 0 to 360. For 350 and 10 the difference is 340, and the shorter
  // way round, 20, is returned.
  const double x = std::fabs(a - b);
  return 360 - x <= x ? 360 - x : x;
}

std::optional<tCurrentEvent> tCurrentPredictor::FindNextAxialEvent(const tCurrentHarmonicsRecord& harmonics,
                                                                   int32_t time) const {
  const tCurrentSums sums(*this, harmonics);
  return ForwardSearch(tAxialTests(sums), MinuteOf(time, time), time);
}

std::optional<tCurrentEvent> tCurrentPredictor::FindPreviousAxialEvent(
    const tCurrentHarmonicsRecord& harmonics, int32_t time) const {
  const tCurrentSums sums(*this, harmonics);
  const tAxialTests tests(sums);
  tCurrentBudget budget;
  const int32_t t0 = MinuteOf(time, time);
  // Here b is the earlier minute, so the choice below names the event last passed: 0.3 now and 0.4
  // a minute ago is a flood past its maximum, while -0.3 now and -0.4 a minute ago is an ebb past
  // its own.
  const double a = sums.V(t0), b = sums.V(t0 - 1);
  int32_t k = 0;
  if (a <= b)
    k = b > 0 ? kCurrentMaxFlood : kCurrentEbbBegins;
  else
    k = b <= 0 ? kCurrentMaxEbb : kCurrentFloodBegins;
  int32_t u = 0, w = 0;
  // Steps back until the test passes an hour earlier. For a maximum 130 minutes back, the tests at
  // -60 and -120 fail and -180 passes, which leaves u at -120.
  for (int32_t n = 0;; n -= 60) {
    if (!budget.Take()) return std::nullopt;
    if (tests.Backward(k, t0 + n - 60)) {
      u = n;
      break;
    }
  }
  for (int32_t n = u + 30;; n -= 15) {
    if (!budget.Take()) return std::nullopt;
    if (tests.Backward(k, t0 + n - 15)) {
      w = n;
      break;
    }
  }
  for (int32_t m = t0 + w;; --m) {
    if (!budget.Take()) return std::nullopt;
    if (tests.Backward(k, m)) return tests.Event(k, m, time + (m - t0) * 60);
  }
}

tCurrentEventList tCurrentPredictor::FindAxialEvents(const tCurrentHarmonicsRecord& harmonics, int32_t start,
                                                     int32_t end) const {
  // The window is widened by a minute on each side, so it still spans time when start equals end.
  // From here t1, not start, is the time that belongs to minute d, which is why it is passed on as
  // the base.
  const int32_t t1 = start - 60, t2 = end + 60;
  const int32_t d = MinuteOf(t1, t1), e = MinuteOf(t2, t1);
  if (d >= e) return {};
  const tCurrentSums sums(*this, harmonics);
  const tAxialTests tests(sums);
  return WindowSearch(tests, d, e, tests.ForwardStart(d), t1);
}

std::optional<tCurrentEvent> tCurrentPredictor::FindNextVectorEvent(const tCurrentHarmonicsRecord& harmonics,
                                                                    int32_t time) const {
  const tCurrentSums sums(*this, harmonics);
  return ForwardSearch(tVectorTests(sums), MinuteOf(time, time), time);
}

std::optional<tCurrentEvent> tCurrentPredictor::FindPreviousVectorEvent(
    const tCurrentHarmonicsRecord& harmonics, int32_t time) const {
  const tCurrentSums sums(*this, harmonics);
  const tVectorTests tests(sums);
  tCurrentBudget budget;
  const int32_t t0 = MinuteOf(time, time);
  // The pair runs backward, p1 being the later minute. A positive change thus means the speed is
  // falling as time goes on, and the event last passed was a maximum.
  const tVector p1 = sums.Vector(t0 + 1), p2 = sums.Vector(t0);
  const double change = p2.Speed - p1.Speed;
  const double fromEbb = sums.FromEbb(p1.Bearing), fromFlood = sums.FromFlood(p1.Bearing);
  int32_t k = 0;
  // With both directions about equally far, the turn of the bearing decides: if the earlier minute
  // was no nearer to the ebb, the water is taken to come from the flood.
  if (std::fabs(fromEbb - fromFlood) <= 20) {
    if (fromEbb <= sums.FromEbb(p2.Bearing))
      k = change > 0 ? kCurrentMaxFlood : kCurrentEbbBegins;
    else
      k = change > 0 ? kCurrentMaxEbb : kCurrentFloodBegins;
  } else if (change > 0) {
    k = fromEbb < fromFlood ? kCurrentMaxEbb : kCurrentMaxFlood;
  } else {
    k = fromEbb < fromFlood ? kCurrentEbbBegins : kCurrentFloodBegins;
  }
  int32_t u = 0, w = 0;
  for (int32_t n = 0;; n -= 60) {
    if (!budget.Take()) return std::nullopt;
    if (tests.Coarse(k, t0 + n - 60, t0 + n - 61)) {
      u = n;
      break;
    }
  }
  for (int32_t q = u - 15;; q -= 15) {
    if (!budget.Take()) return std::nullopt;
    if (tests.Coarse(k, t0 + q, t0 + q - 1)) {
      w = q;
      break;
    }
  }
  for (int32_t m = t0 + w;; --m) {
    if (!budget.Take()) return std::nullopt;
    if (tests.Forward(k, m)) return tests.Event(k, m, time + (m - t0) * 60);
  }
}

tCurrentEventList tCurrentPredictor::FindVectorEvents(const tCurrentHarmonicsRecord& harmonics, int32_t start,
                                                      int32_t end) const {
  const int32_t d = MinuteOf(start, start), e = MinuteOf(end, start);
  // There is no margin as in FindAxialEvents, so a window with start equal to end gives an empty
  // list.
  if (d >= e) return {};
  const tCurrentSums sums(*this, harmonics);
  const tVectorTests tests(sums);
  // Uses WindowStart rather than ForwardStart, because a window may open on still water whose
  // bearing tells nothing.
  return WindowSearch(tests, d, e, tests.WindowStart(d), start);
}

std::optional<tCurrentEvent> tCurrentPredictor::FindNextCurrentEvent(const tCurrentHarmonicsRecord& harmonics,
                                                                     int32_t time) const {
  return harmonics.TwoComponents() ? FindNextVectorEvent(harmonics, time)
                                   : FindNextAxialEvent(harmonics, time);
}

std::optional<tCurrentEvent> tCurrentPredictor::FindPreviousCurrentEvent(
    const tCurrentHarmonicsRecord& harmonics, int32_t time) const {
  return harmonics.TwoComponents() ? FindPreviousVectorEvent(harmonics, time)
                                   : FindPreviousAxialEvent(harmonics, time);
}

tCurrentEventList tCurrentPredictor::FindCurrentEvents(const tCurrentHarmonicsRecord& harmonics,
                                                       int32_t start, int32_t end) const {
  // The two windows differ: the axial one reaches 60 s beyond both ends, the two-component one
  // does not.
  return harmonics.TwoComponents() ? FindVectorEvents(harmonics, start, end)
                                   : FindAxialEvents(harmonics, start, end);
}

tCurrentEventList tCurrentPredictor::CurrentEventsAround(const tCurrentHarmonicsRecord& harmonics,
                                                         int32_t start, int32_t end) const {
  tCurrentEventList middle = FindCurrentEvents(harmonics, start, end);
  tCurrentEventList list;
  list.reserve(middle.size() + 3);
  // A boundary search that spent its steps found nothing; an empty entry
  // would read as an event at the turn of 2000.
  if (const auto previous = FindPreviousCurrentEvent(harmonics, start)) list.push_back(*previous);
  // Joined as before, within and after the span, because classifying a sample by its events reads
  // the list as ordered by time.
  list.insert(list.end(), middle.begin(), middle.end());
  if (const auto next = FindNextCurrentEvent(harmonics, end)) list.push_back(*next);
  return list;
}
