#pragma once
// The write stream that creates (or appends to) a file of a storage device.
// Bytes collect in a buffer of one write block (8192 bytes on the folder
// devices) plus 8, and go to the device a whole block at a time; Close
// writes the last partial block and hands the exact final size to the
// device, which cuts the file to it.
//
// State: 0 open, 1 closed or never opened, 2 a block write was rejected
// (the stream is closed and further writes go nowhere). A stream whose last
// block or close was rejected stays in state 2 after Close, so its owner can
// tell a saved file from a lost one.
//
// Thread ownership: one thread uses a stream; its device calls take the
// flash device lock.

#include <cstdint>

#include "kernel/Ref.h"
#include "kernel/Serialize.h"

class tDevice;
class tString;

class tFileWrite : public tSerialize {
public:
  static constexpr int32_t kStateOpen = 0;
  static constexpr int32_t kStateClosed = 1;
  static constexpr int32_t kStateFailed = 2;
  // A value is at most this wide, so a write that starts within the block
  // always fits.
  static constexpr int32_t kOverhang = 8;
  static constexpr int32_t kScratchSize = 50;

  tFileWrite();
  ~tFileWrite() override;

  bool Refill(uint8_t* endFlag) override;
  bool Flush() override;

  // Creates the file through the flash package; the device results (0 done).
  int32_t Open(int32_t deviceIndex, const tString& name, int32_t stamp, int32_t flags, int32_t kind,
               int32_t size, int32_t* fileIndex);
  // Reopens an existing file and positions at its end.
  bool OpenForAppend(int32_t fileId);
  // An existing file of that name is replaced (or continued with append):
  // it keeps its content and its id until this stream closes successfully.
  bool OpenByName(int32_t deviceIndex, const tString& name, int32_t stamp, int32_t flags, int32_t kind,
                  bool append);
  bool Reopen();
  // Writes what is buffered and closes; answers the final state (1 saved,
  // 2 a block or the close was rejected).
  int32_t Close();

  int32_t State = kStateClosed;
  tRef<uint8_t> Buffer;  // write block size + 8 bytes
  int32_t FileOffset = 0;
  int32_t FileId = -1;
  int32_t FileIndex = -1;
  tRef<tDevice> Device;
  int32_t WriteBlockSize = 0;

private:
  bool DeviceHoldsFile();
  // Later writes go to a scratch buffer and are dropped.
  void WriteOnIntoScratch();
  tRef<uint8_t> scratch_;
  // The file of the same name that this stream replaces when it closes.
  int32_t replacedFileId_ = -1;
};

// A new stream (count below 2) or an array of count streams into handle;
// what the handle held is released.
bool AllocateFileWrite(tRef<tFileWrite>& handle, int32_t count);
