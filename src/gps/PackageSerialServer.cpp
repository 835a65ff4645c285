#include "gps/PackageSerialServer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/ComPort.h"

void tPackageSerialServer::SendToReceiver(const char* text) {
  uint8_t checksum = 0;
  for (const char* p = text + (text[0] == '$' ? 1 : 0); *p != '\0'; ++p) checksum ^= static_cast<uint8_t>(*p);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", checksum);
  const std::string sentence = std::string(text) + tail;
  Serial.Send(kReceiverPort, sentence.data(), static_cast<int32_t>(sentence.size()));
}

void tPackageSerialServer::SetReceiverBaud(int32_t baud) { Serial.SetBaudRate(kReceiverPort, baud, true); }

tSerialServer& GetSerialServer() {
  static tSerialServer* server = new tSerialServer;  // lives for the whole run
  return *server;
}
