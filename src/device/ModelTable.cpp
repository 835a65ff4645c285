/*
 * Matches the product name against a constant table and answers queries from the row found. The
 * name is stored once, by whichever of SetProductName and GetProductName runs first, so a name
 * must be set before any query. RowIndex remembers the matching row, and each query then caches
 * its own column. Where no row matches, most queries keep the initial value of their cache. The
 * sonar, chart, GPS and imaging flags are filled in by GetProductBrand, so their readers call it
 * first; the feature mask and the sonar range depend on the sonar flag in turn.
 */
#include "device/ModelTable.h"

#include <errno.h>
#include <strings.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// Builds a row from the columns of the model table; feature lists the mask
// bits that the row's feature bytes set.
constexpr ModelRow Row(const char* name, int32_t brand, int32_t channels, int16_t range, uint8_t testFlag,
                       uint32_t feature, int32_t size, uint8_t sonar, uint8_t chart,
                       int32_t temperatureInputs, uint8_t gps, uint8_t imaging) {
  // The row stores the bits in the order 1, 2, 0, 3, 4, and GetProductFeatureMask reverses exactly
  // this order. For example, kBits02 gives the bytes {0, 1, 1, 0, 0}.
  auto bit = [feature](int n) -> uint8_t { return (feature >> n) & 1u; };
  // The values are positional and must follow the field order of ModelRow. The test kind 0 and the
  // data type flag 1 are the same for every row.
  return ModelRow{name,     brand,
                  channels, range,
                  testFlag, {bit(1), bit(2), bit(0), bit(3), bit(4)},
                  0,        size,
                  sonar,    chart,
                  {0, 0},   temperatureInputs,
                  1,        {0, 0, 0, 0, 0},
                  gps,      imaging};
}

constexpr uint32_t kNone = 0;
constexpr uint32_t kAll = 0x1F;     // bits 0,1,2,3,4
constexpr uint32_t kBits02 = 0x05;  // bits 0,2
constexpr uint32_t kBits34 = 0x18;  // bits 3,4
constexpr uint32_t kBits01 = 0x03;  // bits 0,1
constexpr uint32_t kBit0 = 0x01;

}  // namespace

// Longer names stand before their own prefixes: the first match wins.
const ModelRow ModelTable[kModelTableSize] = {
    //  name             brand ch  range test feature  size sonar chart temp gps imaging
    Row("KappilORSKET", 6, 0, 0, 0, kNone, 1, 0, 0, 1, 0, 0),
    Row("KappilVyd", 5, 0, 0, 0, kNone, 1, 0, 0, 1, 0, 0),
    Row("Quillonex7", 0, 5, 3000, 1, kAll, 2, 1, 1, 1, 1, 1),
    Row("Velto-7x-ZQM", 0, 5, 3000, 1, kAll, 2, 1, 0, 1, 0, 1),
    Row("Velto-7m", 0, 5, 3000, 0, kNone, 2, 0, 1, 1, 1, 0),
    Row("Velto-7-ZQM", 0, 5, 3000, 1, kAll, 2, 1, 1, 1, 1, 1),
    Row("Quillonex5", 0, 5, 3000, 1, kAll, 0, 1, 1, 1, 1, 1),
    Row("Velto-5x-ZQM", 0, 5, 3000, 1, kAll, 0, 1, 0, 1, 0, 1),
    Row("Velto-5m-HD", 0, 5, 3000, 0, kNone, 0, 0, 1, 1, 1, 0),
    Row("Velto-5-ZQM", 0, 5, 3000, 1, kAll, 0, 1, 1, 1, 1, 1),
    Row("Quillonex4", 0, 5, 3000, 1, kAll, 0, 1, 1, 1, 1, 1),
    Row("Velto-4x-ZQM", 0, 5, 3000, 1, kAll, 0, 1, 0, 1, 0, 1),
    Row("Velto-4m-HD", 0, 5, 3000, 0, kNone, 0, 0, 1, 1, 1, 0),
    Row("Velto-4-ZQM", 0, 5, 3000, 1, kAll, 0, 1, 1, 1, 1, 1),
    Row("FennikColorMS", 0, 2, 1000, 1, kBits02, 0, 1, 1, 2, 1, 0),
    Row("FennikColorS", 0, 2, 1000, 1, kBits02, 0, 1, 0, 2, 0, 0),
    Row("FennikMonoS", 0, 1, 1000, 0, kBit0, 0, 1, 0, 2, 0, 0),
    Row("MorrowColorMS", 0, 2, 300, 1, kBits34, 0, 1, 1, 2, 1, 1),
    Row("MorrowColorS", 0, 2, 300, 1, kBits34, 0, 1, 0, 2, 0, 1),
    Row("MorrowMonoS", 0, 2, 300, 1, kBits34, 0, 1, 0, 2, 0, 1),
    Row("Velto-5x-ZQD", 0, 2, 300, 1, kBits34, 0, 1, 0, 2, 0, 1),
    Row("Velto-5x", 0, 2, 1000, 1, kBits02, 0, 1, 0, 2, 0, 0),
    Row("Velto-5m", 0, 2, 1000, 0, kNone, 0, 0, 1, 2, 1, 0),
    Row("Velto-5-ZQD", 0, 2, 300, 1, kBits34, 0, 1, 1, 2, 1, 1),
    Row("Velto-5", 0, 2, 1000, 1, kBits02, 0, 1, 1, 2, 1, 0),
    Row("Tesh-5x-ZQD", 0, 2, 300, 1, kBits34, 0, 1, 0, 2, 0, 1),
    Row("Tesh-5x", 0, 1, 1000, 0, kBit0, 0, 1, 0, 2, 0, 0),
    Row("Tesh-5-ZQD", 0, 2, 300, 1, kBits34, 0, 1, 1, 2, 1, 1),
    Row("Tesh-5", 0, 2, 1000, 0, kBits02, 0, 1, 1, 2, 1, 0),
    Row("BrenvoMS", 0, 2, 1000, 1, kBits01, 0, 1, 1, 1, 1, 0),
    Row("TadrelColorMS", 0, 2, 1000, 0, kBits02, 0, 1, 1, 2, 1, 0),
    Row("TadrelColorS", 0, 2, 1000, 0, kBits02, 0, 1, 0, 2, 0, 0),
    Row("TadrelMonoMS", 0, 2, 1000, 0, kBits02, 0, 1, 1, 2, 1, 0),
    Row("TadrelMonoS", 0, 2, 1000, 0, kBits02, 0, 1, 0, 2, 0, 0),
    Row("Velto-4x-ZQD", 0, 2, 300, 0, kBits34, 0, 1, 0, 2, 0, 1),
    Row("Velto-4x", 0, 2, 1000, 0, kBits02, 0, 1, 0, 2, 0, 0),
    Row("Velto-4m", 0, 2, 1000, 0, kNone, 0, 0, 1, 2, 1, 0),
    Row("Velto-4-ZQD", 0, 2, 300, 0, kBits34, 0, 1, 1, 2, 1, 1),
    Row("Velto-4", 0, 2, 1000, 0, kBits02, 0, 1, 1, 2, 1, 0),
    Row("Tesh-4x-ZQD", 0, 2, 300, 0, kBits34, 0, 1, 0, 2, 0, 1),
    Row("Tesh-4x", 0, 2, 1000, 0, kBit0, 0, 1, 0, 2, 0, 0),
    Row("Tesh-4m", 0, 2, 1000, 0, kNone, 0, 0, 1, 2, 1, 0),
    Row("Tesh-4-ZQD", 0, 2, 300, 0, kBits34, 0, 1, 1, 2, 1, 1),
    Row("Tesh-4", 0, 2, 1000, 0, kBits02, 0, 1, 1, 2, 1, 0),
};

namespace {

constexpr size_t kProductNameSize = 256;
char ProductName[kProductNameSize];
std::once_flag ProductNameOnce;

// Stays -1 until a row is found; a failed search is not recorded here.
std::atomic<int32_t> ProductRowIndex{-1};

// One cached answer: the value and whether the lookup was made.
struct tCached {
  // The starting value is kept twice, so that ResetProductForTest can restore it after Value has
  // been overwritten.
  explicit tCached(int32_t initial) : Value(initial), Initial(initial) {}

  std::atomic<int32_t> Value;
  std::atomic<bool> Known{false};
  const int32_t Initial;

  // Stores the answer, then marks it known.
  void Publish(int32_t value) {
    // The order matters: a reader that sees Known through its acquire load is then sure to see
    // this value too.
    Value.store(value, std::memory_order_relaxed);
    Known.store(true, std::memory_order_release);
  }
};

// These starting values double as the answers for an unmatched product: it reports one sonar
// channel and two temperature inputs, for instance.
tCached Brand{0};
tCached SonarChannels{1};
tCached SonarTestKind{0};
tCached SonarTestFlag{0};
tCached SizeClass{0};
tCached TemperatureInputs{2};
tCached DataType29{1};
tCached FeatureMask{0};
tCached MaxSonarRange{0};

// These four have no Known mark of their own and rely on the one in Brand. An unmatched product
// keeps sonar, chart and GPS on and imaging off.
std::atomic<uint8_t> HasSonarFlag{1};
std::atomic<uint8_t> HasChartFlag{1};
std::atomic<uint8_t> HasGpsFlag{1};
std::atomic<uint8_t> HasImagingFlag{0};
// No table row feeds this flag; it changes only through SetProductTestFlag.
std::atomic<uint8_t> ProductTestFlag{1};

// The base name of a path without the extension of the file name; dots in
// folder names play no part.
void StoreBaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p) {
    // Both kinds of slash separate folders. A path that ends in one leaves an empty name, which
    // matches no row.
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  size_t length = std::strlen(base);
  const char* dot = std::strrchr(base, '.');
  // Only the last dot cuts, and a leading dot does not: "/opt/Velto-5x.bin" gives "Velto-5x",
  // while ".unit" stays whole.
  if (dot != nullptr && dot != base) length = static_cast<size_t>(dot - base);
  // Longer names are cut to 255 characters, which leaves room for the terminator.
  if (length >= kProductNameSize) length = kProductNameSize - 1;
  std::memcpy(ProductName, base, length);
  ProductName[length] = '\0';
}

// Two threads may search at the same time, but both find the same row, so relaxed order is enough.
// After a miss the next caller searches again.
int32_t RowIndex() {
  int32_t index = ProductRowIndex.load(std::memory_order_relaxed);
  if (index >= 0) return index;
  index = FindModelRow(GetProductName());
  if (index >= 0) ProductRowIndex.store(index, std::memory_order_relaxed);
  return index;
}

// A flag of the model row, set together with the brand.
uint8_t BrandFlag(const std::atomic<uint8_t>& flag) {
  // Called for its side effect. Its acquire load of Brand.Known also makes the flag values visible
  // to the relaxed load below.
  GetProductBrand();
  return flag.load(std::memory_order_relaxed);
}

// The column function picks the field from the row. With no row the initial value stays, but the
// answer still becomes known, so this query does not search again.
template <typename Column>
int32_t CachedQuery(tCached& cache, Column column) {
  if (!cache.Known.load(std::memory_order_acquire)) {
    int32_t index = RowIndex();
    if (index >= 0) cache.Value.store(column(ModelTable[index]), std::memory_order_relaxed);
    cache.Known.store(true, std::memory_order_release);
  }
  return cache.Value.load(std::memory_order_relaxed);
}

}  // namespace

int32_t FindModelRow(const char* name) {
  if (name == nullptr) return -1;
  size_t nameLength = std::strlen(name);
  for (int32_t i = 0; i < kModelTableSize; ++i) {
    // A name may run on past the prefix but not stop short of it. "velto-5xa" is too short for
    // "Velto-5x-ZQD" and matches "Velto-5x", which must therefore stand before "Velto-5".
    size_t prefixLength = std::strlen(ModelTable[i].NamePrefix);
    if (nameLength >= prefixLength && ::strncasecmp(name, ModelTable[i].NamePrefix, prefixLength) == 0) {
      return i;
    }
  }
  return -1;
}

void ResetProductForTest(const char* name) {
  // Uses up the once flag, so that a later SetProductName or GetProductName cannot replace the
  // name stored next.
  std::call_once(ProductNameOnce, [] {});
  // The shared buffer is rewritten without a lock, so no other thread may be querying meanwhile.
  StoreBaseName(name != nullptr ? name : "");
  ProductRowIndex.store(-1, std::memory_order_relaxed);
  for (tCached* cache : {&Brand, &SonarChannels, &SonarTestKind, &SonarTestFlag, &SizeClass,
                         &TemperatureInputs, &DataType29, &FeatureMask, &MaxSonarRange}) {
    cache->Value.store(cache->Initial, std::memory_order_relaxed);
    cache->Known.store(false, std::memory_order_release);
  }
  // Must agree with the starting values at the definitions, or an unmatched product would answer
  // differently after a reset.
  HasSonarFlag = 1;
  HasChartFlag = 1;
  HasGpsFlag = 1;
  HasImagingFlag = 0;
}

// Has an effect only if the name has been neither set nor read before; later calls are ignored. A
// null path stores an empty name.
void SetProductName(const char* executablePath) {
  std::call_once(ProductNameOnce,
                 [executablePath] { StoreBaseName(executablePath != nullptr ? executablePath : ""); });
}

// The pointer refers to static storage and stays valid. Threads that arrive during the first call
// wait until the name is complete.
const char* GetProductName() {
  // The file name the process was started as: a model-named link to the one
  // binary keeps its own name here, where /proc/self/exe would resolve it.
  std::call_once(ProductNameOnce,
                 [] { StoreBaseName(program_invocation_name != nullptr ? program_invocation_name : ""); });
  return ProductName;
}

int32_t GetProductBrand() {
  if (Brand.Known.load(std::memory_order_acquire)) return Brand.Value.load(std::memory_order_relaxed);
  int32_t index = RowIndex();
  if (index >= 0) {
    const ModelRow& row = ModelTable[index];
    // The flags and the brand are stored before Known is released below, so a thread that finds
    // the brand known also finds the flags of the same row.
    HasSonarFlag.store(row.HasSonar, std::memory_order_relaxed);
    HasChartFlag.store(row.HasChart, std::memory_order_relaxed);
    HasGpsFlag.store(row.HasGps, std::memory_order_relaxed);
    HasImagingFlag.store(row.HasImaging, std::memory_order_relaxed);
    Brand.Value.store(row.Brand, std::memory_order_relaxed);
  }
  Brand.Known.store(true, std::memory_order_release);
  return Brand.Value.load(std::memory_order_relaxed);
}

int32_t GetProductSonarChannels() {
  return CachedQuery(SonarChannels, [](const ModelRow& r) { return r.SonarChannels; });
}
int32_t GetProductSonarTestKind() {
  return CachedQuery(SonarTestKind, [](const ModelRow& r) { return r.SonarTestKind; });
}
uint8_t GetProductSonarTestFlag() {
  return static_cast<uint8_t>(
      CachedQuery(SonarTestFlag, [](const ModelRow& r) { return static_cast<int32_t>(r.SonarTestFlag); }));
}
int32_t GetProductSizeClass() {
  return CachedQuery(SizeClass, [](const ModelRow& r) { return r.SizeClass; });
}
int32_t GetProductTemperatureInputs() {
  return CachedQuery(TemperatureInputs, [](const ModelRow& r) { return r.TemperatureInputs; });
}

// Searches afresh and overwrites any cached count. A match returns 0, not the count, which is then
// read through GetProductTemperatureInputs. With a default of 3, "Tesh-5" returns 0 and caches 2,
// while an unknown name returns 3 and caches 3.
int32_t FindProductTemperatureInputs(int32_t defaultValue) {
  int32_t index = FindModelRow(GetProductName());
  if (index >= 0) {
    ProductRowIndex.store(index, std::memory_order_relaxed);
    TemperatureInputs.Publish(ModelTable[index].TemperatureInputs);
    return 0;
  }
  TemperatureInputs.Publish(defaultValue);
  return defaultValue;
}

uint8_t GetProductDataType29Flag() {
  return static_cast<uint8_t>(
      CachedQuery(DataType29, [](const ModelRow& r) { return static_cast<int32_t>(r.DataType29Available); }));
}

int32_t GetProductFeatureMask() {
  if (!FeatureMask.Known.load(std::memory_order_acquire)) {
    int32_t index = RowIndex();
    int32_t mask = 0;
    // The index needs its own check, because an unmatched product still reports sonar. Without
    // sonar or without a row the mask is 0.
    if (ProductHasSonar() != 0 && index >= 0) {
      const uint8_t* bytes = ModelTable[index].SonarFeatureBytes;
      // Undoes the byte order of Row: the bytes {0, 1, 1, 0, 0} give 4 | 1 = 5.
      if (bytes[0]) mask |= 1 << 1;
      if (bytes[1]) mask |= 1 << 2;
      if (bytes[2]) mask |= 1 << 0;
      if (bytes[3]) mask |= 1 << 3;
      if (bytes[4]) mask |= 1 << 4;
    }
    FeatureMask.Publish(mask);
  }
  return FeatureMask.Value.load(std::memory_order_relaxed);
}

bool HasProductFeature(int32_t n) {
  if (n < 0) return false;
  // The remainder keeps the shift within 0 to 31, so n = 33 asks for bit 1. Negative numbers are
  // turned away above, as they would give a negative shift.
  return ((static_cast<uint32_t>(GetProductFeatureMask()) >> (n % 32)) & 1u) != 0;
}

int16_t GetProductMaxSonarRange() {
  if (!MaxSonarRange.Known.load(std::memory_order_acquire)) {
    int32_t index = RowIndex();
    // An unmatched product gets 0 here, although its sonar flag is on.
    int32_t range = (ProductHasSonar() != 0 && index >= 0) ? ModelTable[index].MaxSonarRange : 0;
    MaxSonarRange.Publish(range);
  }
  return static_cast<int16_t>(MaxSonarRange.Value.load(std::memory_order_relaxed));
}

int32_t GetModelTableSize() { return kModelTableSize; }
uint8_t GetProductTestFlag() { return ProductTestFlag.load(std::memory_order_relaxed); }
void SetProductTestFlag(uint8_t flag) { ProductTestFlag.store(flag, std::memory_order_relaxed); }

// Reading a flag directly could return its starting value before the row has been looked up, so
// all four go through BrandFlag.
uint8_t ProductHasSonar() { return BrandFlag(HasSonarFlag); }
uint8_t ProductHasChart() { return BrandFlag(HasChartFlag); }
uint8_t ProductHasGps() { return BrandFlag(HasGpsFlag); }
uint8_t ProductHasImaging() { return BrandFlag(HasImagingFlag); }
