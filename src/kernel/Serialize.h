#pragma once
// The byte-stream family every packed record goes through: settings records,
// the store file, device files, chart files, sonar logs, fixed memory blocks.
//
// The base holds a buffer with a read and a write position and carries every
// primitive reader and writer; a derived stream only decides what happens when
// the buffer runs dry (Refill) or runs full (Flush). Every multi-byte value is
// little-endian; floats and doubles are their IEEE 754 patterns, little-endian.
//
// Thread ownership: a stream lives on the stack of the code that packs or
// unpacks one record and is used by one thread at a time; it has no lock.
//
// Reads never touch memory past Capacity: a read that cannot be satisfied
// leaves its target unchanged and ReadPos where it was, whatever a derived
// stream's Refill claims.

#include <cstdint>

#include "kernel/ByteBlock.h"

class tString;
struct tLatLon;
struct tMercatorPoint;
struct tMercatorRect;

// Root of the stream family: the one virtual operation is the destructor.
class tInfo {
public:
  virtual ~tInfo() = default;
};

class tSerialize : public tInfo {
public:
  tSerialize() = default;
  ~tSerialize() override;
  tSerialize(const tSerialize&) = delete;
  tSerialize& operator=(const tSerialize&) = delete;

  // Called when a read needs more bytes than the buffer holds after ReadPos.
  // True: the buffer now holds them. False: no more data; the stream may set
  // *endFlag (when given) to report that the end was reached.
  virtual bool Refill(uint8_t* endFlag) = 0;
  // Called when a write needs more room than the buffer has after WritePos.
  // True: the buffer now has room.
  virtual bool Flush() = 0;
  // Bytes a reader may still expect from the stream: the rest of the buffer
  // here; a file stream counts to the end of its file. Readers of outside
  // data test a count against it before they allocate for it.
  virtual int64_t BytesLeft() const;

  // Points the stream at caller memory; both positions 0. The stream never
  // releases that memory.
  void SetBuffer(void* data, int32_t capacity);
  // As SetBuffer, but positions are kept unless the old Capacity was 0 or less
  // (a grown copy of the same contents replacing the buffer).
  void ResetBuffer(void* data, int32_t capacity);

  // Readers: each leaves its target unchanged when the bytes are not there.
  tSerialize& ReadChar(char& value);
  tSerialize& ReadChar(int8_t& value);
  tSerialize& ReadUInt8(uint8_t& value);
  tSerialize& ReadBool(bool& value);
  tSerialize& ReadInt16(int16_t& value);
  tSerialize& ReadUInt16(uint16_t& value);
  tSerialize& ReadInt16Op(int16_t& value) { return ReadInt16(value); }
  tSerialize& ReadInt32(int32_t& value);
  tSerialize& ReadUInt32(uint32_t& value);
  tSerialize& ReadFloat(float& value);
  // The plain 4-byte copy, for 32-bit integers and floats alike.
  tSerialize& ReadInt32b(int32_t& value) { return ReadInt32(value); }
  tSerialize& ReadInt32b(float& value) { return ReadFloat(value); }
  tSerialize& ReadDouble(double& value);
  // Compact forms of the chart files; each asks for the largest size of its
  // form to be present even when the value turns out shorter.
  tSerialize& ReadCompactInt16(int16_t& value);
  tSerialize& ReadCompactUInt16(uint16_t& value);
  tSerialize& ReadCompactInt16Pair(int16_t& first, int16_t& second);
  tSerialize& ReadCompactInt32(int32_t& value);
  tSerialize& ReadCompactSInt32(int32_t& value);
  tSerialize& ReadByteBlock(tByteBlock& block);
  tSerialize& ReadString(tString& text);  // defined with tString
  // Positions: two doubles, latitude first; two int32, y first; four int32
  // y1, x1, y2, x2. A short stream leaves the fields it could not fill.
  tSerialize& ReadLatLon(tLatLon& position);
  tSerialize& ReadPoint(tMercatorPoint& point);
  tSerialize& ReadRect(tMercatorRect& rect);
  // Copies up to count bytes; returns the number copied. When the data ends,
  // *endFlag (when given) receives the end flag that Refill reported.
  int32_t ReadBytes(void* destination, int32_t count, uint8_t* endFlag = nullptr);

  // Writers. When the buffer is full and Flush cannot make room, the stream
  // starts over in its own 256-byte fallback block (earlier bytes are lost).
  tSerialize& WriteChar(char value);
  tSerialize& WriteUInt8(uint8_t value);
  tSerialize& WriteBool(bool value) { return WriteUInt8(value ? 1 : 0); }
  tSerialize& WriteInt16(int16_t value);
  tSerialize& WriteUInt16(uint16_t value);
  tSerialize& WriteInt16Op(int16_t value) { return WriteInt16(value); }
  tSerialize& WriteInt32(int32_t value);
  tSerialize& WriteUInt32(uint32_t value);
  tSerialize& WriteFloat(float value);
  tSerialize& WriteInt32b(int32_t value) { return WriteInt32(value); }
  tSerialize& WriteInt32b(float value) { return WriteFloat(value); }
  tSerialize& WriteDouble(double value);
  tSerialize& WriteByteBlock(const tByteBlock& block);
  tSerialize& WriteString(const tString& text);  // defined with tString
  tSerialize& WriteLatLon(const tLatLon& position);
  tSerialize& WritePoint(const tMercatorPoint& point);
  tSerialize& WriteRect(const tMercatorRect& rect);

  // Format version of the data, -1 when not set. The owner sets it (a chart
  // file its format version) and record readers consult it.
  int32_t Version = -1;
  // Set by streams that always leave readable bytes in the buffer (the file
  // reader supplies zeros after a read error): reads go ahead after a failed
  // Refill. Reads still stay inside Capacity.
  uint8_t RefillAlwaysSupplies = 0;
  int32_t Reserved = 0;
  int32_t ReadPos = 0;
  int32_t WritePos = 0;
  // Usable bytes in the buffer; reads and writes are both bounded by it (a
  // read does not stop at WritePos).
  int32_t Capacity = 0;
  // The current buffer; may point into memory the stream does not own.
  uint8_t* Data = nullptr;

protected:
  // Reading and writing helpers for derived streams.
  // Makes n bytes readable at ReadPos; null when they are not there. The
  // common case (the bytes are in the buffer) stays inline.
  const uint8_t* NeedBytes(int32_t n) {
    if (Data != nullptr && ReadPos >= 0 && ReadPos <= Capacity - n) {
      const uint8_t* p = Data + ReadPos;
      ReadPos += n;
      return p;
    }
    return NeedBytesSlow(n);
  }
  // Makes room for n bytes at WritePos; null only when no memory was left.
  uint8_t* NeedRoom(int32_t n);

private:
  const uint8_t* NeedBytesSlow(int32_t n);
  bool StartOverInOwnBlock();

  uint8_t* ownBlock_ = nullptr;  // the 256-byte fallback block, arena memory
};

// A fixed memory block read in place; never owns the memory.
class tReadStream : public tSerialize {
public:
  tReadStream() = default;
  tReadStream(const void* data, int32_t length);
  bool Refill(uint8_t* endFlag) override;
  bool Flush() override;
};

// A stream that packs one record at a time into its own 4096-byte buffer; the
// owner takes out what was written (Data, WritePos bytes) before 4096 bytes
// are exceeded, since each overflow starts a fresh buffer at position 0.
class tWriteStream : public tSerialize {
public:
  static constexpr int32_t kBufferSize = 4096;
  tWriteStream() = default;
  ~tWriteStream() override;
  bool Refill(uint8_t* endFlag) override;
  bool Flush() override;

private:
  uint8_t* buffer_ = nullptr;
};

// The stream that carries one data-storage settings record: its own buffer
// grows to 256 bytes on the first write and to 4096 after that, then refuses;
// a read past the end sets ReadPastEnd, which record readers treat like a
// record shorter than their layout.
class tPackedOptions : public tSerialize {
public:
  static constexpr int32_t kFirstSize = 256;
  static constexpr int32_t kMaxSize = 4096;
  tPackedOptions() = default;
  ~tPackedOptions() override;
  bool Refill(uint8_t* endFlag) override;
  bool Flush() override;

  // The record's bytes as written so far.
  const uint8_t* Bytes() const { return Data; }
  int32_t Size() const { return WritePos; }

  // Data storage's read of a slot: the stream's own buffer holds a copy of
  // the bytes, Capacity and WritePos their count, ReadPos 0. False (and the
  // stream emptied) when the count is outside 0..4096 or memory ran out.
  bool SetContents(const void* bytes, int32_t count);
  // Failure of a read: nothing can be read from the stream any more.
  void Empty();

  uint8_t ReadPastEnd = 0;

private:
  bool Grow(int32_t newSize);
  uint8_t* buffer_ = nullptr;
};
