/*
 * Checks that the identity of a device and its data item keeps its fields when packed into bytes
 * or written as XML, and how identities match and compare. The byte tests write into a
 * tPackedOptions and read the same bytes back through a tReadStream. The XML tests write to a file
 * in a temporary folder or build a document by hand, then parse the text with
 * ReadDeviceDataIdentXml. Many expectations rest on the starting values of a fresh identity,
 * because missing or out-of-range input leaves those in place.
 */
#include "format/DataIdentXml.h"
#include "storage/values/DataIdent.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "DataValueFixture.h"
#include "format/DataCatalogue.h"
#include "kernel/HostFile.h"
#include "kernel/KernelTestSupport.h"
#include "kernel/Serialize.h"

namespace {

using DataIdentTest = DataValueTest;

// The numeric fields differ from one another, so a reader that swapped two of them would fail the
// tests. In the low NAME word 1857 fills the top 11 bits and 12345 the lower 21. The valid flag is
// set so that its loss on the way back can be seen.
tDeviceDataIdent SampleIdent() {
  tDeviceIdent device(4);
  device.Name.Low = (1857u << 21) | 12345u;
  device.Name.High = (1u << 31) | (2u << 28) | (3u << 24) | (60u << 17) | (1u << 16) | (130u << 8) | 7u;
  device.SourceAddress = 42;
  device.DeviceFlags = 3;
  device.DeviceType = 9;
  tDataIdent data;
  data.DataType = 31;
  data.Modifier = 5;
  data.Instance = 2;
  data.Flags = kDataValid | kDataNeverAged | kDataOwnCaption;
  return tDeviceDataIdent(device, data);
}

TEST_F(DataIdentTest, PackedFormsRoundTripWithoutTheValidFlag) {
  const tDeviceDataIdent written = SampleIdent();
  tPackedOptions stream;
  WriteDeviceDataIdent(stream, written);
  ASSERT_EQ(stream.Size(), 19);  // 14 bytes of device, 5 of data
  // Device part first: NAME low, NAME high, address, class, flags, type.
  EXPECT_EQ(stream.Bytes()[8], 42);
  // Class and type take two bytes each, low byte first: after the 8 bytes of NAME come the address
  // at 8, the class at 9 and 10, the flags at 11 and the type at 12 and 13.
  EXPECT_EQ(stream.Bytes()[9], 4);
  EXPECT_EQ(stream.Bytes()[11], 3);
  EXPECT_EQ(stream.Bytes()[12], 9);

  tReadStream reader(stream.Bytes(), stream.Size());
  tDeviceDataIdent read;
  ReadDeviceDataIdent(reader, read);
  EXPECT_EQ(read.Device.Name, written.Device.Name);
  EXPECT_EQ(read.Device.DeviceClass, 4);
  EXPECT_EQ(read.Device.DeviceType, 9);
  EXPECT_EQ(read.Device.SourceAddress, 42);
  EXPECT_EQ(read.Device.DeviceFlags, 3);
  EXPECT_EQ(read.Data.DataType, 31);
  EXPECT_EQ(read.Data.Modifier, 5);
  EXPECT_EQ(read.Data.Instance, 2);
  EXPECT_EQ(read.Data.Flags, kDataNeverAged | kDataOwnCaption);  // validity is never restored

  // The 16-bit fields widen with their sign.
  tPackedOptions negative;
  // In 16 bits -2 is 0xFFFE; widened without its sign it would come back as 65534.
  tDataIdent none;
  none.DataType = -2;
  WriteDataIdent(negative, none);
  ASSERT_EQ(negative.Size(), 5);
  tReadStream back(negative.Bytes(), negative.Size());
  tDataIdent widened;
  ReadDataIdent(back, widened);
  EXPECT_EQ(widened.DataType, -2);

  tPackedOptions pair;
  // Both halves need their full 32 bits: 1 << 30 would be lost in a 16-bit field.
  WriteInt32Pair(pair, {-7, 1 << 30});
  tReadStream pairReader(pair.Bytes(), pair.Size());
  tInt32Pair readPair;
  ReadInt32Pair(pairReader, readPair);
  EXPECT_EQ(readPair.First, -7);
  EXPECT_EQ(readPair.Second, 1 << 30);
}

// Three bytes cover the type (0x21, 0x00, low byte first) and the instance (7). The stream ends
// before the modifier, which keeps its 0.
TEST_F(DataIdentTest, AShortStreamLeavesTheRestAtItsDefaults) {
  const uint8_t bytes[3] = {0x21, 0x00, 0x07};
  tReadStream reader(bytes, sizeof bytes);
  tDataIdent ident;
  ReadDataIdent(reader, ident);
  EXPECT_EQ(ident.DataType, 0x21);
  EXPECT_EQ(ident.Instance, 7);
  EXPECT_EQ(ident.Modifier, 0);
}

// With kDataWildcard on the wanted side, 255 stands for any instance or modifier. Without the flag
// it is an ordinary number that equals only another 255. A wildcard instance does not excuse a
// different modifier, as the last row shows.
TEST_F(DataIdentTest, MatchingHonoursTheWildcardOnlyWithItsFlag) {
  struct tCase {
    tDataIdent wanted;
    tDataIdent held;
    bool matches;
  } cases[] = {
      {Ident(31, 1, 2), Ident(31, 1, 2), true},
      {Ident(31, 1, 2), Ident(32, 1, 2), false},
      {Ident(31, 1, 255, kDataWildcard), Ident(31, 1, 9), true},
      {Ident(31, 255, 255, kDataWildcard), Ident(31, 4, 9), true},
      {Ident(31, 1, 255), Ident(31, 1, 9), false},
      {Ident(31, 1, 255), Ident(31, 1, 255), true},
      {Ident(31, 2, 255, kDataWildcard), Ident(31, 1, 9), false},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(c.wanted.Matches(c.held), c.matches) << c.wanted.Modifier << "/" << int(c.wanted.Instance);
}

// The class given to the constructor decides the starting type, NAME and address. Classes 5 and 6
// begin without a NAME and with address 255; the lower ones have a NAME that counts as present,
// and address 0.
TEST_F(DataIdentTest, ClassIdentitiesAndNameEquality) {
  struct {
    int32_t deviceClass, type;
    bool none;
    uint8_t address;
  } rows[] = {{0, 0, false, 0},  {1, 10, false, 0},  {2, 14, false, 0}, {3, 14, false, 0},
              {4, 14, false, 0}, {5, 14, true, 255}, {6, 14, true, 255}};
  for (const auto& row : rows) {
    const tDeviceIdent device(row.deviceClass);
    EXPECT_EQ(device.DeviceType, row.type) << row.deviceClass;
    EXPECT_EQ(device.Name.IsNone(), row.none) << row.deviceClass;
    EXPECT_EQ(device.SourceAddress, row.address) << row.deviceClass;
    EXPECT_EQ(device.DeviceFlags, 0);
  }
  const tDeviceDataIdent byDefault;
  EXPECT_EQ(byDefault.Device.DeviceClass, 6);
  EXPECT_TRUE(byDefault.Device.Name.IsNone());
  EXPECT_EQ(byDefault.Data.DataType, kNoDataType);

  const tDeviceDataIdent any(33, 2, true);
  EXPECT_EQ(any.Device.DeviceClass, 4);
  EXPECT_EQ(any.Data.Flags, kDataAnySource);
  EXPECT_EQ(tDeviceDataIdent(33, 2, false).Data.Flags, 0);

  // Only the NAME tells devices apart.
  tDeviceIdent a(2), b(3);
  // Classes 2 and 3 start with the same NAME, so the two stay equal in spite of their different
  // class and address until the NAME itself changes.
  b.SourceAddress = 9;
  EXPECT_TRUE(a == b);
  b.Name.High = 1;
  EXPECT_FALSE(a == b);
}

class DataIdentXmlTest : public DataIdentTest {
protected:
  // The base set-up must run first: it loads the phrases and fixes the language, on which the
  // caption lookups depend.
  void SetUp() override {
    DataIdentTest::SetUp();
    ASSERT_FALSE(folder_.Path.empty());
  }
  // Returns the XML as text by way of a real file. Flush has to come before the file is closed and
  // read again, or whatever the buffer still holds would be missing from the text.
  std::string WriteXml(const tDeviceDataIdent& ident) {
    const std::string path = folder_.Path + "/ident.xml";
    const int32_t handle = PosixOpen(path.c_str(), O_CREAT | O_RDWR | O_TRUNC);
    EXPECT_GE(handle, 0);
    tFileWriteBuffer buffer;
    buffer.Allocate(256);
    ident.WriteXml(buffer, handle);
    buffer.Flush(handle);
    PosixClose(handle);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Gives back the identity even when parsing fails, so a test can check that the defaults stayed;
  // opened is for tests that also need the result.
  static tDeviceDataIdent Read(const std::string& document, bool* opened = nullptr) {
    tDeviceDataIdent ident;
    const bool ok = ReadDeviceDataIdentXml(document.data(), static_cast<int32_t>(document.size()), ident);
    if (opened) *opened = ok;
    return ident;
  }
  static std::string Document(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<devicedataident>\n" + body + "</devicedataident>\n";
  }
  tTempFolder folder_{"ident"};
};

TEST_F(DataIdentXmlTest, WrittenXmlReadsBackAsTheSameIdentity) {
  const tDeviceDataIdent written = SampleIdent();
  const std::string xml = WriteXml(written);
  // Both numbers come out of the one low NAME word: its lower 21 bits give 12345 and the 11 above
  // them 1857.
  EXPECT_NE(xml.find("<devicedataident>\n<deviceident>\n<devicename>\n<uniqueid>12345</"
                     "uniqueid>\n<mancode>1857</mancode>\n"),
            std::string::npos)
      << xml;
  // The 33 holds the never-aged and own-caption flags; the valid flag of the sample is not
  // written.
  EXPECT_NE(
      xml.find("<datatype>31</datatype>\n<datainstance>2</datainstance>\n<datamodifier>5</datamodifier>\n"
               "<dataflags>33</dataflags>\n</dataident>\n</devicedataident>\n"),
      std::string::npos)
      << xml;

  bool opened = false;
  // The declaration line is put in front here, as Document does for the bodies written by hand.
  const tDeviceDataIdent read = Read("<?xml version=\"1.0\"?>\n" + xml, &opened);
  ASSERT_TRUE(opened);
  EXPECT_EQ(read.Device.Name, written.Device.Name);
  EXPECT_EQ(read.Device.DeviceClass, 4);
  EXPECT_EQ(read.Device.DeviceType, 9);
  EXPECT_EQ(read.Device.DeviceFlags, 3);
  EXPECT_EQ(read.Data.DataType, 31);
  EXPECT_EQ(read.Data.Modifier, 5);
  EXPECT_EQ(read.Data.Instance, 2);
  EXPECT_EQ(read.Data.Flags, kDataNeverAged | kDataOwnCaption | kDataFromFile);  // marked as read from a file
}

// Two rules meet here. Unique number, class code and industry group are cut to the width of their
// bits, while a NAME instance, device class, device flags or data instance that is too large is
// dropped and the earlier value stays. The unknown colour element does not disturb its neighbours.
TEST_F(DataIdentXmlTest, NameFieldsFillTheirBitsAndRangesAreKept) {
  const tDeviceDataIdent read =
      Read(Document("<deviceident>\n<devicename>\n<uniqueid>4194303</uniqueid>\n<mancode>1857</mancode>\n"
                    "<classcode>200</classcode>\n<industrygroup>12</industrygroup>\n<instance>256</"
                    "instance>\n</devicename>\n"
                    "<deviceclass>9</deviceclass>\n<devicetype>15</devicetype>\n<deviceflags>16</"
                    "deviceflags>\n</deviceident>\n"
                    "<dataident>\n<datainstance>300</datainstance>\n<datamodifier>7</"
                    "datamodifier>\n<dataflags>2</dataflags>\n"
                    "<colour>red</colour>\n</dataident>\n"));
  // The NAME starts all ones; each field replaces its own bits only.
  EXPECT_EQ(read.Device.Name.UniqueNumber(), 0x1FFFFFu);
  // The unique number given, 4194303, is 22 ones; its lower 21 are kept and the manufacturer code
  // beside it is intact.
  EXPECT_EQ(read.Device.Name.ManufacturerCode(), 1857u);
  // 200 - 128 = 72 is left of the class code, and 12 - 8 = 4 of the industry group.
  EXPECT_EQ(read.Device.Name.DeviceClassCode(), 200u & 0x7Fu);
  EXPECT_EQ(read.Device.Name.IndustryGroup(), 12u & 0x7u);
  EXPECT_EQ(read.Device.Name.DeviceInstance(), 0xFFu);  // 256 is out of range
  EXPECT_EQ(read.Device.DeviceClass, 6);                // 9 is out of range
  EXPECT_EQ(read.Device.DeviceType, 15);
  EXPECT_EQ(read.Device.DeviceFlags, 0);  // 16 is out of range
  // 300 is refused, not cut to a byte, which would have given 44.
  EXPECT_EQ(read.Data.Instance, 0);
  EXPECT_EQ(read.Data.Modifier, 7);
  // The 2 from the document plus the mark 0x80 for an identity read from a file.
  EXPECT_EQ(read.Data.Flags, 0x82);
  EXPECT_EQ(read.Data.DataType, kNoDataType);  // missing: stays at the default
}

TEST_F(DataIdentXmlTest, DataTypeFromNumberOrCaption) {
  // The text may be a number or a caption. Captions are compared without regard to case, since
  // "Waypoint" is found inside "Distance to waypoint".
  auto typeOf = [&](const std::string& text) {
    return Read(Document("<dataident>\n<datatype>" + text + "</datatype>\n</dataident>\n")).Data.DataType;
  };
  EXPECT_EQ(typeOf("33"), 33);
  EXPECT_EQ(typeOf("161"), 161);
  EXPECT_EQ(typeOf("Depth"), 33);
  EXPECT_EQ(typeOf("Cross-track error"), 9);
  // The first type whose caption occurs wins: "Waypoint" (7) is met before
  // "Distance to waypoint" (11).
  EXPECT_EQ(typeOf("Distance to waypoint"), 7);
  // A number outside the catalogue that names no caption stays, and reads as
  // no type everywhere.
  EXPECT_EQ(typeOf("500"), 500);
  EXPECT_EQ(GetDataTypeUnitClass(typeOf("500")), kNoUnitClass);
  // Text that is neither a number nor holds a known caption gives 0, unlike 500, which keeps its
  // number.
  EXPECT_EQ(typeOf("nothing we know"), 0);
}

TEST_F(DataIdentXmlTest, NotXmlLeavesTheDefault) {
  // Starts as true so that the false below must come from the reader.
  bool opened = true;
  // The elements are never closed. Though 33 stands in the text, nothing of it reaches the
  // identity.
  const tDeviceDataIdent read = Read("<devicedataident><dataident><datatype>33", &opened);
  EXPECT_FALSE(opened);
  EXPECT_EQ(read.Data.DataType, kNoDataType);
  EXPECT_TRUE(read.Device.Name.IsNone());
  tDeviceDataIdent untouched;
  EXPECT_FALSE(ReadDeviceDataIdentXml(nullptr, 0, untouched));
}

}  // namespace
