// The dial: its description in XML and in the stream form, the sweep and
// value arithmetic, degenerate scales, a face found on a card, and pictures
// of every preset and needle type.

#include "windows/Dial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "kernel/Serialize.h"
#include "platform/HostPath.h"
#include "storage/flash/Device.h"
#include "storage/flash/FileReadTestFixture.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/PackageFlash.h"

namespace {

// Checks the description of a dial, tDialInfo, and the dial that turns it into angles, needle
// values and pixels. Descriptions are written as XML or as a stream, read back and compared field
// by field. A dial is first given its description by Configure, which settles the range and the
// sweep that SetValue and ValueToAngle then work with, so that order matters throughout. Input is
// built in memory by small helpers, and the card test writes its files to a folder that is then
// mapped to a drive letter. Tests that draw also check that nothing was written outside the
// canvas.
std::string DialText(const tString& s) { return std::string(s.ToUtf8().Get()); }

std::string XmlOf(const tDialInfo& info) {
  // The declaration is added here because the reader refuses a document without it.
  std::string xml = "<?xml version=\"1.0\"?>\n";
  char line[256];
  // Only a negative result ends the loop, so the formatter must return one for the first index
  // past its last line.
  for (int32_t i = 0; FormatDialInfoXmlLine(info, i, line, sizeof line) >= 0; ++i) xml += line;
  return xml;
}

bool Read(const std::string& xml, tDialInfo& info) {
  return ReadDialInfoXml(xml.data(), int32_t(xml.size()), info);
}

tDialInfo Sample() {
  tDialInfo info;
  info.Preset = kDialPresetThreeNeedles;
  info.ImageName = tString("gauge");
  // Holds the characters that XML has to escape, so a round trip fails if either side forgets to.
  info.DialText = tString("Fuel & <oil>");
  info.UnitsText = tString("l/h");
  // The start lies above the end, and the minimum below is negative, so neither ordering nor sign
  // can be lost unnoticed.
  info.AngleStart = 225;
  info.AngleEnd = 135;
  info.Minimum = -10;
  info.Maximum = 90;
  info.MinorStep = 5;
  info.MajorStep = 20;
  info.ShowBezel = 1;
  info.ShowTicks = 0;
  info.ShowUnits = 0;
  info.TickStyle = 3;
  info.NeedleDirection = 1;
  info.NeedleType = 2;
  info.DialStyle = 1;
  info.Transparency = 40;
  info.ColourScheme = 4;
  info.TextPlacement = 2;
  for (int32_t k = 0; k < kDialThresholds; ++k) {
    info.ThresholdShown[k] = uint8_t(k % 2);
    // Each threshold gets limits of its own, -5 to 7 for the first and 5 to 17 for the second, so
    // that two exchanged entries would show.
    info.ThresholdMinimum[k] = k * 10 - 5;
    info.ThresholdMaximum[k] = k * 10 + 7;
  }
  return info;
}

// Leaves out Preset, ShowTicks and the geometry fields; the tests check the first two on their own
// where they matter.
void ExpectSameDescription(const tDialInfo& a, const tDialInfo& b) {
  EXPECT_EQ(DialText(a.ImageName), DialText(b.ImageName));
  EXPECT_EQ(DialText(a.DialText), DialText(b.DialText));
  EXPECT_EQ(DialText(a.UnitsText), DialText(b.UnitsText));
  EXPECT_EQ(a.AngleStart, b.AngleStart);
  EXPECT_EQ(a.AngleEnd, b.AngleEnd);
  EXPECT_EQ(a.Minimum, b.Minimum);
  EXPECT_EQ(a.Maximum, b.Maximum);
  EXPECT_EQ(a.MinorStep, b.MinorStep);
  EXPECT_EQ(a.MajorStep, b.MajorStep);
  EXPECT_EQ(a.ShowBezel, b.ShowBezel);
  EXPECT_EQ(a.ShowUnits, b.ShowUnits);
  EXPECT_EQ(a.TickStyle, b.TickStyle);
  EXPECT_EQ(a.NeedleDirection, b.NeedleDirection);
  EXPECT_EQ(a.NeedleType, b.NeedleType);
  EXPECT_EQ(a.DialStyle, b.DialStyle);
  EXPECT_EQ(a.Transparency, b.Transparency);
  EXPECT_EQ(a.ColourScheme, b.ColourScheme);
  EXPECT_EQ(a.TextPlacement, b.TextPlacement);
  for (int32_t k = 0; k < kDialThresholds; ++k) {
    EXPECT_EQ(a.ThresholdShown[k], b.ThresholdShown[k]) << k;
    EXPECT_EQ(a.ThresholdMinimum[k], b.ThresholdMinimum[k]) << k;
    EXPECT_EQ(a.ThresholdMaximum[k], b.ThresholdMaximum[k]) << k;
  }
}

TEST(DialInfoTest, XmlRoundTripEscapesTextsAndKeepsEveryField) {
  const tDialInfo written = Sample();
  const std::string xml = XmlOf(written);
  EXPECT_NE(xml.find("<dialtext>Fuel &amp; &lt;oil&gt;</dialtext>"), std::string::npos);
  EXPECT_NE(xml.find("<showticks>false</showticks>"), std::string::npos);
  EXPECT_EQ(xml.find("dialsize"), std::string::npos);  // geometry is not written
  tDialInfo back;
  ASSERT_TRUE(Read(xml, back));
  ExpectSameDescription(written, back);
  EXPECT_EQ(back.ShowTicks, 0);
}

TEST(DialInfoTest, XmlElementsFollowTheirOwnRules) {
  tDialInfo info;
  // These are set before reading so that a kept value can be told from one that was overwritten
  // with a default.
  info.TickStyle = 2;
  info.Transparency = 30;
  info.Minimum = 5;
  info.Maximum = 9;
  ASSERT_TRUE(Read(
      "<?xml version=\"1.0\"?>\n<dialinfo>\n<showbezel>no</showbezel>\n<showunits>false</showunits>\n"
      "<tickstyle>7</tickstyle>\n<transparency>101</transparency>\n<valuerange>50</valuerange>\n"
      "<dialsize>120,90</dialsize>\n<needlecenter>60,70</needlecenter>\n<needlelength>33</needlelength>\n"
      "<showthresh>\n<showthreshlower>1,0,5</showthreshlower>\n</showthresh>\n"
      "<threshmax>\n<threshmaxupper>4,5</threshmaxupper>\n</threshmax>\n</dialinfo>\n",
      info));
  EXPECT_EQ(info.ShowBezel, 1);  // only "false" is false
  EXPECT_EQ(info.ShowUnits, 0);
  EXPECT_EQ(info.TickStyle, 2);      // 7 is out of range: kept
  EXPECT_EQ(info.Transparency, 30);  // so is 101
  EXPECT_EQ(info.Minimum, 0);        // one number: both limits 0
  EXPECT_EQ(info.Maximum, 0);
  EXPECT_EQ(info.DialWidth, 120);
  // The pair is x then y, so the second number of 60,70 is checked here, and the first of 120,90
  // above.
  EXPECT_EQ(info.NeedleCentreY, 70);
  EXPECT_EQ(info.NeedleLength[0], 33);
  // The three numbers of a lower element fill places 0 to 2, and those of an upper one start at
  // place 3. Any flag other than 0 counts as shown: the 5 becomes 1.
  EXPECT_EQ((std::vector<int>{info.ThresholdShown[0], info.ThresholdShown[1], info.ThresholdShown[2]}),
            (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(info.ThresholdMaximum[3], 0);  // two of three numbers: all 0
  // Without the declaration the document is refused and nothing changes.
  tDialInfo untouched;
  EXPECT_FALSE(Read("<dialinfo><tickstyle>1</tickstyle></dialinfo>", untouched));
  EXPECT_EQ(untouched.TickStyle, 0);
}

TEST(DialInfoTest, StreamFormRoundTripsAndThePlainPresetIsAlone) {
  const tDialInfo written = Sample();
  tPackedOptions stream;
  WriteDialInfo(stream, written);
  tPackedOptions again;
  // The bytes are copied into a second object, so reading starts at the beginning and relies on
  // nothing but the contents.
  ASSERT_TRUE(again.SetContents(stream.Bytes(), stream.Size()));
  tDialInfo back;
  ReadDialInfo(again, back);
  EXPECT_EQ(back.Preset, kDialPresetThreeNeedles);
  // The stream has no show-ticks flag and no units text: they stay at
  // their defaults.
  EXPECT_EQ(back.ShowTicks, 1);
  EXPECT_TRUE(back.UnitsText.IsEmpty());
  // The fields that the stream lacks are filled in from the original, so the comparison speaks
  // only for those it does carry.
  back.ShowTicks = written.ShowTicks;
  back.UnitsText = written.UnitsText;
  ExpectSameDescription(written, back);

  tDialInfo plain = written;
  plain.Preset = kDialPresetPlain;
  tPackedOptions plainStream;
  WriteDialInfo(plainStream, plain);
  // Nothing follows the two bytes of the preset, although all the other fields of plain were
  // filled.
  EXPECT_EQ(plainStream.Size(), 2);
  tPackedOptions plainAgain;
  ASSERT_TRUE(plainAgain.SetContents(plainStream.Bytes(), plainStream.Size()));
  // Starts out full instead of empty, so the empty text and the angle of 0 below prove that
  // reading resets the fields the stream says nothing about.
  tDialInfo plainBack = written;
  ReadDialInfo(plainAgain, plainBack);
  EXPECT_EQ(plainBack.Preset, kDialPresetPlain);
  EXPECT_TRUE(plainBack.DialText.IsEmpty());
  EXPECT_EQ(plainBack.AngleStart, 0);

  // A stream cut short leaves the rest at the defaults.
  tPackedOptions cut;
  // Ten bytes reach past the needle type but not to the last threshold, whose maximum of 5 x 10 +
  // 7 = 57 therefore reads as 0.
  ASSERT_TRUE(cut.SetContents(stream.Bytes(), 10));
  tDialInfo partial;
  ReadDialInfo(cut, partial);
  EXPECT_EQ(partial.Preset, kDialPresetThreeNeedles);
  EXPECT_EQ(partial.NeedleType, 2);
  EXPECT_EQ(partial.ThresholdMaximum[5], 0);
}

tDialInfo Gauge(int32_t start, int32_t end, int32_t minimum, int32_t maximum) {
  tDialInfo info;
  info.AngleStart = start;
  info.AngleEnd = end;
  info.Minimum = minimum;
  info.Maximum = maximum;
  info.MinorStep = 5;
  info.MajorStep = 20;
  info.ShowBezel = 1;
  return info;
}

class DialTest : public ::testing::Test {
protected:
  void SetUp() override { fonttest::UseDemoFonts(); }
};

TEST_F(DialTest, SweepModesAndValueAngles) {
  struct tCase {
    int32_t Start, End, Direction, Mode, Sweep, MidAngle;
    bool OnDialAtZero;
  };
  const tCase cases[] = {
      {225, 135, 0, 0, 270, 0, true},    // clockwise through the top
      {225, 135, 1, 1, 90, 180, false},  // back through the bottom
      {90, 270, 0, 2, 180, 180, false}, {90, 270, 1, 3, 180, 0, true},
      {40, 40, 0, 0, 0, 40, true},  // no sweep: every angle counts
  };
  for (const tCase& c : cases) {
    // These tests only calculate and never draw, so an empty graphics reference is enough.
    tDial dial(PackPoint(100, 100), tRef<tPackageGraphics>());
    tDialInfo info = Gauge(c.Start, c.End, 0, 100);
    info.NeedleDirection = c.Direction;
    dial.Configure(info);
    // The mode combines two things: direction 1 makes it odd, and a start below the end adds 2.
    // Equal angles count as not below.
    EXPECT_EQ(dial.SweepMode, c.Mode) << c.Start << "," << c.End << "," << c.Direction;
    // From 225 to 135 with rising angles the sweep is 360 - 90 = 270, and with falling angles it
    // is 225 - 135 = 90.
    EXPECT_EQ(dial.SweepAngle(), c.Sweep) << c.Mode;
    // Half the range is half the sweep: 225 + 135 = 360, which comes out as 0, and 225 - 45 = 180
    // the other way round.
    EXPECT_EQ(dial.ValueToAngle(50), c.MidAngle) << c.Mode;
    EXPECT_EQ(dial.ValueToAngle(0), c.Start) << c.Mode;
    EXPECT_EQ(dial.AngleOnDial(0), c.OnDialAtZero) << c.Mode;
  }
}

// Angles from a hostile dial file: the sweep is limited, not wrapped round
// to a negative one by an overflowing difference.
TEST_F(DialTest, HostileAnglesGiveALimitedSweep) {
  tDial dial(PackPoint(100, 100), tRef<tPackageGraphics>());
  // The difference of 4,000,000,000 does not fit into an int32_t, so the sweep ends at the largest
  // value that does.
  dial.Configure(Gauge(-2000000000, 2000000000, 0, 100));
  EXPECT_EQ(dial.SweepMode, 2);
  EXPECT_EQ(dial.SweepAngle(), INT32_MAX);
}

TEST_F(DialTest, ValuesAreHeldToTheRangeOfAnAnalogDial) {
  tDial dial(PackPoint(100, 100), tRef<tPackageGraphics>());
  tDialInfo info = Gauge(225, 135, 0, 100);
  info.Preset = kDialPresetCounterweight;
  dial.Configure(info);
  dial.SetValue(250, 0);
  EXPECT_EQ(dial.NeedleValues[0], 100);
  EXPECT_EQ(dial.NeedleValues[1], 100);  // the counterweight follows
  // The held value sits at the maximum, so the needle points to the end angle and not beyond it.
  EXPECT_EQ(dial.ValueToAngle(dial.NeedleValues[0]), 135);
  dial.SetValue(7, 5);  // no such needle
  EXPECT_EQ(dial.NeedleValues[2], 0);
  info.DialStyle = 1;  // a digital dial shows any number
  // The new style takes effect only when the dial is configured again.
  dial.Configure(info);
  dial.SetValue(12345, 0);
  EXPECT_EQ(dial.NeedleValues[0], 12345);
}

TEST_F(DialTest, DegenerateScalesNeitherDivideByZeroNorLoop) {
  struct tCase {
    int32_t Minimum, Maximum, Minor, Major;
  };
  // The widest range spans 4,294,967,295, more than an int32_t holds. Its minimum is written as a
  // subtraction because 2147483648 by itself is not an int.
  const tCase cases[] = {
      {50, 50, 5, 10},                         // empty range
      {80, 20, 5, 10},                         // reversed range
      {0, 100, 5, 0},                          // no major step
      {0, 100, -3, 10},                        // negative minor step
      {0, 100, 0, -10},                        // minor 0, negative major
      {-2147483647 - 1, 2147483647, 1, 1000},  // the widest range
      {-100000, 100, 1, 50},                   // a low minimum with a small maximum
  };
  tTestCanvas canvas(160, 160);
  // The graphics refer to the canvas object held by the test canvas, which is declared first and
  // so outlives them and the dials.
  const tRef<tPackageGraphics> g = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
  for (const tCase& c : cases) {
    tDial dial(PackPoint(150, 150), g);
    tDialInfo info = Gauge(225, 135, c.Minimum, c.Maximum);
    info.MinorStep = c.Minor;
    info.MajorStep = c.Major;
    dial.Configure(info);
    dial.SetValue(60, 0);
    // The picture is not looked at: the point is that drawing returns for each of these scales
    // and, as the guards show at the end, stays on the canvas.
    dial.Draw(false);
    // With 50 to 50 the share of the range would be a division by 0; without a usable range each
    // value points to the start angle.
    if (c.Maximum <= c.Minimum) {
      EXPECT_EQ(dial.ValueToAngle(60), 225) << c.Minimum << ".." << c.Maximum;
    }
  }
  EXPECT_TRUE(canvas.GuardsIntact());
}

TEST_F(DialTest, OutOfRangeChoicesFromAStreamFallBack) {
  tDial dial(PackPoint(100, 100), tRef<tPackageGraphics>());
  tDialInfo info = Gauge(0, 90, 0, 10);
  info.TickStyle = 99;
  info.ColourScheme = -4;
  info.NeedleType = 12;
  // Configure turns a choice outside its range into 0, unlike the XML reader, which keeps the
  // value that was there before.
  dial.Configure(info);
  EXPECT_EQ(dial.Info.TickStyle, 0);
  EXPECT_EQ(dial.Info.ColourScheme, 0);
  EXPECT_EQ(dial.Info.NeedleType, 0);
}

// A GIF of one colour per quarter, written the plain way: a clear code
// before every pixel keeps the codes three bits wide.
std::string MakeGif(int width, int height) {
  std::string gif = "GIF89a";
  // GIF stores its 16-bit numbers with the low byte first.
  auto put16 = [&](int v) {
    gif += char(v & 0xFF);
    gif += char(v >> 8);
  };
  put16(width);
  put16(height);
  gif += char(0x81);  // global table of 4 entries
  gif += char(0);
  gif += char(0);
  const unsigned char table[] = {0, 0, 0, 255, 0, 0, 0, 160, 0, 40, 40, 200};
  gif.append(reinterpret_cast<const char*>(table), sizeof table);
  gif += ',';
  put16(0);
  put16(0);
  put16(width);
  put16(height);
  gif += char(0);
  // With size 2 the codes 0 to 3 are colours, 4 clears the table, 5 ends the data, and codes start
  // out three bits wide.
  gif += char(2);  // minimum code size
  std::string data;
  uint32_t bits = 0;
  int count = 0;
  // Packs three-bit codes from the lowest bit up and passes on each full byte. The codes 4, 1, 4
  // give 4 + 8 + 256 = 268 in nine bits: the byte 12 goes out and one bit with the value 1 waits
  // for the next code.
  auto code = [&](int c) {
    bits |= uint32_t(c) << count;
    count += 3;
    while (count >= 8) {
      data += char(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      code(4);
      // Columns give 0 or 1 and rows 0 or 2. In a 60 x 40 picture the pixel (45, 30) gets 1 + 2 =
      // 3, the lower right quarter.
      code((x * 2 / width) + 2 * (y * 2 / height));
    }
  code(5);
  // The last codes rarely end on a byte boundary; without this the end code could be lost.
  if (count > 0) data += char(bits & 0xFF);
  // A block's length is a single byte, so the data is split. A 60 x 40 picture has 4801 codes,
  // which make 1801 bytes: seven blocks of 255 and one of 16.
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    gif += char(n);
    gif += data.substr(i, n);
  }
  // A block of length 0 ends the picture data.
  gif += char(0);
  gif += ';';
  return gif;
}

class DialCardTest : public tDeviceFoldersTest {
protected:
  void SetUp() override {
    tDeviceFoldersTest::SetUp();
    fonttest::UseDemoFonts();
    tFlashTestFolder::WriteFile(card_ + "gauge.gif", MakeGif(60, 40));
    tFlashTestFolder::WriteFile(card_ + "gauge.gdx",
                                "<?xml version=\"1.0\"?>\n<dialinfo>\n<dialsize>90,80</dialsize>\n"
                                "<bezelthickness>5</bezelthickness>\n<dialtext>From the card</dialtext>\n"
                                "</dialinfo>\n");
    // A picture without a description beside it, for the refusal test below.
    tFlashTestFolder::WriteFile(card_ + "lonely.gif", MakeGif(8, 8));
    GetFlashStore().Start();
    int16_t devices = 0;
    tInterfaceFlash().GetDeviceCount(&devices);
    // The card's index is not fixed, so the devices are searched by kind; if there were several
    // cards, the last would be taken.
    for (int32_t i = 0; i < devices; ++i) {
      int32_t kind = -1;
      tInterfaceFlash().GetDeviceKind(i, &kind);
      if (kind == kDeviceKindCard) cardIndex_ = i;
    }
    // The index becomes a drive letter next, 0 giving A and 2 giving C, so -1 must not get that
    // far.
    ASSERT_GE(cardIndex_, 0);
    SetDriveFolder(char('A' + cardIndex_), card_.c_str());
  }
  // The drive mapping is kept outside the fixture object, so it has to be taken back for the tests
  // that follow.
  void TearDown() override { SetDriveFolder(char('A' + cardIndex_), ""); }
  int32_t cardIndex_ = -1;
};

TEST_F(DialCardTest, AFaceAndDescriptionOnTheCardAreUsedAndHostileNamesRefused) {
  tTestCanvas canvas(100, 100);
  const tRef<tPackageGraphics> g = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
  tDial dial(PackPoint(50, 50), g);
  tDialInfo info = Gauge(225, 135, 0, 100);
  info.ImageName = tString("gauge");
  // The text shows which description won: the card's replaces it when the face is found, and it
  // stays when the face is refused.
  info.DialText = tString("Mine");
  dial.Configure(info);
  EXPECT_EQ(dial.ImageFound, 1);
  EXPECT_EQ(DialText(dial.Info.DialText), "From the card");
  EXPECT_EQ(dial.Width, 90);  // the card's dial size
  EXPECT_EQ(dial.Height, 80);
  EXPECT_EQ(dial.ImageWidth, 60);
  EXPECT_EQ(dial.ImageHeight, 40);
  // The bezel thickness is in picture pixels: 5 x 90 / 60.
  EXPECT_EQ(dial.InnerRadius, 40 - 8);
  dial.Draw(false);
  EXPECT_TRUE(canvas.GuardsIntact());

  // The first name has a picture but no description. The others hold a path instead of a plain
  // name: a parent folder, a subfolder, a drive and an absolute path.
  for (const char* name : {"lonely", "../card/gauge", "sub/gauge", "C:\\gauge", "/tmp/gauge"}) {
    // A new dial for each name, so that no picture found earlier can be left in it.
    tDial other(PackPoint(50, 50), g);
    tDialInfo asked = info;
    asked.ImageName = tString(name);
    other.Configure(asked);
    EXPECT_EQ(other.ImageFound, 0) << name;
    EXPECT_EQ(DialText(other.Info.DialText), "Mine") << name;
  }
}

TEST_F(DialTest, DialsOfEveryPresetAndNeedleTypeMatchTheirPicture) {
  tTestCanvas canvas(480, 250);
  canvas->FillRect(0, 0, 479, 249, 0x6318);
  const tRef<tPackageGraphics> g = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
  constexpr int32_t font = 4;
  struct tCase {
    int32_t Preset, NeedleType, DialStyle, TickStyle, Scheme, ShowBezel, MajorStep;
    float Values[3];
  };
  const tCase cases[] = {
      {kDialPresetPlain, 0, 0, 0, 0, 1, 20, {35, 0, 0}},
      {kDialPresetPlain, 1, 0, 1, 1, 1, 25, {70, 0, 0}},
      {kDialPresetPlain, 2, 0, 0, 2, 0, 20, {10, 0, 0}},
      {kDialPresetPlain, 3, 0, 4, 3, 1, 25, {90, 0, 0}},
      {kDialPresetThreeNeedles, 0, 0, 0, 4, 1, 2000, {20, 55, 85}},
      {kDialPresetCounterweight, 2, 0, 0, 0, 1, 20, {60, 0, 0}},
      {kDialPresetPlain, 0, 1, 0, 0, 1, 20, {4217, 0, 0}},
  };
  std::vector<tRef<tDial>> dials;
  int32_t i = 0;
  for (const tCase& c : cases) {
    tRef<tDial> dial = tRef<tDial>::New(PackPoint(110, 110), g);
    // Dials are laid out four to a row: number 5 moves to x 5 + 118 = 123 and y 5 + 120 = 125. The
    // right edge of the last column is 5 + 354 + 109 = 468, inside the canvas.
    dial->MoveHorizontally(int16_t(5 + (i % 4) * 118));
    dial->MoveVertically(int16_t(5 + (i / 4) * 120));
    dial->SetFont(font);
    // A major step above 999 marks the case with the large scale. Its values are multiplied by 100
    // further down, so 55 of 100 becomes 5500 of 10000 and the needle angles stay comparable.
    tDialInfo info = Gauge(225, 135, 0, c.MajorStep > 999 ? 10000 : 100);
    info.Preset = c.Preset;
    info.NeedleType = c.NeedleType;
    info.DialStyle = c.DialStyle;
    info.TickStyle = c.TickStyle;
    info.ColourScheme = c.Scheme;
    info.ShowBezel = uint8_t(c.ShowBezel);
    info.MajorStep = c.MajorStep;
    // Five minor steps to a major one: 4 for 20, and 400 for 2000.
    info.MinorStep = c.MajorStep / 5;
    info.DialText = tString(i == 0 ? "Speed" : "");
    info.UnitsText = tString(i == 0 ? "kn" : "");
    info.TextPlacement = 1;
    // Two thresholds mark the lowest and the highest fifth of the range, 0 to 20 and 80 to 100 on
    // the small scale.
    info.ThresholdShown[0] = info.ThresholdShown[4] = 1;
    info.ThresholdMinimum[0] = 0;
    info.ThresholdMaximum[0] = info.Maximum / 5;
    info.ThresholdMinimum[4] = info.Maximum * 4 / 5;
    info.ThresholdMaximum[4] = info.Maximum;
    dial->Configure(info);
    const float scale = c.MajorStep > 999 ? 100.0f : 1.0f;
    // The first needle is set in each case, the others only when they have a value. Setting needle
    // 1 to 0 would undo the counterweight, which follows needle 0.
    for (int32_t n = 0; n < 3; ++n)
      if (n == 0 || c.Values[n] != 0) dial->SetValue(c.DialStyle == 1 ? c.Values[n] : c.Values[n] * scale, n);
    dial->Draw(false);
    dials.push_back(dial);
    ++i;
  }
  EXPECT_TRUE(canvas.GuardsIntact());
  // The pixels of the texts depend on the fonts, so the fonts' fingerprint goes along with the
  // picture.
  golden::ExpectMatchesGolden(canvas, "window_dials", fonttest::DemoFontFingerprint());
}

}  // namespace
