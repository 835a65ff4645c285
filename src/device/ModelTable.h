#pragma once
// The emulated model, chosen by the executable's own file name: the first row
// of the model table whose name is a prefix of the product name (ignoring
// case) describes the unit.
//
// Plain functions without locks: the first call of each query looks the row
// up and caches the answer, later calls only read the cache. The first
// GetProductBrand may run on two threads at once; both write the same
// values, so the cache is kept in relaxed atomics.

#include <cstdint>

struct ModelRow {
  const char* NamePrefix;
  int32_t Brand;          // 0 the maker's main brand, 5 and 6 two sibling brands
  int32_t SonarChannels;  // 0, 1, 2 or 5
  int16_t MaxSonarRange;  // 300, 1000 or 3000; 0 without sonar
  uint8_t SonarTestFlag;
  uint8_t SonarFeatureBytes[5];  // mask bits 1, 2, 0, 3, 4 in that order
  int32_t SonarTestKind;
  int32_t SizeClass;  // 1 instrument display, 2 seven-inch, 0 otherwise
  uint8_t HasSonar;
  uint8_t HasChart;
  uint8_t Spare1[2];
  int32_t TemperatureInputs;
  uint8_t DataType29Available;
  uint8_t Spare2[5];
  uint8_t HasGps;
  uint8_t HasImaging;
};

inline constexpr int32_t kModelTableSize = 44;
extern const ModelRow ModelTable[kModelTableSize];

// The index of the first row whose prefix starts name (ignoring case), or
// -1. A name shorter than a prefix does not match it.
int32_t FindModelRow(const char* name);

// Sets the product name before the first query (the program entry, tests).
// Without it the name comes from the file name the process was started as,
// so a model-named link to the one binary selects that model.
void SetProductName(const char* executablePath);
// Tests that share a process: the product becomes name and every cached
// answer is looked up again.
void ResetProductForTest(const char* name);

const char* GetProductName();
int32_t GetProductBrand();
int32_t GetProductSonarChannels();
int32_t GetProductSonarTestKind();
uint8_t GetProductSonarTestFlag();
int32_t GetProductSizeClass();
int32_t GetProductTemperatureInputs();
int32_t FindProductTemperatureInputs(int32_t defaultValue);
uint8_t GetProductDataType29Flag();
int32_t GetProductFeatureMask();
bool HasProductFeature(int32_t n);
int16_t GetProductMaxSonarRange();
int32_t GetModelTableSize();
uint8_t GetProductTestFlag();
void SetProductTestFlag(uint8_t flag);

// The product flags that many packages read; each selects the row first.
uint8_t ProductHasSonar();
uint8_t ProductHasChart();
uint8_t ProductHasGps();
uint8_t ProductHasImaging();
