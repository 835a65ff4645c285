/*
 * Exchanges classic CAN frames with a host interface through a non-blocking raw socket,
 * translating between tSocketCanFrame and the kernel's can_frame. Open binds the socket and asks
 * for two kinds of error frame. Read takes these in, so busOff_ follows the controller only while
 * the owner keeps reading.
 */
#include "platform/SocketCan.h"

#include <linux/can.h>
#include <linux/can/error.h>
#include <linux/can/raw.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

tSocketCan::~tSocketCan() { Close(); }

bool tSocketCan::Open(const char* interfaceName) {
  Close();
  // IFNAMSIZ counts the terminator, so a name of exactly that length is already too long.
  if (interfaceName == nullptr || interfaceName[0] == '\0' || std::strlen(interfaceName) >= IFNAMSIZ) {
    lastError_ = ENODEV;
    return false;
  }
  const int fd = socket(PF_CAN, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, CAN_RAW);
  if (fd < 0) {
    lastError_ = errno;
    return false;
  }
  const unsigned index = if_nametoindex(interfaceName);
  // The controller's state changes arrive as error frames.
  const can_err_mask_t errors = CAN_ERR_BUSOFF | CAN_ERR_RESTARTED;
  setsockopt(fd, SOL_CAN_RAW, CAN_RAW_ERR_FILTER, &errors, sizeof errors);
  sockaddr_can address{};
  address.can_family = AF_CAN;
  address.can_ifindex = static_cast<int>(index);
  // Index 0 means no such interface and must not reach bind, where it would stand for all CAN
  // interfaces.
  if (index == 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    lastError_ = index == 0 ? ENODEV : errno;
    close(fd);
    return false;
  }
  fd_ = fd;
  busOff_ = false;
  return true;
}

void tSocketCan::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

tSocketCanResult tSocketCan::Write(const tSocketCanFrame& frame) {
  if (fd_ < 0) return tSocketCanResult::Failed;
  can_frame out{};
  // The kernel keeps flags in the upper bits of can_id, so the mask stops stray identifier bits
  // from acting as flags. Extended 0x18EEFF01 goes out as 0x98EEFF01.
  out.can_id =
      frame.Extended ? (frame.Identifier & CAN_EFF_MASK) | CAN_EFF_FLAG : frame.Identifier & CAN_SFF_MASK;
  out.can_dlc = frame.Length > 8 ? 8 : frame.Length;
  std::memcpy(out.data, frame.Data, 8);
  for (;;) {
    const ssize_t sent = write(fd_, &out, sizeof out);
    if (sent == static_cast<ssize_t>(sizeof out)) return tSocketCanResult::Done;
    if (sent < 0 && errno == EINTR) continue;
    // ENOBUFS is how a full interface queue shows itself, even on a non-blocking socket; the frame
    // was not sent and may be tried again.
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS))
      return tSocketCanResult::Nothing;
    // A short write sets no errno, so EIO stands in for it.
    lastError_ = sent < 0 ? errno : EIO;
    return tSocketCanResult::Failed;
  }
}

tSocketCanResult tSocketCan::Read(tSocketCanFrame& frame) {
  if (fd_ < 0) return tSocketCanResult::Failed;
  for (;;) {
    can_frame in{};
    const ssize_t got = read(fd_, &in, sizeof in);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return tSocketCanResult::Nothing;
    if (got != static_cast<ssize_t>(sizeof in)) {
      lastError_ = got < 0 ? errno : EIO;
      return tSocketCanResult::Failed;
    }
    // An error frame does not end the call: the loop reads on until a data frame, an empty queue
    // or a failure.
    if (in.can_id & CAN_ERR_FLAG) {
      if (in.can_id & CAN_ERR_BUSOFF) busOff_ = true;
      if (in.can_id & CAN_ERR_RESTARTED) busOff_ = false;
      continue;
    }
    busOff_ = false;  // a frame came in: the controller takes part again
    frame.Extended = (in.can_id & CAN_EFF_FLAG) != 0;
    frame.Identifier = in.can_id & (frame.Extended ? CAN_EFF_MASK : CAN_SFF_MASK);
    frame.Length = in.can_dlc > 8 ? 8 : in.can_dlc;
    std::memcpy(frame.Data, in.data, 8);
    return tSocketCanResult::Done;
  }
}

const char* GetSocketCanInterface() {
  // The text belongs to the environment: the caller must not free it, and a later change of the
  // variable may invalidate it.
  const char* name = std::getenv("EMU_N2K_SOCKETCAN");
  return name != nullptr && name[0] != '\0' ? name : nullptr;
}
