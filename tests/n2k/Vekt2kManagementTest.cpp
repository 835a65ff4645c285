// The node's management traffic on the in-process bus: NAME commands and
// the instance they leave in record 168, acknowledgements of what the node
// does not take, claims and product information feeding the device list,
// the makers' messages and the spacing of product-information requests.

#include <gtest/gtest.h>

#include <algorithm>

#include "NodeOnBus.h"
#include "events/PackageEventGenerator.h"
#include "n2k/stack/GroupFunction.h"

namespace {

using n2ktest::Hex;
using n2ktest::NodeOnBus;
using n2ktest::PeerName;

constexpr uint8_t kCommandingPeer = 0x23;

struct Vekt2kManagement : NodeOnBus {
  // A group function from the peer to the unit (address 0) or elsewhere.
  void GroupFunction(const std::vector<uint8_t>& bytes, uint8_t to = 0) {
    InjectFastPacket(3, N2kPgnTo(kPgnGroupFunction, to), kCommandingPeer, bytes);
    Steps(14);
  }
  // The node's group-function replies since the last look.
  std::vector<n2ktest::tAssembled> Replies() { return n2ktest::FastPackets(Seen(), kPgnGroupFunction); }
  N2kNameFields OwnName() {
    uint8_t bytes[8];
    N2kNameBytes(Node->GetOwnName(0), bytes);
    return N2kSplitName(bytes);
  }
};

TEST_F(Vekt2kManagement, NameCommandsChangeTheInstancesTheyMayAndAnswerForEachField) {
  Claim(kCommandingPeer, PeerName(77));
  Steps(14);
  Seen();
  struct tCase {
    const char* Command;      // after the PGN: priority, pairs, the pairs
    const char* Acknowledge;  // the reply's bytes
    uint8_t Lower, Upper, System;
  };
  const tCase cases[] = {
      // Field 3 is taken, field 5 is not: codes 0 and 4 in one byte.
      {"F2 02 03 05 05 09", "02 00EE00 30 02 40", 5, 0, 0},
      // Priority 8 leaves the priority: interval code 0; field 1 takes
      // three value bytes; an odd count fills the last half with F.
      {"F8 03 04 02 08 13 01 AA BB CC", "02 00EE00 00 03 00 F4", 5, 2, 3},
      // A field outside 1..10, or a pair that runs past the message,
      // refuses the whole command and changes nothing.
      {"F2 02 03 01 0B 01", "02 00EE00 34 FF", 5, 2, 3},
      {"F2 02 03 06 02 01", "02 00EE00 34 FF", 5, 2, 3},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Command);
    GroupFunction(Hex((std::string("01 00EE00 ") + c.Command).c_str()));
    const auto replies = Replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Destination, kCommandingPeer);
    EXPECT_EQ(replies[0].Data, Hex(c.Acknowledge));
    const N2kNameFields name = OwnName();
    EXPECT_EQ(name.InstanceLower, c.Lower);
    EXPECT_EQ(name.InstanceUpper, c.Upper);
    EXPECT_EQ(name.SystemInstance, c.System);
  }
  // The node keeps the new instances in record 168 at its NAME step, lists
  // itself once under its new NAME and claims with it.
  Steps(110);
  EXPECT_EQ(Node->GetSettings().Sources[0].DeviceInstance, 5 | 2 << 3);
  EXPECT_EQ(Node->GetSettings().Sources[0].SystemInstance, 3);
  tNetworkSettings168 stored;
  tPackageEventGenerator().LoadNetworkSettings168(stored);
  EXPECT_EQ(stored.Triples[0][1], 5 | 2 << 3);
  EXPECT_EQ(stored.Triples[0][2], 3);
  EXPECT_TRUE(Node->CommitSettings());
  EXPECT_FALSE(Node->CommitSettings()) << "committed once";
  int own = 0;
  for (int i = 0; i < Node->DeviceList().Count(); ++i) {
    const tVekt2kDeviceEntry& entry = Node->DeviceList().At(i);
    if (entry.OwnNode == 0) continue;
    ++own;
    EXPECT_EQ(entry.Name.Value(), Node->GetOwnName(0));
  }
  EXPECT_EQ(own, 1);
}

TEST_F(Vekt2kManagement, TheInstanceSurvivesARestart) {
  Claim(kCommandingPeer, PeerName(77));
  Steps(14);
  GroupFunction(Hex("01 00EE00 F2 01 03 06"));
  Steps(110);
  ASSERT_EQ(Node->GetSettings().Sources[0].DeviceInstance, 6);
  ASSERT_TRUE(Node->CommitSettings());
  // A new run of the program on the same store file.
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();
  DataStorage.Start();
  tVekt2kNetworkSettings settings;
  LoadVekt2kNetworkSettings(settings);
  EXPECT_EQ(settings.Sources[0].DeviceInstance, 6);
}

TEST_F(Vekt2kManagement, WhatTheNodeDoesNotTakeIsAcknowledgedAsNotSupported) {
  Claim(kCommandingPeer, PeerName(77));
  Steps(14);
  Seen();
  // A request and a command about 127250 addressed to the unit.
  for (const char* bytes : {"00 12F101 FFFFFFFF FFFF 00", "01 12F101 F2 00"}) {
    SCOPED_TRACE(bytes);
    GroupFunction(Hex(bytes));
    const auto replies = Replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Data, Hex("02 12F101 44 FF"));
  }
  // Addressed to another device: not the unit's to answer.
  GroupFunction(Hex("01 00EE00 F2 01 03 06"), 0x40);
  EXPECT_TRUE(Replies().empty());
  EXPECT_EQ(OwnName().InstanceLower, 0);
}

TEST_F(Vekt2kManagement, AnAcknowledgedNameCommandIsSignalled) {
  Claim(kCommandingPeer, PeerName(77));
  Steps(14);
  Signals.clear();
  GroupFunction(Hex("02 00EE00 00 01 F0"));
  ASSERT_EQ(Signals.size(), 1u);
  EXPECT_EQ(Signals[0].Id, kSignalNameCommandAcknowledged);
  EXPECT_EQ(Signals[0].Sender, PeerName(77));
  N2kGroupFunction ack;
  std::memcpy(&ack, Signals[0].Data.data(), sizeof ack);
  EXPECT_EQ(ack.Function, kN2kGroupAcknowledge);
  EXPECT_EQ(ack.Fields[kN2kAcknowledgeCount], 1);
}

TEST_F(Vekt2kManagement, NewDevicesAreListedAndAskedForTheirProductInformationOnePer500Ms) {
  Signals.clear();
  Claim(0x30, PeerName(1));
  Claim(0x31, PeerName(2));
  Steps(14);
  std::vector<CanFrame> frames = Seen();
  // Only the first is asked at once; the poll asks the second later.
  EXPECT_EQ(RequestsFor(frames, kPgnProductInformation), std::vector<uint8_t>{0x30});
  EXPECT_EQ(TakeRedraws(), (std::vector<int32_t>{kDeviceAddedEvent, kDeviceAddedEvent}));
  ASSERT_EQ(Signals.size(), 2u);
  EXPECT_EQ(Signals[1].Id, kSignalAddressClaim);
  EXPECT_EQ(Signals[1].Data, std::vector<uint8_t>{0x31});
  // The poll goes round both (the first has not answered either), one
  // request per 500 ms.
  Steps(220);
  frames = Seen();
  EXPECT_EQ(RequestsFor(frames, kPgnProductInformation), (std::vector<uint8_t>{0x30, 0x31}));

  // The answer fills the entry; a device that only changed its instance
  // keeps it, with the new NAME and address.
  std::vector<uint8_t> product = Hex("3105 3412");
  const std::string model = "Depth _Pod  2  ";
  product.insert(product.end(), model.begin(), model.end());
  product.resize(4 + 32, 0xFF);
  product.resize(134, ' ');
  InjectFastPacket(6, kPgnProductInformation, 0x31, product);
  Claim(0x32, PeerName(2, 9));
  Steps(14);
  EXPECT_EQ(TakeRedraws(), (std::vector<int32_t>{kDeviceProductInfoEvent, kDeviceAddressEvent}));
  tVekt2kDeviceEntry entry;
  ASSERT_TRUE(Node->LookUpDevice(PeerName(2), entry));
  EXPECT_EQ(entry.Address, 0x32);
  EXPECT_EQ(entry.Name, PeerName(2, 9));
  EXPECT_EQ(entry.ProductInfoValid, 1);
  EXPECT_EQ(entry.ProductInfo.ProductCode, 0x1234);
  EXPECT_TRUE(entry.ModelName == tString("Depth Pod 2"));
  EXPECT_EQ(Node->DeviceList().Count(), 3);  // the unit and two devices
}

// A product information of the model given, whole (134 bytes) or cut after
// `length` bytes.
std::vector<uint8_t> ProductInformation(const std::string& model, size_t length = 134) {
  std::vector<uint8_t> product = Hex("3105 3412");
  product.insert(product.end(), model.begin(), model.end());
  product.resize(134, ' ');
  product.resize(length);
  return product;
}

TEST_F(Vekt2kManagement, AProductInformationCutShortNeitherReplacesAWholeOneNorStandsForOne) {
  Claim(0x30, PeerName(1));
  Steps(14);
  InjectFastPacket(6, kPgnProductInformation, 0x30, ProductInformation("Depth Pod"));
  Steps(14);
  // The same device answers again with a message cut inside its model id,
  // and a second device's only answer is cut as well.
  n2ktest::Now += 1000;
  Claim(0x31, PeerName(2));
  Steps(14);
  Seen();
  TakeRedraws();
  for (const uint8_t sender : {0x30, 0x31})
    InjectFastPacket(6, kPgnProductInformation, sender, ProductInformation("\x01\x02\x03\x04\x05\x06", 10));
  Steps(14);
  EXPECT_TRUE(TakeRedraws().empty()) << "no product information taken";
  tVekt2kDeviceEntry kept;
  ASSERT_TRUE(Node->LookUpDevice(PeerName(1), kept));
  EXPECT_EQ(kept.ProductInfoValid, 1);
  EXPECT_TRUE(kept.ModelName == tString("Depth Pod"));
  tVekt2kDeviceEntry unanswered;
  ASSERT_TRUE(Node->LookUpDevice(PeerName(2), unanswered));
  EXPECT_EQ(unanswered.ProductInfoValid, 0);
  EXPECT_TRUE(unanswered.ModelName.IsEmpty());
  // The poll asks the second device again, and its whole answer is taken.
  Steps(220);
  const std::vector<uint8_t> asked = RequestsFor(Seen(), kPgnProductInformation);
  EXPECT_NE(std::find(asked.begin(), asked.end(), 0x31), asked.end());
  EXPECT_EQ(std::find(asked.begin(), asked.end(), 0x30), asked.end()) << "the first has its answer";
  InjectFastPacket(6, kPgnProductInformation, 0x31, ProductInformation("Wind Pod"));
  Steps(14);
  ASSERT_TRUE(Node->LookUpDevice(PeerName(2), unanswered));
  EXPECT_EQ(unanswered.ProductInfoValid, 1);
  EXPECT_TRUE(unanswered.ModelName == tString("Wind Pod"));
}

TEST_F(Vekt2kManagement, TheMakersMessagesReachTheSignalsOnlyFromListedDevicesOfTheMaker) {
  Claim(kCommandingPeer, PeerName(77));
  Steps(14);
  Signals.clear();
  // From a device that never claimed, and with another maker's code.
  Inject(n2ktest::Frame(6, 65293, 0x44, {0x8C, 0x80, 0x10, 0x22, 0xC1, 0x05, 0xF6, 0x87}));
  Inject(n2ktest::Frame(6, 65293, kCommandingPeer, {0x13, 0x99, 0x10, 0x22, 0xC1, 0x05, 0xF6, 0x87}));
  Steps(14);
  EXPECT_TRUE(Signals.empty());
  Inject(n2ktest::Frame(6, 65293, kCommandingPeer, {0x8C, 0x80, 0x10, 0x22, 0xC1, 0x05, 0xF6, 0x87}));
  Inject(n2ktest::Frame(3, 128267, kCommandingPeer, {0x01, 0x10, 0x27, 0x00, 0x00, 0xF4, 0x01, 0xFF}));
  Steps(14);
  ASSERT_EQ(Signals.size(), 2u);
  EXPECT_EQ(Signals[0].Id, kSignal65293);
  EXPECT_EQ(Signals[0].Data, Hex("10 22 01 00 05 06 07 08"));
  EXPECT_EQ(Signals[1].Id, kSignalDepth);
  N2kWaterDepth depth;
  std::memcpy(&depth, Signals[1].Data.data(), sizeof depth);
  EXPECT_EQ(depth.Depth, 10000u);
  EXPECT_EQ(depth.Offset, 500);
}

TEST_F(Vekt2kManagement, ProductInformationRequestsAreSpacedByMoreThan500Ms) {
  n2ktest::Now += 1000;
  EXPECT_TRUE(Node->RequestPgn(kPgnProductInformation, 0x30));
  n2ktest::Now += 500;
  EXPECT_FALSE(Node->RequestPgn(kPgnProductInformation, 0x31)) << "dropped, not queued";
  n2ktest::Now += 1;
  EXPECT_TRUE(Node->RequestPgn(kPgnProductInformation, 0x32));
  EXPECT_TRUE(Node->RequestPgn(kPgnPgnList, 0x33)) << "other PGNs are never held back";
  Steps(14);
  const std::vector<CanFrame> frames = Seen();
  EXPECT_EQ(RequestsFor(frames, kPgnProductInformation), (std::vector<uint8_t>{0x30, 0x32}));
}

TEST_F(Vekt2kManagement, TheMakersCommandsAreSentOnceWhenFilled) {
  uint8_t* command = Node->Command65287();
  const uint8_t filled[8] = {0x8C, 0x00, 0x04, 0x00, kCommandingPeer, 0x11, 0xFF, 0xFF};
  std::memcpy(command, filled, 8);
  Node->SendCommand65287();
  Node->SendCommand65287();  // nothing pending any more
  EXPECT_EQ(command[4], 255);
  Steps(14);
  const std::vector<CanFrame> sent = OfPgn(Seen(), 65287);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Data[3], kCommandingPeer);
  EXPECT_EQ(sent[0].Data[4], 0x11);
}

}  // namespace
