#pragma once
// The read stream over a file of a storage device (through the block cache)
// or over an open host file. Every record reader works on it unchanged; it
// only decides how the buffer is refilled. Reading past the end, or after a
// device read failed, yields zero bytes.
//
// Thread ownership: one thread uses a stream; its device calls take the
// flash device lock.

#include <cstdint>

#include "kernel/Ref.h"
#include "kernel/Serialize.h"

class tDevice;
class tString;

class tFileRead : public tSerialize {
public:
  // Bytes of the zero buffer handed out past the end or after a failure.
  static constexpr int32_t kZeroBufferSize = 50;
  static constexpr int32_t kHostBufferSize = 1024;

  tFileRead();
  ~tFileRead() override;

  bool Refill(uint8_t* endFlag) override;
  bool Flush() override { return false; }
  // The rest of the file from the read position.
  int64_t BytesLeft() const override;

  // Opens a listed file by its flash file id; nothing is read yet.
  bool Open(int32_t fileId, bool useCache);
  // The first file of the device whose path equals name, ignoring case; a
  // plain name also matches the last part of a path.
  bool OpenByName(int32_t deviceIndex, const tString& name, bool useCache);
  static bool FindFileIdByName(int32_t deviceIndex, const tString& name, int32_t* fileId);
  // Reads an open host file directly; the stream closes it.
  void OpenHandle(int32_t hostHandle);
  // Moves the read position to an absolute file offset.
  void Seek(int32_t offset);
  bool AtEnd();
  // The host close's result, or -1.
  int32_t Close();
  // The kind of the file's device, -1 without one.
  int32_t GetDeviceKind();
  // The number of the open file's device (1: the built-in chart folder), -1
  // without one (a host handle has none).
  int32_t GetDeviceNumber();
  // True when no file is open and the buffer cannot serve the position, or
  // the read position lies 512 bytes or more past the file's size.
  bool CheckError();
  // The file offset of the next byte to read.
  int64_t GetPosition() const { return static_cast<int64_t>(BufferOffset) + ReadPos; }

  tRef<uint8_t> StreamBuffer;  // what Data points into
  int32_t BufferOffset = 0;    // file offset of the buffer's first byte
  int32_t FileSize = 0;
  int32_t FileId = -1;
  int32_t FileIndex = -1;
  uint8_t UseCache = 0;
  int32_t HostHandle = -1;
  tRef<tDevice> Device;

private:
  bool DeviceHoldsFile();
  tRef<uint8_t> hostBuffer_;  // the 1024-byte array of a host handle's reads
  // A zero buffer after keepCount bytes copied from keep.
  void SupplyZeros(const uint8_t* keep = nullptr, int32_t keepCount = 0);
};

// A new stream (count below 2) or an array of count streams into handle;
// what the handle held is released.
bool AllocateFileRead(tRef<tFileRead>& handle, int32_t count);
