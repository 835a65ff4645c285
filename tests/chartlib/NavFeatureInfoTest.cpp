#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "OrvaneFixture.h"
#include "StationFixture.h"
#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavFeatureInfo.h"
#include "chartlib/NavFeatureSearch.h"
#include "chartlib/NavObjectDetails.h"
#include "chartlib/NavURL.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavStationContext.h"
#include "orvane/OrvaneAttributes.h"
#include "orvane/OrvaneStations.h"
#include "orvane/OrvaneWriter.h"
#include "storage/flash/FlashStore.h"

namespace {

using namespace Orvane;

// ---- The light form ----

TEST(NavFeatureInfoTest, CleanTextCasesWordsAndDropsControlBytes) {
  struct tCase {
    std::string Source;
    std::string Clean;
  };
  const tCase cases[] = {
      {"PORT OF SAN-JUAN (PR)", "Port Of San-Juan (Pr)"},
      {"a,b.c/d[e\\f_g+h\"i", "A,b.C/D[E\\F_G+H\"I"},  // a comma starts no word
      {std::string("ab\x01"
                   "cd"),
       "Abcd"},  // the dropped byte is still c's predecessor
      {std::string(" \x7F"
                   "x\x9F"
                   "y"),
       " xy"},                     // 0x7F..0x9F dropped too
      {"\xF7\xFF", "\xD7\xFF"},    // first upper-cased, second lower-cased stays
      {" \xFF", " \xDF"},          // 0xFF upper-cased to 0xDF
      {"X\xC0\xDE", "X\xE0\xFE"},  // Latin-1 lower case
      {"", ""},
  };
  for (const tCase& c : cases) {
    std::string out = "stale";
    NavCleanText(c.Source, out);
    EXPECT_EQ(out, c.Clean) << c.Source;
  }
}

std::string Url(int32_t category, int32_t code) {
  return NavFeatureURL::NavFeatureURLFromValues("a.nv2", category, code, -1, -1).GetText();
}

TEST(NavFeatureInfoTest, CategoryCodeGeometryAndDetails) {
  struct tCase {
    std::string Url;
    uint8_t Flag;
    int32_t Category, Code, Geometry;
    bool Details;
  };
  const tCase cases[] = {
      {"", 1, 0, -1, 2, false},               // code -1: bits 0-1 are 3
      {Url(14, 88), 1, 14, 88, 0, true},      // a buoy, a point
      {Url(14, 88), 0, 14, 88, 0, false},     // the query cleared the flag
      {Url(42, 0x95), 1, 42, 0x95, 1, true},  // a line
      {Url(41, 0xA6), 1, 41, 0xA6, 2, true},  // an area
      {Url(41, 0xA7), 1, 41, 0xA7, 2, true},  // kind 3 counts as an area
      {Url(10, 0), 1, 10, 0, 0, false},       // a class without details
      {Url(256, 1), 1, 256, 1, 1, false},     // beyond the table
      {Url(261, 6), 1, 261, 6, 0, false},     // never details
      {Url(257, 7), 1, 257, 7, 0, true},      // a port: a point whatever its code
      {Url(258, 2), 1, 258, 2, 0, true},
      {Url(263, 2), 0, 263, 2, 0, false},
      {Url(14, 88) + " " + Url(30, 1), 1, 14, 88, 0, true},  // the first URL answers
  };
  for (const tCase& c : cases) {
    NavFeatureInfo info;
    info.SetURL(c.Url);
    info.SetDetailsFlag(c.Flag);
    EXPECT_EQ(info.GetCategory(), c.Category) << c.Url;
    EXPECT_EQ(info.GetCode(), c.Code) << c.Url;
    EXPECT_EQ(info.GetGeometryKind(), c.Geometry) << c.Url;
    EXPECT_EQ(info.HasDetails(), c.Details) << c.Url;
  }
  NavFeatureInfo info;
  info.SetURL("u1");
  NavAppendToFeatureURL(info, {"u2", "", "u3"});
  EXPECT_EQ(info.GetURL(), "u1 u2  u3");
}

TEST(NavFeatureInfoTest, CodeMaskOptionsAndClasses) {
  NavCodeMask mask(3);
  EXPECT_EQ(mask.BaseClasses(), (uint64_t{1} << 30) | (uint64_t{1} << 6));  // 121, 25 and 26
  EXPECT_EQ(mask.Geometries(), 0b0110);
  mask.SetOptions(0);
  EXPECT_EQ(mask.BaseClasses(), 0u);
  EXPECT_EQ(mask.Geometries(), 0);
  mask.Add(255);
  EXPECT_EQ(mask.BaseClasses(), uint64_t{1} << 63);
  EXPECT_EQ(mask.Geometries(), 0b1000);
}

// Chart files of a test: the flash store lists this test's own folders
// afresh, so that every suite of the process opens the files it writes.
class tFeatureChartTest : public tOrvaneComponentTest {
protected:
  void SetUp() override {
    tOrvaneComponentTest::SetUp();
    GetFlashStore().ResetForTest();
  }
};

class NavDetailedInfoTest : public tFeatureChartTest {};

TEST_F(NavDetailedInfoTest, FactoryRefusesWhatHasNoDetailsOrCannotLoad) {
  const std::string path = orvane_ + "harbour.nv2";
  Write(path, "not a chart");
  List();
  struct tCase {
    const char* Name;
    std::string Url;
  };
  const tCase cases[] = {
      {"category 215 even for a file that exists",
       NavFeatureURL::NavFeatureURLFromValues(path, 215, 1, -1, -1).GetText()},
      {"a port of another file type",
       NavFeatureURL::NavFeatureURLFromValues(orvane_ + "p.txt", 257, 1, -1, -1).GetText()},
      {"a port whose chart does not open",
       NavFeatureURL::NavFeatureURLFromValues(path, 257, 1, -1, -1).GetText()},
      {"a station whose chart does not open",
       NavFeatureURL::NavFeatureURLFromValues(path, 258, 1, -1, -1).GetText()},
      {"an object past the file",
       NavXF2URL::NavXF2URLFromValues(path, 14, 88, 0, 900, 900, 0, -1, -1).GetText()},
  };
  for (const tCase& c : cases) {
    std::unique_ptr<NavFeatureDetailedInfo> info(NavCreateDetailedInfo(c.Url));
    EXPECT_EQ(info, nullptr) << c.Name;
  }
  EXPECT_EQ(NavChartCache::Instance().FindRecord(path), nullptr) << "a failed load leaves no chart open";
}

// ---- Port services ----

// A port with values of each kind the reader makes (texts 1 Power,
// 2 Amperage, 3 Crane, 4 Lift, 5 Fuel, 6 Diesel, 7 Petrol, 8 Rail, 9 Notes):
// Fuel (one choice), Power (u16), Amperage (u32 in hundredths), Rail (a
// list), Crane (several choices), Notes (a text), Lift (signed).
orvane::tStationComponent PortWithValues() {
  orvane::tStationComponent c = station_test::SmallComponent();
  c.Texts = {"Power", "Amperage", "Crane", "Lift", "Fuel", "Diesel", "Petrol", "Rail", "Notes"};
  const orvane::tBytes header = orvane::PortValueFields();
  c.Kinds = {{300, header.Data}};
  orvane::tBytes values;
  values.U8(2).U16(230).U32(12345).U8(2).U16(7).U16(9).U8(2).U8(1).U8(2).U8(5).Text("hello").U16(0xFFFB);
  c.ServiceTables = {{300, 0x8010, {values.Data}}};
  c.Records[0].References.push_back({0x8010, orvane::ServiceEntryOffset(1)});
  return c;
}

TEST(NavPortDetailsTest, HookupsAndLiftListTheValueFields) {
  const std::vector<uint8_t> bytes = orvane::WriteStationComponent(PortWithValues());
  NavStationContext c;
  ASSERT_EQ(station_test::OpenStations(c, bytes), kNavOk);
  NavCoreSelectStationList(c, kNavListAll);
  struct tCase {
    const char* Service;
    std::vector<std::string> Lines;
  };
  const tCase cases[] = {
      // Power (u16), Crane (choices), Lift (signed 32-bit), Rail (a list);
      // the port has no "Maximum Amps" and no "Trailer".
      {"Hookups", {"230", "Diesel", "Petrol", "-5", "7", "9"}},
      {"Lift", {"230", "Diesel", "Petrol", "-5", "7", "9"}},
      {"hookups", {}},  // the name must match exactly
      {"Hookups ", {}},
      {"Power", {}},
  };
  for (const tCase& k : cases) {
    NavServiceEntry service;
    service.Name = k.Service;
    NavServiceEntries out;
    NavAppendPortValues(c, 1, service, out);
    std::vector<std::string> lines;
    for (const NavServiceEntry& e : out) {
      lines.push_back(e.Name);
      EXPECT_EQ(e.Code, -1);
      EXPECT_EQ(e.SubCode, -1);
    }
    EXPECT_EQ(lines, k.Lines) << k.Service;
  }
  // A port without value fields: nothing added, and the sub-services
  // still read.
  NavServiceEntry hookups;
  hookups.Code = 1;
  hookups.SubCode = 0;
  hookups.Name = "Hookups";
  NavServiceEntries out;
  ASSERT_TRUE(NavReadPortServices(c, 1, out));  // sets the record language
  out.clear();
  NavAppendPortValues(c, 2, hookups, out);
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(NavReadPortSubServices(c, 1, hookups, out));
  // The sub-services under 1 first, then the six value lines.
  ASSERT_EQ(out.size(), 9u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NE(out[i].Code, -1) << i;
  std::vector<std::string> values;
  for (size_t i = 3; i < out.size(); ++i) values.push_back(out[i].Name);
  EXPECT_EQ(values, (std::vector<std::string>{"230", "Diesel", "Petrol", "-5", "7", "9"}));
}

TEST(NavPortDetailsTest, ServicesAreNamedCleanedAndFiltered) {
  const std::vector<uint8_t> bytes = orvane::WriteStationComponent(PortWithValues());
  NavStationContext c;
  ASSERT_EQ(station_test::OpenStations(c, bytes), kNavOk);
  NavCoreSelectStationList(c, kNavListAll);
  NavServiceEntries out;
  ASSERT_TRUE(NavReadPortServices(c, 1, out));
  std::vector<std::string> names;
  for (const NavServiceEntry& e : out) names.push_back(e.Name);
  // "Dockage" is one of the titles the unit does not list.
  EXPECT_EQ(std::find(names.begin(), names.end(), "Dockage"), names.end());
  EXPECT_FALSE(names.empty());
  EXPECT_FALSE(NavReadPortServices(c, 99, out)) << "no such record";
  EXPECT_TRUE(out.empty());
}

// ---- Port objects over written charts ----

class NavPortLoadTest : public tFeatureChartTest {
protected:
  static constexpr int32_t kX = -545000, kY = 6450000;

  // Writes the station component inside a one-cell ".nv2" and answers its path.
  std::string WriteChart(const std::string& file, const orvane::tStationComponent& stations) {
    orvane::tComponent cells;
    cells.Cells = {{0, 5000000, 100000, 5100000, 4, 4, 0, 0, 0}};
    const std::vector<uint8_t> bytes = orvane::WriteChartWithStations(cells, stations);
    const std::string path = orvane_ + file;
    Write(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }
  static std::string PortUrl(const std::string& path, int32_t code, int32_t category = kNavPortCategory) {
    return NavFeatureURL::NavFeatureURLFromValues(path, category, code, -1, -1).GetText();
  }
  static std::vector<std::string> ServiceNames(NavPortInfo& port) {
    NavServiceEntries out;
    EXPECT_TRUE(port.ReadServiceEntries(out));
    std::vector<std::string> names;
    for (const NavServiceEntry& e : out) names.push_back(e.Name);
    return names;
  }
};

TEST_F(NavPortLoadTest, PortUrlsLoadTheSameFileStaysOpenAndAnotherFileReopens) {
  // The demo stations (port 1 "Harbour" with its services) and a second
  // port, record 8, without services.
  orvane::tStationComponent stations = orvane::DemoStations(kX, kY);
  orvane::tStationRecord dock;
  dock.TypeWord = orvane::kClassPort | 0x1F;
  dock.X = kX + 100, dock.Y = kY + 200;
  dock.Name = "FUEL DOCK";
  stations.Records.push_back(dock);
  const std::string a = WriteChart("ports.nv2", stations);
  orvane::tStationComponent other;
  orvane::tStationRecord quay;
  quay.TypeWord = orvane::kClassPort | 0x1F;
  quay.X = 1000, quay.Y = 5050000;
  quay.Name = "lone quay";
  other.Records = {quay};
  const std::string b = WriteChart("Other.NV2", other);  // the type is read in any case
  List();

  std::unique_ptr<NavFeatureDetailedInfo> made(NavCreateDetailedInfo(PortUrl(a, 1)));
  auto* port = dynamic_cast<NavPortInfo*>(made.get());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->GetName(), "Harbour");
  EXPECT_EQ(port->GetX(), kX);
  EXPECT_EQ(port->GetY(), kY);
  ASSERT_NE(port->PortContext(), nullptr);
  EXPECT_EQ(ServiceNames(*port), std::vector<std::string>{"Marina"});
  NavChartRecord* openA = NavChartCache::Instance().FindRecord(a);
  ASSERT_NE(openA, nullptr);

  // With the file gone only the chart kept open can read the next port;
  // its services are the new port's, not the first one's.
  ASSERT_EQ(std::remove(a.c_str()), 0);
  ASSERT_TRUE(port->Load(PortUrl(a, 8)));
  EXPECT_EQ(port->GetName(), "Fuel Dock");
  EXPECT_EQ(port->GetX(), kX + 100);
  EXPECT_EQ(port->GetCode(), 8);
  EXPECT_EQ(NavChartCache::Instance().FindRecord(a), openA);
  NavServiceEntries dockServices;
  port->ReadServiceEntries(dockServices);
  EXPECT_TRUE(dockServices.empty()) << "the services of port 1 were read";

  ASSERT_TRUE(port->Load(PortUrl(b, 1)));
  EXPECT_EQ(port->GetName(), "Lone Quay");
  EXPECT_EQ(NavChartCache::Instance().FindRecord(a), nullptr) << "the first file was closed";
  EXPECT_NE(NavChartCache::Instance().FindRecord(b), nullptr);

  // A file that is gone cannot be reopened.
  EXPECT_FALSE(port->Load(PortUrl(a, 1)));
  EXPECT_EQ(port->PortContext(), nullptr);
  made.reset();
  EXPECT_EQ(NavChartCache::Instance().FindRecord(b), nullptr) << "the destructor closes its chart";
}

// ---- Extra chart objects over a written chart ----

// Point features, one object each, behind a one-cell head whose text table
// holds the names (ids 300 on); each feature's URL names its object.
class NavObjectTextsTest : public tFeatureChartTest {
public:
  struct tPoint {
    uint8_t FeatureClass;
    std::vector<orvane::tAttribute> Attributes;
    bool Grouped = false;  // the tag flag that starts a light group
    uint8_t ClassByte = 88;
  };

protected:
  // Writes the chart and answers the features' URLs, in order.
  std::vector<std::string> WriteChart(const std::vector<tPoint>& points,
                                      const std::string& name = "xf2.nv2") {
    orvane::tTextBlock block;
    block.Ranges.push_back(
        {300, 305, {{300, "PIER HEAD"}, {301, "OLD LIGHT"}, {302, "Fl(2)WR.10s"}, {303, "pier head"}}});
    orvane::tComponent component;
    component.Cells = {{1000000, 2000000, 1200000, 2200000, 4, 4, 0, 0, 0}};
    component.TextBlocks = {block};
    component.Cells[0].FirstObject = static_cast<uint32_t>(orvane::WriteComponent(component).size());
    orvane::tBytes out;
    out.Data = orvane::WriteComponent(component);
    std::vector<orvane::tObject> objects;
    for (size_t i = 0; i < points.size(); ++i) {
      const tPoint& p = points[i];
      const orvane::tAttributeBlock encoded = orvane::EncodeAttributes(p.FeatureClass, p.Attributes);
      orvane::tFeature f;
      f.Code = 40;
      f.Class = p.FeatureClass;
      f.Attributes = encoded.Bytes;
      f.Point[0] = 1100000 + static_cast<int32_t>(i) * 10;
      f.Point[1] = 2100000;
      f.Flag14 = p.Grouped;
      orvane::tObject o;
      o.Class = p.ClassByte;
      o.Triples = {{p.FeatureClass, encoded.First, encoded.Second}};
      o.Features = {f};
      objects.push_back(o);
    }
    orvane::tObjectLayout layout;
    orvane::WriteObjectArea(out, objects, &layout);
    path_ = orvane_ + name;
    Write(path_, std::string(out.Data.begin(), out.Data.end()));
    List();
    std::vector<std::string> urls;
    for (size_t i = 0; i < points.size(); ++i)
      urls.push_back(NavXF2URL::NavXF2URLFromValues(path_, points[i].FeatureClass, points[i].ClassByte, 0,
                                                    static_cast<int32_t>(layout.Objects[i]),
                                                    static_cast<int32_t>(layout.Features[i]), 0, -1, -1)
                         .GetText());
    return urls;
  }
  static std::string Join(const std::vector<std::string>& urls) {
    std::string text;
    for (const std::string& u : urls) text += (text.empty() ? "" : " ") + u;
    return text;
  }
  // The object the URLs name, loaded.
  static std::unique_ptr<NavXF2Object> LoadObject(const std::string& url) {
    std::unique_ptr<NavFeatureDetailedInfo> info(NavCreateDetailedInfo(url));
    auto* object = dynamic_cast<NavXF2Object*>(info.get());
    if (object == nullptr) return nullptr;
    info.release();
    return std::unique_ptr<NavXF2Object>(object);
  }

  std::string path_;
};

// Three lights: a name, a list of 20 colours, a characteristic, a uniqid
// and an unknown datum; the same name again with a datum; another name.
std::vector<NavObjectTextsTest::tPoint> ThreeLights() {
  std::vector<uint8_t> colours;
  for (uint8_t i = 0; i < 20; ++i) colours.push_back(static_cast<uint8_t>(i % 12 + 1));
  return {
      {71,
       {orvane::Number(109, 300), orvane::List(72, colours), orvane::Number(152, 302),
        orvane::Number(191, 77), orvane::Unknown(149)}},
      {71, {orvane::Number(109, 300), orvane::Number(149, 3)}},
      {71, {orvane::Number(109, 301)}},
  };
}

TEST_F(NavObjectTextsTest, LoadReadsTheFirstFeatureOnceAndTextsComeFromEveryOne) {
  const std::vector<std::string> urls = WriteChart(ThreeLights());
  const std::string url = Join(urls);
  std::unique_ptr<NavXF2Object> object = LoadObject(url);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->IsLoaded());
  EXPECT_EQ(object->ComponentKind(), 0);
  EXPECT_EQ(object->GetName(), "Pier Head");  // the first feature's OBJNAM, cleaned
  EXPECT_EQ(object->GetX(), 1100000);
  EXPECT_EQ(object->GetY(), 2100000);
  EXPECT_EQ(object->GetURL(), url);
  // Loaded once: a later Load answers true without reading its text.
  EXPECT_TRUE(object->Load("not a url"));
  EXPECT_EQ(object->GetURL(), url);

  // One text line per feature, each ended by a line break.
  std::string text;
  ASSERT_TRUE(object->GetText(text));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
  EXPECT_EQ(text.back(), '\n');

  // Pairs: the first OBJNAM, abrchr and VERDAT at the front (in that
  // order), an equal OBJNAM not again, a different one in place; uniqid
  // and the unknown datum left out; the list cut to 15 colours.
  std::vector<std::string> texts;
  std::vector<uint16_t> codes;
  ASSERT_TRUE(object->GetServices(texts, codes));
  ASSERT_EQ(texts.size(), 2 * codes.size());
  EXPECT_EQ(codes, (std::vector<uint16_t>{109, 152, 149, 72, 109}));
  std::vector<std::string> values;
  for (size_t i = 1; i < texts.size(); i += 2) values.push_back(texts[i]);
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values[0], "PIER HEAD");
  EXPECT_EQ(values[1], "Fl(2)WR.10s");
  EXPECT_EQ(values[4], "OLD LIGHT");
  EXPECT_EQ(std::count(values[3].begin(), values[3].end(), ','), 14) << values[3];
  EXPECT_EQ(texts[0], texts[8]) << "both OBJNAM entries carry the attribute's name";
}

TEST_F(NavObjectTextsTest, ALightGroupIsOneLineAndAFeatureThatCannotBeReadFails) {
  std::vector<tPoint> points = ThreeLights();
  points[0].Grouped = true;  // its tag flag starts the group
  const std::vector<std::string> urls = WriteChart(points);
  std::unique_ptr<NavXF2Object> object = LoadObject(Join(urls));
  ASSERT_NE(object, nullptr);
  std::string text;
  ASSERT_TRUE(object->GetText(text));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;

  // A second URL past the end of the file: the object loads from the
  // first, its texts fail.
  const std::string bad =
      NavXF2URL::NavXF2URLFromValues(path_, 71, 88, 0, 900000, 900000, 0, -1, -1).GetText();
  std::unique_ptr<NavXF2Object> broken = LoadObject(urls[0] + " " + bad);
  ASSERT_NE(broken, nullptr);
  std::vector<std::string> texts;
  std::vector<uint16_t> codes;
  EXPECT_FALSE(broken->GetServices(texts, codes));
  EXPECT_FALSE(broken->GetText(text));
  EXPECT_TRUE(text.empty());
}

TEST_F(NavObjectTextsTest, MoreTextThanTheKindAndTheName) {
  // A light with only a name: its line is the class sentence alone.
  const std::vector<std::string> urls = WriteChart({{71, {orvane::Number(109, 301)}}});
  std::unique_ptr<NavChartDataSet> dataSet = NavChartDataSet::NavChartDataSetPrivate(1);
  NavChartCache& cache = NavChartCache::Instance();
  const int32_t chart = cache.AddChart(*dataSet, path_, -1, -1, 0x01, 2);
  ASSERT_GE(chart, 0);
  cache.ActivateComponents(*dataSet, chart, 0x01);
  const int32_t slot = cache.GetComponentSlot(*dataSet, chart, 0);
  ASSERT_GE(slot, 0);
  std::string line;
  NavXF2ObjectHasMoreText(*dataSet, slot, urls[0], "", "", line);
  const std::string first = line;
  ASSERT_FALSE(first.empty());
  std::string bare;  // the line without its dots and blanks
  for (char c : first)
    if (c != '.' && c != ' ') bare.push_back(c);
  struct tCase {
    std::string Kind, Name;
    bool More;
  };
  const tCase cases[] = {
      {"", "", true},
      {"", bare, false},                // reads like the name, dots aside
      {"", "\"" + first + "\"", true},  // the quoted name is not in the line
      {first, "", false},               // the kind text is all of it
      {bare.substr(0, 2), "", true},    // part of it remains
      {"", std::string(first.size(), 'x'), true},
  };
  for (const tCase& k : cases) {
    std::string out = "stale";
    EXPECT_EQ(NavXF2ObjectHasMoreText(*dataSet, slot, urls[0], k.Kind, k.Name, out), k.More)
        << "[" << k.Kind << "] [" << k.Name << "] over [" << first << "]";
    EXPECT_EQ(out, first);
  }
  // Case does not count either.
  std::string upper = bare;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_FALSE(NavXF2ObjectHasMoreText(*dataSet, slot, urls[0], "", upper, line));
  cache.CloseChart(*dataSet, chart);
}

TEST_F(NavObjectTextsTest, ConveyorsAndRoadEdgesAreNamedByTheirCharacteristicValue) {
  struct tCase {
    const char* Name;
    tPoint Point;
    std::string Kind;
  };
  const tCase cases[] = {
      {"a conveyor of S-57's own category", {30, {orvane::Number(16, 1)}}, "Aerial cableway (telepheric)"},
      {"a conveyor category past S-57's two", {30, {orvane::Number(16, 4)}}, "Category of conveyor 4"},
      {"a road edge", {208, {orvane::Number(158, 3)}}, "Category of road 3"},
      {"a street: its street type instead",
       {208, {orvane::Number(158, 8), orvane::List(230, {1})}},
       "Street type 1"},
      {"a street of two types",
       {208, {orvane::Number(158, 8), orvane::List(230, {2, 20})}},
       "Street type 2, Street type 20"},
  };
  int file = 0;
  for (const tCase& c : cases) {
    const std::vector<std::string> urls = WriteChart({c.Point}, "kind" + std::to_string(file++) + ".nv2");
    std::unique_ptr<NavXF2Object> object = LoadObject(urls[0]);
    ASSERT_NE(object, nullptr) << c.Name;
    EXPECT_EQ(object->GetText2(), c.Kind) << c.Name;
    EXPECT_EQ(object->GetName(), c.Kind) << c.Name << ": without a name the kind text stands for it";
  }
}

// ---- Features around a point ----

class NavFindObjectsNearTest : public tFeatureChartTest {
protected:
  static constexpr int32_t kCellMetres = 10000;

  void Load(const std::vector<orvane::tObject>& objects) {
    orvane::tBytes out;
    out.U8(0);
    const uint32_t first = orvane::WriteObjectArea(out, objects, nullptr);
    NavCellDescriptor cell;
    cell.CellNumber = 0;
    cell.Slot = static_cast<uint16_t>(Open(out.Data));
    cell.X1 = cell.Y1 = kCellMetres;
    cell.FineWidth = cell.FineHeight = kCellMetres * 16384;
    cell.FirstObject = first;
    cell.Scale1 = cell.Scale2 = 1.0f;
    NavCoreInitChartContext(context_, 800, 480);
    NavCoreSetCellDescriptor(context_, cell);
    context_.ViewRect = NavRect{-kNavHalfTurn, -15000000, kNavHalfTurn, 15000000};
    context_.MetresPerFineX = context_.MetresPerFineY = 1.0f / 16384;
    context_.Zoom.EffectiveScale = 1.0f;
    context_.ObjectCounter = static_cast<uint16_t>(objects.size());
  }
  static orvane::tFeature Point(uint8_t cls, int32_t x, int32_t y) {
    orvane::tFeature f;
    f.Code = 40;
    f.Class = cls;
    f.Point[0] = x;
    f.Point[1] = y;
    return f;
  }
  static orvane::tObject Object(std::vector<orvane::tFeature> features, uint8_t classByte = 88) {
    orvane::tObject o;
    o.Class = classByte;
    o.Features = std::move(features);
    return o;
  }
  // A square area of the feature class around (x, y).
  static orvane::tFeature Square(uint8_t cls, int32_t x, int32_t y, int32_t half) {
    orvane::tFeature f;
    f.Code = 24;
    f.Class = cls;
    f.Box[0] = static_cast<uint16_t>(x - half);
    f.Box[1] = static_cast<uint16_t>(y - half);
    f.Box[2] = static_cast<uint16_t>(x + half);
    f.Box[3] = static_cast<uint16_t>(y + half);
    orvane::tRun ring;
    ring.X = static_cast<uint16_t>(x - half);
    ring.Y = static_cast<uint16_t>(y - half);
    ring.Points = {{x + half, y - half}, {x + half, y + half}, {x - half, y + half}, {x - half, y - half}};
    f.Runs = {ring};
    return f;
  }
  // The found feature classes.
  std::vector<int> Find(int32_t flags, int32_t capacity, uint32_t& result) {
    std::vector<NavFoundFeature> found(static_cast<size_t>(capacity));
    int32_t count = capacity;
    result = NavCoreFindObjectsNear(context_, query_, 5000, 5000, 100, flags, found.data(), count);
    std::vector<int> classes;
    for (int32_t i = 0; i < count; ++i) classes.push_back(found[static_cast<size_t>(i)].FeatureClass);
    return classes;
  }

  NavChartContext context_;
  NavFindQuery query_;
};

TEST_F(NavFindObjectsNearTest, SearchesByFlagsAndCapacityAndRestoresTheContext) {
  // On point objects (88): a buoy (12), a buoy of class 16 and a beacon
  // (8), a meta feature (84, of object class 76) under the cursor and a
  // buoy outside the radius. A point object of class 16, which the point
  // search switches off; area objects of class 78, which only the search
  // for feature class 212 finds, whether or not 78 is enabled.
  Load({Object({Point(12, 5010, 5000), Point(16, 5000, 5020), Point(8, 5000, 5030), Point(84, 5000, 5000),
                Point(12, 9000, 9000)}),
        Object({Point(201, 5000, 5001)}, 16), Object({Square(212, 5000, 5000, 200)}, 78),
        Object({Square(81, 5000, 5000, 200)}, 78)});
  const auto contextBytes = [this] {
    std::vector<uint8_t> b(sizeof context_);
    std::memcpy(b.data(), &context_, sizeof context_);
    return b;
  };
  struct tCase {
    const char* Name;
    int32_t Flags, Capacity;
    uint32_t Result;
    std::vector<int> Classes;
  };
  const tCase cases[] = {
      {"points nearest first, the meta feature never", 0x03, 5, kNavOk, {12, 16, 8}},
      {"capacity 1: one entry", 0x03, 1, kNavOk, {12}},
      {"areas only: the class-78 search", 0x08, 5, kNavOk, {212}},
      {"lines only: none here", 0x04, 5, kNavNothingFound, {}},
      {"everything", 0x0F, 5, kNavOk, {12, 16, 8, 212}},
  };
  for (const bool enabled78 : {false, true}) {
    if (enabled78)
      NavCoreEnableClass(context_, 78);
    else
      NavCoreDisableClass(context_, 78);
    const std::vector<uint8_t> before = contextBytes();
    for (const tCase& c : cases) {
      uint32_t result = 0;
      EXPECT_EQ(Find(c.Flags, c.Capacity, result), c.Classes) << c.Name << ", 78 enabled " << enabled78;
      EXPECT_EQ(result, c.Result) << c.Name;
      EXPECT_EQ(contextBytes(), before) << c.Name << ": the context changed";
    }
  }
  context_.ObjectCounter = 0;
  uint32_t result = 0;
  EXPECT_TRUE(Find(0x0F, 5, result).empty());
  EXPECT_EQ(result, kNavNothingFound);
}

}  // namespace
