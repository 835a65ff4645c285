/*
 * Drives a host terminal device as a raw byte port, waits on it together with an eventfd, and
 * keeps a table of device paths for four COM ports. Open leaves a descriptor in fd_ that the rate,
 * read, write and queue calls work on. Since that descriptor is non-blocking, a port thread sleeps
 * in WaitSerialEvents and then moves bytes with Read and Write. The path table is one static
 * object behind its own mutex, filled from the environment before a path is set or looked up.
 */
#include "platform/SerialPort.h"

#include "platform/IniFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct tSpeed {
  int32_t baud;
  speed_t code;
};

constexpr tSpeed kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},         {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},         {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},       {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},   {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

// A read or write on the port, made again while a signal interrupts it: the
// byte count, 0 when the port would block, -1 on an error (its errno kept in
// lastError).
template <class tCall>
long TransferBytes(tCall call, int& lastError) {
  for (;;) {
    const ssize_t n = call();
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    lastError = errno;
    return -1;
  }
}

// Matches exactly, never to the nearest rate: 31250 finds nothing and SetBaudRate then takes the
// custom route. On false, code is left unset.
bool FindSpeed(int32_t baud, speed_t& code) {
  for (const tSpeed& s : kSpeeds) {
    if (s.baud == baud) {
      code = s.code;
      return true;
    }
  }
  return false;
}

}  // namespace

// SerialCustomRate.cpp: rates outside the table through termios2.
bool SetCustomSerialRate(int fd, int32_t baud, int& error);

tSerialPort::~tSerialPort() { Close(); }

bool tSerialPort::Open(const char* path) {
  // Closing first keeps a second Open from leaking the old descriptor; it also means that a failed
  // Open leaves the port closed, even if it was open before.
  Close();
  lastError_ = 0;
  if (path == nullptr || path[0] == '\0') {
    lastError_ = ENOENT;
    return false;
  }
  // O_NOCTTY keeps the device from becoming the process's controlling terminal, and O_NONBLOCK
  // also keeps the open itself from waiting for a carrier.
  int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    lastError_ = errno;
    return false;
  }
  termios tio{};
  if (!isatty(fd) || tcgetattr(fd, &tio) != 0) {
    lastError_ = ENOTTY;
    ::close(fd);
    return false;
  }
  // The port is ours alone while it is open, as the unit's UART is.
  if (ioctl(fd, TIOCEXCL) != 0) {
    // errno is saved before close, which may overwrite it.
    lastError_ = errno;
    ::close(fd);
    return false;
  }
  cfmakeraw(&tio);
  // CSIZE is a field of several bits, so it must be cleared before CS8 is put in.
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &tio) != 0) {
    lastError_ = errno;
    ::close(fd);
    return false;
  }
  // Stored only after every step has succeeded, so IsOpen never reports a half-configured port.
  fd_ = fd;
  return true;
}

void tSerialPort::Close() {
  if (fd_ >= 0) {
    // Exclusive mode belongs to the terminal, not to this descriptor; left on, it would go on
    // refusing opens while another descriptor keeps the terminal alive.
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
  }
}

bool tSerialPort::SetBaudRate(int32_t baud) {
  speed_t code;
  if (fd_ < 0) return false;
  if (!FindSpeed(baud, code)) return SetCustomSerialRate(fd_, baud, lastError_);
  // The current settings are read back so that only the speed changes and the raw mode set by Open
  // stays. The chain stops at the first call that fails, so errno is that call's.
  termios tio{};
  if (tcgetattr(fd_, &tio) != 0 || cfsetspeed(&tio, code) != 0 || tcsetattr(fd_, TCSANOW, &tio) != 0) {
    lastError_ = errno;
    return false;
  }
  return true;
}

long tSerialPort::Write(const void* data, size_t length) {
  if (fd_ < 0) return -1;
  if (length == 0) return 0;
  return TransferBytes([&] { return ::write(fd_, data, length); }, lastError_);
}

long tSerialPort::Read(void* data, size_t capacity) {
  if (fd_ < 0) return -1;
  // A terminal in raw mode with VMIN 0 reads 0 bytes both when nothing waits
  // and after a hang-up; the caller tells them apart by poll().
  return TransferBytes([&] { return ::read(fd_, data, capacity); }, lastError_);
}

long tSerialPort::OutputQueued() const {
  int queued = 0;
  // A closed port answers 0 too, so 0 alone does not prove that the bytes went out.
  if (fd_ < 0 || ioctl(fd_, TIOCOUTQ, &queued) != 0) return 0;
  return queued;
}

tWakeEvent::tWakeEvent() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

tWakeEvent::~tWakeEvent() {
  if (fd_ >= 0) ::close(fd_);
}

void tWakeEvent::Set() {
  uint64_t one = 1;
  // A full counter already reads as set, so a failed write loses nothing.
  ssize_t n = ::write(fd_, &one, sizeof one);
  (void)n;
}

// One read takes the whole counter, so a single Reset undoes several Sets: after three of them it
// reads 3 and leaves 0. On an unset event the non-blocking read fails at once and changes nothing.
void tWakeEvent::Reset() {
  uint64_t value;
  ssize_t n = ::read(fd_, &value, sizeof value);
  (void)n;
}

bool tWakeEvent::IsSet() const {
  // A zero time-out only looks; the counter is not consumed and the event stays set.
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

unsigned WaitSerialEvents(const tSerialPort& port, bool watchInput, bool watchOutput, const tWakeEvent& wake,
                          int timeoutMs) {
  pollfd fds[2];
  nfds_t count = 0;
  fds[count++] = pollfd{wake.Handle(), POLLIN, 0};
  // poll reports a hang-up even when no events are asked for, so an unwatched port must stay out
  // of the array or a dead device would end every wait at once.
  if (port.IsOpen() && (watchInput || watchOutput)) {
    short events = 0;
    if (watchInput) events |= POLLIN;
    if (watchOutput) events |= POLLOUT;
    fds[count++] = pollfd{port.Handle(), events, 0};
  }
  int rc;
  do {
    rc = ::poll(fds, count, timeoutMs);
  } while (rc < 0 && errno == EINTR);
  if (rc <= 0) return 0;
  unsigned seen = 0;
  if (fds[0].revents & POLLIN) seen |= kSerialWoken;
  if (count > 1) {
    // Hang-up is tested first because it suppresses the readable bit: POLLIN, POLLHUP and POLLOUT
    // together give 4 + 2 = 6, without kSerialReadable.
    if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) seen |= kSerialHangup;
    if ((fds[1].revents & POLLIN) && !(seen & kSerialHangup)) seen |= kSerialReadable;
    if (fds[1].revents & POLLOUT) seen |= kSerialWritable;
  }
  return seen;
}

namespace {

struct tDeviceMap {
  std::mutex lock;
  bool loaded = false;
  std::string paths[4];
};

tDeviceMap& DeviceMap() {
  static tDeviceMap map;
  return map;
}

// The caller holds map.lock. The environment is read once, until a reset clears loaded.
void LoadFromEnvironment(tDeviceMap& map) {
  if (map.loaded) return;
  map.loaded = true;
  char name[] = "EMU_COM1";
  for (int i = 0; i < 4; ++i) {
    // Position 7 is the digit: i = 2 gives EMU_COM3.
    name[7] = static_cast<char>('1' + i);
    const char* value = std::getenv(name);
    if (value != nullptr) map.paths[i] = value;
  }
}

}  // namespace

void LoadSerialDevicePaths(const char* iniPath) {
  platform::tIniFile ini;
  if (iniPath == nullptr || !ini.Load(iniPath)) return;
  tDeviceMap& map = DeviceMap();
  std::lock_guard<std::mutex> guard(map.lock);
  LoadFromEnvironment(map);
  char key[] = "COM1";
  char variable[] = "EMU_COM1";
  for (int i = 0; i < 4; ++i) {
    key[3] = static_cast<char>('1' + i);
    variable[7] = key[3];
    // Presence alone counts: a variable set to an empty text also skips the key in the file.
    if (std::getenv(variable) != nullptr) continue;  // the environment wins
    if (ini.Has("SERIAL PORTS", key)) map.paths[i] = ini.Get("SERIAL PORTS", key, "");
  }
}

void SetSerialDevicePath(int index, const char* path) {
  if (index < 0 || index > 3) return;
  tDeviceMap& map = DeviceMap();
  std::lock_guard<std::mutex> guard(map.lock);
  // Loading the environment first keeps its one-time load from overwriting, at a later call, the
  // path set here.
  LoadFromEnvironment(map);
  map.paths[index] = path != nullptr ? path : "";
}

void ResetSerialDevicePathsForTest() {
  tDeviceMap& map = DeviceMap();
  std::lock_guard<std::mutex> guard(map.lock);
  map.loaded = false;
  for (std::string& path : map.paths) path.clear();
}

bool GetSerialDevicePath(int index, char* out, size_t size) {
  if (index < 0 || index > 3 || out == nullptr || size == 0) return false;
  tDeviceMap& map = DeviceMap();
  std::lock_guard<std::mutex> guard(map.lock);
  LoadFromEnvironment(map);
  const std::string& path = map.paths[index];
  // The terminator needs room as well: a path of 10 characters fits a size of 11 but not 10. On
  // false, out is untouched.
  if (path.empty() || path.size() >= size) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}
