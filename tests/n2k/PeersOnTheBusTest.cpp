// The bundled peers (data/n2k/*.txt, played by tools/N2kPeer's code on
// stacks of their own) on one bus with the unit: their readings become
// their data values in the unit's units, their product information is
// listed, a peer's waypoint is stored, and an engine that nothing takes
// leaves nothing behind.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "N2kPeer.h"
#include "NodeOnBus.h"
#include "TreePaths.h"
#include "kernel/Maths.h"
#include "n2k/Vekt2kMainDeviceRx.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

using n2ktest::NodeOnBus;

// A script that doesn't parse marks the test failed with the file and the reason, but the caller
// still gets a script back and goes on.
tPeerScript BundledScript(const char* file) {
  std::ifstream in(std::string(FwSourceDir() + "/data/n2k/") + file);
  std::stringstream text;
  text << in.rdbuf();
  tPeerScript script;
  std::string why;
  EXPECT_TRUE(ParsePeerScript(text.str(), script, why)) << file << ": " << why;
  return script;
}

// The NAME, not the bus address, is the key under which the node files a sender's readings and its
// device entry.
tVekt2kName NameOf(const tPeerScript& script) {
  uint8_t bytes[8];
  N2kJoinName(script.Name, bytes);
  return tVekt2kName::Of(N2kNameValue(bytes));
}

// Scripts and Peers run in parallel: index i is the same device in both, and the enum below names
// those indexes.
struct PeersOnTheBus : NodeOnBus {
  void SetUp() override {
    NodeOnBus::SetUp();
    // The order here must match the enum and the models array in the test.
    for (const char* file : {"gps.txt", "compass.txt", "temperature.txt", "waypoint.txt", "engine.txt"}) {
      Scripts.push_back(BundledScript(file));
      Peers.push_back(std::make_unique<tN2kPeer>(Scripts.back()));
    }
    // The peers join only now, after the base set-up has seen the unit settle at address 0. They
    // share the test clock, so time moves for them only as Run steps the unit.
    for (auto& peer : Peers) {
      tInProcessBus::Attach(peer->Stack());
      peer->Start(&n2ktest::TestClock);
    }
  }
  // The unit every 5 ms, the peers every 10 ms.
  void Run(uint32_t ms) {
    // Each Steps(1) moves the clock 5 ms, so a round is 10 ms with the peers in its middle.
    // Run(4000) makes 400 rounds, and Run(15) rounds up to 20 ms.
    for (uint32_t t = 0; t < ms; t += 10) {
      Steps(1);
      for (auto& peer : Peers) peer->Step();
      Steps(1);
    }
  }
  std::optional<double> ValueOf(size_t peer, int32_t type, uint8_t modifier = 0) {
    const tVekt2kName name = NameOf(Scripts[peer]);
    tDeviceIdent device(kVekt2kDeviceClass);
    device.Name = tDeviceName{name.Low, name.High};
    tDataIdent wanted;
    wanted.DataType = type;
    wanted.Modifier = modifier;
    LockNmea2000Host();
    // The value is copied out under the host lock, so it can be examined after the unlock.
    const tDataValue value = Node->DataSources().FindEntry(device).Readings.Get(wanted);
    UnlockNmea2000Host();
    // A differing type means the item was not found; a value can also be held but no longer valid.
    // Both count as nothing.
    if (value.Ident.DataType != type || !value.IsValid()) return std::nullopt;
    return value.Value;
  }
  int32_t ReadingsOf(size_t peer) {
    const tVekt2kName name = NameOf(Scripts[peer]);
    tDeviceIdent device(kVekt2kDeviceClass);
    device.Name = tDeviceName{name.Low, name.High};
    LockNmea2000Host();
    const int32_t count = Node->DataSources().FindEntry(device).Readings.Count();
    UnlockNmea2000Host();
    return count;
  }
  std::vector<tPeerScript> Scripts;
  std::vector<std::unique_ptr<tN2kPeer>> Peers;
};

enum : size_t { kGps, kCompass, kTemperature, kWaypoint, kEngine };

TEST_F(PeersOnTheBus, TheirReadingsBecomeTheirDataValues) {
  tInterfaceDataStorage storage;
  int16_t before = 0;
  // Counted before the peers run, so the check at the end is on the difference.
  storage.GetWaypointCount(before);
  Run(4000);
  for (size_t i = 0; i < Peers.size(); ++i) ASSERT_EQ(Peers[i]->Address(), Scripts[i].Address) << i;

  struct tCase {
    const char* What;
    size_t Peer;
    int32_t Type;
    uint8_t Modifier;
    double Expected;
    double Within;
  };
  // The tolerances follow the bus resolution. Speed travels in steps of 0.01 m/s, about 0.019
  // knots, so rounding can shift it by almost 0.01 knots; headings and courses travel in steps of
  // 0.0001 rad.
  const tCase cases[] = {
      {"latitude", kGps, 2, 0, 50.7 * kRadiansPerDegree, 1e-8},
      {"longitude", kGps, 3, 0, -1.1 * kRadiansPerDegree, 1e-8},
      {"course over ground", kGps, 5, 0, 45.0 * kRadiansPerDegree, 1e-4},
      {"speed over ground, knots", kGps, 30, 0, 6.2, 0.01},
      {"heading", kCompass, 54, 0, 123.4 * kRadiansPerDegree, 1e-4},
      {"sea temperature", kTemperature, 31, 0, 12.5, 1e-9},
      {"pressure", kTemperature, 151, 0, 1013 * kVekt2kInchesHgPerHectopascal, 1e-9},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::optional<double> held = ValueOf(c.Peer, c.Type, c.Modifier);
    // Fatal, because the next line dereferences the value.
    ASSERT_TRUE(held.has_value());
    EXPECT_NEAR(*held, c.Expected, c.Within);
  }

  // Each peer was asked for its product information and is listed by it.
  const char* models[] = {"Peer GNSS receiver", "Peer heading sensor", "Peer temperature sensor",
                          "Peer display", "Peer engine"};
  for (size_t i = 0; i < Peers.size(); ++i) {
    tVekt2kDeviceEntry entry;
    LockNmea2000Host();
    const bool listed = Node->LookUpDevice(NameOf(Scripts[i]), entry);
    UnlockNmea2000Host();
    ASSERT_TRUE(listed) << models[i];
    EXPECT_EQ(entry.Address, Scripts[i].Address);
    EXPECT_EQ(entry.ProductInfoValid, 1) << models[i];
    EXPECT_EQ(std::string(entry.ModelName.ToUtf8().Get()), models[i]);
  }

  // The other display's waypoint is stored.
  int16_t after = 0;
  storage.GetWaypointCount(after);
  ASSERT_EQ(after, before + 1);
  int16_t slot = 0;
  // The newest waypoint is last in the list; its index (0 when the store was empty before) is
  // turned into the slot that GetWaypoint takes.
  storage.GetWaypointSlot(after - 1, slot);
  tWaypointRecord stored;
  ASSERT_EQ(storage.GetWaypoint(slot, stored), 0);
  EXPECT_EQ(std::string(stored.Name.ToUtf8().Get()), "Peer buoy");
  // The symbol comes from the item's id in the waypoint message.
  EXPECT_EQ(stored.Symbol, 77);

  // The engine's rapid and dynamic parameters have no taker.
  EXPECT_EQ(ReadingsOf(kEngine), 0);
}

}  // namespace
