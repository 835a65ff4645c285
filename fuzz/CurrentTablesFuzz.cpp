// A library's current tables from outside: the five tables read, a current
// station's records loaded, its current now (the chart arrow) and its day's
// information (request 97) predicted. The first 8 bytes choose the station,
// the time, the daylight-saving offset and the curve points; the rest is
// the tide data.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/String.h"
#include "search/DataSearchMessages.h"
#include "storage/flash/FileRead.h"
#include "tides/TidePrediction.h"

namespace {

int CurrentFuzzFile() {
  static const int fd = memfd_create("currents", 0);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const int fd = CurrentFuzzFile();
  if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
  // The tide data start after one byte, as a library's never start at 0.
  const uint8_t lead = 0;
  if (pwrite(fd, &lead, 1, 0) != 1) return 0;
  if (pwrite(fd, data + 8, size - 8, 1) != ssize_t(size - 8)) return 0;
  const int32_t station = data[0] % 4;
  uint32_t minutes = 0;
  std::memcpy(&minutes, data + 1, 4);
  // Any time of 2000 to 2067, on a whole minute or not.
  const int32_t time = int32_t(minutes % (68u * 365 * 1440)) * 60 + data[5] % 60;
  const int32_t offset = (data[6] & 1) ? 3600 : 0;
  const int32_t points = (data[7] & 0x80) ? 1440 : 651 + (data[7] & 0x7F);

  tFileRead stream;
  stream.OpenHandle(dup(fd));
  double speed = 0, direction = 0;
  ComputeCurrentAtTime(stream, {-1, 1, station}, time, speed, direction);
  tCurrentStationData loaded;
  if (LoadCurrentStationData(stream, 1, station, time, loaded)) {
    tRef<tCurrentInformation> information = tRef<tCurrentInformation>::New();
    if (information)
      loaded.Predictor.FillCurrentInformation(loaded.Station, loaded.Harmonics, tString("Fuzz"), time, offset,
                                              points, *information);
  }
  return 0;
}
