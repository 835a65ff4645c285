// The transducer table, the capability mask, and the channel selection that
// follows the fitted transducer through records 70 and 72.

#include "device/ModelTable.h"
#include "groups/MenuAvailability.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/SonarTestSupport.h"

namespace {

using TransducerTest = SonarStoreTest;

TEST(TransducerTableTest, RowsAreTheirIds) {
  for (int32_t row = 0; row < kTransducerCount; ++row) {
    EXPECT_EQ(TransducerTable[row].Id, row);
    EXPECT_EQ(FindTransducerIndex(row), row);
    EXPECT_NE(TransducerTable[row].Name[0], 0);
  }
  EXPECT_STREQ(TransducerTable[26].Name, "ZQM 83/200 455/800kHz");
  EXPECT_EQ(TransducerChannelBits(5), 0x3);  // the high-power bit stays out
  EXPECT_EQ(TransducerTable[5].Mask & kTransducerHighPower, kTransducerHighPower);
  EXPECT_EQ(TransducerTable[32].WaterSpeed, 1);
  EXPECT_EQ(TransducerTable[41].Thermistor, 2);
  for (int32_t unknown : {42, -1, 154, 1 << 30}) EXPECT_EQ(FindTransducerIndex(unknown), 0);
}

// Every model starts with the default transducer, limited by its channels.
TEST_F(TransducerTest, TheDefaultTransducerUntilOneIsChosen) {
  ResetProductForTest("MorrowColorMS");  // 455 and 800 kHz only
  tPackageSonar sonar;
  EXPECT_TRUE(sonar.HasPlumbeamCapability());
  EXPECT_FALSE(sonar.HasConventionalCapability());
  EXPECT_EQ(GetTransducerCapabilityMask(), 0x18);
  EXPECT_FALSE(sonar.HasTransducerCapability(5));
  EXPECT_FALSE(sonar.HasTransducerCapability(-1));
}

// The capability mask is the transducer's channels AND the model's.
TEST_F(TransducerTest, CapabilitiesFollowTheTransducer) {
  ResetProductForTest("Quillonex7");  // every channel
  struct tCase {
    int32_t id;
    int32_t stored;  // record 72 after
    int32_t mask;
  };
  const tCase cases[] = {{154, 26, 0x1d}, {4, 4, 0x1}, {99, 99, 0x1f}, {0x80 | 27, 27, 0x1b}, {6, 6, 0x4}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(UpdateTransducerCapabilities(c.id, false), 0x1f);
    int32_t stored = 0;
    tPackageSonar().ReadSetting72(stored);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(GetTransducerCapabilityMask(), c.mask);
  }
}

TEST_F(TransducerTest, TheModelLimitsTheMask) {
  ResetProductForTest("FennikColorMS");  // 200 and 83 kHz
  EXPECT_EQ(UpdateTransducerCapabilities(0, true), 0x5);
  EXPECT_EQ(GetTransducerCapabilityMask(), 0x5);
  EXPECT_FALSE(tPackageSonar().HasPlumbeamCapability());
}

// A 200 kHz transducer on a unit with both kinds of sonar: the conventional
// channels become 200 kHz, the imaging ones 455 kHz (it lacks 800 kHz too),
// in every set-up, each keeping its own flags; committed.
TEST_F(TransducerTest, AGeneric200KilohertzTransducer) {
  ResetProductForTest("Quillonex7");
  tPackageSonar sonar;
  for (int32_t setup = 0; setup < kSonarSetupCount; ++setup) {
    tSonarChannelSelection channels;
    channels.Conventional = {setup % 2 == 0, 2, 1, true, false, setup == 4};
    channels.Imaging = {true, 4, 4, false, true, false};
    sonar.WriteSetting5(setup, channels, false);
  }
  UpdateTransducerCapabilities(4, false);
  EXPECT_FALSE(sonar.HasPlumbeamCapability());
  EXPECT_TRUE(sonar.HasConventionalCapability());
  Restart();  // what was committed
  for (int32_t setup = 0; setup < kSonarSetupCount; ++setup) {
    SCOPED_TRACE(setup);
    tSonarChannelSelection channels;
    sonar.ReadSetting5(setup, channels);
    EXPECT_EQ(channels.Conventional, (tSonarChannelBlock{setup % 2 == 0, 0, 0, true, false, setup == 4}));
    EXPECT_EQ(channels.Imaging, (tSonarChannelBlock{true, 3, 3, false, true, false}));
  }
  EXPECT_EQ(Sonar().Copies().Channels.Conventional.PrimaryChannel, 0);
  EXPECT_EQ(Sonar().Copies().AppliedTransducer, 4);
}

TEST_F(TransducerTest, ChannelsTheTransducerCarriesStay) {
  struct tCase {
    const char* name;
    int32_t id;
    tSonarChannelBlock conventional, imaging;  // before
    int32_t p1, s1, p2, s2;                    // after
  };
  const tSonarChannelBlock b{};
  const tCase cases[] = {
      {"both carried", 27, {true, 1, 0, 1, 1, 0}, {true, 4, 3, 0, 0, 0}, 1, 0, 4, 3},
      {"secondary imaging stays", 2, {true, 2, 3, 1, 1, 0}, {true, 3, 3, 0, 0, 0}, 2, 3, 3, 3},
      {"secondary not carried", 1, {true, 1, 2, 1, 1, 0}, b, 0, 0, 3, 3},
      {"50 kHz only", 3, {true, 0, 0, 1, 1, 0}, {true, 3, 3, 0, 0, 0}, 1, 1, 3, 3},
  };
  tPackageSonar sonar;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    sonar.WriteSetting5(0, tSonarChannelSelection{c.conventional, c.imaging}, false);
    sonar.WriteSetting70(c.id);
    tSonarChannelSelection channels;
    sonar.ReadSetting5(0, channels);
    EXPECT_EQ(channels.Conventional.PrimaryChannel, c.p1);
    EXPECT_EQ(channels.Conventional.SecondaryChannel, c.s1);
    EXPECT_EQ(channels.Imaging.PrimaryChannel, c.p2);
    EXPECT_EQ(channels.Imaging.SecondaryChannel, c.s2);
    sonar.WriteSetting70(kSonarDefaultTransducer);  // back, for the next case
  }
}

// The transducer applied last is not checked again: record 5 keeps what a
// page set meanwhile.
TEST_F(TransducerTest, TheAppliedTransducerAgainChangesNothing) {
  tPackageSonar sonar;
  sonar.WriteSetting72(4, false);
  tSonarChannelSelection channels;
  sonar.ReadSetting5(0, channels);
  channels.Conventional.PrimaryChannel = 2;
  sonar.WriteSetting5(0, channels, false);
  sonar.WriteSetting72(4, true);
  UpdateTransducerCapabilities(4 | 0x80, false);
  sonar.ReadSetting5(0, channels);
  EXPECT_EQ(channels.Conventional.PrimaryChannel, 2);
  EXPECT_EQ(Sonar().Copies().RequestedTransducer, 4);
}

// The sonar menu lines that need two conventional channels or the
// down-looking one follow the transducer written to record 72.
TEST_F(TransducerTest, MenuLinesFollowTheTransducer) {
  ResetProductForTest("Quillonex7");
  struct tCase {
    int32_t id;
    bool twoChannels, plumbeam;
  };
  const tCase cases[] = {{4, false, false}, {26, true, true}, {2, true, false}, {27, true, true}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.id);
    UpdateTransducerCapabilities(c.id, false);
    const tMenuAvailabilityInputs in = GatherMenuAvailability();
    EXPECT_EQ(IsMenuLineAvailable(10309, in), c.twoChannels);
    EXPECT_EQ(IsMenuLineAvailable(10316, in), c.plumbeam);
  }
}

}  // namespace
