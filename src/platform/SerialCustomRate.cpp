// Line speeds outside the standard termios table (the loop-back test's
// 250000 baud) through the kernel's termios2 interface. Kept apart from
// SerialPort.cpp: the kernel's termios2 header and the C library's
// <termios.h> define the same names and cannot meet in one file.

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdint>

// Sets both directions of the terminal to the rate; errno on failure.
bool SetCustomSerialRate(int fd, int32_t baud, int& error) {
  if (baud <= 0) {
    error = EINVAL;
    return false;
  }
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) {
    error = errno;
    return false;
  }
  tio.c_cflag &= ~CBAUD;
  tio.c_cflag |= BOTHER;
  tio.c_cflag &= ~(CBAUD << IBSHIFT);
  tio.c_cflag |= BOTHER << IBSHIFT;
  tio.c_ispeed = static_cast<speed_t>(baud);
  tio.c_ospeed = static_cast<speed_t>(baud);
  if (ioctl(fd, TCSETS2, &tio) != 0) {
    error = errno;
    return false;
  }
  return true;
}
