// The event generator's settings records read from whatever bytes a store
// holds: each record reads what is there, keeps its defaults for the rest,
// and what it then writes reads back complete and unchanged. A sonar log
// frame header read from the same bytes writes back the bytes it read.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "events/SettingsFields.h"
#include "events/Sl2Format.h"
#include "kernel/Serialize.h"

namespace {

template <class T>
void RoundTrip(const uint8_t* data, size_t size) {
  tPackedOptions stored;
  if (!stored.SetContents(data, int32_t(size))) return;
  T record;
  tFieldReader reader(stored);
  VisitFields(reader, record);
  tPackedOptions written;
  WriteRecordFields(written, record);
  tPackedOptions again;
  if (!again.SetContents(written.Bytes(), written.Size())) __builtin_trap();
  T back;
  tFieldReader readBack(again);
  VisitFields(readBack, back);
  if (readBack.Exhausted()) __builtin_trap();
  tPackedOptions rewritten;
  WriteRecordFields(rewritten, back);
  if (rewritten.Size() != written.Size() ||
      std::memcmp(rewritten.Bytes(), written.Bytes(), size_t(written.Size())) != 0)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(tPackedOptions::kMaxSize)) return 0;
  RoundTrip<tSonarAlarmSettings>(data, size);
  RoundTrip<tSonarInstallationSettings>(data, size);
  RoundTrip<tSonarLogSettings>(data, size);
  RoundTrip<tNavigationAlarmSettings>(data, size);
  RoundTrip<tTimerSettings>(data, size);
  RoundTrip<tAlarmClockSettings>(data, size);
  RoundTrip<tTripSettings>(data, size);
  RoundTrip<tTripValues>(data, size);
  RoundTrip<tTrailRecordingSettings>(data, size);
  RoundTrip<tAlarmLatches>(data, size);
  RoundTrip<tEventGeneratorCore>(data, size);
  RoundTrip<tNetworkSettings162>(data, size);
  RoundTrip<tNetworkSettings167>(data, size);
  RoundTrip<tNetworkSettings168>(data, size);
  RoundTrip<tRouteNavigationState>(data, size);
  if (size >= size_t(kSl2FrameHeaderSize)) {
    uint8_t bytes[kSl2FrameHeaderSize];
    std::memcpy(bytes, data, sizeof bytes);
    tSl2FrameHeader header;
    header.Load(bytes);
    uint8_t back[kSl2FrameHeaderSize];
    header.Store(back);
    if (std::memcmp(bytes, back, sizeof bytes) != 0) __builtin_trap();
  }
  return 0;
}
