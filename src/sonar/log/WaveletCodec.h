#pragma once
// The wavelet codec of sonar columns, as logs of the older formats store
// their cells: a fixed-point Daubechies-4 transform on blocks of 1024
// values, its coefficients quantised by one scale and written as a run-length
// code. A coded column is an int32 scale, then code bytes: 0..127 one
// coefficient ((byte - 64) x scale), 128..255 a run of (byte & 127) + 1 zero
// coefficients. Coefficients run in transform order, block after block.
//
// Cells inside the codec are 8.8 fixed point (cell << 8). Plain functions;
// any thread.

#include <cstdint>
#include <vector>

class tSerialize;

inline constexpr int32_t kWaveletBlock = 1024;

// One level on values[0..n-1] (n even, at least 4; smaller n does nothing):
// forward puts the low band in the first half and the high band after it.
void WaveletStep(int32_t* values, int32_t n, bool forward);
// Every level of one block (n a power of two, at least 4).
void WaveletTransform(int32_t* values, int32_t n, bool forward);

// Reads exactly byteCount bytes of a coded column (none when it is not
// positive) and decodes cellCount cells into cells. Missing coefficients are
// 0; code bytes after the last coefficient are read and dropped.
void DecodeSonarColumn(tSerialize& stream, int32_t byteCount, int32_t cellCount, std::vector<uint8_t>& cells);

// Codes count 8.8 values (count a multiple of 1024) into exactly budget
// bytes, dropping the smallest coefficients into runs until the code fits.
// The scale rounds up, so every coefficient code stays below 128.
void EncodeSonarColumn(const int32_t* values, int32_t count, int32_t budget, tSerialize& stream);

// Maps inCount cell bytes onto outCount 8.8 values, repeating cells to
// stretch and skipping cells to squeeze, evenly.
void StretchCellsToFixed(int32_t inCount, const uint8_t* cells, int32_t outCount, int32_t* values);
