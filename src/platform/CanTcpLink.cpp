/*
 * Carries CAN frames as fixed-size records over a non-blocking TCP socket and works out which
 * address to connect to. Connect opens a socket and hands it to Adopt, which owns it until Close.
 * Incoming bytes collect in the reader until a record is whole; outgoing records go straight to
 * the socket, and an unsent tail waits in pending_ and goes before the next record. The address
 * functions share one setting under a lock and do not touch a link.
 */
#include "platform/CanTcpLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/IniFile.h"

void tCanRecordReader::Commit(size_t n) { end_ += n < Space() ? n : Space(); }

// With 30 bytes waiting, two calls each hand out 12 and a third returns false, leaving 6 at the
// front for the next read to complete.
bool tCanRecordReader::Take(uint8_t record[kCanRecordSize]) {
  if (Buffered() < kCanRecordSize) return false;
  std::memcpy(record, buffer_ + begin_, kCanRecordSize);
  begin_ += kCanRecordSize;
  // Keep the waiting bytes at the front, so the next read always has room.
  std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
  // end_ has to be reduced while begin_ still holds the old offset; clearing begin_ first would
  // leave end_ too large.
  end_ -= begin_;
  begin_ = 0;
  return true;
}

// Shifting fixes the byte order whatever the host's own is: 0x09F11203 is stored as 03 12 F1 09.
void PackCanRecord(uint32_t identifier, const uint8_t data[8], uint8_t record[kCanRecordSize]) {
  for (int i = 0; i < 4; ++i) record[i] = static_cast<uint8_t>(identifier >> (8 * i));
  std::memcpy(record + 4, data, 8);
}

void UnpackCanRecord(const uint8_t record[kCanRecordSize], uint32_t& identifier, uint8_t data[8]) {
  identifier = 0;
  // The cast comes before the shift because a byte of 0x80 or more, promoted to int, would not fit
  // when shifted by 24.
  for (int i = 0; i < 4; ++i) identifier |= static_cast<uint32_t>(record[i]) << (8 * i);
  std::memcpy(data, record + 4, 8);
}

tCanTcpLink::~tCanTcpLink() { Close(); }

namespace {

bool WaitWritable(int fd, int timeoutMs) {
  pollfd watch{fd, POLLOUT, 0};
  for (;;) {
    const int seen = poll(&watch, 1, timeoutMs);
    if (seen > 0) return true;
    if (seen == 0) {
      // poll does not set errno on a timeout, and Connect reports errno as the reason.
      errno = ETIMEDOUT;
      return false;
    }
    if (errno != EINTR) return false;
  }
}

}  // namespace

bool tCanTcpLink::Connect(const char* host, uint16_t port, int timeoutMs) {
  Close();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host == nullptr || getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) {
    lastError_ = EHOSTUNREACH;
    return false;
  }
  sockaddr_in address{};
  std::memcpy(&address, found->ai_addr, sizeof address);
  freeaddrinfo(found);
  address.sin_port = htons(port);

  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    lastError_ = errno;
    return false;
  }
  int result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // Writable only means the attempt has ended, perhaps in failure. SO_ERROR tells which, and its
  // value goes into errno for the common failure path below.
  if (result != 0 && errno == EINPROGRESS && WaitWritable(fd, timeoutMs)) {
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
    errno = error;
    result = error == 0 ? 0 : -1;
  }
  if (result != 0) {
    // Saved before close, which may change errno.
    lastError_ = errno;
    close(fd);
    return false;
  }
  Adopt(fd);
  return true;
}

void tCanTcpLink::Adopt(int socket) {
  Close();
  fd_ = socket;
  const int flags = fcntl(fd_, F_GETFL, 0);
  if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
  // Records are small and a bus is about latency, not throughput.
  const int on = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void tCanTcpLink::Close() {
  if (fd_ >= 0) {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
  }
  fd_ = -1;
  peerGone_ = false;
  // Half a record from the old connection would shift every record of the next one, so both
  // directions start empty.
  reader_.Clear();
  pendingOffset_ = pendingLength_ = 0;
}

// Stops without loss when the socket is full: offset and length mark what is left for the next
// call. MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE.
bool tCanTcpLink::FinishPending() {
  while (pendingLength_ > 0) {
    const ssize_t sent = send(fd_, pending_ + pendingOffset_, pendingLength_, MSG_NOSIGNAL);
    if (sent > 0) {
      pendingOffset_ += static_cast<size_t>(sent);
      pendingLength_ -= static_cast<size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS) {
      lastError_ = errno;
      peerGone_ = true;
    }
    return false;
  }
  return true;
}

tCanSend tCanTcpLink::SendRecord(const uint8_t record[kCanRecordSize]) {
  if (fd_ < 0 || peerGone_) return tCanSend::Broken;
  if (!FinishPending()) return peerGone_ ? tCanSend::Broken : tCanSend::Full;
  for (;;) {
    const ssize_t sent = send(fd_, record, kCanRecordSize, MSG_NOSIGNAL);
    if (sent == static_cast<ssize_t>(kCanRecordSize)) return tCanSend::Sent;
    if (sent > 0) {
      // The receiver must never see half a record followed by another one:
      // the rest goes out before anything else.
      pendingOffset_ = 0;
      // If 5 bytes went out, the other 7 are kept. The result is Sent because the link now holds
      // the tail; offering the record again would duplicate it.
      pendingLength_ = kCanRecordSize - static_cast<size_t>(sent);
      std::memcpy(pending_, record + sent, pendingLength_);
      return tCanSend::Sent;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)) return tCanSend::Full;
    lastError_ = errno;
    return tCanSend::Broken;
  }
}

tCanReceive tCanTcpLink::ReceiveRecord(uint8_t record[kCanRecordSize]) {
  if (fd_ < 0) return tCanReceive::Closed;
  if (pendingLength_ > 0) FinishPending();
  // Taken before peerGone_ is checked, so records that arrived before the connection was lost are
  // still delivered.
  if (reader_.Take(record)) return tCanReceive::Record;
  if (peerGone_) return tCanReceive::Closed;
  for (;;) {
    // Take has just failed, so at most 11 bytes are buffered and there is always space. A
    // zero-length read would look like the peer closing.
    const ssize_t got = recv(fd_, reader_.Tail(), reader_.Space(), 0);
    if (got > 0) {
      reader_.Commit(static_cast<size_t>(got));
      if (reader_.Take(record)) return tCanReceive::Record;
      continue;  // part of a record: the rest may already be here
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return tCanReceive::Nothing;
    // Zero bytes is an orderly close by the peer, recorded as error 0.
    lastError_ = got == 0 ? 0 : errno;
    peerGone_ = true;
    return tCanReceive::Closed;
  }
}

namespace {

std::mutex SettingLock;
std::string IniSetting;

}  // namespace

void LoadCanTcpSettings(const char* iniPath) {
  platform::tIniFile ini;
  if (iniPath == nullptr || !ini.Load(iniPath)) return;
  if (ini.Has("NMEA 2000", "TCP")) SetCanTcpSetting(ini.Get("NMEA 2000", "TCP", "").c_str());
}

void SetCanTcpSetting(const char* hostAndPort) {
  std::lock_guard<std::mutex> guard(SettingLock);
  IniSetting = hostAndPort != nullptr ? hostAndPort : "";
}

bool ParseHostAndPort(const std::string& text, std::string& host, uint16_t& port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  const std::string digits = text.substr(colon + 1);
  // Five digits at most keeps strtol in range, and the digit test refuses signs and spaces that
  // strtol would accept. host and port are written only once everything has passed.
  if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const long value = std::strtol(digits.c_str(), nullptr, 10);
  if (value < 1 || value > 65535) return false;
  host = text.substr(0, colon);
  port = static_cast<uint16_t>(value);
  return true;
}

bool GetCanTcpAddress(std::string& host, uint16_t& port, std::string& ownAddress) {
  ownAddress.clear();
  const char* variable = std::getenv("EMU_N2K_TCP");
  // A source that is set decides the result: a malformed value fails here and does not fall back
  // to the next source.
  if (variable != nullptr && variable[0] != '\0') return ParseHostAndPort(variable, host, port);
  {
    std::lock_guard<std::mutex> guard(SettingLock);
    if (!IniSetting.empty()) return ParseHostAndPort(IniSetting, host, port);
  }
  // This host's own address: its name looked up, the first IPv4 address.
  char name[50] = {};
  if (gethostname(name, sizeof name - 1) != 0) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  char dotted[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, dotted, sizeof dotted);
  freeaddrinfo(found);
  ownAddress = dotted;
  host = dotted;
  port = kCanTcpDefaultPort;
  return true;
}
