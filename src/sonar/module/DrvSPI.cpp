#include "sonar/module/DrvSPI.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>

#include "kernel/ComPort.h"
#include "kernel/HostFile.h"
#include "kernel/KernelLock.h"
#include "kernel/PathsConfig.h"
#include "kernel/StartupFlags.h"
#include "platform/Clock.h"

namespace {

constexpr char kDataFileName[] = "/data_sonar2.bin";

struct tTransmitBuffer {
  tRef<uint8_t> Bytes;
  int32_t Length = 0;
};

// Guarded by the kernel lock.
tTransmitBuffer& TransmitBuffer() {
  static tTransmitBuffer buffer;
  return buffer;
}

void InstallTransmitBuffer() {
  tRef<uint8_t> fresh;
  if (!fresh.Allocate(tDrvSPI::kTransmitSize)) return;
  tRef<uint8_t> old;
  {
    tKernelLockScope lock;
    old = std::move(TransmitBuffer().Bytes);
    TransmitBuffer().Bytes = std::move(fresh);
    TransmitBuffer().Length = tDrvSPI::kTransmitSize;
  }
  // The old buffer is released outside the kernel lock.
}

// Closes the data file however the replay ends.
class tDataFile {
public:
  explicit tDataFile(const char* path) : handle_(PosixOpen(path, O_RDONLY)) {}
  ~tDataFile() {
    if (handle_ >= 0) PosixClose(handle_);
  }
  tDataFile(const tDataFile&) = delete;
  tDataFile& operator=(const tDataFile&) = delete;
  bool IsOpen() const { return handle_ >= 0; }
  void Rewind() { PosixSeek(handle_, 0, kSeekStart, nullptr); }
  int32_t Read(uint8_t* into, int32_t count) {
    const int32_t n = PosixRead(handle_, into, count);
    return n > 0 ? n : 0;  // a failed read counts as the end of the file
  }

private:
  int32_t handle_;
};

}  // namespace

tRef<uint8_t> SonarLinkTransmitBuffer(int32_t* length) {
  tKernelLockScope lock;
  if (length) *length = TransmitBuffer().Length;
  return TransmitBuffer().Bytes;
}

tDrvSPI::tDrvSPI() {
  scratch_.Resize(kScratchSize);
  InstallTransmitBuffer();
}

void tDrvSPI::ReadDataFile() {
  char path[kPathsSlotSize + sizeof(kDataFileName)];
  std::snprintf(path, sizeof(path), "%s%s", GetCard0Directory(), kDataFileName);
  tDataFile file(path);
  if (!file.IsOpen()) return;
  tRangeCellArray chunk;
  if (!chunk.Resize(kChunkSize)) return;
  for (;;) {
    file.Rewind();
    int32_t count = 0;
    do {
      SleepMilliseconds(chunkInterval_);
      if (IsShuttingDown()) return;
      count = file.Read(chunk.Data, kChunkSize - std::rand() % 1000);
      // The end of the file is told as well: a count of 0.
      DataSignal.Emit(chunk, count);
    } while (count > 0);
  }
}

bool tDrvSPI::Send(const tRangeCellArray& bytes) {
  return Serial.Send(kSonarModulePort, bytes.Data, bytes.Length);
}
