#pragma once
// CAN frames over a TCP stream: each frame is one 12-byte record (the 32-bit
// identifier, least significant byte first, then eight data bytes). The
// stream has no framing of its own, so the reader reassembles records that
// arrive split across reads or several to a read, and the writer finishes a
// record it began before it starts another.
//
// Also where the bus program is: EMU_N2K_TCP=host:port, else the key TCP of
// the section [NMEA 2000] of the program's ".ini", else this host's own
// address (its name looked up) on port 8084.
//
// A link belongs to one thread at a time; the address settings may be read
// from any thread.

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr size_t kCanRecordSize = 12;
inline constexpr uint16_t kCanTcpDefaultPort = 8084;

// Reassembles a byte stream into whole records. Bytes are written into the
// free space at the tail (Space, Tail, Commit) and whole records taken from
// the head.
class tCanRecordReader {
public:
  // Room for one more read after the records already waiting.
  static constexpr size_t kCapacity = kCanRecordSize * 16;

  size_t Space() const { return kCapacity - end_; }
  uint8_t* Tail() { return buffer_ + end_; }
  // n bytes were written at Tail (n is held to Space).
  void Commit(size_t n);
  // Copies the next whole record; false when none is complete yet.
  bool Take(uint8_t record[kCanRecordSize]);
  size_t Buffered() const { return end_ - begin_; }
  void Clear() { begin_ = end_ = 0; }

private:
  uint8_t buffer_[kCapacity] = {};
  size_t begin_ = 0;
  size_t end_ = 0;
};

enum class tCanSend {
  Sent,    // the record went out whole, or its tail is kept and goes out first next time
  Full,    // the socket took nothing (it is full): the record was not sent
  Broken,  // the connection is gone
};

enum class tCanReceive {
  Record,   // a whole record was copied out
  Nothing,  // no whole record is waiting
  Closed,   // the peer has gone (or the link was never open)
};

class tCanTcpLink {
public:
  tCanTcpLink() = default;
  ~tCanTcpLink();
  tCanTcpLink(const tCanTcpLink&) = delete;
  tCanTcpLink& operator=(const tCanTcpLink&) = delete;

  // Connects to host (an IPv4 address or a name) and port, waiting at most
  // timeoutMs; the socket is non-blocking afterwards. False (LastError set)
  // when no connection was made.
  bool Connect(const char* host, uint16_t port, int timeoutMs);
  // Takes over a connected socket (the bus program's clients, tests).
  void Adopt(int socket);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Handle() const { return fd_; }
  int LastError() const { return lastError_; }

  tCanSend SendRecord(const uint8_t record[kCanRecordSize]);
  tCanReceive ReceiveRecord(uint8_t record[kCanRecordSize]);
  // Sends what is left of a record that went out in part; true when nothing
  // is left.
  bool FinishPending();
  bool HasPending() const { return pendingLength_ > 0; }

private:
  int fd_ = -1;
  int lastError_ = 0;
  bool peerGone_ = false;
  tCanRecordReader reader_;
  uint8_t pending_[kCanRecordSize] = {};
  size_t pendingOffset_ = 0;
  size_t pendingLength_ = 0;
};

// Packs and unpacks the 12-byte record.
void PackCanRecord(uint32_t identifier, const uint8_t data[8], uint8_t record[kCanRecordSize]);
void UnpackCanRecord(const uint8_t record[kCanRecordSize], uint32_t& identifier, uint8_t data[8]);

// Reads the section [NMEA 2000] of the program's ".ini" (key TCP=host:port).
void LoadCanTcpSettings(const char* iniPath);
// Sets the address the ".ini" would give (tests); null or empty forgets it.
void SetCanTcpSetting(const char* hostAndPort);
// Splits "host:port" (the port 1..65535); false when it is malformed.
bool ParseHostAndPort(const std::string& text, std::string& host, uint16_t& port);
// Where the bus program is. ownAddress receives this host's own address in
// dotted form when it was looked up (empty otherwise). False when the
// setting is malformed or this host's name has no IPv4 address.
bool GetCanTcpAddress(std::string& host, uint16_t& port, std::string& ownAddress);
