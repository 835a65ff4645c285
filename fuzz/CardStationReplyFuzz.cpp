// The tide and current reply builders of card chart stations over arbitrary
// days: any curve length (none included), equal and out-of-day times, and
// more events than a reply holds. A reply stays within its records, its
// events in time order and its marks among the known values.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "database/OrvaneTideInfo.h"
#include "search/DataSearchMessages.h"

namespace {

// Builds one tide day and one current day from the same curve values and event times, has each
// reply builder fill a record from its day, and traps when a record breaks a rule. A cursor
// supplies the values in a fixed order, header fields first, then three bytes per curve point and
// three per event, so reordering the reads changes what a stored input means. An input that runs
// out gives zeros instead of being rejected.
struct tReader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  template <class T>
  T Take() {
    T value{};
    if (at + sizeof(T) <= size) std::memcpy(&value, data + at, sizeof(T));
    // Advances even when the read failed, which leaves the cursor past the end, so a later,
    // smaller read can't pick up a leftover byte.
    at += sizeof(T);
    return value;
  }
};

template <class tEvent>
void CheckSorted(const tEvent* events, int32_t count) {
  // Equal neighbouring times pass; with a count of 0 or 1 nothing is compared.
  for (int32_t i = 1; i < count; ++i)
    if (events[i - 1].Time > events[i].Time) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  tReader in{data, size};
  const uint8_t flags = in.Take<uint8_t>();
  const int32_t wanted = in.Take<int16_t>();
  const int32_t request = in.Take<int32_t>();
  const int32_t points = in.Take<uint16_t>() % 1600;
  const int32_t events = in.Take<uint8_t>() % 16;
  auto minutes = [&] { return int32_t(in.Take<int16_t>()); };

  tOrvaneTideDay tide;
  tOrvaneCurrentDay current;
  tide.CurveRead = current.CurveRead = (flags & 1) != 0;
  for (int32_t i = 0; i < points; ++i) {
    // Eighths of a signed byte: -128 gives -16.0 and 127 gives 15.875.
    const double value = double(in.Take<int8_t>()) / 8.0;
    const int32_t m = minutes();
    tide.Curve.push_back({value, m});
    current.Curve.push_back({value, double(i % 360), m});
  }
  for (int32_t i = 0; i < events; ++i) {
    const int32_t m = minutes();
    // Values 1 and 2 both land in Highs but split into Ebbs and Slacks, so either day holds the
    // same total of events.
    const uint8_t list = in.Take<uint8_t>() % 3;
    (list == 0 ? tide.Lows : tide.Highs).push_back({1.0, m});
    (list == 0 ? current.Floods : list == 1 ? current.Ebbs : current.Slacks).push_back({1.0, 90.0, m});
  }

  auto tideReply = std::make_unique<tTideInformation>();
  FillOrvaneTideReply(tide, request, wanted, *tideReply);
  // A negative request counts as zero points.
  const int32_t limit = std::clamp(wanted, 0, kOrvaneReplyPointLimit);
  if (tideReply->PointCount < 0 || tideReply->PointCount > limit) __builtin_trap();
  if (!tide.CurveRead && tideReply->PointCount != 0) __builtin_trap();
  if (tide.CurveRead && points > 0 && tideReply->PointCount != limit) __builtin_trap();
  for (int32_t i = 0; i < tideReply->PointCount; ++i) {
    const int32_t k = tideReply->Points[i].Kind;
    if ((i == 0 && k != 0) || (i > 0 && k != 5 && k != 6)) __builtin_trap();
  }
  if (tideReply->EventCount != kTideEvents) __builtin_trap();
  // The tide reply's count is fixed whatever the day holds, so only the records backed by supplied
  // events are compared.
  CheckSorted(tideReply->Events, std::min<int32_t>(events, kTideEvents));

  auto currentReply = std::make_unique<tCurrentInformation>();
  FillOrvaneCurrentReply(current, request, wanted, *currentReply);
  if (currentReply->PointCount < 0 || currentReply->PointCount > limit) __builtin_trap();
  if (currentReply->EventCount != std::min<int32_t>(events, kCurrentEvents)) __builtin_trap();
  CheckSorted(currentReply->Events, currentReply->EventCount);
  for (int32_t i = 0; i < currentReply->PointCount; ++i)
    if (currentReply->Points[i].Kind < 0 || currentReply->Points[i].Kind > 3) __builtin_trap();
  for (int32_t i = 0; i < currentReply->EventCount; ++i)
    if (currentReply->Events[i].Kind < 3 || currentReply->Events[i].Kind > 7) __builtin_trap();
  return 0;
}
