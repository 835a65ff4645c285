#pragma once
// Components of the second chart format for the core's tests: bytes (ours,
// from the writer or by hand) are written into the chart folder, listed,
// and opened in a chart cache slot; the slots are released after the test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChartFolderSupport.h"
#include "orvane/OrvaneWriter.h"

class tOrvaneComponentTest : public tChartFolderTest {
protected:
  void TearDown() override {
    for (int32_t slot : slots_) Orvane::NavChartCache::Instance().ReleaseSlot(slot);
  }

  // A slot over the bytes, with the caches of the component kind.
  int32_t Open(const std::vector<uint8_t>& bytes, int32_t kind = 0) {
    const std::string path = orvane_ + "c" + std::to_string(next_++) + ".nv2";
    Write(path, std::string(bytes.begin(), bytes.end()));
    List();
    const int32_t slot = OpenSlot(path, kind);
    slots_.push_back(slot);
    return slot;
  }
  int32_t Open(const orvane::tComponent& component, orvane::tLayout* layout = nullptr) {
    return Open(orvane::WriteComponent(component, layout));
  }

private:
  std::vector<int32_t> slots_;
  int next_ = 0;
};
