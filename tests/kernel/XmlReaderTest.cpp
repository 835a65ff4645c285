/*
 * Runs the XML reader over documents held in memory and in temporary files, and compares the
 * handler calls it makes with the calls expected. The handlers share one log, passed as the walk's
 * context, and each appends a prefixed line, so a single vector comparison checks which handlers
 * ran, with what text and in what order. A reader is opened by OpenBuffer or Open, then parsed
 * with a table of elements, then closed; the questions about how the document ended are asked
 * between Parse and Close. The remaining cases call the number parsers and the name lookup
 * directly, without a reader.
 */
#include "kernel/XmlReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/HostFile.h"
#include "kernel/KernelTestSupport.h"
#include "platform/HostFileIo.h"

namespace {

// What the handlers saw, in order.
struct tLog {
  std::vector<std::string> Lines;
};

// Hands back the context it was given, so whichever pointer the reader passes on, the handlers
// below write to the same log.
void* Record(const char* prefix, const char* text, void* context) {
  static_cast<tLog*>(context)->Lines.push_back(std::string(prefix) + text);
  return context;
}
void* OnAngle(const char* text, void* context) { return Record("angle:", text, context); }
void* OnName(const char* text, void* context) { return Record("name:", text, context); }
void* OnLat(const char* text, void* context) { return Record("lat:", text, context); }
void* OnLon(const char* text, void* context) { return Record("lon:", text, context); }
void* OnWpt(const char* text, void* context) { return Record("wpt:", text, context); }
// An end handler gets no text, so its line is a bare "end". That stays unambiguous because wpt is
// the one element here with an end function.
void OnWptEnd(void* context) { static_cast<tLog*>(context)->Lines.push_back("end"); }

// Rows serve attributes and child elements alike: the documents below give lat and lon as
// attributes and name as an element. A table carries no count, so its last row must be the one
// with null fields.
const tXmlElement kWptChildren[] = {
    {"lat", nullptr, OnLat, nullptr},
    {"lon", nullptr, OnLon, nullptr},
    {"name", nullptr, OnName, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
const tXmlElement kGpxChildren[] = {
    {"wpt", kWptChildren, OnWpt, OnWptEnd},
    {nullptr, nullptr, nullptr, nullptr},
};
// gpx has no handler of its own and therefore leaves no line in the log; it is here to lead to
// wpt. The row order matters to the lookup test, which expects gpx at index 1.
const tXmlElement kRoot[] = {
    {"anglerange", nullptr, OnAngle, nullptr},
    {"gpx", kGpxChildren, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

std::vector<std::string> Walk(const std::string& document) {
  tLog log;
  tXmlReader reader;
  // EXPECT rather than ASSERT, since a gtest ASSERT can't be used in a function that returns a
  // value.
  EXPECT_TRUE(reader.OpenBuffer(document.data(), static_cast<int32_t>(document.size())));
  // The two null arguments are the progress function and the pointer handed to it.
  reader.Parse(kRoot, &log, nullptr, nullptr);
  reader.Close();
  return log.Lines;
}

class XmlFileTest : public ::testing::Test {
protected:
  // A failed ASSERT here keeps the test body from running, which would otherwise write its
  // document to the root folder.
  void SetUp() override { ASSERT_FALSE(folder_.Path.empty()); }
  // Each call overwrites the same doc.xml. The caller owns the returned descriptor and closes it
  // after the reader; a negative value means the open failed.
  int32_t OpenWith(const std::string& content) {
    std::string path = folder_.Path + "/doc.xml";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is opened for reading.
    std::ofstream(path, std::ios::binary) << content;
    return PosixOpen(path.c_str(), O_RDONLY);
  }
  tTempFolder folder_{"xml"};
};

TEST_F(XmlFileTest, HeaderWithAndWithoutByteOrderMark) {
  const std::string body = "<?xml version=\"1.0\"?>\n<anglerange>10,350</anglerange>\n";
  struct Case {
    std::string content;
    bool opens;
  };
  // The byte order mark is optional, but the XML declaration is not. Without a mark the first
  // bytes already belong to the document and must not be lost; a mark cut to two bytes and an
  // empty file are both refused.
  const Case cases[] = {
      {"\xEF\xBB\xBF" + body, true}, {body, true}, {"<html>\n", false}, {"\xEF\xBB", false}, {"", false},
  };
  for (const Case& c : cases) {
    int32_t file = OpenWith(c.content);
    ASSERT_GE(file, 0);
    tXmlReader reader;
    EXPECT_EQ(reader.Open(file), c.opens) << c.content;
    if (c.opens) {
      tLog log;
      reader.Parse(kRoot, &log, nullptr, nullptr);
      EXPECT_EQ(log.Lines, std::vector<std::string>{"angle:10,350"});
    }
    // Close also runs after a refused Open, so it has to accept a reader that holds no document.
    reader.Close();
    PosixClose(file);
  }
}

TEST(XmlReaderTest, LeafTextAndNumberPairs) {
  EXPECT_EQ(Walk("<?xml version=\"1.0\"?>\n<anglerange>10,350</anglerange>\n"),
            std::vector<std::string>{"angle:10,350"});
  tLongPair pair = ParseLongPair("10,350");
  EXPECT_EQ(pair.First, 10);
  EXPECT_EQ(pair.Second, 350);
  // A missing number voids the whole pair: "7" gives 0 and 0, not 7 and 0. The triple does the
  // same, so "1,2" has a First of 0 rather than 1.
  pair = ParseLongPair("7");
  EXPECT_EQ(pair.First, 0);
  EXPECT_EQ(pair.Second, 0);
  tLongTriple triple = ParseLongTriple("-1,2,3");
  // The sum shows that the sign is kept: -1 + 2 + 3 is 4, while a lost minus would give 6.
  EXPECT_EQ(triple.First + triple.Second + triple.Third, 4);
  triple = ParseLongTriple("1,2");
  EXPECT_EQ(triple.First, 0);
}

TEST(XmlReaderTest, AttributesChildrenAndEndFunction) {
  // The three points have three shapes: with a child element, closed within its own tag, and with
  // a child that has an attribute. wpt's handler receives the element's name as its text, then the
  // attributes follow, then the children. The self-closed point still gets its end, and id, which
  // has no row, leaves nothing.
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\">\n"
      "  <wpt lat=\"59.5\" lon=\"10.25\">\n"
      "    <name>Harbour</name>\n"
      "  </wpt>\n"
      "  <wpt lat=\"1\" lon=\"2\"/>\n"
      "  <wpt lat=\"3\" lon=\"4\"><name id=\"GC12\">Cache</name></wpt>\n"
      "</gpx>\n";
  // A leaf with attributes gives its text and ends only itself.
  EXPECT_EQ(Walk(document), (std::vector<std::string>{"wpt:wpt", "lat:59.5", "lon:10.25", "name:Harbour",
                                                      "end", "wpt:wpt", "lat:1", "lon:2", "end", "wpt:wpt",
                                                      "lat:3", "lon:4", "name:Cache", "end"}));
}

TEST(XmlReaderTest, UnknownElementsAreSkipped) {
  // A table applies only to its own level. The anglerange elements inside unknown and other are
  // passed over although the root table knows the name, and so is the bare word outside a tag,
  // which leaves 3,3 alone.
  const std::string document =
      "<?xml version=\"1.0\"?>\n"
      "<!-- a comment -->\n"
      "anglerange is only a word here\n"
      "<unknown><anglerange>1,1</anglerange></unknown>\n"
      "<other a=\"x\">\n"
      "  <anglerange>2,2</anglerange>\n"
      "</other>\n"
      "<anglerange>3,3</anglerange>\n";
  EXPECT_EQ(Walk(document), std::vector<std::string>{"angle:3,3"});
}

TEST(XmlReaderTest, ATextLongerThanTheLimitReachesItsHandlerCutAndTheDocumentIsNotWhole) {
  struct Case {
    size_t length;
    bool whole;
  };
  // A text of exactly kTextSize is still whole, so the limit is inclusive. Beyond it the handler
  // gets the first kTextSize characters and the rest is consumed, which lets the following element
  // be read normally.
  for (const Case c : {Case{tXmlReader::kTextSize, true}, Case{5000, false}, Case{20000, false}}) {
    const std::string document = "<?xml version=\"1.0\"?>\n<anglerange>" + std::string(c.length, 'x') +
                                 "</anglerange>\n<anglerange>5,6</anglerange>\n";
    tLog log;
    tXmlReader reader;
    ASSERT_TRUE(reader.OpenBuffer(document.data(), static_cast<int32_t>(document.size())));
    reader.Parse(kRoot, &log, nullptr, nullptr);
    EXPECT_EQ(reader.IsWhole(), c.whole) << c.length;
    ASSERT_EQ(log.Lines.size(), 2u) << c.length << ": the element after it is read as it stands";
    EXPECT_EQ(log.Lines[0], "angle:" + std::string(std::min<size_t>(c.length, tXmlReader::kTextSize), 'x'));
    EXPECT_EQ(log.Lines[1], "angle:5,6");
  }
}

// The events a document of count points gives, each point named by its
// number: one missing or split element shows as a difference.
std::string PointsOnOneLine(int count, std::vector<std::string>& expected) {
  // Point 3 becomes a wpt with lat 3.5, lon -3.25 and name P3, and adds "wpt:wpt", "lat:3.5",
  // "lon:-3.25", "name:P3" and "end" to expected. The lines are appended, so the caller passes an
  // empty vector for each document.
  std::string points;
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string(i);
    points += "<wpt lat=\"" + number + ".5\" lon=\"-" + number + ".25\"><name>P" + number + "</name></wpt>";
    for (const std::string& line : {std::string("wpt:wpt"), "lat:" + number + ".5", "lon:-" + number + ".25",
                                    "name:P" + number, std::string("end")})
      expected.push_back(line);
  }
  return points;
}

TEST_F(XmlFileTest, ADocumentOnOneLineIsReadWholeWhereverItsBytesAreCut) {
  // Comments of several lengths in front move every element across the
  // places where the reader takes the next bytes.
  for (const size_t shift : {size_t(0), size_t(1), size_t(7), size_t(4093), size_t(8190)}) {
    std::vector<std::string> expected;
    // An unknown element of one long word is passed over, the document
    // still whole.
    const std::string document = "<?xml version=\"1.0\"?><!--" + std::string(shift, '-') + "--><gpx>" +
                                 "<extensions>" + std::string(20000, 'y') + "</extensions>" +
                                 PointsOnOneLine(2500, expected) + "</gpx>";
    // Proves that the document has no line break the reader could use as a place to stop and
    // refill.
    ASSERT_EQ(document.find('\n'), std::string::npos);
    {
      tLog log;
      tXmlReader reader;
      ASSERT_TRUE(reader.OpenBuffer(document.data(), static_cast<int32_t>(document.size())));
      reader.Parse(kRoot, &log, nullptr, nullptr);
      EXPECT_TRUE(reader.IsWhole()) << shift;
      EXPECT_EQ(log.Lines, expected) << "memory, shift " << shift;
    }
    // The same bytes are walked again from a file, and both sources must give identical events.
    const int32_t file = OpenWith(document);
    ASSERT_GE(file, 0);
    tLog log;
    tXmlReader reader;
    ASSERT_TRUE(reader.Open(file));
    reader.Parse(kRoot, &log, nullptr, nullptr);
    EXPECT_TRUE(reader.IsWhole()) << shift;
    EXPECT_EQ(log.Lines, expected) << "file, shift " << shift;
    reader.Close();
    PosixClose(file);
  }
}

TEST(XmlReaderTest, SingleQuotedAttributesAndQuotesInText) {
  // A value ends at the kind of quote that opened it, so lon='it"s' yields it"s, and spaces around
  // the equals sign are allowed. Quotes in text open nothing: the points placed between them are
  // still found.
  const std::string document =
      "<?xml version='1.0' encoding='UTF-8'?>\n"
      "<gpx version='1.1'>\n"
      "  <wpt lat='47.5' lon = '-122.25'><name>'s-Hertogenbosch \"harbour\"</name></wpt>\n"
      "  \"a quote in text <wpt lat=\"1\" lon='2'/> does not hide the element\"\n"
      "  'nor does an apostrophe <wpt lat='3' lon=\"4\"/> there'\n"
      "  <wpt lat='5' lon='it\"s'/>\n"
      "</gpx>\n";
  EXPECT_EQ(Walk(document), (std::vector<std::string>{"wpt:wpt", "lat:47.5", "lon:-122.25",
                                                      "name:'s-Hertogenbosch \"harbour\"", "end", "wpt:wpt",
                                                      "lat:1", "lon:2", "end", "wpt:wpt", "lat:3", "lon:4",
                                                      "end", "wpt:wpt", "lat:5", "lon:it\"s", "end"}));
}

TEST_F(XmlFileTest, AFileThatCannotBeReadWholeIsNotReportedAsWhole) {
  std::vector<std::string> expected;
  const std::string document = "<?xml version=\"1.0\"?><gpx>" + PointsOnOneLine(1000, expected) + "</gpx>";
  const int32_t file = OpenWith(document);
  ASSERT_GE(file, 0);
  // Static because the hook below captures nothing, and set to zero separately so that a repeated
  // run in the same process counts afresh.
  static int reads;
  reads = 0;
  // The third transfer of the file fails: the mark, the first bytes, then
  // an error.
  SetHostTransferHook([](eHostTransfer kind, int32_t, uint8_t*, int64_t, int64_t) {
    // Returning false fails the transfer. Other kinds pass uncounted, and every read from the
    // third on is refused. The hook is installed before Open so that the reads made there count
    // too.
    return kind != eHostTransfer::Read || ++reads < 3;
  });
  tLog log;
  tXmlReader reader;
  ASSERT_TRUE(reader.Open(file));
  reader.Parse(kRoot, &log, nullptr, nullptr);
  // Removed before the results are checked, so that later reads in the process are neither counted
  // nor refused.
  SetHostTransferHook(nullptr);
  EXPECT_FALSE(reader.IsWhole());
  // The full document would give 5000 lines, five for each of 1000 points.
  EXPECT_LT(log.Lines.size(), expected.size());
  EXPECT_FALSE(log.Lines.empty()) << "what was read before the error keeps its effects";
  reader.Close();
  PosixClose(file);
}

TEST_F(XmlFileTest, ProgressNeverDecreasesAndStaysInRange) {
  std::string content = "<?xml version=\"1.0\"?>\n<gpx>\n";
  for (int i = 0; i < 2000; ++i) content += "<wpt lat=\"1\" lon=\"2\"><name>P</name></wpt>\n";
  content += "</gpx>\n";
  int32_t file = OpenWith(content);
  ASSERT_GE(file, 0);
  tXmlReader reader;
  ASSERT_TRUE(reader.Open(file));
  std::vector<int32_t> values;
  tLog log;
  // The progress function has its own argument, separate from the handlers' context, and so fills
  // values while the handlers fill the log. A percentage may repeat but not fall, and the last one
  // reported must be 100.
  reader.Parse(
      kRoot, &log,
      [](int32_t percent, void* argument) {
        static_cast<std::vector<int32_t>*>(argument)->push_back(percent);
      },
      &values);
  reader.Close();
  PosixClose(file);
  ASSERT_FALSE(values.empty());
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_GE(values[i], 0);
    EXPECT_LE(values[i], 100);
    if (i > 0) {
      ASSERT_GE(values[i], values[i - 1]);
    }
  }
  EXPECT_EQ(values.back(), 100);
  EXPECT_EQ(std::count(log.Lines.begin(), log.Lines.end(), "end"), 2000);
}

TEST(XmlReaderTest, MalformedInputEndsTheWalk) {
  // Nothing is expected of the log here: the point is that Parse returns for each of these.
  const std::string cases[] = {
      "<?xml?>\n<anglerange>1,2",
      "<?xml?>\n<gpx><wpt lat=\"unterminated",
      "<?xml?>\n</gpx></gpx><<<>>>\"\"==",
      "<?xml?>\n" + std::string(10000, '<'),
  };
  for (const std::string& document : cases) {
    tLog log;
    tXmlReader reader;
    ASSERT_TRUE(reader.OpenBuffer(document.data(), static_cast<int32_t>(document.size())));
    reader.Parse(kRoot, &log, nullptr, nullptr);
    // A second walk on a reader already at its end, now without a table, must return as well.
    reader.Parse(nullptr, &log, nullptr, nullptr);
    reader.Close();
  }
  std::string deep = "<?xml?>\n";
  for (int i = 0; i < 20000; ++i) deep += "<a>";
  tXmlReader reader;
  ASSERT_TRUE(reader.OpenBuffer(deep.data(), static_cast<int32_t>(deep.size())));
  // With no table the elements count as unknown, so no handler runs and the null context is not
  // used. Depth must be back at 0 although none of the 20000 elements was closed.
  reader.Parse(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(reader.Depth(), 0);
}

// A document cut short is told from a whole one, and hands on only what it
// held whole: an attribute value, a text or a tag the end cut through
// reaches no handler, and an element it cut through is not ended. A start
// tag longer than the reader's window is walked before its end is seen; its
// values are still whole or not handed on.
TEST(XmlReaderTest, ACutDocumentHandsOnOnlyWhatItHeldWhole) {
  const std::string point = "<wpt lat=\"1.5\" lon=\"-2\"><name>Dock</name></wpt>";
  const std::vector<std::string> pointSeen = {"wpt:wpt", "lat:1.5", "lon:-2", "name:Dock", "end"};
  std::string padding;
  // Adds 10890 bytes of attributes that have no row in the table, so they lengthen the start tag
  // without leaving lines in the log.
  for (int i = 0; i < 100; ++i) padding += " pad" + std::to_string(i) + "=\"" + std::string(100, 'p') + "\"";
  // A start tag cut before its closing bracket normally yields nothing, not even the lat value it
  // had complete. The padded row differs: its tag is walked early, so wpt and lon are handed on
  // and only the cut lat is dropped. An end tag cut to "</wpt" gives no "end", while "</wpt >"
  // does.
  const struct {
    std::string Document;
    std::vector<std::string> Seen;  // after the whole point
    // True for an empty remainder as well, since gpx is then still open; only the row that closes
    // gpx ends outside.
    bool EndedInside;
  } cases[] = {
      {"</gpx>\n", {}, false},
      {"", {}, true},
      {"<wpt lat=\"3.25\" lon=\"-71.0", {}, true},
      {"<wpt lat=\"3.25\" lon='-71.05' ", {}, true},
      {"<wpt lat=\"3.25\" lon=\"-71.05\"/", {}, true},
      {"<wpt lat=\"3.25\" lon=\"a>b\"", {}, true},
      {"<wp", {}, true},
      {"<", {}, true},
      {"<wpt lat=\"3.25\" lon=\"-71.05\"><name>Harb", {"wpt:wpt", "lat:3.25", "lon:-71.05"}, true},
      {"<wpt lat=\"3.25\" lon=\"-71.05\"><name>Harbour</na", {"wpt:wpt", "lat:3.25", "lon:-71.05"}, true},
      {"<wpt lat=\"3.25\" lon=\"-71.05\"><name id=\"G", {"wpt:wpt", "lat:3.25", "lon:-71.05"}, true},
      {"<wpt lat=\"3.25\"><name>Harbour</name></wpt", {"wpt:wpt", "lat:3.25", "name:Harbour"}, true},
      {"<wpt lat=\"3.25\"><name>Harbour</name></wpt >", {"wpt:wpt", "lat:3.25", "name:Harbour", "end"}, true},
      {"<wpt lon=\"-71.05\"" + padding + " lat=\"3.2", {"wpt:wpt", "lon:-71.05"}, true},
  };
  for (const auto& c : cases) {
    const std::string document = "<?xml?>\n<gpx>" + point + c.Document;
    // Shortened so that the padded row does not flood a failure message.
    SCOPED_TRACE(c.Document.substr(0, 60));
    tLog log;
    tXmlReader reader;
    ASSERT_TRUE(reader.OpenBuffer(document.data(), static_cast<int32_t>(document.size())));
    reader.Parse(kRoot, &log, nullptr, nullptr);
    EXPECT_EQ(reader.EndedInsideElement(), c.EndedInside);
    // A cut document still counts as whole here: IsWhole turns false for a text over the limit or
    // a failed read, while a missing end is told by EndedInsideElement. A caller needs both
    // answers.
    EXPECT_TRUE(reader.IsWhole());
    std::vector<std::string> seen = pointSeen;
    seen.insert(seen.end(), c.Seen.begin(), c.Seen.end());
    EXPECT_EQ(log.Lines, seen);
    EXPECT_EQ(reader.Depth(), 0);
    reader.Close();
  }
  // A leaf cut in its text, outside any element, is no value either.
  EXPECT_EQ(Walk("<?xml?>\n<anglerange>10,35"), std::vector<std::string>{});
}

TEST(XmlReaderTest, FindElementName) {
  // Starts at -1 so that the index 1 expected below can only come from the lookup.
  int32_t index = -1;
  EXPECT_TRUE(FindXmlElementName(kRoot, "gpx", &index));
  EXPECT_EQ(index, 1);
  // An empty name must not match the closing row of nulls. A null table is allowed and finds
  // nothing, and the comparison is case-sensitive.
  EXPECT_FALSE(FindXmlElementName(kRoot, "", &index));
  EXPECT_FALSE(FindXmlElementName(nullptr, "gpx", &index));
  EXPECT_FALSE(FindXmlElementName(kRoot, "GPX", &index));
}

}  // namespace
