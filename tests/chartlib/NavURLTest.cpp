/*
 * Checks how NavURL turns text into key and value pairs and back, and how two kinds of URL built
 * on it carry a chart object's address. One test runs a table of small checks, each making its own
 * URL objects, so no state passes between them. The other builds URLs from values, pins their
 * exact text, and reads a second object from that text, which holds writer and reader to the same
 * keys and escapes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "chartlib/NavURL.h"

namespace {

using namespace Orvane;

TEST(NavURLTest, EdgeCasesOfParsingAndWriting) {
  const struct {
    const char* what;
    std::function<void()> check;
  } cases[] = {
      {"a=1&&b=2& parses to two pairs",
       [] {
         NavURL url;
         EXPECT_TRUE(url.Parse("a=1&&b=2&"));
         EXPECT_EQ(url.Size(), 2u);
         EXPECT_EQ(url.GetString("a"), "1");
         EXPECT_EQ(url.GetString("b"), "2");
         // A new Parse replaces the old pairs: the size falls from 2 to 0, and a text of
         // separators alone still succeeds.
         EXPECT_TRUE(url.Parse("&&"));
         EXPECT_EQ(url.Size(), 0u);
       }},
      {"a=1&b&c=3 empties the URL and fails",
       [] {
         NavURL url("x=9");
         // The URL starts with x=9, so size 0 shows that a failed parse drops the earlier pairs as
         // well as the a=1 already read.
         EXPECT_FALSE(url.Parse("a=1&b&c=3"));
         EXPECT_EQ(url.Size(), 0u);
         EXPECT_EQ(url.GetString("a"), "");
       }},
      {"a=1&a=2 keeps 1", [] { EXPECT_EQ(NavURL("a=1&a=2").GetString("a"), "1"); }},
      {"k=v=w is k and v=w; =x is the empty key",
       [] {
         EXPECT_EQ(NavURL("k=v=w").GetString("k"), "v=w");
         const NavURL empty("=x");
         EXPECT_EQ(empty.Size(), 1u);
         EXPECT_EQ(empty.GetString(""), "x");
       }},
      {"n=%41%4 is A; n=%g1 is the byte 0; %4z is 4",
       [] {
         // An escape cut off by the end of the text adds nothing, so %4 vanishes after the A.
         EXPECT_EQ(NavURL("n=%41%4").GetString("n"), "A");
         // A bad first digit gives byte 0 and the 1 is still consumed; the length-1 constructor is
         // needed because a plain literal would be empty.
         EXPECT_EQ(NavURL("n=%g1").GetString("n"), std::string(1, '\0'));
         EXPECT_EQ(NavURL("n=%4z").GetString("n"), std::string(1, '\4'));
         EXPECT_EQ(NavURL("n=ab%").GetString("n"), "ab");
         EXPECT_EQ(NavURL("n=%FFx").GetString("n"), "\xFFx");
       }},
      {"SetInt(code, -5) writes code=-5; a b is written a%20b",
       [] {
         NavURL url;
         url.SetInt("code", -5);
         EXPECT_EQ(url.GetText(), "code=-5");
         url.SetString("code", "a b");
         EXPECT_EQ(url.GetText(), "code=a%20b");
         EXPECT_EQ(NavURL().GetText(), "");
       }},
      {"GetInt of 12abc is 12, of a missing key 0",
       [] {
         // The escapes %20%09 become a space and a tab before the number is read, so m tests
         // skipped blanks.
         const NavURL url("n=12abc&m=%20%09-7x&p=+4&q=abc&big=99999999999&small=-99999999999");
         EXPECT_EQ(url.GetInt("n"), 12);
         EXPECT_EQ(url.GetInt("m"), -7);
         EXPECT_EQ(url.GetInt("p"), 4);
         EXPECT_EQ(url.GetInt("q"), 0);
         EXPECT_EQ(url.GetInt("missing"), 0);
         EXPECT_EQ(url.GetInt("big"), INT32_MAX);
         EXPECT_EQ(url.GetInt("small"), INT32_MIN);
       }},
      {"a text made by GetText reparses to the same text",
       [] {
         NavURL url;
         url.SetString("z&=key", "v%a=l&ue");
         url.SetString("", "");
         // The explicit length 5 keeps the leading zero byte, where a plain literal would stop.
         url.SetString("\x80\xff", std::string("\0\x01 /:", 5));
         url.SetInt("n", INT32_MIN);
         const std::string text = url.GetText();
         NavURL again;
         EXPECT_TRUE(again.Parse(text));
         EXPECT_EQ(again.GetText(), text);
         EXPECT_EQ(again.GetString("z&=key"), "v%a=l&ue");
         EXPECT_EQ(again.GetString("\x80\xff"), std::string("\0\x01 /:", 5));
         EXPECT_EQ(again.GetInt("n"), INT32_MIN);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

TEST(NavURLTest, FeatureURLsWriteTheirKeysInByteOrder) {
  const NavFeatureURL feature = NavFeatureURL::NavFeatureURLFromValues("C:/maps/a.nv2", 258, 12, -1, -1);
  EXPECT_EQ(feature.GetText(), "category=258&code=12&deviceid=-1&fileid=-1&filename=C%3a%2fmaps%2fa.nv2");
  const NavFeatureURL read(feature.GetText());
  EXPECT_EQ(read.GetFileName(), "C:/maps/a.nv2");
  EXPECT_EQ(read.GetCategory(), 258);
  EXPECT_EQ(read.GetCode(), 12);
  EXPECT_EQ(read.GetFileId(), -1);
  EXPECT_EQ(read.GetDeviceId(), -1);

  const NavXF2URL object = NavXF2URL::NavXF2URLFromValues("x.nv2", 260, 3, 7, 1000, 2000, 3000, 4, 2);
  // A key that is a prefix sorts first, so featureofs comes before featureofs2.
  EXPECT_EQ(object.GetText(),
            "category=260&code=3&deviceid=2&featureofs=2000&featureofs2=3000&fileid=4&filename=x.nv2"
            "&layerofs=1000&mapid=7");
  const NavXF2URL back(object.GetText());
  const NavXF2Offsets offsets = back.GetOffsets();
  EXPECT_EQ(offsets.Layer, 1000);
  EXPECT_EQ(offsets.Feature, 2000);
  EXPECT_EQ(offsets.Entry, 3000);
  EXPECT_EQ(back.GetFileId(), 4);
  EXPECT_EQ(back.GetInt(kNavUrlMapId), 7);
}

}  // namespace
