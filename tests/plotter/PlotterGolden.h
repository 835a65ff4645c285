#pragma once
// Golden pictures of the plotter's tests, under tests/plotter/golden: a
// drawn canvas compared pixel for pixel with a checked-in PNG. To draw one
// again after a deliberate change of the drawing (never to make a failing
// test pass), run the test with FW_UPDATE_GOLDEN=1 and look at the picture
// before keeping it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "graphics/GoldenImage.h"

namespace plotter_golden {

inline void ExpectMatchesGolden(const tTestCanvas& canvas, const std::string& name) {
  const std::vector<uint8_t> drawn = golden::ToRgb(canvas, canvas.Width(), canvas.Height());
  const std::string path = FwSourceDir() + "/tests/plotter/golden/" + name + ".png";
  const char* update = std::getenv("FW_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(golden::WritePng(path, drawn, canvas.Width(), canvas.Height())) << path;
    GTEST_SKIP() << "wrote " << path;
  }
  std::vector<uint8_t> expected;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(golden::ReadPng(path, expected, width, height)) << "missing " << path;
  ASSERT_EQ(width, canvas.Width());
  ASSERT_EQ(height, canvas.Height());
  if (drawn != expected) {
    const std::string actual = FwBinaryDir() + "/" + name + ".actual.png";
    golden::WritePng(actual, drawn, canvas.Width(), canvas.Height());
    ADD_FAILURE() << "the picture differs from " << path << "; drawn: " << actual;
  }
}

}  // namespace plotter_golden
