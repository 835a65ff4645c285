/*
 * Drives a serial port against a pseudo-terminal pair, so bytes written at one end can be read at
 * the other without hardware. The first tests cover opening, line speeds, raw transfer and
 * waiting, where a wait returns a mask of events, or 0 on timeout. The last two cover the map from
 * a zero-based port index to a device path, which is filled from code, an ini file and EMU_COM
 * variables. That map and the environment are shared by the whole process, so these tests clear
 * both at their end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PtyPair.h"
#include "platform/SerialPort.h"

TEST(SerialPort, BytesOutAndInOverAPtyPair) {
  tPtyPair pty;
  ASSERT_FALSE(pty.path.empty());
  tSerialPort port;
  ASSERT_TRUE(port.Open(pty.path.c_str()));
  EXPECT_TRUE(port.SetBaudRate(4800));
  EXPECT_TRUE(port.SetBaudRate(38400));

  EXPECT_EQ(port.Write("$GPRMC\r\n", 8), 8);
  auto out = pty.Read(8);
  EXPECT_EQ(std::string(out.begin(), out.end()), "$GPRMC\r\n");

  tWakeEvent wake;
  // Nothing waits yet: the wait times out with nothing seen.
  EXPECT_EQ(WaitSerialEvents(port, true, false, wake, 20), 0u);
  pty.Write("abc");
  EXPECT_EQ(WaitSerialEvents(port, true, false, wake, 2000) & kSerialReadable, kSerialReadable);
  // Zero-filled, so the three bytes read end up as a terminated string for the comparison.
  char in[16] = {};
  EXPECT_EQ(port.Read(in, sizeof in), 3);
  EXPECT_STREQ(in, "abc");
  // With the queue drained, Read returns 0 instead of blocking for more.
  EXPECT_EQ(port.Read(in, sizeof in), 0);
}

TEST(SerialPort, RawModeKeepsEveryByte) {
  tPtyPair pty;
  tSerialPort port;
  ASSERT_TRUE(port.Open(pty.path.c_str()));
  // Bytes a cooked terminal would translate or swallow: CR, NL, ^C, ^S, DEL, 0.
  const uint8_t bytes[] = {'\r', '\n', 0x03, 0x13, 0x7f, 0x00, 0xff};
  ASSERT_EQ(port.Write(bytes, sizeof bytes), long(sizeof bytes));
  auto out = pty.Read(sizeof bytes);
  // The size must match first, or memcmp could read past the bytes received.
  ASSERT_EQ(out.size(), sizeof bytes);
  EXPECT_EQ(std::memcmp(out.data(), bytes, sizeof bytes), 0);
}

TEST(SerialPort, RefusesWhatIsNoSerialDevice) {
  tSerialPort port;
  EXPECT_FALSE(port.Open("/nonexistent/ttyS9"));
  EXPECT_FALSE(port.Open("/dev/null"));  // not a terminal
  EXPECT_FALSE(port.Open(""));
  EXPECT_FALSE(port.IsOpen());
  tPtyPair pty;
  // The same object opens after three refusals, so a failed Open must leave nothing behind.
  ASSERT_TRUE(port.Open(pty.path.c_str()));
  EXPECT_FALSE(port.SetBaudRate(0));  // no such line speed
}

TEST(SerialPort, RatesOutsideTheTableAreCustomRates) {
  tSerialPort port;
  EXPECT_FALSE(port.SetBaudRate(250000));  // not open
  tPtyPair pty;
  ASSERT_TRUE(port.Open(pty.path.c_str()));
  // The loop-back test's rate has no termios constant of its own.
  EXPECT_TRUE(port.SetBaudRate(250000));
  EXPECT_TRUE(port.SetBaudRate(4800));
  EXPECT_FALSE(port.SetBaudRate(-9600));
  // A refused speed leaves the port open and usable.
  EXPECT_EQ(port.Write("x", 1), 1);
  auto out = pty.Read(1);
  EXPECT_EQ(std::string(out.begin(), out.end()), "x");
}

TEST(SerialPort, WakeEventIsManualReset) {
  tSerialPort closed;
  tWakeEvent wake;
  EXPECT_FALSE(wake.IsSet());
  wake.Set();
  wake.Set();
  EXPECT_TRUE(wake.IsSet());
  // No port is open here and the timeout is -1, so the event set beforehand is what ends the wait.
  EXPECT_EQ(WaitSerialEvents(closed, true, false, wake, -1), kSerialWoken);
  EXPECT_TRUE(wake.IsSet());  // stays set until reset
  wake.Reset();
  EXPECT_FALSE(wake.IsSet());
  EXPECT_EQ(WaitSerialEvents(closed, true, false, wake, 10), 0u);
}

TEST(SerialPort, HangupIsReported) {
  tPtyPair pty;
  tSerialPort port;
  ASSERT_TRUE(port.Open(pty.path.c_str()));
  close(pty.master);
  // The descriptor was closed by hand, so its old number must not be used again through the pair.
  pty.master = -1;
  tWakeEvent wake;
  EXPECT_NE(WaitSerialEvents(port, true, false, wake, 1000) & kSerialHangup, 0u);
}

TEST(SerialPort, DeviceMapFromSettingAndEnvironment) {
  setenv("EMU_COM2", "/dev/ttyUSB7", 1);
  ResetSerialDevicePathsForTest();  // the environment is read at the first use
  char path[64];
  // Indexes start at 0, so EMU_COM2 fills index 1.
  EXPECT_TRUE(GetSerialDevicePath(1, path, sizeof path));
  EXPECT_STREQ(path, "/dev/ttyUSB7");
  EXPECT_FALSE(GetSerialDevicePath(0, path, sizeof path));  // unmapped
  SetSerialDevicePath(0, "/dev/ttyS0");
  EXPECT_TRUE(GetSerialDevicePath(0, path, sizeof path));
  EXPECT_STREQ(path, "/dev/ttyS0");
  SetSerialDevicePath(0, nullptr);
  EXPECT_FALSE(GetSerialDevicePath(0, path, sizeof path));
  EXPECT_FALSE(GetSerialDevicePath(4, path, sizeof path));
  // The path needs 13 bytes with its terminator, so a buffer of 4 is refused.
  EXPECT_FALSE(GetSerialDevicePath(1, path, 4));  // does not fit
  unsetenv("EMU_COM2");
  ResetSerialDevicePathsForTest();
}

TEST(SerialPort, DeviceMapFromTheIniFile) {
  char folder[] = "/tmp/serialiniXXXXXX";
  // mkdtemp writes the real name over the X characters, so the array must be writable.
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string path = std::string(folder) + "/Unit.ini";
  FILE* out = fopen(path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  fputs("[WINDOW POSITION]\nX=10\n[SERIAL PORTS]\nCOM1=/dev/ttyUSB0\nCOM3=/dev/ttyS2\nCOM4=\n", out);
  fclose(out);
  setenv("EMU_COM3", "/dev/ttyACM1", 1);
  ResetSerialDevicePathsForTest();
  LoadSerialDevicePaths(path.c_str());
  char device[64];
  ASSERT_TRUE(GetSerialDevicePath(0, device, sizeof device));
  EXPECT_STREQ(device, "/dev/ttyUSB0");
  EXPECT_FALSE(GetSerialDevicePath(1, device, sizeof device));
  ASSERT_TRUE(GetSerialDevicePath(2, device, sizeof device));
  EXPECT_STREQ(device, "/dev/ttyACM1");                         // the environment wins
  EXPECT_FALSE(GetSerialDevicePath(3, device, sizeof device));  // empty: unmapped
  LoadSerialDevicePaths("/nonexistent/Unit.ini");               // no file: nothing changes
  EXPECT_TRUE(GetSerialDevicePath(0, device, sizeof device));
  unsetenv("EMU_COM3");
  ResetSerialDevicePathsForTest();
  // The folder must be empty before rmdir can remove it.
  std::remove(path.c_str());
  rmdir(folder);
}
