// The overlay file: the writer's output byte for byte, reading back, the
// reader's elements and their ranges, screen sizes and their factors, the
// escaped caption, the byte-order mark, the limit of boxes, failures that
// report as failures with the notices still sent, a whole file in place of
// the old one, and the task that serves the requests.

#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "OverlayFixture.h"
#include "format/DataLookup.h"
#include "graphics/PackageGraphics.h"
#include "n2k/Vekt2kHost.h"
#include "platform/HostFileIo.h"
#include "platform/HostPath.h"
#include "plotter/overlays/OverlayDataTask.h"
#include "plotter/overlays/OverlayFile.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "windows/Window.h"

namespace {

// Drives the overlay file's writer and reader against a temporary folder that stands in for drive
// D, with a live record store behind them. A save goes from the boxes in settings record 84 to an
// XML document on the card, and a load takes the document back into the record and the data items'
// captions. The fixture sets up the store, the flash devices and a listening window in that order,
// and the cases then compare three things: the returned result, the progress figure and the
// notices heard. Cases about parsing alone hand text to the reader directly and leave the store
// untouched.
constexpr int32_t kCard = 3;  // drive D

// Hears the file notices.
class tNoticeWindow : public tWindow {
public:
  explicit tNoticeWindow(const tWindowCreationRecord& record) : tWindow(record) {
    // The window refers to this list by pointer, so the list is a static member that outlives each
    // window. InterestCount has to match its length.
    InterestList = kNotices;
    InterestCount = 4;
  }
  // Keeps notices in order of arrival with repeats, so a case can check the exact sequence and not
  // just that a notice came.
  void OnEvent(int32_t event) override { Heard.push_back(event); }
  std::vector<int32_t> Heard;
  static constexpr int32_t kNotices[4] = {59, 60, 61, 62};
};

class OverlayFileTest : public OverlayTest {
protected:
  // The order matters: the device slots are pointed at this case's folders before the flash store
  // starts, and the listener is activated last, so it is ready before the first file operation.
  void SetUp() override {
    OverlayTest::SetUp();
    Restart();  // a running store: commits reach the file
    card_ = folder_.Folder("card");
    tFlashTestFolder::SetDeviceSlots(folder_.Folder("demo"), folder_.Folder("maps"), folder_.Folder("orvane"),
                                     card_);
    // The devices of these folders, not of an earlier case's.
    GetFlashStore().ResetForTest();
    GetFlashStore().Start();
    SetDriveFolder('D', card_.c_str());
    // The creation record carries just the address of this id, so it is static and stays valid
    // after SetUp returns.
    static const tInt32Pair id{1, 99};
    tWindowCreationRecord record;
    record.ResourceId = &id;
    listener_ = tRef<tNoticeWindow>::New(record);
    listener_->Activate();
  }
  // The transfer hook and the drive mapping are global and would leak into the next case. The
  // listener is released before the base fixture is torn down.
  void TearDown() override {
    SetHostTransferHook(nullptr);
    SetDriveFolder('D', "");
    listener_ = nullptr;
    OverlayTest::TearDown();
  }
  std::string File(const std::string& name) const { return tFlashTestFolder::ReadFile(card_ + name); }
  void WriteFile(const std::string& name, const std::string& text) const {
    tFlashTestFolder::WriteFile(card_ + name, text);
  }
  // Parses text without touching the settings record, so the result is found in the returned
  // structure alone. A failed parse is reported here, but the structure is still returned.
  static tOverlayFileRead Read(const std::string& text) {
    tOverlayFileRead read;
    read.ApplyToStore = false;
    EXPECT_TRUE(ReadDataOverlayXml(text.data(), int32_t(text.size()), read));
    return read;
  }
  // Reads set 0 the way the unit does. With no record stored this would give the unit's default
  // boxes, so the cases store a record first.
  static tDataBoxOptionsArray Stored() {
    tDataBoxOptionsArray array;
    LoadDataOverlays(array, 0);
    return array;
  }
  // A named network device whose NAME spells out every field.
  static tDeviceIdent Sounder() {
    // Low packs the manufacturer code above bit 21 and the unique number below it. High holds the
    // instance in its low byte, the function from bit 8, the class from bit 17, the system
    // instance from bit 24 and the industry group from bit 28. The nonzero values make a field
    // that is dropped or read from the wrong bits show in the written file.
    tDeviceIdent device(4);
    device.Name.Low = (123u << 21) | 4567u;
    device.Name.High = (1u << 31) | (1u << 28) | (3u << 24) | (25u << 17) | (1u << 16) | (130u << 8) | 2u;
    device.DeviceType = 2;
    device.DeviceFlags = 1;
    return device;
  }

  tFlashTestFolder folder_;
  std::string card_;
  tRef<tNoticeWindow> listener_;
};

// The start of each document written on this 800 by 480 screen. The reader scales positions from
// this size, so it comes before the boxes.
const char kDocumentStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<screensize>800,480</screensize>\n";

TEST_F(OverlayFileTest, TheWriterWritesTheBoxesOfTheSet) {
  tDataValue keel(tDataIdent{33, 0, 1, 0}, true, 4.0);  // instance 1
  // The caption holds an angle bracket pair, an ampersand and quotes, so the expected text below
  // also proves the escaping.
  keel.SetCaption(tString("Keel <aft> & \"port\""));
  AddNetworkSource(Sounder(), {keel});
  tDataBoxOptions speed = Box(30, 2);
  speed.Flags |= kBoxBackground;
  speed.X = 5;
  speed.Y = 6;
  speed.Width = 120;
  speed.Height = 60;
  tDataBoxOptions depth;
  // The box names the same device and instance 1 as the item above. That match is how the writer
  // finds the item's caption, while the speed box, whose item has no caption of its own, gets no
  // caption element.
  depth.SetDefaults(tDeviceDataIdent(Sounder(), tDataIdent{33, 0, 1, 0}), 3, 1, false, false, false);
  depth.Flags |= kBoxRightEdge;
  depth.X = 790;
  depth.Y = -4;
  depth.Width = 200;
  depth.Height = 80;
  StoreBoxes({speed, depth});

  EXPECT_EQ(SaveDataOverlayFile(kCard, tString("boxes.odx"), 0, 0), kOverlayFileDone);
  const std::string anySourceSpeed =
      "<devicedataident>\n<deviceident>\n<devicename>\n<uniqueid>0</uniqueid>\n<mancode>0</mancode>\n"
      "<instance>0</instance>\n<function>0</function>\n<classcode>0</classcode>\n"
      "<systeminstance>0</systeminstance>\n<industrygroup>0</industrygroup>\n<reserved>0</reserved>\n"
      "</devicename>\n<deviceclass>4</deviceclass>\n<devicetype>14</devicetype>\n<deviceflags>0</"
      "deviceflags>\n"
      "</deviceident>\n<dataident>\n<datatype>30</datatype>\n<datainstance>0</datainstance>\n"
      "<datamodifier>0</datamodifier>\n<dataflags>16</dataflags>\n</dataident>\n</devicedataident>\n";
  const std::string sounderDepth =
      "<devicedataident>\n<deviceident>\n<devicename>\n<uniqueid>4567</uniqueid>\n<mancode>123</mancode>\n"
      "<instance>2</instance>\n<function>130</function>\n<classcode>25</classcode>\n"
      "<systeminstance>3</systeminstance>\n<industrygroup>1</industrygroup>\n<reserved>1</reserved>\n"
      "</devicename>\n<deviceclass>4</deviceclass>\n<devicetype>2</devicetype>\n<deviceflags>1</"
      "deviceflags>\n"
      "</deviceident>\n<dataident>\n<datatype>33</datatype>\n<datainstance>1</datainstance>\n"
      "<datamodifier>0</datamodifier>\n<dataflags>0</dataflags>\n</dataident>\n</devicedataident>\n";
  // The flags are sums of bits: 12 is kBoxSwapTexts (4) plus kBoxBackground (8), and 36 is
  // kBoxSwapTexts plus kBoxRightEdge (32). The negative y of the depth box is written with its
  // sign.
  const std::string expected =
      std::string(kDocumentStart) +
      "<numoverlaydata>2</numoverlaydata>\n<overlayarray>\n<instance>0</instance>\n" + "<overlay>\n" +
      anySourceSpeed +
      "<overlaysize>2</overlaysize>\n<overlaystyle>0</overlaystyle>\n<overlayflags>12</overlayflags>\n"
      "<position>5,6</position>\n<size>120,60</size>\n</overlay>\n" +
      "<overlay>\n" + sounderDepth +
      "<overlaysize>3</overlaysize>\n<overlaystyle>1</overlaystyle>\n<overlayflags>36</overlayflags>\n"
      "<position>790,-4</position>\n<size>200,80</size>\n"
      "<caption>Keel &lt;aft&gt; &amp; &quot;port&quot;</caption>\n</overlay>\n"
      "</overlayarray>\n";
  EXPECT_EQ(File("boxes.odx"), expected);
  EXPECT_EQ(GetOverlayFileProgress(), 100);
  // Two boxes give notice 61 three times and then 62 once. A save refused for its name gives a
  // single 61 before the 62.
  EXPECT_EQ(listener_->Heard, (std::vector<int32_t>{61, 61, 61, 62}));
  // The flash package knows the new file; no hidden file is left beside it.
  EXPECT_EQ(tFlashTestFolder::Names(card_), std::vector<std::string>{"boxes.odx"});

  // A set above 0 with the save flag: the header alone. An empty set: no array.
  EXPECT_EQ(SaveDataOverlayFile(kCard, tString("header.odx"), 1, 2), kOverlayFileDone);
  EXPECT_EQ(File("header.odx"), kDocumentStart);
  // A stored record with a count of 0 means no boxes. It differs from a missing record, which
  // would load as the unit's defaults and be written out as such.
  StoreBoxes({});
  EXPECT_EQ(SaveDataOverlayFile(kCard, tString("empty.odx"), 0, 0), kOverlayFileDone);
  EXPECT_EQ(File("empty.odx"), std::string(kDocumentStart) + "<numoverlaydata>0</numoverlaydata>\n");
}

TEST_F(OverlayFileTest, AFileReadsBackIntoTheRecordAndGivesTheItemsTheirCaptions) {
  tDataValue keel = Reading(33, 4.0);
  keel.SetCaption(tString("Keel <aft> & \"port\""));
  AddNetworkSource(Sounder(), {keel});
  tDataBoxOptions depth;
  // Size 4 and style 2 are the highest values the reader is shown to accept, and the flags differ
  // from the defaults, so each field has to survive the round trip to pass.
  depth.SetDefaults(tDeviceDataIdent(Sounder(), tDataIdent{33, 0, 0, 0}), 4, 2, true, true, false);
  depth.X = 33;
  depth.Y = 44;
  StoreBoxes({Box(30, 1), depth});
  ASSERT_EQ(SaveDataOverlayFile(kCard, tString("boxes.odx"), 0, 0), kOverlayFileDone);
  // Both change on the unit: the boxes and the caption.
  StoreBoxes({Box(31)});
  // Without these changes the checks after the load would pass on what was already there, even if
  // the load did nothing.
  ASSERT_TRUE(SetDataValueCaption(depth.Ident, tString("Other")));
  // Drops the 61s and the 62 of the save, leaving the load's notices alone.
  listener_->Heard.clear();

  EXPECT_EQ(LoadDataOverlayFile(tString("boxes.odx"), kCard), kOverlayFileDone);
  const tDataBoxOptionsArray back = Stored();
  ASSERT_EQ(Types(back), (std::vector<int32_t>{30, 33}));
  EXPECT_EQ(back[1].Size, 4);
  EXPECT_EQ(back[1].Style, 2);
  EXPECT_EQ(back[1].X, 33);
  EXPECT_EQ(back[1].Y, 44);
  // The last two flags come from reading: the file's size element fixes the box's size, and its
  // caption element marks the caption as taken from the file.
  EXPECT_EQ(back[1].Flags,
            kBoxSwapTexts | kBoxOnlyWhenValid | kBoxBackground | kBoxFixedSize | kBoxCaptionFromFile);
  // The caption goes back to the data item itself, not just to the box, and is flagged as the
  // item's own.
  const tDataValue value = GetDataValue(depth.Ident, false);
  EXPECT_TRUE(value.Ident.Flags & kDataOwnCaption);
  EXPECT_EQ(Text(value.Caption), "Keel <aft> & \"port\"");
  EXPECT_EQ(listener_->Heard, (std::vector<int32_t>{59, 59, 59, 60}));
  EXPECT_EQ(GetOverlayFileProgress(), 100);
  // The record was committed: it is there after a restart.
  Restart();
  EXPECT_EQ(Types(Stored()), (std::vector<int32_t>{30, 33}));
  // Looked up by name on every device.
  StoreBoxes({});
  // The boxes were emptied first, so a count of 2 can come from nowhere but the file found by
  // name.
  EXPECT_EQ(LoadDataOverlayFile(tString("boxes.odx"), kFindOverlayFile), kOverlayFileDone);
  EXPECT_EQ(Stored().Count, 2);
}

TEST_F(OverlayFileTest, TheReaderTakesValuesInTheirRangesAndScalesToThisScreen) {
  // The first box holds values just outside what is accepted and the second holds accepted ones.
  // The dial size of 80 sits in a nested element and leaves the box's own 60 by 20 alone. The
  // array calls itself instance 2.
  const std::string overlay =
      "<overlayarray>\n<instance>2</instance>\n<overlay>\n<overlaysize>7</overlaysize>\n"
      "<overlaystyle>3</overlaystyle>\n<overlayflags>65535</overlayflags>\n<position>100,50</position>\n"
      "<size>60,20</size>\n<dialinfo>\n<dialsize>80</dialsize>\n</dialinfo>\n</overlay>\n<overlay>\n"
      "<overlaysize>4</overlaysize>\n<overlaystyle>2</overlaystyle>\n<overlayflags>65534</overlayflags>\n"
      "</overlay>\n</overlayarray>\n";
  struct tCase {
    const char* Screen;
    int32_t X, Y, Width, Height;
  };
  // The factor is this screen's size over the file's: 800 / 400 = 2 takes x from 100 to 200, and
  // 800 / 1600 = 0.5 takes it to 50. A zero in either dimension turns scaling off for both, so
  // with 0,240 y stays 50 although 480 / 240 alone would double it.
  const tCase cases[] = {
      {"<screensize>400,240</screensize>\n", 200, 100, 120, 40},  // doubled
      {"", 100, 50, 60, 20},                                      // no size: as written
      {"<screensize>0,240</screensize>\n", 100, 50, 60, 20},      // no size to scale from
      {"<screensize>800,0</screensize>\n", 100, 50, 60, 20},
      {"<screensize>1600,960</screensize>\n", 50, 25, 30, 10},  // halved
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Screen);
    const tOverlayFileRead read = Read(std::string("<?xml version=\"1.0\"?>\n") + c.Screen + overlay);
    ASSERT_EQ(read.Array.Count, 2);
    const tDataBoxOptions& first = read.Array[0];
    EXPECT_EQ(first.X, c.X);
    EXPECT_EQ(first.Y, c.Y);
    EXPECT_EQ(first.Width, c.Width);
    EXPECT_EQ(first.Height, c.Height);
    // Size 7, style 3 and flags 65535 leave the defaults.
    EXPECT_EQ(first.Size, 0);
    EXPECT_EQ(first.Style, 0);
    // The refused 65535 leaves kBoxSwapTexts from the defaults, and the size element adds
    // kBoxFixedSize.
    EXPECT_EQ(first.Flags, kBoxSwapTexts | kBoxFixedSize);
    EXPECT_EQ(read.Array[1].Size, 4);
    EXPECT_EQ(read.Array[1].Style, 2);
    EXPECT_EQ(read.Array[1].Flags, 65534);
    EXPECT_EQ(read.Array.SetIndex, 0);  // only set 0 is taken
    EXPECT_EQ(read.ArraysRead, 1);
  }
}

TEST_F(OverlayFileTest, EachFileStartsWithTheScaleOfThisScreen) {
  const std::string box =
      "<overlayarray>\n<overlay>\n<position>100,50</position>\n</overlay>\n</overlayarray>\n";
  WriteFile("small.odx", "<?xml version=\"1.0\"?>\n<screensize>400,240</screensize>\n" + box);
  // This file gives no screen size. A factor of 2 left over from the file before would put its box
  // at 200,100 in place of 100,50.
  WriteFile("plain.odx", "<?xml version=\"1.0\"?>\n" + box);
  ASSERT_EQ(LoadDataOverlayFile(tString("small.odx"), kCard), kOverlayFileDone);
  EXPECT_EQ(Stored()[0].X, 200);
  ASSERT_EQ(LoadDataOverlayFile(tString("plain.odx"), kCard), kOverlayFileDone);
  EXPECT_EQ(Stored()[0].X, 100);
  EXPECT_EQ(Stored()[0].Y, 50);
}

TEST_F(OverlayFileTest, AByteOrderMarkAndEscapedTextsAreRead) {
  // Both numeric forms stand for U+00E9, which becomes the two bytes C3 A9 in UTF-8. An unknown
  // entity, a zero character and an entity without its semicolon stay as written.
  const std::string text =
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<overlayarray>\n<overlay>\n"
      "<caption>A &lt;b&gt; &amp; &#233;t&#xE9; &bogus; &#0; &amp</caption>\n</overlay>\n</overlayarray>\n";
  // The text goes through the file as well as straight to the reader, since a load refuses a file
  // that does not start as XML and the mark comes ahead of that start.
  WriteFile("bom.odx", text);
  ASSERT_EQ(LoadDataOverlayFile(tString("bom.odx"), kCard), kOverlayFileDone);
  const tOverlayFileRead read = Read(text);
  ASSERT_EQ(read.Array.Count, 1);
  EXPECT_EQ(Text(read.Array[0].Texts.Caption), "A <b> & \xC3\xA9t\xC3\xA9 &bogus; &#0; &amp");
  EXPECT_TRUE(read.Array[0].Flags & kBoxCaptionFromFile);
  // The ampersands that the replacements bring in are not escaped a second time.
  EXPECT_EQ(EscapeXmlText("<a href='x'>&</a>"), "&lt;a href=&apos;x&apos;&gt;&amp;&lt;/a&gt;");
}

TEST_F(OverlayFileTest, AFileOfMoreThanNinetyNineBoxesKeepsTheFirstNinetyNine) {
  std::string text = "<?xml version=\"1.0\"?>\n<numoverlaydata>100</numoverlaydata>\n<overlayarray>\n";
  // Each box carries its index as x, so x = 98 in the last stored box shows that the first ones
  // were kept and in order.
  for (int32_t i = 0; i < 100; ++i)
    text += "<overlay>\n<position>" + std::to_string(i) + ",0</position>\n</overlay>\n";
  text += "</overlayarray>\n";
  WriteFile("many.odx", text);
  ASSERT_EQ(LoadDataOverlayFile(tString("many.odx"), kCard), kOverlayFileDone);
  const tDataBoxOptionsArray stored = Stored();
  ASSERT_EQ(stored.Count, 99);
  EXPECT_EQ(stored[98].X, 98);
  EXPECT_EQ(GetOverlayFileProgress(), 100);
}

TEST_F(OverlayFileTest, AFailedOperationReportsItselfWithTheNoticesStillSent) {
  StoreBoxes({Box(30), Box(33)});
  WriteFile("text.odx", "hello\n<overlayarray><overlay></overlay></overlayarray>\n");
  struct tCase {
    const char* Name;
    int32_t Device;
    int32_t Result;
  };
  // The name is checked before the file is opened, so a path out of the card is a bad name and not
  // a missing file. A search that finds nothing and device 26 also count as bad names, while a
  // missing file on a given device is not opened. The text file does hold an overlay array, but is
  // refused because it does not begin as XML.
  const tCase loads[] = {
      {"missing.odx", kCard, kOverlayFileNotOpened}, {"text.odx", kCard, kOverlayFileNotXml},
      {"../text.odx", kCard, kOverlayFileBadName},   {"missing.odx", kFindOverlayFile, kOverlayFileBadName},
      {"text.odx", 26, kOverlayFileBadName},
  };
  for (const tCase& c : loads) {
    SCOPED_TRACE(c.Name);
    listener_->Heard.clear();
    EXPECT_EQ(LoadDataOverlayFile(tString(c.Name), c.Device), c.Result);
    EXPECT_EQ(GetOverlayFileProgress(), 0);
    EXPECT_EQ(listener_->Heard, (std::vector<int32_t>{59, 60}));
    EXPECT_EQ(Types(Stored()), (std::vector<int32_t>{30, 33}));  // the record is left as it was
  }
  listener_->Heard.clear();
  EXPECT_EQ(SaveDataOverlayFile(kCard, tString("../out.odx"), 0, 0), kOverlayFileBadName);
  EXPECT_EQ(listener_->Heard, (std::vector<int32_t>{61, 62}));
  // The root is the card's parent folder, where the refused name would have landed.
  EXPECT_FALSE(std::filesystem::exists(folder_.Root + "/out.odx"));
  // A folder in the name is accepted as a name. The save fails at opening, because the folder does
  // not exist and is not created.
  EXPECT_EQ(SaveDataOverlayFile(kCard, tString("nofolder/out.odx"), 0, 0), kOverlayFileNotOpened);
  EXPECT_EQ(GetOverlayFileProgress(), 0);
}

TEST_F(OverlayFileTest, AFailedWriteLeavesTheOldFileAndNothingElse) {
  StoreBoxes({Box(30), Box(33)});
  // Made longer than the new document, so that writing over it in place would leave a tail of x
  // behind.
  const std::string old(5000, 'x');
  WriteFile("boxes.odx", old);
  // Returning false fails the transfer. Writes alone fail here, so the file is opened and the
  // error comes midway through the save.
  SetHostTransferHook(
      [](eHostTransfer kind, int32_t, uint8_t*, int64_t, int64_t) { return kind != eHostTransfer::Write; });
  listener_->Heard.clear();
  EXPECT_EQ(SaveDataOverlayFile(kCard, tString("boxes.odx"), 0, 0), kOverlayFileNotWritten);
  SetHostTransferHook(nullptr);
  EXPECT_EQ(File("boxes.odx"), old);
  EXPECT_EQ(tFlashTestFolder::Names(card_), std::vector<std::string>{"boxes.odx"});
  EXPECT_LT(GetOverlayFileProgress(), 100);
  // The same sequence as a save that succeeds. A listener learns of the failure from the progress
  // staying below 100, not from the notices.
  EXPECT_EQ(listener_->Heard, (std::vector<int32_t>{61, 61, 61, 62}));
  // Written whole: the new document replaces the longer old one, no tail.
  EXPECT_EQ(SaveDataOverlayFile(kCard, tString("boxes.odx"), 0, 0), kOverlayFileDone);
  const std::string now = File("boxes.odx");
  // Searching backwards from position 0 can match nowhere but at the start, so this is a test of
  // the prefix.
  EXPECT_EQ(now.rfind(kDocumentStart, 0), 0u);
  EXPECT_EQ(now.substr(now.size() - 16), "</overlayarray>\n");
  EXPECT_EQ(now.find("xxxx"), std::string::npos);
}

TEST_F(OverlayFileTest, TheTaskServesTheRequestItWasGiven) {
  StoreBoxes({Box(30), Box(33)});
  tOverlayDataRequest save;
  save.Device = kCard;
  save.Name = tString("task.odx");
  OverlayData().Request(save);
  // Serves the pending request on the calling thread and returns the file operation's own result,
  // so no waiting is needed.
  EXPECT_EQ(OverlayData().RunOnePass(), kOverlayFileDone);
  EXPECT_EQ(OverlayData().ServedCount(), 1);
  StoreBoxes({Box(31)});
  tOverlayDataRequest load = save;
  load.Load = true;
  // A request made before the task takes the last one replaces it.
  tOverlayDataRequest other = load;
  other.Name = tString("missing.odx");
  // Had this request been served, the missing file would have given another result and the count
  // below would be 3 and not 2.
  OverlayData().Request(other);
  OverlayData().Request(load);
  EXPECT_EQ(OverlayData().RunOnePass(), kOverlayFileDone);
  EXPECT_EQ(Types(Stored()), (std::vector<int32_t>{30, 33}));
  EXPECT_EQ(OverlayData().ServedCount(), 2);
}

}  // namespace
