// The device proxies and the configuration pages on the in-process bus: the
// commands as frames, the answers as the node's signals, the waits on the
// test clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "PagesFixture.h"
#include "events/UnitConfiguration.h"
#include "n2k/Vekt2kDeviceProxy.h"
#include "n2k/pages/WndDeviceCalibPoint1.h"
#include "n2k/pages/WndDeviceConfigGPS.h"
#include "n2k/pages/WndDeviceConfigSensors.h"
#include "windows/Button.h"
#include "windows/DropDown.h"
#include "windows/MaskEdit.h"

using namespace n2kpagestest;
using namespace n2ktest;

namespace {

// Scripted devices claimed straight onto the bus: no stack answers for them.
constexpr uint8_t kSensorAddress = 77;
constexpr uint8_t kReceiverAddress = 78;
constexpr uint32_t kPgn65287 = 65287, kPgn65290 = 65290, kPgn65293 = 65293;

// Cuts the copy at Length, so comparing it with an expected vector checks the number of bytes as
// well as their values.
std::vector<uint8_t> Bytes(const CanFrame& frame) { return {frame.Data, frame.Data + frame.Length}; }

// Sensor and Receiver are bare claims, so a test plays their side itself with Claim,
// ReceiverSends65293, SensorAcknowledges or an emitted signal. The last Seen in SetUp drops the
// start-up traffic, so that a test counts what it caused itself.
struct DeviceConfig : PagesOnTheBus {
  void SetUp() override {
    PagesOnTheBus::SetUp();
    Sensor = n2ktest::PeerName(500);
    Receiver = n2ktest::PeerName(501);
    Claim(kSensorAddress, Sensor);
    Claim(kReceiverAddress, Receiver);
    Run(100);
    Seen();
  }
  // A failed look-up marks the test as failed but does not stop it; the caller then goes on with a
  // default entry.
  tVekt2kDeviceEntry Entry(const tVekt2kName& name) {
    tVekt2kDeviceEntry entry;
    EXPECT_TRUE(Node->LookUpDevice(name, entry));
    return entry;
  }
  // The frames the unit sent of a PGN since the last look.
  std::vector<CanFrame> Sent(uint32_t pgn) {
    // The run lets the frames go out before they are collected. It also moves the clock by 100 ms,
    // which counts towards any wait a page has running.
    Run(100);
    std::vector<CanFrame> out;
    // The low byte of the 29-bit identifier is the source address. Comparing it drops frames of
    // the same PGN that the test itself injected for a device.
    for (const CanFrame& f : OfPgn(Seen(), pgn))
      if ((f.Identifier & 0xFF) == Node->GetOwnAddress(0)) out.push_back(f);
    return out;
  }
  // Takes frames already collected instead of calling Seen, because Seen hands out each frame once
  // and a test may need the same batch for other checks.
  std::vector<tAssembled> GroupCommands(const std::vector<CanFrame>& frames) {
    std::vector<tAssembled> out;
    for (const tAssembled& m : FastPackets(frames, kPgnGroupFunction))
      if (m.Source == Node->GetOwnAddress(0)) out.push_back(m);
    return out;
  }
  // A 65293 from the receiver: the record bytes b0..b7 packed as it sends them.
  void ReceiverSends65293(uint8_t flag, uint8_t b4, uint8_t b5) {
    // The flag has bits 4 and 5 of its byte: 0xCF with flag 1 gives 0xDF. b5 has the low four
    // bits: 1 gives 0xF1. A flag above 3 or a b5 above 15 would run into the ones around it.
    Inject(Frame(6, kPgn65293, kReceiverAddress,
                 {0x8C, 0x80, 0, 0, uint8_t(0xCF | flag << 4), b4, uint8_t(0xF0 | b5), 0xFF}));
    Run(100);
  }
  // An acknowledgement of a 60928 command: the first parameter's code.
  void SensorAcknowledges(uint8_t firstCode) {
    // 0xEE00 is 60928, sent low byte first. The 2 after the zero byte is the number of parameters,
    // matching the two pairs of the instance command. Their codes share the last byte, four bits
    // each, so the second stays 0. The tests use 0 for accepted and 1 for refused.
    InjectFastPacket(3, N2kPgnTo(kPgnGroupFunction, Node->GetOwnAddress(0)), kSensorAddress,
                     {2, 0x00, 0xEE, 0x00, 0x00, 2, uint8_t(0x00 | firstCode)});
    Run(100);
  }
  // The page is drawn after the clock moved on.
  void Later(tWindow& page, uint32_t ms) {
    // The clock moves without a Run, so no frame travels in between and the page sees nothing but
    // the time that passed.
    n2ktest::Now += ms;
    page.Draw();
  }

  // The NAMEs as first claimed, with instance 0. They still find the device after it has claimed
  // again with another instance.
  tVekt2kName Sensor, Receiver;
};

// --- proxies

TEST_F(DeviceConfig, TheInstanceCommandSplitsTheInstanceIntoFieldsThreeAndFour) {
  const tVekt2kDeviceEntry sensor = Entry(Sensor);
  // 21 is 2 * 8 + 5: the low three bits, 5, go into field 3 and the rest, 2, into field 4.
  GetCompassProxy()->SetInstance(&sensor, 21);
  Run(100);
  const std::vector<tAssembled> commands = GroupCommands(Seen());
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].Destination, kSensorAddress);
  // Command, PGN 60928, priority unchanged, two pairs: field 3 = 5, field 4 = 2.
  EXPECT_EQ(commands[0].Data, (std::vector<uint8_t>{1, 0x00, 0xEE, 0x00, 0xF8, 2, 3, 5, 4, 2}));
}

TEST_F(DeviceConfig, OnTheUnitsOwnRecordOnlyTheGenericProxyRenamesWithoutACommand) {
  const tVekt2kDeviceEntry own = Entry(OwnName());
  // The rest of the test means something only if the record is marked as the unit's own, so the
  // test stops here otherwise.
  ASSERT_TRUE(own.OwnNode);
  GetGenericDeviceProxy()->SetInstance(&own, 9);
  Run(100);
  EXPECT_TRUE(GroupCommands(Seen()).empty());
  // The low byte of the NAME's upper word is the whole instance, both of its fields together.
  EXPECT_EQ(OwnName().High & 0xFF, 9u);

  // The compass proxy makes no exception for the unit's own record: its command goes out on the
  // bus, addressed to the unit's own address.
  GetCompassProxy()->SetInstance(&own, 3);
  Run(100);
  const std::vector<tAssembled> commands = GroupCommands(Seen());
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].Destination, Node->GetOwnAddress(0));
}

TEST_F(DeviceConfig, TheSerialNumberRenamesTheUnitByItsBrand) {
  // For brand 0 the result is 123456 modulo 100000, that is 23456. Brand 5 gives another number
  // from the same serial, 1073728, which is still below 2097152 and so fits the 21 bits of the
  // NAME's unique number.
  EXPECT_EQ(tVekt2kDeviceProxy::UniqueNumberOfSerial(0, 123456), 23456u);
  EXPECT_EQ(tVekt2kDeviceProxy::UniqueNumberOfSerial(5, 123456), 1073728u);
  // The fixture's unit is of brand 5.
  tVekt2kDeviceProxy::SetOwnUniqueNumber(123456);
  EXPECT_EQ(OwnName().Low & 0x1FFFFF, 1073728u);
  // The configuration keeps the serial number as entered, not the number derived from it, and
  // Changed goes up to mark it as altered.
  EXPECT_EQ(GetUnitConfiguration().SerialNumber.load(), 123456u);
  EXPECT_EQ(GetUnitConfiguration().Changed.load(), 1);
}

TEST_F(DeviceConfig, TheMakersCommandsFillEveryOtherFieldWithOnes) {
  const tVekt2kDeviceEntry sensor = Entry(Sensor);
  const tVekt2kDeviceEntry receiver = Entry(Receiver);
  GetTempSensorProxy()->SetInstance(&sensor, 6);
  std::vector<CanFrame> frames = Sent(kPgn65287);
  ASSERT_EQ(frames.size(), 1u);
  // The sensor's address is in byte 3 and the new instance in byte 4.
  EXPECT_EQ(Bytes(frames[0]), (std::vector<uint8_t>{0x8C, 0x80, 0, kSensorAddress, 6, 0xFF, 0xFF, 0xFF}));

  GetSpeedSensorProxy()->SetInstance(&sensor, 4);
  frames = Sent(kPgn65290);
  ASSERT_EQ(frames.size(), 1u);
  // Same layout as for the temperature sensor, but bytes 5 and 6 together read 0x7FFF, low byte
  // first, instead of 0xFFFF.
  EXPECT_EQ(Bytes(frames[0]), (std::vector<uint8_t>{0x8C, 0x80, 0, kSensorAddress, 4, 0xFF, 0x7F, 0xFF}));

  GetGpsAntennaProxy()->SetReceiverSettingB5(&receiver, 2);
  Run(100);
  // Kept in a variable because two checks need it: the command and the request that follows. A
  // second Seen would come back empty.
  const std::vector<CanFrame> seen = Seen();
  frames = OfPgn(seen, kPgn65293);
  ASSERT_EQ(frames.size(), 1u);
  // Here the address is in byte 2, and the setting has only the low four bits of byte 6: 0xF0 with
  // 2 gives 0xF2.
  EXPECT_EQ(Bytes(frames[0]),
            (std::vector<uint8_t>{0x8C, 0x80, kReceiverAddress, 0xFF, 0xFF, 0xFF, 0xF2, 0xFF}));
  // The command is followed by a request for the same PGN, so the receiver's answer shows which
  // settings it really has.
  EXPECT_EQ(RequestsFor(seen, kPgn65293), std::vector<uint8_t>{kReceiverAddress});
}

TEST_F(DeviceConfig, TheDisplaysDataCodesLookUpBothWays) {
  struct tCase {
    int32_t DataType;
    bool Found;
    int16_t Code;
  };
  // -1 is a real code, the one for type 55, so it cannot double as "not found"; the return value
  // alone tells whether a type has a code.
  const tCase cases[] = {{147, true, 234}, {146, true, 77}, {55, true, -1}, {163, false, 0}, {999, false, 0}};
  for (const tCase& c : cases) {
    int16_t code = 0;
    EXPECT_EQ(tHVDisplayProxy::CodeOfDataType(c.DataType, code), c.Found) << c.DataType;
    if (c.Found) {
      EXPECT_EQ(code, c.Code) << c.DataType;
    }
  }
  int32_t type = 0;
  ASSERT_TRUE(tHVDisplayProxy::DataTypeOfCode(-1, type));
  EXPECT_EQ(type, 55);  // the first of the two
  EXPECT_FALSE(tHVDisplayProxy::DataTypeOfCode(12345, type));
  // No device gives no proxy, so a caller has to check for null. Otherwise the unit's own record
  // gets the internal proxy and another device the antenna's.
  EXPECT_EQ(GetGpsProxy(nullptr), nullptr);
  const tVekt2kDeviceEntry own = Entry(OwnName()), receiver = Entry(Receiver);
  EXPECT_EQ(GetGpsProxy(&own), GetGpsInternalProxy());
  EXPECT_EQ(GetGpsProxy(&receiver), GetGpsAntennaProxy());
}

// --- the base page

TEST_F(DeviceConfig, TheHiddenSerialRowIsSkippedBothWays) {
  tRef<tWndDeviceConfigGenericMFD> page = Open<tWndDeviceConfigGenericMFD>(Parent.Get(), Sensor);
  ASSERT_TRUE(page);
  // The serial row lies between the instance and the close button. While it is hidden the focus
  // must pass over it, or it would rest on a control nobody can see.
  page->Focus = tWndDeviceConfigBaseMFD::kInstanceEdit;
  Press(*page, kCommandDownPress);
  EXPECT_EQ(page->Focus, tWndDeviceConfigBaseMFD::kCloseButton);
  Press(*page, kCommandUpPress);
  EXPECT_EQ(page->Focus, tWndDeviceConfigBaseMFD::kInstanceEdit);
}

TEST_F(DeviceConfig, TheServiceSequenceShowsAndHidesTheSerialRow) {
  tRef<tWndDeviceConfigGenericMFD> page = Open<tWndDeviceConfigGenericMFD>(Parent.Get(), Sensor);
  ASSERT_TRUE(page);
  tControl* serial = page->ControlAt(tWndDeviceConfigBaseMFD::kSerialEdit);
  tControl* caption = page->ControlAt(tWndDeviceConfigBaseMFD::kSerialLabel);
  // Types the page's own sequence, whatever it is set to. wrongAt is the position before which a
  // wrong key is slipped in; -1 matches no position, so the sequence stays whole.
  auto type = [&](int32_t wrongAt) {
    for (int32_t i = 0; i < kServiceSequenceLength; ++i) {
      if (i == wrongAt) page->RecordKey(kKeyMenu);
      // Exit is not recorded, wherever it comes.
      page->OnExitKey(true);
      page->RecordKey(page->ServiceSequence[i]);
    }
  };
  type(-1);
  EXPECT_TRUE(serial->IsVisible());
  EXPECT_TRUE(caption->IsVisible());
  // The same sequence again hides the row: it toggles, it does not only switch on.
  type(-1);
  EXPECT_FALSE(serial->IsVisible());
  type(4);  // one wrong key in the middle
  EXPECT_FALSE(serial->IsVisible());
  // The keys left over from the spoiled attempt do not get in the way of a whole sequence typed
  // straight after it.
  type(-1);
  EXPECT_TRUE(serial->IsVisible());
  // The serial row shows the NAME's unique number.
  EXPECT_EQ(page->Edit(tWndDeviceConfigBaseMFD::kSerialEdit)->GetIntValue(), int32_t(Sensor.Low & 0x1FFFFF));
}

TEST_F(DeviceConfig, TheServiceSequenceComesFromTheSettingWhenWhole) {
  int32_t sequence[kServiceSequenceLength] = {};
  // The stream is a temporary: it is closed, and the text written out, at the end of this
  // statement, before the file is read. Opening it also empties the file, so no earlier setting
  // remains.
  std::ofstream(IniFileName) << "[NMEA 2000]\nServiceSequence=0,1,2,3,4,6,8,9,10,0\n";
  LoadServiceSequence(IniFileName, sequence);
  EXPECT_EQ(std::vector<int32_t>(sequence, sequence + 10),
            (std::vector<int32_t>{0, 1, 2, 3, 4, 6, 8, 9, 10, 0}));
  int32_t fallback[kServiceSequenceLength] = {};
  LoadServiceSequence("", fallback);
  // Three values, eleven values, and ten values with 77 at the end: each must give the same
  // sequence as the load just above, not a partly read one.
  for (const char* bad : {"1,2,3", "0,1,2,3,4,6,8,9,10,0,1", "0,1,2,3,4,6,8,9,10,77"}) {
    std::ofstream(IniFileName) << "[NMEA 2000]\nServiceSequence=" << bad << "\n";
    LoadServiceSequence(IniFileName, sequence);
    EXPECT_TRUE(std::equal(sequence, sequence + 10, fallback)) << bad;
  }
}

TEST_F(DeviceConfig, OnlySignalsBelowFourteenAndFifteenAreWaitedFor) {
  tRef<tWndDeviceConfigGenericMFD> page = Open<tWndDeviceConfigGenericMFD>(Parent.Get(), Sensor);
  ASSERT_TRUE(page);
  // 14 is the gap between the accepted ids and 16 the first one past them. -1 is below fourteen as
  // well, yet a negative id must not start a wait.
  for (int32_t id : {14, 16, -1}) {
    page->StartWait(id, 2000);
    EXPECT_FALSE(page->Waiting) << id;
  }
  page->StartWait(15, 2000);
  EXPECT_TRUE(page->Waiting);
  EXPECT_EQ(page->AwaitedSignal, 15);
}

TEST_F(DeviceConfig, LeavingTheInstanceEditAppliesOnceUntilAnswered) {
  tRef<tWndDeviceConfigGenericMFD> page = Open<tWndDeviceConfigGenericMFD>(Parent.Get(), Sensor);
  ASSERT_TRUE(page);
  page->Edit(tWndDeviceConfigBaseMFD::kInstanceEdit)->SetValue(3);
  page->OnControlChanged(tWndDeviceConfigBaseMFD::kInstanceEdit);
  // The second change comes while the first is still unanswered, so it sends nothing: one command
  // is expected in all.
  page->OnControlChanged(tWndDeviceConfigBaseMFD::kInstanceEdit);
  Run(100);
  std::vector<tAssembled> commands = GroupCommands(Seen());
  ASSERT_EQ(commands.size(), 1u);
  // Byte 7 is the value of field 3, the low three bits of the instance. 3 fits into them whole.
  EXPECT_EQ(commands[0].Data[7], 3);
  EXPECT_TRUE(page->Waiting);
  EXPECT_EQ(page->AwaitedSignal, 1);

  // The device refuses: the row shows its instance again, and the box's OK
  // sends that instance once more.
  SensorAcknowledges(1);
  // The page takes up the answer when it is drawn; until then it goes on waiting.
  page->Draw();
  EXPECT_FALSE(page->Waiting);
  EXPECT_EQ(page->Edit(tWndDeviceConfigBaseMFD::kInstanceEdit)->GetIntValue(), 0);
  EXPECT_EQ(page->LastBoxTitle, 970);
  page->OnDialogResult(1);
  Run(100);
  commands = GroupCommands(Seen());
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].Data[7], 0);
  EXPECT_TRUE(page->Waiting);

  // An accepted change ends the wait without a box.
  SensorAcknowledges(0);
  page->Draw();
  EXPECT_FALSE(page->Waiting);
  // Still the one box from the refusal.
  EXPECT_EQ(page->BoxesShown, 1);
}

TEST_F(DeviceConfig, AWaitEndsAtTheFirstDrawAfterItsTimeOut) {
  tRef<tWndDeviceConfigSpeedMFD> page = Open<tWndDeviceConfigSpeedMFD>(Parent.Get(), Sensor);
  ASSERT_TRUE(page);
  page->Edit(tWndDeviceConfigBaseMFD::kInstanceEdit)->SetValue(2);
  page->OnControlChanged(tWndDeviceConfigBaseMFD::kInstanceEdit);
  // The page is not yet 2 s into its wait after this and the next step: 100 ms here and 1800 ms
  // there make 1900 ms.
  EXPECT_EQ(Sent(kPgn65290).size(), 1u);
  Later(*page, 1800);  // 100 ms went by while the command was sent
  EXPECT_TRUE(page->Waiting);
  Later(*page, 5000);  // not drawn for a long while
  // At 6900 ms the wait is over, but it takes a draw to notice it. The target is then cleared and
  // the edit goes back to the device's instance, 0, because nothing confirmed the 2.
  EXPECT_FALSE(page->Waiting);
  EXPECT_EQ(page->LastBoxTitle, 1614);
  EXPECT_EQ(page->ApplyTarget, tWndDeviceConfigBaseMFD::kNoTarget);
  EXPECT_EQ(page->Edit(tWndDeviceConfigBaseMFD::kInstanceEdit)->GetIntValue(), 0);
}

// --- generic, temperature

TEST_F(DeviceConfig, TheUnitsOwnInstanceIsDoneAtOnceWithoutABox) {
  tRef<tWndDeviceConfigGenericMFD> page = Open<tWndDeviceConfigGenericMFD>(Parent.Get(), OwnName());
  ASSERT_TRUE(page);
  // The unit renames itself directly, so there is no answer to wait for. A wait started here would
  // run out and show a box, which the draw 3 s later would bring to light.
  page->ApplyInstance(12);
  Run(100);
  EXPECT_TRUE(GroupCommands(Seen()).empty());
  EXPECT_EQ(OwnName().High & 0xFF, 12u);
  EXPECT_FALSE(page->Waiting);
  Later(*page, 3000);
  EXPECT_EQ(page->BoxesShown, 0);
}

TEST_F(DeviceConfig, TheTemperatureSensorTakesTheThirdItemAndClaimsAgain) {
  EXPECT_EQ(tWndDeviceConfigTempMFD::ItemOfInstance(3), 0);
  // Same unique number, new instance: the node treats it as the same device, so the page opened
  // with the old NAME finds it and shows 3.
  Claim(kSensorAddress, n2ktest::PeerName(500, 3));
  Run(100);
  tRef<tWndDeviceConfigTempMFD> page = Open<tWndDeviceConfigTempMFD>(Parent.Get(), Sensor);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->InstanceList()->GetSelectedIndex(), 0);
  EXPECT_EQ(page->Edit(tWndDeviceConfigBaseMFD::kInstanceEdit)->GetIntValue(), 3);

  page->InstanceList()->SelectItem(2);
  page->OnEditEnter(tWndDeviceConfigTempMFD::kInstanceList);
  const std::vector<CanFrame> frames = Sent(kPgn65287);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].Data[2], 0);  // set instance
  EXPECT_EQ(frames[0].Data[4], 6);
  // No acknowledgement is awaited: the sensor answers this command by claiming its address again
  // with the new instance, and signal 0 reports that claim.
  EXPECT_EQ(page->AwaitedSignal, 0);
  EXPECT_EQ(page->Timeout, 4000);

  Claim(kSensorAddress, n2ktest::PeerName(500, 6));
  Run(100);
  page->Draw();
  EXPECT_FALSE(page->Waiting);
  EXPECT_EQ(page->Edit(tWndDeviceConfigBaseMFD::kInstanceEdit)->GetIntValue(), 6);
  EXPECT_EQ(page->InstanceList()->GetSelectedIndex(), 2);
  // The page has to take over the new NAME, since the instance is part of it.
  EXPECT_EQ(page->Name.High & 0xFF, 6u);
  EXPECT_EQ(page->BoxesShown, 0);
}

TEST_F(DeviceConfig, ASerialNumberGoesOnlyToTheMakersItConcerns) {
  // 140 sends 130828; another maker (275) gets nothing.
  const tVekt2kDeviceEntry sensor = Entry(Sensor);
  ApplyDeviceSerialNumber(sensor, 4711);
  Run(100);
  const std::vector<tAssembled> sent = FastPackets(Seen(), 130828);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Data[2], kSensorAddress);
  // 4711 is 0x1267, sent low byte first as 0x67, 0x12.
  EXPECT_EQ(sent[0].Data[3] | sent[0].Data[4] << 8, 4711);
  tVekt2kDeviceEntry other = sensor;
  // Keeps the 21 bits of the unique number and puts 275 into the 11 bits above them. The address
  // stays the same, so the maker is the only difference.
  other.Name.Low = (other.Name.Low & 0x1FFFFF) | 275u << 21;
  ApplyDeviceSerialNumber(other, 4711);
  Run(100);
  EXPECT_TRUE(FastPackets(Seen(), 130828).empty());
}

// --- GPS

TEST_F(DeviceConfig, TheGpsPageOffersTheCompassRowsOnlyForTheirReceivers) {
  // The two pages of this test are for the same receiver and differ only in the number given last,
  // which decides whether rows 6 to 8 are shown.
  tRef<tWndDeviceConfigGPSMFD> plain = Open<tWndDeviceConfigGPSMFD>(Parent.Get(), Receiver, uint16_t(23178));
  ASSERT_TRUE(plain);
  for (int16_t i : {6, 7, 8}) EXPECT_FALSE(plain->ControlAt(i)->IsVisible()) << i;
  Run(100);
  std::set<uint32_t> pgns;
  for (const CanFrame& f : Seen())
    if ((f.Identifier & 0xFF) == Node->GetOwnAddress(0))
      pgns.insert(N2kPgnOfField(N2kPgnField(f.Identifier)));
  EXPECT_EQ(pgns, (std::set<uint32_t>{kPgnIsoRequest}));  // only the settings request
  plain->Close();

  tRef<tWndDeviceConfigGPSMFD> page = Open<tWndDeviceConfigGPSMFD>(Parent.Get(), Receiver, uint16_t(12060));
  ASSERT_TRUE(page);
  for (int16_t i : {6, 7, 8}) EXPECT_TRUE(page->ControlAt(i)->IsVisible()) << i;
  Run(100);
  // Without this the PGN found for the first page would count towards the size checked below.
  pgns.clear();
  for (const CanFrame& f : Seen())
    if ((f.Identifier & 0xFF) == Node->GetOwnAddress(0))
      pgns.insert(N2kPgnOfField(N2kPgnField(f.Identifier)));
  EXPECT_GT(pgns.size(), 1u);  // the parameter requests too
  EXPECT_EQ(page->AwaitedSignal, 3);
  EXPECT_EQ(page->Timeout, 1000);
}

TEST_F(DeviceConfig, TenHertzThatTheReceiverDoesNotTakeIsPutBackWithABox) {
  tRef<tWndDeviceConfigGPSMFD> page = Open<tWndDeviceConfigGPSMFD>(Parent.Get(), Receiver, uint16_t(12060));
  ASSERT_TRUE(page);
  // The receiver's first answer: value 1 selects item 1 of the rate list. It is the state the page
  // must come back to later.
  ReceiverSends65293(0, 0, 1);
  page->Draw();
  EXPECT_EQ(page->List(7)->GetSelectedIndex(), 1);
  EXPECT_FALSE(page->FirstSettingsAnswer);
  // Drops the requests made on opening, so that the command and the request found below belong to
  // the new choice.
  Seen();

  page->List(7)->SelectItem(2);
  page->OnEditEnter(7);
  Run(100);
  const std::vector<CanFrame> seen = Seen();
  const std::vector<CanFrame> commands = OfPgn(seen, kPgn65293);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(Bytes(commands[0]),
            (std::vector<uint8_t>{0x8C, 0x80, kReceiverAddress, 0xFF, 0xFF, 0xFF, 0xF2, 0xFF}));
  EXPECT_EQ(RequestsFor(seen, kPgn65293), std::vector<uint8_t>{kReceiverAddress});

  // The receiver still reports 1 although 2 was asked for. The page trusts the report: the list
  // goes back to item 1 and a box tells the user.
  ReceiverSends65293(0, 0, 1);
  page->Draw();
  EXPECT_EQ(page->List(7)->GetSelectedIndex(), 1);
  EXPECT_EQ(page->LastBoxTitle, 970);
  EXPECT_FALSE(page->Waiting);
}

TEST_F(DeviceConfig, TheOffsetIsShownInWholeDegreesHalvesAwayFromZero) {
  struct tCase {
    int16_t Value;
    int32_t Degrees;
  };
  // The values are in 1e-4 rad: -12217 is -1.2217 rad or about -70.0 degrees. 120 is about 0.69
  // degrees and rounds to 1, 87 is about 0.498 and rounds to 0; negative values mirror this.
  // Truncating would turn 120 into 0.
  const tCase cases[] = {{-12217, -70}, {-120, -1}, {-87, 0}, {87, 0}, {120, 1}, {31416, 180}};
  for (const tCase& c : cases)
    EXPECT_EQ(tWndDeviceConfigGPSMFD::OffsetDegrees(c.Value), c.Degrees) << c.Value;

  tRef<tWndDeviceConfigGPSMFD> page = Open<tWndDeviceConfigGPSMFD>(Parent.Get(), Receiver, uint16_t(12060));
  ASSERT_TRUE(page);
  const tDeviceName from{Receiver.Low, Receiver.High};
  const int16_t value = -12217;
  // Signal 3 brings the offset as a raw two-byte value, with the receiver's NAME as its sender.
  // The page converts it at the next draw.
  GetNmea2000Signals()->Emit(3, &from, &value, 2);
  page->Draw();
  EXPECT_EQ(page->Edit(8)->GetIntValue(), -70);
  EXPECT_EQ(page->Offset, -70);
}

TEST_F(DeviceConfig, SixOffsetTimeOutsEndTheRequestsWithOneBox) {
  tRef<tWndDeviceConfigGPSMFD> page = Open<tWndDeviceConfigGPSMFD>(Parent.Get(), Receiver, uint16_t(12060));
  ASSERT_TRUE(page);
  for (int i = 0; i < 5; ++i) {
    // 1001 ms is just past the 1000 ms wait. The first five time-outs start the next wait quietly,
    // the sixth ends the series.
    Later(*page, 1001);
    EXPECT_TRUE(page->Waiting) << i;
    EXPECT_EQ(page->BoxesShown, 0) << i;
  }
  Later(*page, 1001);
  EXPECT_FALSE(page->Waiting);
  EXPECT_EQ(page->BoxesShown, 1);
  EXPECT_EQ(page->LastBoxTitle, 1834);
  // A missing offset does not block the calibration.
  EXPECT_TRUE(page->ControlAt(tWndDeviceConfigGPSMFD::kCalibrateButton)->Enabled);
  // No wait is running any more, so further time brings no second box.
  Later(*page, 5000);
  EXPECT_EQ(page->BoxesShown, 1);
}

// --- calibration

TEST_F(DeviceConfig, ANearZeroValueShowsDashes) {
  const tString phrase("Value [value] deg");
  struct tCase {
    float Value;
    const char* Shown;
  };
  // The value is shown with one decimal. 0.04 and -0.04 would come out as zero, the latter with a
  // stray sign, so dashes stand in for both; -0.06 rounds to -0.1 and is shown.
  const tCase cases[] = {
      {0.04f, "Value -- deg"}, {-0.04f, "Value -- deg"}, {2.5f, "Value 2.5 deg"}, {-0.06f, "Value -0.1 deg"}};
  for (const tCase& c : cases)
    EXPECT_EQ(Text(tWndDeviceCalibPoint1MFD::ValueTextOf(phrase, c.Value)), c.Shown) << c.Value;
  // A phrase without the placeholder comes back unchanged and the number is dropped.
  EXPECT_EQ(Text(tWndDeviceCalibPoint1MFD::ValueTextOf(tString("Offset"), 2.5f)), "Offset");
}

TEST_F(DeviceConfig, CalibrationStartsStopsAndClosingStopsFirst) {
  // Counts the frames of either PGN since the last look, and by calling Seen also uses them up. A
  // call with its result ignored therefore clears the traffic.
  const auto eventsSent = [&] {
    size_t n = 0;
    for (const CanFrame& f : Seen()) {
      const uint32_t pgn = N2kPgnOfField(N2kPgnField(f.Identifier));
      if (pgn == 130850 || pgn == 130851) ++n;
    }
    return n;
  };
  tRef<tWndDeviceCalibPoint1MFD> page = Open<tWndDeviceCalibPoint1MFD>(Parent.Get(), Receiver);
  ASSERT_TRUE(page);
  auto* button = page->ControlAt(tWndDeviceCalibPoint1MFD::kStartStopButton);
  page->OnControlSelected(tWndDeviceCalibPoint1MFD::kStartStopButton);
  Run(100);
  EXPECT_TRUE(page->Calibrating);
  EXPECT_GT(eventsSent(), 0u);
  EXPECT_TRUE(page->ControlAt(tWndDeviceCalibPoint1MFD::kCalibratingText)->IsVisible());
  EXPECT_EQ(Text(button->Caption), "Cancel");

  // The device reports the end: byte 0 and byte 1 give the two messages.
  for (uint8_t result : {uint8_t(0), uint8_t(1)}) {
    // The first result ends the calibration, so it is switched on again by hand for the second.
    page->Calibrating = 1;
    const tDeviceName from{Receiver.Low, Receiver.High};
    GetNmea2000Signals()->Emit(6, &from, &result, 1);
    page->Draw();
    EXPECT_FALSE(page->Calibrating);
    EXPECT_EQ(page->LastBoxTitle, result == 0 ? 1195 : 1196);
    EXPECT_EQ(Text(button->Caption), "Calibrate");
  }

  // The reported end left the button at its start position, so selecting it begins a new
  // calibration.
  page->OnControlSelected(tWndDeviceCalibPoint1MFD::kStartStopButton);
  Run(100);
  // Throws away the frames of that start; what is counted after Close can then only come from
  // closing.
  eventsSent();
  page->Close();
  Run(100);
  EXPECT_GT(eventsSent(), 0u);  // the stop before the page went
  EXPECT_FALSE(page->Calibrating);
}

}  // namespace

namespace {

// The bundled sensor and receiver that answer: the configuration seen end
// to end, as in the running unit.
struct ScriptedDevices : DeviceConfig {
  // Peer indexes for PeerName, in step with the order of the AddPeer calls in SetUp: the sensor
  // first, then the receiver.
  enum : size_t { kSensorPeer = 3, kReceiverPeer = 4 };
  void SetUp() override {
    DeviceConfig::SetUp();
    AddPeer(BundledPeerScript("temperature-sensor.txt"));
    AddPeer(BundledPeerScript("gps-receiver.txt"));
    Run(5000);  // the claims, then the product information one by one
    Seen();
  }
};

// Nothing is injected here: the command crosses the bus, the sensor's script answers with a new
// claim, and 200 ms are enough for both.
TEST_F(ScriptedDevices, TheSensorTakesInstanceSixAndThePageShowsItsNewClaim) {
  tRef<tWndDeviceConfigTempMFD> page = Open<tWndDeviceConfigTempMFD>(Parent.Get(), PeerName(kSensorPeer));
  ASSERT_TRUE(page);
  EXPECT_EQ(Text(page->Title), "Peer sea temperature Configuration");
  page->InstanceList()->SelectItem(2);
  page->OnEditEnter(tWndDeviceConfigTempMFD::kInstanceList);
  Run(200);
  page->Draw();
  EXPECT_FALSE(page->Waiting);
  EXPECT_EQ(page->Edit(tWndDeviceConfigBaseMFD::kInstanceEdit)->GetIntValue(), 6);
  EXPECT_EQ(page->Name.High & 0xFF, 6u);
  tVekt2kDeviceEntry entry;
  // Looked up by the NAME the peer had at first; the entry found already carries the new instance.
  ASSERT_TRUE(Node->LookUpDevice(PeerName(kSensorPeer), entry));
  EXPECT_EQ(entry.Name.High & 0xFF, 6u);
  EXPECT_EQ(page->BoxesShown, 0);
}

TEST_F(ScriptedDevices, TheReceiverKeepsFiveHertzAndThePageSaysSo) {
  tRef<tWndDeviceConfigGPSMFD> page =
      Open<tWndDeviceConfigGPSMFD>(Parent.Get(), PeerName(kReceiverPeer), uint16_t(12060));
  ASSERT_TRUE(page);
  // Gives the receiver time to answer the settings request the page made on opening; the list has
  // its rate only after that.
  Run(200);
  page->Draw();
  EXPECT_EQ(page->List(tWndDeviceConfigGPSMFD::kUpdateRate)->GetSelectedIndex(), 1);
  page->List(tWndDeviceConfigGPSMFD::kUpdateRate)->SelectItem(2);
  page->OnEditEnter(tWndDeviceConfigGPSMFD::kUpdateRate);
  Run(200);
  page->Draw();
  // The receiver answered the change with its old rate, so the page is back at item 1, as with the
  // injected answer in the test above.
  EXPECT_EQ(page->List(tWndDeviceConfigGPSMFD::kUpdateRate)->GetSelectedIndex(), 1);
  EXPECT_EQ(page->LastBoxTitle, 970);
}

}  // namespace
