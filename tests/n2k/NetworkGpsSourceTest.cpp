// The GPS source chosen on the bus: the menu's choice of the external
// source starts a selection pass among the displays; its end hands the
// position's choice (here a GNSS receiver on the bus) to the GPS package,
// and the unit tells the other displays with network event 16.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "N2kPeer.h"
#include "PeerDisplay.h"
#include "TreePaths.h"
#include "events/PackageEventGenerator.h"
#include "gps/PackageGPS.h"
#include "groups/SettingsActions.h"

namespace {

using n2ktest::NodeAndPeer;

tPeerScript GnssReceiver() {
  std::ifstream in(FwSourceDir() + "/data/n2k/gps.txt");
  std::stringstream text;
  text << in.rdbuf();
  tPeerScript script;
  std::string why;
  EXPECT_TRUE(ParsePeerScript(text.str(), script, why)) << why;
  script.Address = 45;  // the second display takes 40
  return script;
}

struct NetworkGpsSource : NodeAndPeer {
  void SetUp() override {
    NodeAndPeer::SetUp();
    if (HasFatalFailure()) return;
    Script = GnssReceiver();
    Receiver = std::make_unique<tN2kPeer>(Script);
    tInProcessBus::Attach(Receiver->Stack());
    Receiver->Start(&n2ktest::TestClock);
    // Past the selection's verification of its kinds after the start.
    Both(2000);
    Seen();
    Peer->Heard.clear();
  }
  void TearDown() override {
    Receiver.reset();
    NodeAndPeer::TearDown();
  }
  // The unit, the display and the receiver, 5 ms a step; the frames seen.
  void Both(int steps) {
    for (int i = 0; i < steps; ++i) {
      Run(1);
      if (i % 2 == 0) Receiver->Step();
      if (i % 200 == 0) Keep();
    }
    Keep();
  }
  void Keep() {
    for (const CanFrame& frame : Seen()) Frames.push_back(frame);
  }
  tVekt2kName ReceiverName() const {
    uint8_t bytes[8];
    N2kJoinName(Script.Name, bytes);
    return tVekt2kName::Of(N2kNameValue(bytes));
  }
  tPeerScript Script;
  std::unique_ptr<tN2kPeer> Receiver;
  std::vector<CanFrame> Frames;
};

TEST_F(NetworkGpsSource, TheExternalChoiceTakesThePassesPositionAndTellsTheOtherDisplays) {
  tDeviceIdent source;
  tPackageGPS().GetSourceSettings(source);
  ASSERT_NE((tVekt2kName{source.Name.Low, source.Name.High}), ReceiverName());
  Frames.clear();

  // The menu's line: GPS source, external.
  SetGpsSource(1);
  // A pass visits 23 kinds, 20 services ticks each.
  for (int i = 0; i < 40; ++i) {
    Both(500);
    tPackageGPS().GetSourceSettings(source);
    if ((tVekt2kName{source.Name.Low, source.Name.High}) == ReceiverName()) break;
  }
  EXPECT_EQ((tVekt2kName{source.Name.Low, source.Name.High}), ReceiverName());
  EXPECT_EQ(source.DeviceClass, 0);
  EXPECT_EQ(source.DeviceType, 0);
  Both(100);

  // Event 16 once on the bus: group 28, id 53, the entry's byte 1, value 0.
  int sent = 0;
  for (const n2ktest::tAssembled& event : n2ktest::FastPackets(Frames, 130850)) {
    if (event.Source != Node->GetOwnAddress(0) || event.Data.size() < 12 || event.Data[5] != 28 ||
        event.Data[6] != 53)
      continue;
    ++sent;
    EXPECT_EQ(event.Data, n2ktest::Hex("419F FF FF 01 1C 3500 00000000"));
  }
  EXPECT_EQ(sent, 1);
  // The other display took it as entry 16 from the unit.
  int heard = 0;
  for (const n2ktest::tPeerEvent& event : Peer->Heard)
    heard += event.Entry == kGpsSourceAppliedEntry && event.Sender == Node->GetOwnAddress(0);
  EXPECT_EQ(heard, 1);
}

}  // namespace
