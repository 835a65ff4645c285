// The source-selection service: which sender a pass chooses, what keeps a
// choice, the candidate limit, and displays taking turns with their passes.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "ServicesFixture.h"
#include "n2k/stack/N2kApi.h"

namespace {

using namespace n2ktest;

// Two kinds: position (code 2) and heading (code 0), each kept in a shared
// parameter; the pass events of group 28 and the restart event (255, 40).
struct tDisplay {
  std::vector<N2kParamEntry> Params;
  std::vector<N2kSourceSelEntry> Kinds;
  std::vector<N2kEventEntry> Events;
  uint8_t Names[16][8];
  uint8_t Counters[16];
  std::vector<uint8_t> Passes;  // the pass hook's arguments
  N2kReceiveHandler Position;
  N2kReceiveHandler Gnss;
  N2kReceiveHandler Heading;
};
tDisplay Displays[2];

template <int N>
void SourceSelectionRead(uint8_t buffer[256], uint16_t param) {
  std::memcpy(buffer, Displays[N].Names[param], 8);
}
template <int N>
uint8_t SourceSelectionCounter(uint16_t param) {
  return Displays[N].Counters[param];
}
template <int N>
void SourceSelectionSetCounter(uint16_t param, uint8_t counter) {
  Displays[N].Counters[param] = counter;
}
template <int N>
void SourceSelectionNotify(const N2kParamNotice* notice) {
  if (notice->Length == 8) std::memcpy(Displays[N].Names[notice->ParamIndex], notice->Data, 8);
}
template <int N>
void PassEnded(uint8_t aborted) {
  Displays[N].Passes.push_back(aborted);
}

void OnPosition(N2kMsg* message) {
  N2kPositionRapid record;
  N2kUnpack129025(message, &record);
  N2kSourceSelPosition(&record, message->Source);
}
void OnGnss(N2kMsg* message) {
  N2kGnssPosition record;
  N2kUnpack129029(message, &record);
  N2kSourceSelGnssPosition(&record, message->Source);
}
void OnHeading(N2kMsg* message) {
  N2kVesselHeading record;
  N2kUnpack127250(message, &record);
  N2kSourceSelHeading(&record, message->Source);
}

void Name(uint8_t name[8], uint32_t unique, uint16_t maker, uint8_t deviceClass, uint8_t function) {
  N2kNameFields fields{};
  fields.UniqueNumber = unique;
  fields.ManufacturerCode = maker;
  fields.DeviceClass = deviceClass;
  fields.Function = function;
  fields.IndustryGroup = 4;
  fields.SelfConfigurable = 1;
  N2kJoinName(fields, name);
}

struct SourceSelection : tServicesFixture {
  std::unique_ptr<tNode> a;
  std::unique_ptr<tNode> b;

  // kinds: the codes the display lists, in its table's order.
  template <int N>
  void Install(tNode& node, std::vector<uint8_t> kinds) {
    tDisplay& d = Displays[N];
    d = tDisplay();
    std::memset(d.Names, 0xFF, sizeof d.Names);
    std::memset(d.Counters, 0xFF, sizeof d.Counters);
    for (uint8_t code : kinds) {
      N2kParamEntry param;
      param.Code = code;
      param.Key = kN2kParamSourceSelection;
      param.Mode = kN2kParamShared;
      param.Type = 8;
      d.Kinds.push_back({static_cast<uint16_t>(d.Params.size()), kN2kSelectAutomatic});
      d.Params.push_back(param);
    }
    for (uint16_t id : {250, 252, 253, 254}) {
      N2kEventEntry event;
      event.Group = 28;
      event.EventId = id;
      event.Mode = 2;
      event.Enabled = 1;
      d.Events.push_back(event);
    }
    On(node, [&] {
      N2kParamsSetHook1(&SourceSelectionNotify<N>);
      N2kParamsSetHook3(&SourceSelectionRead<N>);
      N2kParamsSetReadHook(&SourceSelectionCounter<N>);
      N2kParamsSetUpdateHook(&SourceSelectionSetCounter<N>);
      N2kSourceSelSetHook1(&PassEnded<N>);
      N2kParamsSetTable(d.Params.data(), static_cast<uint16_t>(d.Params.size()));
      N2kSourceSelSetTable(d.Kinds.data(), static_cast<uint16_t>(d.Kinds.size()));
      N2kEventsSetTable(d.Events.data(), static_cast<uint16_t>(d.Events.size()));
      N2kServicesInit();
      d.Position.Callback = &OnPosition;
      d.Gnss.Callback = &OnGnss;
      d.Heading.Callback = &OnHeading;
      N2kRegisterReceive(0, 129025, kN2kSingleFrame, &d.Position);
      N2kRegisterReceive(0, 129029, kN2kFastPacket, &d.Gnss);
      N2kRegisterReceive(0, 127250, kN2kSingleFrame, &d.Heading);
    });
  }
  void Claim(uint8_t address, const uint8_t name[8]) {
    Inject(Frame(6, N2kPgnTo(kPgnAddressClaim, kN2kGlobal), address,
                 {name[0], name[1], name[2], name[3], name[4], name[5], name[6], name[7]}));
  }
  void SendPosition(uint8_t address) {
    Inject(Frame(2, 129025, address, {0x10, 0, 0, 0x10, 0x10, 0, 0, 0x10}));
  }
  void SendHeading(uint8_t address) { Inject(Frame(2, 127250, address, {0, 0x10, 0x27, 0, 0, 0, 0, 0xFC})); }
  // GNSS position data with a date and time; with a fix, method 1 and a
  // position, else method 0 and latitude and longitude not available, as a
  // receiver sends them before its first fix.
  void SendGnss(uint8_t address, bool fix) {
    std::vector<uint8_t> data = Hex(
        "00 384A 00B4C404 00409EDEC8889303 00409DDA3214DFF4 FFFFFFFFFFFFFF7F 10 FF 00 FF7F FF7F FFFFFF7F 00");
    if (!fix) {
      data[31] = 0x00;
      std::fill(data.begin() + 7, data.begin() + 23, 0xFF);
      data[14] = data[22] = 0x7F;
    }
    InjectFastPacket(3, 129029, address, data);
  }
  // Runs ticks with the devices sending and answering claim requests.
  enum tSends { kRapidPosition, kHeading, kGnssFix, kGnssNoFix, kNothing };
  struct tDevice {
    uint8_t Address;
    uint8_t Name[8];
    tSends Sends;
    int Every = 1;  // ticks between its data messages
  };
  void Drive(std::vector<tNode*> nodes, std::vector<tDevice>& devices, int ticks) {
    for (int i = 0; i < ticks; ++i) {
      for (tDevice& device : devices) {
        switch (i % device.Every == 0 ? device.Sends : kNothing) {
          case kRapidPosition: SendPosition(device.Address); break;
          case kHeading: SendHeading(device.Address); break;
          case kGnssFix:
          case kGnssNoFix: SendGnss(device.Address, device.Sends == kGnssFix); break;
          case kNothing: break;
        }
        if (i % 5 == 2 && device.Sends != kNothing) Claim(device.Address, device.Name);
      }
      Tick(nodes, 1);
    }
  }
  // A display (address 10) listing position and heading, both open after a
  // pass that found nobody: the unit is its own source, its parameters all
  // ones.
  void OpenPosition() {
    a = std::make_unique<tNode>(1, 10);
    Run({a.get()}, 20);
    Install<0>(*a, {2, 0});
    Tick({a.get()}, 60);
    On(*a, [] { N2kSourceSelRun(); });
    Tick({a.get()}, 100);
    ASSERT_EQ(a->Stack->Services().SelectionState(), 6);
    ASSERT_TRUE(Holds(kNoName));
    Seen();
  }
  static constexpr uint8_t kNoName[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // Whether the position kind holds the NAME, or (kNoName) holds none; the
  // parameter must agree.
  bool Holds(const uint8_t name[8]) {
    const bool kind = std::memcmp(a->Stack->Services().Kind(0).Name, name, 8) == 0;
    EXPECT_EQ(kind, std::memcmp(Displays[0].Names[0], name, 8) == 0) << "the parameter keeps the choice";
    return kind;
  }
  // The unit's announcements of its position choice: the NAME (bytes 8..15)
  // and the address (byte 5) of each.
  std::vector<std::vector<uint8_t>> PositionAnnouncements(const std::vector<CanFrame>& frames) {
    std::vector<std::vector<uint8_t>> found;
    for (const tAssembled& m : FastPackets(frames, 130840))
      if (m.Source == 10 && m.Data.size() == 17 && m.Data[3] == 2) {
        std::vector<uint8_t> choice(m.Data.begin() + 8, m.Data.begin() + 16);
        choice.push_back(m.Data[5]);
        found.push_back(choice);
      }
    return found;
  }
  // Pass messages seen (source, id).
  std::vector<std::pair<uint8_t, uint8_t>> PassMessages(const std::vector<CanFrame>& frames) {
    std::vector<std::pair<uint8_t, uint8_t>> found;
    for (const tAssembled& m : FastPackets(frames, 130840))
      if (m.Data.size() == 17 && m.Data[3] >= 250) found.push_back({m.Source, m.Data[3]});
    return found;
  }
};

TEST_F(SourceSelection, APassPrefersTheMakersDeviceThenTheKindsClassAndFunction) {
  a = std::make_unique<tNode>(1, 10);
  Run({a.get()}, 20);
  Install<0>(*a, {2, 0});
  Tick({a.get()}, 60);
  ASSERT_EQ(a->Stack->Services().SelectionState(), 1);  // verified, nothing chosen
  std::vector<tDevice> devices(4);
  devices[0] = {0x30, {}, kRapidPosition};
  devices[1] = {0x31, {}, kRapidPosition};
  devices[2] = {0x32, {}, kHeading};
  devices[3] = {0x33, {}, kHeading};
  Name(devices[0].Name, 100, 140, 60, 145);
  Name(devices[1].Name, 101, 1857, 60, 145);
  Name(devices[2].Name, 102, 140, 60, 140);
  Name(devices[3].Name, 103, 140, 40, 160);
  On(*a, [] { N2kSourceSelRun(); });
  Drive({a.get()}, devices, 80);
  const tN2kServices& services = a->Stack->Services();
  EXPECT_EQ(services.SelectionState(), 6);
  EXPECT_EQ(Displays[0].Passes, std::vector<uint8_t>{0});
  EXPECT_EQ(std::memcmp(services.Kind(0).Name, devices[1].Name, 8), 0);
  EXPECT_EQ(services.Kind(0).Address, 0x31);
  EXPECT_EQ(std::memcmp(services.Kind(1).Name, devices[3].Name, 8), 0);
  // The parameters keep the choices.
  EXPECT_EQ(std::memcmp(Displays[0].Names[0], devices[1].Name, 8), 0);
  EXPECT_EQ(std::memcmp(Displays[0].Names[1], devices[3].Name, 8), 0);
  // Every other display hears them.
  std::vector<std::vector<uint8_t>> announced;
  for (const tAssembled& m : FastPackets(Seen(), 130840))
    if (m.Data[3] < 250) announced.push_back(m.Data);
  ASSERT_FALSE(announced.empty());
  const std::vector<uint8_t>& last = announced.back();
  EXPECT_EQ(last[3], 0);
  EXPECT_EQ(last[5], 0x33);
  EXPECT_EQ(last[7], services.Kind(1).Counter);
  EXPECT_EQ(std::vector<uint8_t>(last.begin() + 8, last.begin() + 16),
            std::vector<uint8_t>(devices[3].Name, devices[3].Name + 8));

  // A choice still sending valid data survives the next pass unchanged...
  const uint8_t counter = services.Kind(0).Counter;
  On(*a, [] { N2kSourceSelRun(); });
  Drive({a.get()}, devices, 80);
  EXPECT_EQ(services.Kind(0).Counter, counter);
  EXPECT_EQ(std::memcmp(services.Kind(0).Name, devices[1].Name, 8), 0);
  // ...one that went quiet is replaced.
  devices.erase(devices.begin() + 1);
  On(*a, [] { N2kSourceSelRun(); });
  Drive({a.get()}, devices, 80);
  EXPECT_EQ(std::memcmp(services.Kind(0).Name, devices[0].Name, 8), 0);
  EXPECT_NE(services.Kind(0).Counter, counter);
}

TEST_F(SourceSelection, AReceiverWithoutAFixIsNeverChosenWhileOneWithAFixStillIs) {
  OpenPosition();
  std::vector<tDevice> devices(1);
  devices[0] = {0x30, {}, kGnssNoFix};
  Name(devices[0].Name, 100, 140, 60, 145);
  // It joins the bus, and a pass finds it the one sender of positions.
  Drive({a.get()}, devices, 60);
  EXPECT_TRUE(Holds(kNoName));
  On(*a, [] { N2kSourceSelRun(); });
  Drive({a.get()}, devices, 100);
  EXPECT_EQ(a->Stack->Services().SelectionState(), 6);
  EXPECT_TRUE(Holds(kNoName));
  for (const std::vector<uint8_t>& choice : PositionAnnouncements(Seen()))
    EXPECT_NE(std::memcmp(choice.data(), devices[0].Name, 8), 0);

  // A receiver with a fix beside it is taken and announced.
  devices.push_back({0x31, {}, kGnssFix});
  Name(devices[1].Name, 101, 140, 60, 145);
  Drive({a.get()}, devices, 60);
  EXPECT_TRUE(Holds(devices[1].Name));
  std::vector<uint8_t> announced(devices[1].Name, devices[1].Name + 8);
  announced.push_back(0x31);
  const std::vector<std::vector<uint8_t>> seen = PositionAnnouncements(Seen());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), announced);
}

// A receiver the selection chose by itself leaves the bus or loses its fix
// while the one without a fix keeps sending: ten seconds later (as long as
// the GPS waits for a fix) the choice is given up, announced empty, and the
// next receiver with a fix is taken again. A choice the node has replaced in
// the parameter (the automatic choice) is left to it.
TEST_F(SourceSelection, AReceiverChosenByTheSelectionWithoutValidPositionsForTenSecondsIsGivenUp) {
  OpenPosition();
  std::vector<tDevice> devices(2);
  devices[0] = {0x30, {}, kGnssNoFix};
  devices[1] = {0x31, {}, kGnssFix};
  Name(devices[0].Name, 100, 140, 60, 145);
  Name(devices[1].Name, 101, 140, 60, 145);
  const uint8_t automatic[8] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  struct tCase {
    const char* What;
    tSends Then;
    bool Replaced;  // the node stored another choice in the parameter
    bool GivenUp;
  };
  const tCase cases[] = {
      {"leaves", kNothing, false, true},
      {"loses its fix", kGnssNoFix, false, true},
      {"leaves, the node having chosen automatically", kNothing, true, false},
  };
  const tN2kServices& services = a->Stack->Services();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    devices[1].Sends = kGnssFix;
    Drive({a.get()}, devices, 60);
    ASSERT_TRUE(Holds(devices[1].Name));
    if (c.Replaced) std::memcpy(Displays[0].Names[0], automatic, 8);
    const uint8_t counter = services.Kind(0).Counter;
    Seen();
    devices[1].Sends = c.Then;
    // 9.45 s after its last valid position it is still the choice...
    Drive({a.get()}, devices, 270);
    EXPECT_EQ(std::memcmp(services.Kind(0).Name, devices[1].Name, 8), 0);
    EXPECT_TRUE(PositionAnnouncements(Seen()).empty());
    // ...at 10.5 s it is given up, also by the other displays.
    Drive({a.get()}, devices, 30);
    if (!c.GivenUp) {
      EXPECT_EQ(std::memcmp(services.Kind(0).Name, devices[1].Name, 8), 0);
      EXPECT_EQ(std::memcmp(Displays[0].Names[0], automatic, 8), 0);
      EXPECT_TRUE(PositionAnnouncements(Seen()).empty());
      continue;
    }
    EXPECT_TRUE(Holds(kNoName));
    EXPECT_EQ(services.Kind(0).Counter, uint8_t(counter + 1));
    std::vector<uint8_t> empty(kNoName, kNoName + 8);
    empty.push_back(254);
    EXPECT_EQ(PositionAnnouncements(Seen()), std::vector<std::vector<uint8_t>>{empty});
    // Without a fix it is not taken back.
    Drive({a.get()}, devices, 60);
    EXPECT_TRUE(Holds(kNoName));
  }
}

// Two receivers with a fix; the selection takes the first. The user picks
// the second, which then goes quiet (under a bridge) for 15 s and comes
// back: it stays the choice throughout, in the kind and the parameter, and
// nothing is announced. A choice the selection made itself, by contrast,
// moves once when its receiver leaves: straight to the other receiver with
// a fix, one announcement.
TEST_F(SourceSelection, AReceiverTheUserPickedStaysChosenWhileQuietAndTheSelectionsOwnChoiceMovesOnce) {
  OpenPosition();
  std::vector<tDevice> devices(2);
  devices[0] = {0x30, {}, kGnssFix};
  devices[1] = {0x31, {}, kGnssFix};
  Name(devices[0].Name, 100, 140, 60, 145);
  Name(devices[1].Name, 101, 140, 60, 145);
  const tN2kServices& services = a->Stack->Services();
  Drive({a.get()}, devices, 60);
  ASSERT_TRUE(Holds(devices[0].Name)) << "the first sender with a fix is taken";

  On(*a, [&] { N2kSourceSelSetSource(0, devices[1].Address, devices[1].Name); });
  Drive({a.get()}, devices, 30);
  ASSERT_TRUE(Holds(devices[1].Name));
  const uint8_t counter = services.Kind(0).Counter;
  Seen();
  devices[1].Sends = kNothing;
  Drive({a.get()}, devices, 430);  // 15 s
  EXPECT_TRUE(Holds(devices[1].Name));
  devices[1].Sends = kGnssFix;
  Drive({a.get()}, devices, 60);
  EXPECT_TRUE(Holds(devices[1].Name));
  EXPECT_EQ(services.Kind(0).Counter, counter);
  EXPECT_TRUE(PositionAnnouncements(Seen()).empty()) << "the pick is not announced again";

  // The selection's own choice: the first receiver, after the empty choice.
  On(*a, [] { N2kSourceSelSetSource(0, 254, kNoName); });
  devices[1].Sends = kNothing;
  Drive({a.get()}, devices, 300);
  devices[1].Sends = kGnssFix;
  Drive({a.get()}, devices, 30);
  ASSERT_TRUE(Holds(devices[0].Name));
  Seen();
  devices[0].Sends = kNothing;
  Drive({a.get()}, devices, 430);
  EXPECT_TRUE(Holds(devices[1].Name));
  std::vector<uint8_t> moved(devices[1].Name, devices[1].Name + 8);
  moved.push_back(devices[1].Address);
  EXPECT_EQ(PositionAnnouncements(Seen()), std::vector<std::vector<uint8_t>>{moved}) << "moved once";
}

// A receiver that reports a fix every 4 s, the only sender of positions:
// taken, and kept for a minute without a further announcement, as the
// user's pick is.
TEST_F(SourceSelection, AReceiverReportingEveryFourSecondsIsKeptWithoutRepeatedAnnouncements) {
  OpenPosition();
  std::vector<tDevice> devices(1);
  devices[0] = {0x30, {}, kGnssFix, 114};
  Name(devices[0].Name, 100, 140, 60, 145);
  const tN2kServices& services = a->Stack->Services();
  Drive({a.get()}, devices, 120);
  ASSERT_TRUE(Holds(devices[0].Name));
  const uint8_t counter = services.Kind(0).Counter;
  Seen();
  Drive({a.get()}, devices, 1710);  // 60 s
  EXPECT_TRUE(Holds(devices[0].Name));
  EXPECT_EQ(services.Kind(0).Counter, counter);
  EXPECT_TRUE(PositionAnnouncements(Seen()).empty());
}

TEST_F(SourceSelection, TheTwentyFirstSenderOfAKindIsNoCandidate) {
  a = std::make_unique<tNode>(1, 10);
  Run({a.get()}, 20);
  Install<0>(*a, {2});
  Tick({a.get()}, 60);
  std::vector<tDevice> devices(21);
  for (uint8_t i = 0; i < 21; ++i) {
    devices[i].Address = static_cast<uint8_t>(0x40 + i);
    Name(devices[i].Name, 200 + i, 140, 60, 145);
    Claim(devices[i].Address, devices[i].Name);
  }
  Tick({a.get()}, 2);
  Seen();
  On(*a, [] { N2kSourceSelRun(); });
  for (tDevice& device : devices) SendPosition(device.Address);
  Tick({a.get()}, 2);
  int asked[21] = {};
  for (const CanFrame& frame : OfPgn(Seen(), kPgnIsoRequest)) {
    const uint8_t to = N2kDestination(N2kPgnField(frame.Identifier));
    if (frame.Data[0] == 0x00 && frame.Data[1] == 0xEE && to >= 0x40 && to < 0x40 + 21) ++asked[to - 0x40];
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(asked[i], 1) << i;
  EXPECT_EQ(asked[20], 0);
}

TEST_F(SourceSelection, ADisplayAtAddress20WaitsEightTicksPerAddressAfterThePassEnds) {
  b = std::make_unique<tNode>(2, 20);
  Run({b.get()}, 20);
  ASSERT_EQ(b->Address(), 20);
  Install<1>(*b, {2});
  Tick({b.get()}, 60);
  auto pass = [&](uint8_t id) {
    InjectFastPacket(3, 130840, 0x55,
                     Makers({255, id, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}));
  };
  pass(253);
  Tick({b.get()}, 1);
  EXPECT_EQ(b->Stack->Services().SelectionState(), 4);
  pass(254);
  Tick({b.get()}, 159);
  EXPECT_EQ(b->Stack->Services().SelectionState(), 5);
  Seen();
  Tick({b.get()}, 2);
  EXPECT_EQ(b->Stack->Services().SelectionState(), 7);
  EXPECT_EQ(PassMessages(Seen()), (std::vector<std::pair<uint8_t, uint8_t>>{{20, 250}}));
}

TEST_F(SourceSelection, TwoDisplaysRunOnePassTogether) {
  a = std::make_unique<tNode>(1, 10);
  b = std::make_unique<tNode>(2, 20);
  Run({a.get(), b.get()}, 20);
  Install<0>(*a, {2});
  Install<1>(*b, {2, 0});
  Tick({a.get(), b.get()}, 60);
  std::vector<tDevice> devices(2);
  devices[0] = {0x31, {}, kRapidPosition};
  devices[1] = {0x33, {}, kHeading};
  Name(devices[0].Name, 101, 1857, 60, 145);
  Name(devices[1].Name, 103, 140, 40, 160);
  // A pass after a restart begins with 252, which makes the other start over
  // and wait; its end (254) lets the other take its turn (250) after 20 × 8
  // ticks for the kinds still open.
  On(*a, [] {
    N2kSourceSelStart(0);
    N2kSourceSelRun();
  });
  Drive({a.get(), b.get()}, devices, 300);
  std::vector<CanFrame> frames = Seen();
  EXPECT_EQ(PassMessages(frames),
            (std::vector<std::pair<uint8_t, uint8_t>>{{10, 252}, {10, 254}, {20, 250}, {20, 254}}));
  const tN2kServices& first = a->Stack->Services();
  const tN2kServices& second = b->Stack->Services();
  EXPECT_EQ(std::memcmp(first.Kind(0).Name, devices[0].Name, 8), 0);
  // The second display took the first's choice and made its own for the rest.
  EXPECT_EQ(std::memcmp(second.Kind(0).Name, devices[0].Name, 8), 0);
  EXPECT_EQ(second.Kind(0).Counter, first.Kind(0).Counter);
  EXPECT_EQ(std::memcmp(second.Kind(1).Name, devices[1].Name, 8), 0);
  EXPECT_EQ(first.SelectionState(), 6);
  EXPECT_EQ(second.SelectionState(), 6);

  // Passes that do not follow a restart begin with 253.
  On(*a, [] { N2kSourceSelRun(); });
  Drive({a.get(), b.get()}, devices, 2);
  frames = Seen();
  ASSERT_FALSE(PassMessages(frames).empty());
  EXPECT_EQ(PassMessages(frames)[0], (std::pair<uint8_t, uint8_t>{10, 253}));
}

TEST_F(SourceSelection, AnOlderChoiceFromAnotherDisplayIsAnsweredWithTheUnitsOwnAnnouncement) {
  a = std::make_unique<tNode>(1, 10);
  Run({a.get()}, 20);
  uint8_t ours[8];
  uint8_t theirs[8];
  Name(ours, 101, 1857, 60, 145);
  Name(theirs, 102, 140, 60, 145);
  Install<0>(*a, {2});
  // The unit's stored choice for position, counter 7.
  std::memcpy(Displays[0].Names[0], ours, 8);
  Displays[0].Counters[0] = 7;
  On(*a, [] { N2kServicesInit(); });
  Tick({a.get()}, 80);
  const tN2kServices& services = a->Stack->Services();
  ASSERT_EQ(services.SelectionState(), 6);
  ASSERT_EQ(std::memcmp(services.Kind(0).Name, ours, 8), 0);
  struct tCase {
    const char* What;
    int8_t Counter;  // theirs against the unit's
    bool SameName;
    bool Taken;
    bool Announced;  // the unit sends its own choice (counter raised when equal)
  };
  // The unit (10) is below the peer (0x30).
  const tCase cases[] = {
      {"older", -1, false, false, true},
      {"equal, same choice", 0, true, true, false},
      {"equal, another choice", 0, false, false, true},
      {"newer", +1, false, true, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    const uint8_t counter = services.Kind(0).Counter;
    const uint8_t* name = c.SameName ? ours : theirs;
    Seen();
    InjectFastPacket(3, 130840, 0x30,
                     Makers({255, 2, 255, 0x30, 255, uint8_t(counter + c.Counter), name[0], name[1], name[2],
                             name[3], name[4], name[5], name[6], name[7], 255}));
    Tick({a.get()}, 3);
    const std::vector<CanFrame> frames = Seen();
    EXPECT_TRUE(FastPackets(frames, 130846).empty());
    std::vector<std::vector<uint8_t>> announced;
    for (const tAssembled& m : FastPackets(frames, 130840))
      if (m.Source == 10 && m.Data[3] == 2) announced.push_back(m.Data);
    ASSERT_EQ(announced.size(), c.Announced ? 1u : 0u);
    const uint8_t expected = c.Taken          ? uint8_t(counter + c.Counter)
                             : c.Counter == 0 ? uint8_t(counter + 1)
                                              : counter;
    EXPECT_EQ(services.Kind(0).Counter, expected);
    EXPECT_EQ(Displays[0].Counters[0], expected);
    EXPECT_EQ(std::memcmp(services.Kind(0).Name, c.Taken ? name : ours, 8), 0);
    if (c.Announced) {
      EXPECT_EQ(announced[0][7], expected);
      EXPECT_EQ(std::vector<uint8_t>(announced[0].begin() + 8, announced[0].begin() + 16),
                std::vector<uint8_t>(ours, ours + 8));
    }
  }
}

}  // namespace

TEST_F(SourceSelection, EachReportFeedsItsKindsOnlyWithValidData) {
  a = std::make_unique<tNode>(1, 10);
  Run({a.get()}, 20);
  const std::vector<uint8_t> codes = {0, 2, 3, 4, 5, 6, 11, 22, 28};
  Install<0>(*a, codes);
  Tick({a.get()}, 80);
  ASSERT_EQ(a->Stack->Services().SelectionState(), 1);
  // A pass that finds nobody leaves every kind open in the normal state,
  // where the unit's own valid data makes it the kind's source.
  On(*a, [] { N2kSourceSelRun(); });
  Tick({a.get()}, 250);
  const tN2kServices& services = a->Stack->Services();
  ASSERT_EQ(services.SelectionState(), 6);
  auto named = [&] {
    std::vector<uint8_t> found;
    for (size_t k = 0; k < codes.size(); ++k)
      if (std::memcmp(services.Kind(static_cast<uint16_t>(k)).Name, a->Descriptor.Name, 8) == 0)
        found.push_back(codes[k]);
    return found;
  };
  struct tCase {
    const char* What;
    std::function<void()> Report;
    std::vector<uint8_t> Named;  // every kind named so far
  };
  const uint8_t own = 10;
  const std::vector<tCase> cases = {
      {"heading not available",
       [&] {
         N2kVesselHeading r{0, 0xFFFF, 0, 0, 0};
         N2kSourceSelHeading(&r, own);
       },
       {}},
      {"heading",
       [&] {
         N2kVesselHeading r{0, 1000, 0, 0, 0};
         N2kSourceSelHeading(&r, own);
       },
       {0}},
      {"wind without speed",
       [&] {
         N2kWindData r{0, 0xFFFF, 0, 2};
         N2kSourceSelWind(&r, own);
       },
       {0}},
      {"true wind",
       [&] {
         N2kWindData r{0, 300, 0, 2};
         N2kSourceSelWind(&r, own);
       },
       {0, 3}},
      {"apparent wind",
       [&] {
         N2kWindData r{0, 300, 0, 1};
         N2kSourceSelWind(&r, own);
       },
       {0, 3, 4}},
      {"speed",
       [&] {
         N2kSpeed r{0, 500, 0xFFFF, 0};
         N2kSourceSelSpeed(&r, own);
       },
       {0, 3, 4, 5}},
      {"outside temperature without pressure",
       [&] {
         N2kEnvironment130311 r{0, 1, 0, 29000, 0x7FFF, 0xFFFF};
         N2kSourceSelEnvironment2(&r, own);
       },
       {0, 3, 4, 5, 22}},
      {"water temperature with pressure",
       [&] {
         N2kEnvironment130311 r{0, 0, 0, 29000, 0x7FFF, 1013};
         N2kSourceSelEnvironment2(&r, own);
       },
       {0, 3, 4, 5, 6, 11, 22, 28}},
      {"position not available",
       [&] {
         N2kPositionRapid r{0x7FFFFFFF, 0x10};
         N2kSourceSelPosition(&r, own);
       },
       {0, 3, 4, 5, 6, 11, 22, 28}},
      {"GNSS position without a fix",
       [&] {
         N2kGnssPosition r{};
         N2kSourceSelGnssPosition(&r, own);
       },
       {0, 3, 4, 5, 6, 11, 22, 28}},
      {"GNSS position of a method past the fixes",
       [&] {
         N2kGnssPosition r{};
         r.Method = 14;
         N2kSourceSelGnssPosition(&r, own);
       },
       {0, 3, 4, 5, 6, 11, 22, 28}},
      {"GNSS fix with its latitude not available",
       [&] {
         N2kGnssPosition r{};
         r.Method = 1;
         r.Latitude = 0x7FFFFFFFFFFFFFFD;
         N2kSourceSelGnssPosition(&r, own);
       },
       {0, 3, 4, 5, 6, 11, 22, 28}},
      {"GNSS fix",
       [&] {
         N2kGnssPosition r{};
         r.Method = 8;
         N2kSourceSelGnssPosition(&r, own);
       },
       {0, 2, 3, 4, 5, 6, 11, 22, 28}},
  };
  for (const tCase& c : cases) {
    On(*a, c.Report);
    EXPECT_EQ(named(), c.Named) << c.What;
  }
}
