// The device list on its own (order, identity, the node's own entry), the
// texts it shows, the manufacturer names, the selection tables, and the
// source selection's results on a running node.

#include <gtest/gtest.h>

#include <string>

#include "NodeOnBus.h"
#include "kernel/Phrase.h"
#include "n2k/Vekt2kDeviceList.h"
#include "n2k/Vekt2kSourceSelection.h"

namespace {

using n2ktest::PeerName;

// Turns the text into a std::string so that EXPECT_EQ compares the characters and prints both
// sides when they differ.
std::string ShownText(const tString& text) { return text.ToUtf8().Get(); }

TEST(Vekt2kDeviceText, PaddingGoesAndTheRestIsShownCleaned) {
  struct tCase {
    std::string Field;
    std::string Shown;
  };
  // Each field is 32 bytes, text plus padding. Spaces, zero bytes and 0xFF at the end are dropped,
  // runs of spaces inside become one, and bytes such as 0x07 and 0xE9 show as a question mark. A
  // space followed by an underscore shows as one space, but only the first time: "A _B _C" gives
  // "A B _C".
  const tCase cases[] = {
      {"Depth _Sounder  Mk  2" + std::string(4, ' ') + std::string(7, '\xFF'), "Depth Sounder Mk 2"},
      {std::string("Wind\x07Vane") + std::string(23, ' '), "Wind?Vane"},
      // Inside the text a zero byte is shown, at its end it is padding.
      {std::string("GPS\0Box", 7) + std::string(25, '\0'), "GPS?Box"},
      {std::string(32, ' '), ""},
      {"A _B _C" + std::string(25, ' '), "A B _C"},
      {std::string(31, 'x') + "\xE9", std::string(31, 'x') + "?"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Shown);
    // The call below is told to read 32 bytes, so a miscounted case must stop here before it is
    // read past its end.
    ASSERT_EQ(c.Field.size(), 32u);
    EXPECT_EQ(ShownText(CleanDeviceText(reinterpret_cast<const uint8_t*>(c.Field.data()), 0, 32)), c.Shown);
  }
}

TEST(Vekt2kDeviceText, ManufacturerNamesByCodeAndTheBrandsOwnCode) {
  // The product is set first because the name expected for code 275 is that of the unit's own
  // brand.
  ResetProductForTest("/opt/units/KappilVyd");  // brand 5
  struct tCase {
    uint16_t Code;
    const char* Name;
  };
  for (const tCase& c : {tCase{140, "Quarvell"}, tCase{1862, "Sanshin"}, tCase{229, "Garmin"},
                         tCase{0, "Internal"}, tCase{275, "Vyd"}}) {
    EXPECT_EQ(ShownText(tVekt2k::GetManufacturerName(c.Code, 0)), c.Name) << c.Code;
  }
  // A code without a name gives the phrase for an unknown manufacturer. It is compared with the
  // phrase table, so a new wording there does not break the test.
  EXPECT_EQ(ShownText(tVekt2k::GetManufacturerName(9999, 0)), GetPhrase(kUnknownManufacturerPhrase, 0).Get());
}

TEST(Vekt2kDeviceListOrder, DevicesAreKeptByTheirNameLeavingOutTheInstances) {
  tVekt2kDeviceList list(nullptr);
  // The two words are the low and the high half of the NAME. The high halves are compared first: b
  // has the smallest low half, 1, yet ends up last because 0xC0A19600 is above 0xC0A09600. Between
  // a and c, whose high halves are equal, 5 goes before 9.
  const tVekt2kName a{0x00000005, 0xC0A09600};
  const tVekt2kName b{0x00000001, 0xC0A19600};  // a higher function: after a
  const tVekt2kName c{0x00000009, 0xC0A09600};
  EXPECT_TRUE(list.OnAddressClaim(b, 3));
  EXPECT_TRUE(list.OnAddressClaim(c, 1));
  EXPECT_TRUE(list.OnAddressClaim(a, 2));
  // The same device with other instances is no new device.
  const tVekt2kName aMoved{0x00000005, 0xC5A096FF};
  // Only the device instance (0xFF) and the system instance (5) differ from a, so the claim
  // answers false. The entry still takes over the new NAME and address 7, at the same place in the
  // order.
  EXPECT_FALSE(list.OnAddressClaim(aMoved, 7));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.At(0).Name, aMoved);
  EXPECT_EQ(list.At(0).Address, 7);
  EXPECT_EQ(list.At(1).Name, c);
  EXPECT_EQ(list.At(2).Name, b);
  tVekt2kName found;
  ASSERT_TRUE(list.NameOfAddress(1, found));
  EXPECT_EQ(found, c);
  uint8_t address = 0;
  // The NAME from before the change still finds the entry, since the look-up leaves out the
  // instances too.
  EXPECT_TRUE(list.GetAddress(a, address));
  EXPECT_EQ(address, 7);
  N2kProductInfo product;
  EXPECT_FALSE(list.GetProductInfo(a, product)) << "not received yet";
  list.SetProductInfo(tVekt2kName{0x77, 0xC0A09600}, product);  // not listed: dropped
  EXPECT_EQ(list.Count(), 3);
}

// Two entries share address 0 when the node is replaced: its own old one and the device with 0x5.
// Both go and the renamed node comes in once, which leaves two entries. It sorts after the device
// at address 9, because 0x100010 is above 0x6.
TEST(Vekt2kDeviceListOrder, TheNodeReplacesEveryEntryAtItsAddressOnce) {
  tVekt2kDeviceList list(nullptr);
  N2kProductInfo product;
  const tVekt2kName own{0x100010, 0xC0A09600};
  list.AddOwnNode(own, 0, product);
  list.OnAddressClaim(tVekt2kName{0x5, 0xC0A09600}, 0);  // a device that took the address before
  list.OnAddressClaim(tVekt2kName{0x6, 0xC0A09600}, 9);
  const tVekt2kName renamed{0x100010, 0xC0A09603};
  list.ReplaceOwnNode(renamed, 0, product);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.IsOwnNode(renamed));
  EXPECT_EQ(list.At(1).Name, renamed);
  EXPECT_EQ(list.At(0).Address, 9);
  // An equal NAME added again goes before the first.
  list.AddOwnNode(renamed, 4, product);
  EXPECT_EQ(list.At(1).Address, 4);
}

// The modifier counts as well as the type: 30/1 gives 5, 30/0 gives 2. Several idents can share an
// index, as 30/0 and 139/0 do. Index 36 is the answer for what has no kind, such as type -1 or the
// modifier in 30/2.
TEST(Vekt2kSelectionTables, DataIdentsSelectTheirIndex) {
  struct tCase {
    int32_t Type;
    uint8_t Modifier;
    int32_t Index;
  };
  const tCase cases[] = {
      {30, 1, 5},   {30, 0, 2}, {30, 2, 36}, {30, 4, 32},  {30, 8, 36},  {31, 5, 18}, {31, 7, 16}, {31, 0, 6},
      {31, 14, 36}, {54, 0, 0}, {139, 0, 2}, {161, 0, 22}, {162, 0, 36}, {-1, 0, 36}, {26, 0, 36},
  };
  for (const tCase& c : cases) {
    tDataIdent ident;
    ident.DataType = c.Type;
    ident.Modifier = c.Modifier;
    EXPECT_EQ(tVekt2kSourceSelection::IndexOfDataIdent(ident), c.Index) << c.Type << "/" << int(c.Modifier);
  }
  // The way back from an index to one ident: 5 gives 30/1, which the first case above maps to 5.
  // Indexes without such an ident answer kNoRepresentativeType.
  EXPECT_EQ(tVekt2kSourceSelection::RepresentativeIdent(5).DataType, 30);
  EXPECT_EQ(tVekt2kSourceSelection::RepresentativeIdent(5).Modifier, 1);
  EXPECT_EQ(tVekt2kSourceSelection::RepresentativeIdent(10).DataType, kNoRepresentativeType);
  EXPECT_EQ(tVekt2kSourceSelection::RepresentativeIdent(35).DataType, kNoRepresentativeType);
}

using Vekt2kSelection = n2ktest::NodeOnBus;

TEST_F(Vekt2kSelection, ResultsTakeTheListedDeviceOrTheSelectedRecord) {
  tVekt2kSourceSelection* selection = GetNmea2000SourceSelection();
  ASSERT_NE(selection, nullptr);
  Claim(0x30, PeerName(1));
  // The peer must be in the device list before the results below arrive, as they name it by
  // address 0x30 only.
  Steps(14);
  selection->Reset();
  Steps(1);
  EXPECT_EQ(selection->ResetCount(), 1);
  // Other redraws may be among these, so the reset's is searched for. Taking them also empties the
  // list for the exact comparison further down.
  std::vector<int32_t> redraws = TakeRedraws();
  EXPECT_NE(std::find(redraws.begin(), redraws.end(), kSelectionResetEvent), redraws.end());

  // The test calls OnChange itself, so it has to hold the host lock around the calls.
  LockNmea2000Host();
  selection->OnChange(0, 1, 0x30);   // a listed device
  selection->OnChange(2, 1, 0x55);   // not listed: record 2, the unit itself
  selection->OnChange(5, 0, 0x30);   // none found
  selection->OnChange(23, 1, 0x30);  // no such kind
  UnlockNmea2000Host();
  // Each accepted report redraws 86 plus its kind: kinds 0, 2 and 5 give 86, 88 and 91. Kind 23
  // leaves neither a redraw nor a result.
  EXPECT_EQ(TakeRedraws(), (std::vector<int32_t>{86, 88, 91}));
  ASSERT_EQ(selection->ResultCount(), 3);
  tVekt2kSourceResult result;
  ASSERT_TRUE(selection->GetEntry(0, result));
  EXPECT_EQ(result.Name, PeerName(1));
  // Entries stand in the order of the reports, not at their kind's number, so entry 1 holds kind
  // 2.
  ASSERT_TRUE(selection->GetEntry(1, result));
  EXPECT_EQ(result.Index, 2);
  EXPECT_EQ(result.Name.Value(), Node->GetOwnName(0));
  ASSERT_TRUE(selection->GetEntry(2, result));
  EXPECT_EQ(result.Found, 0);
  // With nothing found the NAME stays empty, although a listed device has the address reported.
  EXPECT_EQ(result.Name, tVekt2kName());
  EXPECT_FALSE(selection->GetEntry(3, result));
  // More reports than kinds since the reset have no place and are dropped.
  LockNmea2000Host();
  // The modulo keeps every kind below kSelectionKinds, so the room for results is the only limit
  // these reports can meet.
  for (int i = 0; i < 40; ++i) selection->OnChange(static_cast<uint16_t>(i % kSelectionKinds), 0, 0);
  UnlockNmea2000Host();
  EXPECT_EQ(selection->ResultCount(), kSelectionKinds);
}

TEST_F(Vekt2kSelection, TheDataSourceFollowsTheRecordsAndTheUnitsOwnKinds) {
  const tVekt2kName own = tVekt2kName::Of(Node->GetOwnName(0));
  tDataIdent speed;
  speed.DataType = 30;
  speed.Modifier = 1;  // index 5
  tVekt2kSelectedSource source = Node->GetDataSource(speed);
  // The parentheses around the braces are needed: without them the macro would take the comma
  // inside as the end of its argument.
  EXPECT_EQ((tVekt2kName{source.NameLow, source.NameHigh}), own) << "record 5 names the unit";
  Node->SetSourceFromPage(5, PeerName(3), 2, false);
  source = Node->GetDataSource(speed);
  EXPECT_EQ((tVekt2kName{source.NameLow, source.NameHigh}), PeerName(3));
  EXPECT_EQ(source.SourceInstance, 2);
  // With the last argument true the record is automatic: the answer is then the source set by
  // SetAutomaticSource, PeerName(4), and not the NAME passed here.
  Node->SetSourceFromPage(5, PeerName(3), 0, true);
  GetNmea2000SourceSelection()->SetAutomaticSource(5, PeerName(4));
  source = Node->GetDataSource(speed);
  EXPECT_EQ((tVekt2kName{source.NameLow, source.NameHigh}), PeerName(4));
  // A record set to no source is answered as such and does not fall back to the unit.
  Node->SetSelectedSource(5, kVekt2kNoName, 0);
  EXPECT_EQ((tVekt2kName{Node->GetDataSource(speed).NameLow, Node->GetDataSource(speed).NameHigh}),
            kVekt2kNoName);
  // The unit's own kinds whatever the records say.
  Node->SetSelectedSource(7, PeerName(3), 0);
  tDataIdent heading;
  heading.DataType = 20;  // index 7
  source = Node->GetDataSource(heading);
  EXPECT_EQ((tVekt2kName{source.NameLow, source.NameHigh}), own);
  // Choosing the unit itself stores "the unit", not its NAME.
  Node->SetSourceFromPage(9, own, 0, false);
  tVekt2kSelectedSource record;
  // The record shows the stored form, kVekt2kOwnName. GetDataSource puts the unit's actual NAME in
  // its place, as the first check of this test shows for record 5.
  ASSERT_TRUE(Node->GetSelectedSourceRecord(9, record));
  EXPECT_EQ((tVekt2kName{record.NameLow, record.NameHigh}), kVekt2kOwnName);
}

}  // namespace
