#pragma once
// Shared checksums over byte and word ranges: chart file headers, framed
// serial messages, strings.

#include <cstdint>

class tString;

// CRC-8/MAXIM (reflected 0x31, init 0, no final XOR); check value 0xA1.
uint8_t Crc8(const void* bytes, int32_t length);
// CRC-16/ARC (reflected 0x8005, init 0, no final XOR); check value 0xBB3D.
uint16_t Crc16(const void* bytes, int32_t length);
// CRC-16/XMODEM (0x1021 not reflected, init 0, no final XOR); check value
// 0x31C3. The sonar module's frames carry it.
uint16_t Crc16Xmodem(const void* bytes, int32_t length);
// Standard CRC-32 continued from previous (0 to start); the result is also
// stored little-endian in out[0..3] when out is given.
uint32_t Crc32Bytes(const void* bytes, uint8_t* out, int32_t length, uint32_t previous);

uint32_t ByteSum32(const void* bytes, int32_t length);
// Callers use the low 16 bits: the sum of all bytes modulo 65536.
uint32_t ByteSum16(const void* bytes, int32_t length);
// Sums of length / 2 16-bit words (length in bytes).
uint32_t WordSum32(const uint16_t* words, int32_t length);
uint32_t WordSum16(const uint16_t* words, int32_t length);

// NMEA 0183: the exclusive-or of the code units from first to the end of
// text, appended as "*" and two upper-case hexadecimal digits. The tests
// package's key echo calls it with first 0; outgoing sentences (which start
// with "$") are finished with first 1.
void AppendNmeaChecksum(tString& text, int32_t first = 0);
