#pragma once
// The text forms of CAN frames the bus program reads and writes: the log
// line of candump -L ("(seconds.micro) interface IDENTIFIER#DATA") and the
// frame argument of cansend ("IDENTIFIER#DATA", eight hex digits for an
// extended identifier, data bytes in hex optionally separated by dots).

#include <cstdint>
#include <string>

struct tHubFrame {
  uint32_t Identifier = 0;  // 29 bits
  uint8_t Length = 0;
  uint8_t Data[8] = {};
};

// "(1700000000.123456) hub0 18EEFF10#0011223344556677"
std::string FormatCandumpLine(uint64_t microseconds, const std::string& interfaceName,
                              const tHubFrame& frame);

// Reads a cansend frame; surrounding blanks are ignored. False, with why,
// for anything else (a standard identifier, a remote frame, more than 8
// bytes, odd hex digits).
bool ParseCansendLine(const std::string& text, tHubFrame& frame, std::string& why);
