/*
 * Checks the packed stream form of the unit options, the two region defaults, a preset laid over a
 * work record, and the temperature conversions. The stream test gives neighbouring slots different
 * values, so a moved field shows up at a known byte.
 */
#include "kernel/UnitOptions.h"

#include <gtest/gtest.h>

#include "kernel/Serialize.h"

namespace {

TEST(UnitOptionsTest, StreamFormSwapsS5AndS6AndRoundTrips) {
  tUnitOptions written;
  for (int32_t i = 0; i < 10; ++i) written.S[i] = i + 1;
  written.Variation = -3.5f;
  written.VariationAutomatic = false;
  for (int32_t i = 0; i < 5; ++i) written.V[i] = -(i + 1);
  written.SecondFlag = true;
  tPackedOptions stream;
  WriteUnitOptions(stream, written);
  // Ten 16-bit selectors, a 4-byte float, a one-byte flag, five 16-bit V values and another flag
  // byte make 36 bytes without padding.
  ASSERT_EQ(stream.Size(), 10 * 2 + 4 + 1 + 5 * 2 + 1);
  // Byte 10 is the low byte of the sixth stored value: S[6] holds 7 and S[5] holds 6.
  EXPECT_EQ(stream.Bytes()[10], 7);  // S6 is stored before S5
  EXPECT_EQ(stream.Bytes()[12], 6);

  tReadStream reader(stream.Bytes(), stream.Size());
  tUnitOptions read;
  ReadUnitOptions(reader, read);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(read.S[i], i + 1) << i;
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(read.V[i], -(i + 1)) << i;
  EXPECT_EQ(read.Variation, -3.5f);
  EXPECT_FALSE(read.VariationAutomatic);
  EXPECT_TRUE(read.SecondFlag);
}

TEST(UnitOptionsTest, DefaultsPresetsAndTemperatures) {
  EXPECT_EQ(GetDefaultUnitOptions(true).S[kDistanceSelector], 2);
  EXPECT_EQ(GetDefaultUnitOptions(true).V[4], 2);
  EXPECT_EQ(GetDefaultUnitOptions(false).S[kTemperatureSelector], 0);
  EXPECT_EQ(GetDefaultUnitOptions(false).S[kHeadingReferenceSelector], 1);

  tUnitOptions work = GetDefaultUnitOptions(false);
  work.S[kPositionOffsetSelector] = 5;
  work.SecondFlag = true;
  tUnitOptions destination;
  // Preset 2 replaces the units and clears SecondFlag, but takes the position offset selector from
  // the work record.
  GetUnitOptionsPreset(destination, 2, work);
  EXPECT_EQ(destination.S[kTemperatureSelector], 1);
  EXPECT_EQ(destination.S[kDepthSelector], 2);
  EXPECT_EQ(destination.V[4], 2);
  EXPECT_EQ(destination.S[kHeadingReferenceSelector], 0);
  EXPECT_EQ(destination.S[kPositionOffsetSelector], 5);  // kept from the work record
  EXPECT_FALSE(destination.SecondFlag);

  EXPECT_DOUBLE_EQ(CelsiusToFahrenheit(100.0), 212.0);
  EXPECT_DOUBLE_EQ(KelvinToCelsius(0.0), -273.15);
  EXPECT_NEAR(FahrenheitToKelvin(212.0), 373.15, 1e-9);
  EXPECT_NEAR(KelvinToFahrenheit(273.15), 32.0, 1e-9);
  EXPECT_NEAR(FahrenheitToCelsius(32.0), 0.0, 1e-12);
}

}  // namespace
