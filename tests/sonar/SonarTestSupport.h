#pragma once
// A fresh store, data storage and sonar object for each sonar test, the raw bytes of a
// stored record, and the trace lines the sonar wrote.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdio>

#include "TreePaths.h"
#include "device/ModelTable.h"
#include "kernel/KernelLock.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/Serialize.h"
#include "kernel/Trace.h"
#include "sonar/Sonar.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/StoreTestSupport.h"

class SonarStoreTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    Restart();
    // A unit of no listed model until the case names one, and a sonar
    // object made afresh from it.
    ResetProductForTest("");
    tSonar::ResetForTest();
    // Cases count the lines they trace.
    ClearTraceLines();
  }

  static std::vector<uint8_t> Stored(int32_t id, int32_t slot) {
    tPackedOptions options;
    if (DataStorage.ReadObject(id, slot, options) != 0) return {};
    return std::vector<uint8_t>(options.Bytes(), options.Bytes() + options.Size());
  }
  static bool IsStored(int32_t id, int32_t slot) {
    tPackedOptions options;
    return DataStorage.ReadObject(id, slot, options) == 0;
  }
  static void Store(int32_t id, int32_t slot, const std::vector<uint8_t>& bytes) {
    tPackedOptions options;
    for (uint8_t b : bytes) options.WriteUInt8(b);
    ASSERT_EQ(DataStorage.WriteObject(id, slot, options), 0);
  }
  // The English phrase table of the demo folder.
  static void UseEnglishPhrases() {
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
  }
  // Trace lines holding the fragment.
  static int TraceCount(const std::string& fragment) {
    tKernelLockScope lock;
    int n = 0;
    for (const auto& line : TraceRing.lines) n += std::string(line).find(fragment) != std::string::npos;
    return n;
  }
};

// Little-endian bytes of values, for expected streams.
inline void PutInt16(std::vector<uint8_t>& v, int32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
inline void PutInt32(std::vector<uint8_t>& v, int32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
