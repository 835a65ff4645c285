/*
 * Checks the settings object and the packed date and time helpers at their limits. Setters answer
 * whether the stored value changed, so false covers both a refused value and one already held, and
 * the getters tell the two apart. The first test works on local settings objects, while the second
 * uses the instance shared by the process and therefore needs it untouched when it starts. Packed
 * values hold their parts as decimal digits, such as hours, minutes and seconds in 123456.
 */
#include <gtest/gtest.h>

#include <functional>

#include "chartlib/NavDateTime.h"
#include "chartlib/NavSettings.h"

namespace {

using namespace Orvane;

TEST(NavSettingsTest, EdgeCasesOfSettingsAndPackedValues) {
  const struct {
    const char* what;
    std::function<void()> check;
  } cases[] = {
      {"an offset of 780 is taken, 781 and -781 are not, the same value again answers false",
       [] {
         NavSettings settings;
         EXPECT_TRUE(settings.SetUtcOffset(780));
         EXPECT_FALSE(settings.SetUtcOffset(781));
         EXPECT_FALSE(settings.SetUtcOffset(-781));
         EXPECT_FALSE(settings.SetUtcOffset(780));
         // The two refused values left 780 in place, which is why passing it again was no change.
         EXPECT_EQ(settings.GetUtcOffset(), 780);
         EXPECT_TRUE(settings.SetUtcOffset(-780));
         EXPECT_EQ(settings.GetUtcOffset(), -780);
       }},
      {"fr in lower case is no code (index 0); SV is 10 and gives text language 0",
       [] {
         // Index 0 is also the index of EN, so a result of 0 does not tell an unknown code from
         // English.
         EXPECT_EQ(NavLanguageIndexOf("fr"), 0);
         EXPECT_EQ(NavLanguageIndexOf("FR"), 1);
         EXPECT_EQ(NavLanguageIndexOf("FRA"), 0);
         EXPECT_EQ(NavLanguageIndexOf("SV"), 10);
         EXPECT_EQ(NavTextLanguageOf(10), 0);
         EXPECT_EQ(NavTextLanguageOf(NavLanguageIndexOf("DA")), 5);
         EXPECT_EQ(NavTextLanguageOf(NavLanguageIndexOf("PT")), 0);
       }},
      {"a language code is kept as passed; the same again answers false; DA is index 5",
       [] {
         NavSettings settings;
         // A new settings object already holds EN.
         EXPECT_FALSE(settings.SetLanguageCode("EN"));
         EXPECT_TRUE(settings.SetLanguageCode("DE"));
         EXPECT_FALSE(settings.SetLanguageCode("DE"));
         EXPECT_EQ(settings.GetLanguageCode(), "DE");
         EXPECT_EQ(settings.GetTextLanguage(), 3);
         EXPECT_TRUE(settings.SetLanguageCode("DA"));
         EXPECT_EQ(settings.GetLanguageIndex(), 5);
         EXPECT_TRUE(settings.SetLanguageCode("de"));
         EXPECT_EQ(settings.GetTextLanguage(), 0) << "not in the table";
       }},
      {"-3661 s packs to -10101; 36000000 s is too long and gives 0",
       [] {
         // 3661 s is 1 h 1 min 1 s, and the sign goes on the packed number as a whole.
         EXPECT_EQ(SecondsToPackedHms(-3661), -10101);
         // 36000000 s is exactly 10000 hours, one more than the four hour digits can hold; one
         // second less is 9999:59:59.
         EXPECT_EQ(SecondsToPackedHms(36000000), 0);
         EXPECT_EQ(SecondsToPackedHms(35999999), 9999 * 10000 + 5959);
         EXPECT_EQ(SecondsToPackedHms(45296), 123456);
       }},
      {"123045 is 750 minutes, -13000 is -90",
       [] {
         // 12 h 30 min 45 s: 12 * 60 + 30 = 750, with the seconds dropped and not rounded.
         EXPECT_EQ(PackedHhmmToMinutes(123045), 750);
         EXPECT_EQ(PackedHhmmToMinutes(-13000), -90);
         EXPECT_EQ(PackedHhmmToMinutes(99995959), 9999 * 60 + 59);
         EXPECT_EQ(PackedHhmmToMinutes(99995960), 0);
         // INT32_MIN has no positive counterpart in 32 bits, so it has to be caught before the
         // sign is taken off.
         EXPECT_EQ(PackedHhmmToMinutes(INT32_MIN), 0);
       }},
      {"1 January 2036 00:00:00 packs to 20360101 and 0",
       [] {
         const NavPackedDateTime packed = NavDateTime::ToPacked(NavDateTime());
         EXPECT_EQ(packed.Date, 20360101);
         EXPECT_EQ(packed.Time, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

TEST(NavSettingsTest, TheProcessSettingsStartWithTheHostsDefaultsAndKeepWhatChanged) {
  NavSettings& settings = GetOrvaneSettings();
  // The accessor must return the same object on each call, or changes made through one reference
  // would be lost to other callers.
  EXPECT_EQ(&settings, &GetOrvaneSettings());
  EXPECT_EQ(settings.GetUtcOffset(), 0);
  EXPECT_EQ(settings.GetLanguageIndex(), 0);  // "EN"
  EXPECT_EQ(settings.GetTextLanguage(), 0);
  EXPECT_EQ(settings.GetValue40(), 1);
  EXPECT_EQ(settings.GetValue44(), 0);
  EXPECT_EQ(settings.GetValue48(), 1);
  EXPECT_EQ(settings.GetValue52(), 2);
  EXPECT_TRUE(settings.SetValue40(3));
  EXPECT_FALSE(settings.SetValue40(3));
  EXPECT_TRUE(settings.SetValue40(-7)) << "stored as passed";
  EXPECT_EQ(settings.GetValue40(), -7);
  EXPECT_TRUE(settings.SetValue48(2));
  EXPECT_EQ(settings.GetValue48(), 2);
  // Changing values 40 and 48 must leave their neighbour 52 at its default.
  EXPECT_EQ(settings.GetValue52(), 2);
  // The process's instance goes back to the defaults for the suites after.
  settings.SetValue40(1);
  settings.SetValue48(1);
}

TEST(NavSettingsTest, ADateTimePacksItsDayAndTimeOfDay) {
  NavDateTime moment;
  // The arguments run day, month, year; 29 February exists because 2000 is a leap year.
  moment.SetDate(29, 2, 2000);
  moment.SetTime(23, 5, 9);
  const NavPackedDateTime packed = NavDateTime::ToPacked(moment);
  EXPECT_EQ(packed.Date, 20000229);
  // 23 * 10000 + 5 * 100 + 9: minutes and seconds below ten keep their two digits.
  EXPECT_EQ(packed.Time, 230509);
}

}  // namespace
