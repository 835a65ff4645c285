// The sun and moon package: polar days and nights, times to the minute,
// the local offset, the package's answers, and the times and phases against
// PyEphem (Debian's python3-ephem; those cases are skipped without it).

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "gps/Positions.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/Maths.h"
#include "tides/SunMoon.h"
#include "tides/SunMoonTask.h"

namespace {

// Latitude and longitude are in degrees, north and east positive, and utcOffset is in seconds,
// positive east of Greenwich.
tSunMoonQuery Query(double latitude, double longitude, int year, int month, int day, int32_t utcOffset) {
  tSunMoonQuery query;
  query.Position = LatLonToMercator({latitude * kRadiansPerDegree, longitude * kRadiansPerDegree});
  query.Date.Year = int16_t(year);
  query.Date.Month = int16_t(month);
  query.Date.Day = int16_t(day);
  query.Date.Hour = 13;  // only the date counts
  query.UtcOffset = utcOffset;
  return query;
}

// An answer's fields (messages are not copied).
struct tAnswer {
  int16_t flags = 0;
  tDateTime rise, set;
  double illuminatedFraction = 0;
  bool waxing = false;
};

// A template, so that the sun's and the moon's messages can both be read by field name. The braces
// fill tAnswer in its order of declaration, so a field added there has to be added here in the
// same place.
template <class tInformation>
tAnswer Fields(const tInformation& information) {
  return {information.flags, information.rise, information.set, information.illuminatedFraction,
          information.waxing};
}

// Calls the computation directly, without a mailbox. The number given to the message plays no part
// in the fields returned.
tAnswer Sun(const tSunMoonQuery& query) {
  tMsgSMSunInformation answer(1);
  ComputeSunInformation(query, answer);
  return Fields(answer);
}

tAnswer Moon(const tSunMoonQuery& query) {
  tMsgSMMoonInformation answer(1);
  ComputeMoonInformation(query, answer);
  return Fields(answer);
}

TEST(SunMoonTest, NearThePoleTheSunStaysUpOrDownAllDay) {
  const tDateTime none;
  // On 21 June the sun's declination is about 23.4 degrees, so at 80 north it stands 80 + 23.4 -
  // 90 = 13.4 degrees above the horizon even at its lowest. In December it is as far below at its
  // highest. The two flag values share 0x0003 and differ in 0x0010 for up and 0x0020 for down.
  const tAnswer june = Sun(Query(80, 15, 2024, 6, 21, 3600));
  EXPECT_EQ(june.flags, 0x0013);
  EXPECT_EQ(june.rise.ToSeconds(), none.ToSeconds());
  EXPECT_EQ(june.set.ToSeconds(), none.ToSeconds());
  EXPECT_EQ(Sun(Query(80, 15, 2024, 12, 21, 3600)).flags, 0x0023);
}

TEST(SunMoonTest, TimesAreWholeMinutesAndMoveWithTheLocalOffset) {
  const tAnswer utc = Sun(Query(36.15, -95.84, 2024, 3, 20, 0));
  ASSERT_EQ(utc.flags, 0);
  EXPECT_EQ(utc.rise.Second, 0);
  EXPECT_EQ(utc.set.Second, 0);
  // At 95.84 west the sun is highest at about 18:23 UT, so it sets after midnight UT. The set must
  // carry the date after the rise's, or this comparison fails.
  EXPECT_LT(utc.rise.ToSeconds(), utc.set.ToSeconds() - 11 * 3600);
  // The sun's instants must stay the same whatever the offset; only the clock they are shown on
  // moves.
  for (int32_t offset : {3600, 5400, -21600}) {
    const tAnswer local = Sun(Query(36.15, -95.84, 2024, 3, 20, offset));
    EXPECT_EQ(local.rise.ToSeconds() - utc.rise.ToSeconds(), offset);
    EXPECT_EQ(local.set.ToSeconds() - utc.set.ToSeconds(), offset);
  }
  // 5400 s is one whole hour of zone angle, as 3600 s is: the moon's times
  // differ by the offsets alone.
  const tAnswer hour = Moon(Query(36.15, -95.84, 2024, 3, 20, 3600));
  const tAnswer hourAndHalf = Moon(Query(36.15, -95.84, 2024, 3, 20, 5400));
  ASSERT_EQ(hour.flags, 0);
  EXPECT_EQ(hourAndHalf.flags, 0);
  EXPECT_EQ(hourAndHalf.rise.ToSeconds() - hour.rise.ToSeconds(), 1800);
  EXPECT_EQ(hourAndHalf.set.ToSeconds() - hour.set.ToSeconds(), 1800);
}

TEST(SunMoonTest, AMissingTimeIsFlaggedAndTheRestStillGiven) {
  // Near the pole the moon stays up or down for days at a time.
  int missing = 0;
  // The moon's declination runs through its whole range in about 27.3 days, so 28 days take in
  // both extremes. At 75 north it does not set while its declination is above 15 degrees and does
  // not rise while it is below -15.
  for (int day = 1; day <= 28; ++day) {
    const tAnswer moon = Moon(Query(75, 20, 2024, 2, day, 3600));
    if (!(moon.flags & (kSunMoonNoRise | kSunMoonNoSet))) continue;
    ++missing;
    EXPECT_GE(moon.illuminatedFraction, 0.0);
    EXPECT_LE(moon.illuminatedFraction, 1.0);
    const tDateTime none;
    // A missing time must equal a default tDateTime, so that a stale or half-computed value cannot
    // pass for a real one.
    if (moon.flags & kSunMoonNoRise) {
      EXPECT_EQ(moon.rise.ToSeconds(), none.ToSeconds());
    }
    if (moon.flags & kSunMoonNoSet) {
      EXPECT_EQ(moon.set.ToSeconds(), none.ToSeconds());
    }
  }
  // The loop skips days that have both times, so without this check it could pass having tested
  // nothing.
  EXPECT_GT(missing, 0);
  tDateTime out;
  // NaN and infinity have to be refused before the conversion to whole seconds, because C++ leaves
  // turning either into an integer undefined.
  EXPECT_FALSE(EventTimeFromHours(out, 0, std::nan(""), out)) << "a time that is no number is missing";
  EXPECT_FALSE(EventTimeFromHours(out, 0, INFINITY, out));
}

TEST(SunMoonTest, ThePackageAnswersItsTwoRequests) {
  tMailboxRef inbox = tMailboxRef::New();
  ASSERT_TRUE(inbox);
  const tSunMoonQuery query = Query(36.15, -95.84, 2024, 3, 20, -18000);
  tMessageRef sun(tRef<tMsgSMSunCalculation>::New(int16_t(41), query, inbox->Address()));
  tMessageRef moon(tRef<tMsgSMMoonCalculation>::New(int16_t(42), query, inbox->Address()));
  // An answer sent in as if it were a request, placed between the two real ones. It must neither
  // be answered nor disturb the request after it.
  tMessageRef reply(tRef<tMsgSMSunInformation>::New(int16_t(43)));
  AnswerSunMoonRequest(&sun);
  AnswerSunMoonRequest(&reply);  // an answer is no request
  AnswerSunMoonRequest(&moon);
  tMessageRef first, second;
  ASSERT_EQ(inbox->Receive(&first), 0);
  ASSERT_EQ(inbox->Receive(&second), 0);
  // Exactly two replies were posted, so the stray answer numbered 43 produced none.
  EXPECT_EQ(MailboxTable.QueueLength(inbox->Address()), 0);
  ASSERT_EQ(first->number, kMsgSMSunInformation);
  ASSERT_EQ(second->number, kMsgSMMoonInformation);
  const auto* sunAnswer = MessageAs<tMsgSMSunInformation>(first);
  EXPECT_EQ(sunAnswer->requestNumber, 41);
  // Compared with the direct computation: this checks that the package carries the query in and
  // the result out, not the astronomy.
  EXPECT_EQ(sunAnswer->flags, Sun(query).flags);
  EXPECT_EQ(sunAnswer->rise.ToSeconds(), Sun(query).rise.ToSeconds());
  const auto* moonAnswer = MessageAs<tMsgSMMoonInformation>(second);
  EXPECT_EQ(moonAnswer->requestNumber, 42);
  EXPECT_EQ(moonAnswer->set.ToSeconds(), Moon(query).set.ToSeconds());
  EXPECT_EQ(moonAnswer->waxing, Moon(query).waxing);
}

// --- against PyEphem --------------------------------------------------------

// Runs the reference script over a batch of query lines; empty when
// python3 or its ephem module is missing.
std::vector<std::string> Reference(const std::vector<std::string>& queries) {
  // The process id keeps test processes that run at the same time from writing to one another's
  // file.
  const std::string input = FwBinaryDir() + "/tides-reference-" + std::to_string(getpid()) + ".txt";
  {
    // The inner block closes the stream, and so flushes it, before the script reads the file.
    std::ofstream out(input);
    for (const std::string& q : queries) out << q << "\n";
  }
  std::vector<std::string> lines;
  // Debian's python3-ephem belongs to Debian's interpreter.
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    // The import is tried first and its error hidden, so an interpreter without ephem prints
    // nothing and the loop goes on to the next. The script's own errors still show.
    const std::string command = std::string(python) + " -c 'import ephem' 2>/dev/null && " + python + " " +
                                FwSourceDir() + "/tests/tides/sun_moon_reference.py < " + input;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) continue;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) lines.emplace_back(buffer);
    pclose(pipe);
    // Callers match answers to queries by position, so only a complete set counts. A partial one
    // is dropped before the next interpreter is tried.
    if (lines.size() == queries.size()) break;
    lines.clear();
  }
  std::remove(input.c_str());
  return lines;
}

struct tPlace {
  double Latitude, Longitude;
};
// No latitude goes beyond 60 degrees, where the sun still rises and sets on every day of the year:
// 60 + 23.4 is less than 90. The sun test relies on this when it asserts that no flag is set.
constexpr tPlace kPlaces[] = {{0, 0},         {20, -157},   {36.15, -95.84}, {-33.9, 18.4},
                              {47.6, -122.3}, {55.7, 12.6}, {60, 25},        {-45, 170}};
constexpr int kMonths[] = {1, 3, 6, 9, 12};

struct tEventCase {
  std::string Query;
  int32_t Ours;  // UT seconds
};

void CompareEvents(const std::vector<tEventCase>& cases, int32_t toleranceSeconds, const char* what) {
  std::vector<std::string> queries;
  for (const tEventCase& c : cases) queries.push_back(c.Query);
  const std::vector<std::string> reference = Reference(queries);
  // The skip returns from this function only, not from the test that called it. It has to stay the
  // caller's last statement.
  if (reference.empty()) GTEST_SKIP() << "python3 with its ephem module is not installed";
  int32_t worst = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    // rfind with position 0 matches only at the start of the line, so 0 means the line begins with
    // "none". This must come before std::stoi, which throws on such a line.
    ASSERT_NE(reference[i].rfind("none", 0), 0u) << what << ": " << cases[i].Query;
    const int32_t difference = std::abs(std::stoi(reference[i]) - cases[i].Ours);
    worst = std::max(worst, difference);
    EXPECT_LE(difference, toleranceSeconds) << what << ": " << cases[i].Query;
  }
  std::printf("%s: %zu events, worst difference %d s\n", what, cases.size(), worst);
}

TEST(SunMoonReferenceTest, SunTimesAgreeWithinTwoMinutes) {
  std::vector<tEventCase> cases;
  for (const tPlace& place : kPlaces) {
    // The nearest whole-hour zone: -95.84 / 15 is -6.39, which rounds to -6 and gives -21600 s.
    // The offset is taken off again below, since the reference works in UT.
    const int32_t offset = int32_t(std::lround(place.Longitude / 15)) * 3600;
    for (int month : kMonths) {
      const tAnswer sun = Sun(Query(place.Latitude, place.Longitude, 2024, month, 14, offset));
      ASSERT_EQ(sun.flags, 0);
      const std::string where = std::to_string(place.Latitude) + " " + std::to_string(place.Longitude) + " ";
      cases.push_back({"event sun rise " + where + std::to_string(sun.rise.ToSeconds() - offset),
                       sun.rise.ToSeconds() - offset});
      cases.push_back({"event sun set " + where + std::to_string(sun.set.ToSeconds() - offset),
                       sun.set.ToSeconds() - offset});
    }
  }
  CompareEvents(cases, 120, "sun");
}

TEST(SunMoonReferenceTest, MoonTimesAgreeWithinTenMinutes) {
  std::vector<tEventCase> cases;
  for (const tPlace& place : kPlaces) {
    const int32_t offset = int32_t(std::lround(place.Longitude / 15)) * 3600;
    for (int month : kMonths) {
      // The moon rises some 50 minutes later each day, so now and then a local day has no rise or
      // no set. Such events are left out rather than compared.
      for (int day : {3, 10, 17, 24}) {
        const tAnswer moon = Moon(Query(place.Latitude, place.Longitude, 2024, month, day, offset));
        const std::string where =
            std::to_string(place.Latitude) + " " + std::to_string(place.Longitude) + " ";
        if (!(moon.flags & kSunMoonNoRise))
          cases.push_back({"event moon rise " + where + std::to_string(moon.rise.ToSeconds() - offset),
                           moon.rise.ToSeconds() - offset});
        if (!(moon.flags & kSunMoonNoSet))
          cases.push_back({"event moon set " + where + std::to_string(moon.set.ToSeconds() - offset),
                           moon.set.ToSeconds() - offset});
      }
    }
  }
  // Eight places, five months and four days give 160 queries and at most 320 events. More than 250
  // must remain, so that a fault which flags many times as missing does not shrink the comparison
  // unseen.
  ASSERT_GT(cases.size(), 250u);
  CompareEvents(cases, 600, "moon");
}

TEST(SunMoonReferenceTest, TheMoonWaxesOnTheDaysOfFirstQuarterAndFullMoon) {
  std::vector<std::string> queries;
  // Two queries a month, first quarter then full moon, so an odd index below is a full moon.
  for (int month = 1; month <= 12; ++month) {
    queries.push_back("phase first 2024 " + std::to_string(month) + " 1");
    queries.push_back("phase full 2024 " + std::to_string(month) + " 1");
  }
  const std::vector<std::string> reference = Reference(queries);
  if (reference.empty()) GTEST_SKIP() << "python3 with its ephem module is not installed";
  for (size_t i = 0; i < reference.size(); ++i) {
    int year = 0, month = 0, day = 0, hour = 0;
    ASSERT_EQ(std::sscanf(reference[i].c_str(), "%d %d %d %d", &year, &month, &day, &hour), 4);
    // The hour is read only to check the line's form. The query takes the date alone.
    const tSunMoonQuery query = Query(0, 0, year, month, day, 0);
    EXPECT_TRUE(Moon(query).waxing) << queries[i] << " -> " << reference[i];
    if (i % 2 == 1) {
      // The day after the full moon the next phase is the last quarter.
      tDateTime next;
      // Going through seconds carries over the end of a month, so a full moon on the 31st is
      // followed by the 1st.
      next.FromSeconds(query.Date.ToSeconds() + 86400);
      EXPECT_FALSE(Moon(Query(0, 0, next.Year, next.Month, next.Day, 0)).waxing) << reference[i];
    }
  }
}

}  // namespace
