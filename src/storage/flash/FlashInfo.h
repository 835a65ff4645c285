#pragma once
// The flash package's information records: what a client learns about one
// listed file or one storage device, and the map-folder record. Each has a
// packed stream form for the messages that carry it.

#include <cstdint>

#include "kernel/String.h"

class tSerialize;
class tByteBlock;

// One listed file. The kind travels as 16 bits and comes back into 32.
struct tFlashFileInfo {
  uint32_t FileId = 0;      // unique among the listed files
  int32_t Size = 0;         // bytes
  int16_t DeviceIndex = 0;  // position of the file's device in the device table
  int16_t FileFlags = 0;    // per-file value of the device (0 for folder devices)
  int32_t FileKind = 0;     // see FileKinds.h
  tString Name;             // the file's name on its device
  int32_t FileStamp = 0;    // per-file value of the device (0 for folder devices)
  uint8_t Busy = 0;         // 1 while the file is open for writing

  void Write(tSerialize& stream) const;
  void Read(tSerialize& stream);
};

// One storage device. For the folder devices the unit count is 0, so the
// capacity is 0 and used is minus the free bytes: capacity - used is the free
// space of the host volume either way.
struct tFlashDeviceInfo {
  int32_t DeviceKind = 0;  // 0 demo files, 1 and 2 chart folders, 3 card slot
  uint8_t Ready = 0;
  uint8_t Mounted = 0;
  int64_t Capacity = 0;  // unit size x unit count
  int64_t Used = 0;      // capacity less free bytes; may be negative
  int32_t UnitSize = 0;
  int16_t MaxFileCount = 0;
  // Device details; no device of this system fills them.
  uint8_t DetailsPresent = 0;
  int32_t DetailA = 0;
  tString DetailText;
  int16_t DetailB = 0;
  int16_t DetailC = 0;
  int32_t DetailD = 0;
  int16_t DetailE = 0;
  int16_t DetailF = 0;

  void Write(tSerialize& stream) const;
  void Read(tSerialize& stream);
};

// The chart folders of the maker's layout. The flash package holds one; no
// code of this system fills or reads it beyond its defaults.
struct tFlashMapFolders {
  static constexpr int kCount = 5;
  tString Folders[kCount] = {tString("maps\\"), tString("maps\\basemaps\\"), tString("maps\\offroad_roads\\"),
                             tString("maps\\topo\\"), tString()};

  void Write(tSerialize& stream) const;
  void Read(tSerialize& stream);
};

// Data blocks of the flash messages: int32 count n, then n bytes. Reading
// accepts n from 1 to kFlashDataBlockMax and leaves the block unchanged
// otherwise (the bytes of a refused block stay unread).
inline constexpr int32_t kFlashDataBlockMax = 20479;
void WriteFlashDataBlock(tSerialize& stream, const tByteBlock& block);
bool ReadFlashDataBlock(tSerialize& stream, tByteBlock& block);
