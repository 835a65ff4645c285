// The details page: the device's texts, the answer check every ten seconds
// (answered, no answer, bus down), the instance line following the bus, the
// buttons' ring, the configuration page by product code, and a device the
// node knows nothing of.

#include <gtest/gtest.h>

#include "PagesFixture.h"
#include "n2k/pages/WndDeviceConfig.h"
#include "n2k/pages/WndDeviceConfigSensors.h"
#include "n2k/pages/WndNMEA2000DeviceDetails.h"
#include "n2k/stack/N2kStack.h"

namespace {

using n2kpagestest::PagesOnTheBus;
using n2kpagestest::Text;

enum : int32_t {
  kManufacturerLine,
  kSoftwareLine,
  kModelVersionLine,
  kAddressLine,
  kSerialLine,
  kInstanceLine,
  kStatusLine
};

struct DetailsPage : PagesOnTheBus {
  void SetUp() override {
    PagesOnTheBus::SetUp();
    // The node's source selection ends its start first: after about three
    // seconds it takes the GNSS receiver as the position source, asking it
    // for its claim. The requests seen afterwards are the page's.
    Run(4000);
    TakeRedraws();
    Seen();
  }
  std::string Status() { return Text(Page->Value(kStatusLine)); }
  // Time passes with the peers answering; the node's events reach the page.
  void RunAndDeliver(uint32_t ms) {
    Run(ms);
    DeliverRedraws(*Page);
  }
  tRef<tWndNMEA2000DeviceDetails> Page;
};

TEST_F(DetailsPage, ShowsTheDeviceAndAsksForItsClaim) {
  Page = Open<tWndNMEA2000DeviceDetails>(Parent.Get(), PeerName(kCompass));
  ASSERT_TRUE(Page);
  Steps(14);
  EXPECT_EQ(Text(Page->Title), "Peer heading sensor");
  EXPECT_EQ(Text(Page->Value(kManufacturerLine)), Text(tVekt2k::GetManufacturerName(1857, 0)));
  EXPECT_EQ(Text(Page->Value(kAddressLine)), "41");
  EXPECT_EQ(Text(Page->Value(kInstanceLine)), "0");
  EXPECT_FALSE(Text(Page->Value(kSoftwareLine)).empty());
  EXPECT_EQ(Text(Page->Caption(kStatusLine)), "Status: ");
  EXPECT_EQ(Status(), "Asking...");
  EXPECT_EQ(RequestsFor(Seen(), kPgnAddressClaim), std::vector<uint8_t>{41});
  EXPECT_GT(Page->ValueX, Page->CaptionX);
}

TEST_F(DetailsPage, AnAnsweringDeviceKeepsAnsweredAndASilentOneShowsNoAnswer) {
  Page = Open<tWndNMEA2000DeviceDetails>(Parent.Get(), PeerName(kCompass));
  RunAndDeliver(200);
  EXPECT_EQ(Status(), "Answered");
  EXPECT_EQ(RequestsFor(Seen(), kPgnAddressClaim), std::vector<uint8_t>{41});
  for (int round = 0; round < 2; ++round) {
    RunAndDeliver(5000);
    Page->Draw();
    EXPECT_EQ(Status(), "Answered") << round;
    RunAndDeliver(5200);
    Page->Draw();  // the check: answered since the last, ask again
    EXPECT_EQ(Status(), "Answered") << round;
  }
  Steps(14);
  EXPECT_EQ(RequestsFor(Seen(), kPgnAddressClaim), (std::vector<uint8_t>{41, 41}));
  // The sensor leaves the bus: the next check finds no answer.
  Peers[kCompass].reset();
  Peers.erase(Peers.begin() + kCompass);
  RunAndDeliver(10100);
  Page->Draw();
  EXPECT_EQ(Status(), "No answer");
  RunAndDeliver(10100);
  Page->Draw();
  EXPECT_EQ(Status(), "No answer");
  Steps(14);
  EXPECT_EQ(RequestsFor(Seen(), kPgnAddressClaim).size(), 2u);
}

TEST_F(DetailsPage, ABusDownShowsItAndAsksNothing) {
  Page = Open<tWndNMEA2000DeviceDetails>(Parent.Get(), PeerName(kCompass));
  Steps(14);
  Seen();
  tInProcessBus::Get().SetBusOff(tN2kStack::Process().Transport().Channel(), true);
  n2ktest::Now += 10100;
  Page->Draw();
  EXPECT_EQ(Status(), "Bus down");
  EXPECT_TRUE(RequestsFor(Seen(), kPgnAddressClaim).empty());
}

TEST_F(DetailsPage, ANewInstanceShowsAtTheNextDraw) {
  Page = Open<tWndNMEA2000DeviceDetails>(Parent.Get(), PeerName(kTemperature));
  tVekt2kName renamed = PeerName(kTemperature);
  renamed.High = (renamed.High & 0xFFFFFF00) | 7;
  Claim(Scripts[kTemperature].Address, renamed);
  Steps(14);
  Page->Draw();
  EXPECT_EQ(Text(Page->Value(kInstanceLine)), "7");
}

TEST_F(DetailsPage, TheButtonsGoRoundAndUpDownStay) {
  Page = Open<tWndNMEA2000DeviceDetails>(Parent.Get(), PeerName(kGps));
  EXPECT_EQ(Page->Focus, tWndNMEA2000DeviceDetails::kConfigure);
  Press(*Page, kCommandLeftPress);
  EXPECT_EQ(Page->Focus, tWndNMEA2000DeviceDetails::kClose);
  Press(*Page, kCommandRightPress);
  EXPECT_EQ(Page->Focus, tWndNMEA2000DeviceDetails::kConfigure);
  Press(*Page, kCommandRightPress);
  Press(*Page, kCommandUpPress);
  Press(*Page, kCommandDownPress);
  EXPECT_EQ(Page->Focus, tWndNMEA2000DeviceDetails::kData);
}

TEST_F(DetailsPage, TheConfigurationPageFollowsTheProductCode) {
  struct tCase {
    uint16_t Code;
    eDeviceConfigKind Kind;
  };
  const tCase cases[] = {{484, kConfigTemperature}, {3919, kConfigSpeed},   {5486, kConfigGps},
                         {23409, kConfigGps},       {9101, kConfigGeneric}, {0, kConfigGeneric}};
  for (const tCase& c : cases) EXPECT_EQ(DeviceConfigKindOfProduct(c.Code), c.Kind) << c.Code;

  // The GNSS receiver's code (9101) is not a known receiver's.
  Page = Open<tWndNMEA2000DeviceDetails>(Parent.Get(), PeerName(kGps));
  tRef<tWindow> config = Page->OpenConfiguration();
  ASSERT_TRUE(config);
  EXPECT_NE(dynamic_cast<tWndDeviceConfigGenericMFD*>(config.Get()), nullptr);
  EXPECT_EQ(Text(config->Title), "Peer GNSS receiver Configuration");
  tRef<tWindow> data = Page->OpenDataPage();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->Width, 533);
}

TEST_F(DetailsPage, ADeviceWithoutProductInformationShowsNothingAndAsksNothing) {
  Claim(77, n2ktest::PeerName(31337));
  Steps(14);
  Seen();
  Page = Open<tWndNMEA2000DeviceDetails>(Parent.Get(), n2ktest::PeerName(31337));
  EXPECT_EQ(Text(Page->Title), "Unknown device");
  for (int32_t line = 0; line < tWndNMEA2000DeviceDetails::kLineCount; ++line)
    EXPECT_EQ(Text(Page->Value(line)), "") << line;
  n2ktest::Now += 20000;
  Page->Draw();
  EXPECT_TRUE(RequestsFor(Seen(), kPgnAddressClaim).empty());
  // The node holds its record: the generic page opens.
  EXPECT_TRUE(Page->OpenConfiguration());
  // A NAME the node never saw opens nothing.
  tRef<tWndNMEA2000DeviceDetails> stranger =
      Open<tWndNMEA2000DeviceDetails>(Parent.Get(), n2ktest::PeerName(999));
  EXPECT_FALSE(stranger->OpenConfiguration());
}

}  // namespace
