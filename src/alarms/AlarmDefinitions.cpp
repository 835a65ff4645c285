/*
 * Maps each alarm number to a constant row giving its text, display time, priority, tones and the
 * alarms it clears. Step lists are grouped in threes, one per tone style, and a row points at its
 * group; a second table reaches the same step lists by program number. A row's position is its
 * alarm number, and the cleared lists name alarms by that number too, so a row put in the middle
 * would shift the meaning of all that follow. AlarmDefinitionOf is the range-checked way to a row.
 */
#include "alarms/AlarmDefinitions.h"

#include "alarms/AlarmToneSteps.h"

namespace {

// Repeated for ever.
constexpr tAlarmToneStep kT1[] = {RepeatStart(), Note(683, 256), Note(256, 256), RepeatForever(), End()};
// Falls between the same two pitches as kT1, but one pass takes 1024 ms where kT1's two notes take
// 512 ms.
constexpr tAlarmToneStep kT2[] = {RepeatStart(), Sweep(683, 256, 1024), RepeatForever(), End()};
// Nine rising notes of 128 ms, so a pass lasts 1152 ms before it starts again at 256 Hz.
constexpr tAlarmToneStep kT4[] = {RepeatStart(),   Note(256, 128),  Note(323, 128),  Note(384, 128),
                                  Note(512, 128),  Note(645, 128),  Note(767, 128),  Note(1024, 128),
                                  Note(1290, 128), Note(1534, 128), RepeatForever(), End()};
// Covers the span of kT4, 256 to 1534 Hz, in a single glide of 512 ms, then jumps back down.
constexpr tAlarmToneStep kT5[] = {RepeatStart(), Sweep(256, 1534, 512), RepeatForever(), End()};
// Sixteen notes of 64 ms make a pass of 1024 ms.
constexpr tAlarmToneStep kT7[] = {RepeatStart(), Note(256, 64), Note(192, 64),   Note(323, 64), Note(256, 64),
                                  Note(384, 64), Note(323, 64), Note(256, 64),   Note(323, 64), Note(645, 64),
                                  Note(767, 64), Note(645, 64), Note(574, 64),   Note(512, 64), Note(384, 64),
                                  Note(323, 64), Note(287, 64), RepeatForever(), End()};
// Both sweeps start at 512 Hz, so the pitch drops back from 645 before the second climbs higher,
// to 767. A pass takes 512 ms.
constexpr tAlarmToneStep kT8[] = {RepeatStart(), Sweep(512, 645, 256), Sweep(512, 767, 256), RepeatForever(),
                                  End()};

// Played once: the fish alarms' falling figures at four pitches.
constexpr tAlarmToneStep kT10[] = {Note(2048, 100), Note(1933, 100), Note(2048, 100), Note(1825, 100),
                                   Note(2048, 100), Note(1722, 100), Note(1534, 100), End()};
// Glides through the pitches of kT10. Each sweep starts where the one before ended, so the pitch
// never jumps; a changed end needs the next start changed with it. Six sweeps take 600 ms against
// the 700 ms of seven notes.
constexpr tAlarmToneStep kT11[] = {Sweep(2048, 1933, 100),
                                   Sweep(1933, 2048, 100),
                                   Sweep(2048, 1825, 100),
                                   Sweep(1825, 2048, 100),
                                   Sweep(2048, 1722, 100),
                                   Sweep(1722, 1534, 100),
                                   End()};
// The figure of kT10 one octave lower: each pitch is half, to within 1 Hz, as 2048 becomes 1024
// and 1534 becomes 767. The lengths are unchanged.
constexpr tAlarmToneStep kT12[] = {Note(1024, 100), Note(967, 100), Note(1024, 100), Note(912, 100),
                                   Note(1024, 100), Note(861, 100), Note(767, 100),  End()};
constexpr tAlarmToneStep kT13[] = {Sweep(1024, 967, 100),
                                   Sweep(967, 1024, 100),
                                   Sweep(1024, 912, 100),
                                   Sweep(912, 1024, 100),
                                   Sweep(1024, 861, 100),
                                   Sweep(861, 767, 100),
                                   End()};
constexpr tAlarmToneStep kT14[] = {Note(512, 100), Note(483, 100), Note(512, 100), Note(456, 100),
                                   Note(512, 100), Note(431, 100), Note(384, 100), End()};
constexpr tAlarmToneStep kT15[] = {Sweep(512, 483, 100),
                                   Sweep(483, 512, 100),
                                   Sweep(512, 456, 100),
                                   Sweep(456, 512, 100),
                                   Sweep(512, 431, 100),
                                   Sweep(431, 384, 100),
                                   End()};
// Three octaves below kT10: an eighth of each pitch, so 2048 becomes 256 and 1534 becomes 192
// (191.75 rounded).
constexpr tAlarmToneStep kT16[] = {Note(256, 100), Note(242, 100), Note(256, 100), Note(228, 100),
                                   Note(256, 100), Note(215, 100), Note(192, 100), End()};
constexpr tAlarmToneStep kT17[] = {Sweep(256, 242, 100),
                                   Sweep(242, 256, 100),
                                   Sweep(256, 228, 100),
                                   Sweep(228, 256, 100),
                                   Sweep(256, 215, 100),
                                   Sweep(215, 192, 100),
                                   End()};

// Alternates the first two pitches of kT12 without end, 300 ms a pass, until something stops the
// tone.
constexpr tAlarmToneStep kT18[] = {RepeatStart(), Note(1024, 150), Note(967, 150), RepeatForever(), End()};
// One glide lasts as long as the two notes of kT18, so both styles repeat at the same rate.
constexpr tAlarmToneStep kT19[] = {RepeatStart(), Sweep(1024, 967, 300), RepeatForever(), End()};
// A fall of one octave, sounded by alarms 9, 10, 12 and 29. Alarms 11, 13 and 30, which clear
// those four, sound the rise of kT22, so the direction tells the two groups apart.
constexpr tAlarmToneStep kT20[] = {Note(2048, 100), Note(1024, 100), End()};
constexpr tAlarmToneStep kT21[] = {Sweep(2048, 1024, 100), End()};
constexpr tAlarmToneStep kT22[] = {Note(1024, 100), Note(2048, 100), End()};
constexpr tAlarmToneStep kT23[] = {Sweep(1024, 2048, 100), End()};
// Steps down and up in turn (683, 574, 645, 512), 400 ms a pass.
constexpr tAlarmToneStep kT24[] = {RepeatStart(),  Note(683, 100),  Note(574, 100), Note(645, 100),
                                   Note(512, 100), RepeatForever(), End()};
// Two climbs of two octaves each; the second starts at 512 Hz, an octave above the first. A pass
// is 200 ms, with no rest.
constexpr tAlarmToneStep kT25[] = {RepeatStart(), Sweep(256, 1024, 100), Sweep(512, 2048, 100),
                                   RepeatForever(), End()};
// Four notes of 50 ms and a rest of 200 ms give a 400 ms pass, half of it silent.
constexpr tAlarmToneStep kT27[] = {RepeatStart(), Note(512, 50), Note(574, 50),   Note(645, 50),
                                   Note(683, 50), Rest(200),     RepeatForever(), End()};
// Keeps the 400 ms pass of kT27 and its span of 512 to 683 Hz, with a glide in place of the notes.
constexpr tAlarmToneStep kT28[] = {RepeatStart(), Sweep(512, 683, 200), Rest(200), RepeatForever(), End()};
// Climbs for 300 ms, pauses, then sounds the top note once more; with the rests a pass is 700 ms.
constexpr tAlarmToneStep kT30[] = {RepeatStart(),  Note(574, 100), Note(645, 100),  Note(683, 100), Rest(100),
                                   Note(683, 100), Rest(200),      RepeatForever(), End()};
// The 300 ms sweep replaces the three notes of kT30, so the pause, the last note and the 700 ms
// pass stay as they are there.
constexpr tAlarmToneStep kT31[] = {RepeatStart(), Sweep(574, 683, 300), Rest(100), Note(683, 100),
                                   Rest(200),     RepeatForever(),      End()};
// Has no repeat, so it ends after 256 ms even for alarms that stay listed until removed, such as
// 20: their text outlasts their tone.
constexpr tAlarmToneStep kT33[] = {Note(1024, 128), Note(1024, 128), End()};
// Three notes, then 512 ms of silence: 384 + 512 = 896 ms a pass.
constexpr tAlarmToneStep kT34[] = {
    RepeatStart(), Note(1534, 128), Note(1534, 128), Note(1534, 128), Rest(512), RepeatForever(), End()};
// Same timing as kT34, but each note is a climb of one octave, from 767 to 1534 Hz.
constexpr tAlarmToneStep kT35[] = {RepeatStart(),
                                   Sweep(767, 1534, 128),
                                   Sweep(767, 1534, 128),
                                   Sweep(767, 1534, 128),
                                   Rest(512),
                                   RepeatForever(),
                                   End()};
// Card inserted and card removed.
constexpr tAlarmToneStep kT37[] = {Sweep(512, 1534, 128), Rest(128), Note(2048, 128), End()};
// Falls where kT37 rises: down from 2048 Hz and ending on a low 512 Hz note. Both last 384 ms.
constexpr tAlarmToneStep kT38[] = {Sweep(2048, 1534, 128), Rest(128), Note(512, 128), End()};
// Never sounded.
constexpr tAlarmToneStep kT39[] = {Rest(0), End()};
// The network alarms' signal.
constexpr tAlarmToneStep kT40[] = {RepeatStart(), Note(2100, 500), Rest(500), RepeatForever(), End()};

// The three styles of each row, in the order the rows use them.
constexpr const tAlarmToneStep* kP1[] = {kT1, kT2, kT3};
// The entry's index is the tone style, so each group needs exactly kToneStyleCount entries; the
// pointer in a row carries no length to check against.
constexpr const tAlarmToneStep* kP4[] = {kT4, kT5, kT6};
constexpr const tAlarmToneStep* kP7[] = {kT7, kT8, kT9};
// Style 2 has no program of its own here and sounds the beeps of style 0 again; the same holds for
// the groups up to kP22.
constexpr const tAlarmToneStep* kP10[] = {kT10, kT11, kT10};
constexpr const tAlarmToneStep* kP12[] = {kT12, kT13, kT12};
constexpr const tAlarmToneStep* kP14[] = {kT14, kT15, kT14};
constexpr const tAlarmToneStep* kP16[] = {kT16, kT17, kT16};
constexpr const tAlarmToneStep* kP18[] = {kT18, kT19, kT18};
constexpr const tAlarmToneStep* kP20[] = {kT20, kT21, kT20};
constexpr const tAlarmToneStep* kP22[] = {kT22, kT23, kT22};
constexpr const tAlarmToneStep* kP24[] = {kT24, kT25, kT26};
constexpr const tAlarmToneStep* kP27[] = {kT27, kT28, kT29};
constexpr const tAlarmToneStep* kP30[] = {kT30, kT31, kT32};
// One program for all styles, so the chosen style makes no difference to alarms using this group.
constexpr const tAlarmToneStep* kP33[] = {kT33, kT33, kT33};
constexpr const tAlarmToneStep* kP34[] = {kT34, kT35, kT36};
constexpr const tAlarmToneStep* kP37[] = {kT37, kT37, kT37};
constexpr const tAlarmToneStep* kP38[] = {kT38, kT38, kT38};
constexpr const tAlarmToneStep* kP39[] = {kT39, kT39, kT39};
constexpr const tAlarmToneStep* kP40[] = {kT40, kT40, kT40};

// Cleared lists.
constexpr int32_t kClears7[] = {7};
// Used by rows 9, 10, 12 and 29. The row states the length separately, so a number added here is
// ignored until the count of 3 in those rows is raised too, and a count too large would read past
// the end.
constexpr int32_t kClearsFixGained[] = {11, 13, 30};
// Used by rows 11, 13, 19 and 30, with a count of 5. It names the four alarms that use the list
// above, while those clear 11, 13 and 30 in return: raising 11 removes a listed 9, and raising 9
// removes a listed 11.
constexpr int32_t kClearsFixLost[] = {18, 10, 9, 12, 29};
// Works one way only: alarm 21 removes 20, but raising 20 leaves 21 listed. Alarms 8 and 7 are
// paired in the same way.
constexpr int32_t kClears20[] = {20};

constexpr int16_t kUntil = kUntilRemoved;

// A network alarm row: until removed, tone record 58.
constexpr tAlarmDefinition Network(int32_t phrase) { return {phrase, 0, kUntil, 10, kP40, 0, nullptr, 58}; }
// Rows 44..50 and 65.
constexpr tAlarmDefinition NetworkQuiet(int32_t phrase) {
  // Differs from Network in three columns: it does not interrupt a playing tone, sounds a short
  // signal once instead of repeating, and has priority 9. As 9 is below 10, it is listed behind
  // the rows made by Network, even when raised first.
  return {phrase, 1, kUntil, 9, kP33, 0, nullptr, 58};
}

}  // namespace

// text, no-interrupt, display time, priority, programs, cleared count and list, tone record
constexpr tAlarmDefinition AlarmDefinitions[kAlarmCount] = {
    /* 0 */ {1513, 0, kUntil, 12, kP1, 0, nullptr, 46},
    /* 1 */ {1514, 0, kUntil, 25, kP4, 0, nullptr, 47},
    /* 2 */ {0, 1, 0, 1, kP7, 0, nullptr, 48},
    /* 3 */ {0, 0, 0, 2, kP10, 0, nullptr, 49},
    /* 4 */ {0, 0, 0, 2, kP12, 0, nullptr, 50},
    /* 5 */ {0, 0, 0, 2, kP14, 0, nullptr, 51},
    /* 6 */ {0, 0, 0, 2, kP16, 0, nullptr, 52},
    /* 7 */ {1515, 0, kUntil, 10, kP18, 0, nullptr, 62},
    /* 8 */ {1516, 0, kUntil, 10, kP18, 1, kClears7, 63},
    /* 9 */ {1517, 0, 5, 10, kP20, 3, kClearsFixGained, 54},
    /* 10 */ {1518, 0, 5, 15, kP20, 3, kClearsFixGained, 54},
    /* 11 */ {1519, 0, 5, 10, kP22, 5, kClearsFixLost, 53},
    /* 12 */ {1520, 0, 5, 10, kP20, 3, kClearsFixGained, 54},
    /* 13 */ {1521, 0, 5, 10, kP22, 5, kClearsFixLost, 53},
    /* 14 */ {1524, 0, kUntil, 10, kP24, 0, nullptr, 55},
    /* 15 */ {1525, 0, kUntil, 10, kP27, 0, nullptr, 56},
    /* 16 */ {1526, 0, kUntil, 10, kP24, 0, nullptr, 55},
    /* 17 */ {1527, 0, kUntil, 10, kP30, 0, nullptr, 57},
    /* 18 */ {1528, 0, 3, 10, kP33, 0, nullptr, 58},
    /* 19 */ {1530, 0, kUntil, 10, kP33, 5, kClearsFixLost, 58},
    /* 20 */ {1531, 0, kUntil, 15, kP33, 0, nullptr, 58},
    /* 21 */ {1532, 0, kUntil, 15, kP33, 1, kClears20, 58},
    /* 22 */ {388, 0, kUntil, 10, kP33, 0, nullptr, 58},
    /* 23 */ {389, 0, kUntil, 10, kP34, 0, nullptr, 59},
    /* 24 */ {390, 0, kUntil, 10, kP34, 0, nullptr, 59},
    /* 25 */ {1533, 0, kUntil, 10, kP34, 0, nullptr, 59},
    /* 26 */ {1535, 0, kUntil, 10, kP33, 0, nullptr, 58},
    /* 27 */ {0, 0, 0, 30, kP37, 0, nullptr, 60},
    /* 28 */ {0, 0, 0, 30, kP38, 0, nullptr, 61},
    /* 29 */ {1522, 0, 5, 10, kP20, 3, kClearsFixGained, 54},
    /* 30 */ {1523, 0, 5, 10, kP22, 5, kClearsFixLost, 53},
    /* 31 */ {1536, 0, 5, 10, kP39, 0, nullptr, kNoToneRecord},
    /* 32 */ {1537, 0, kUntil, 10, kP33, 0, nullptr, 58},
    /* 33 */ {1537, 0, kUntil, 10, kP33, 0, nullptr, 58},
    /* 34 */ {1537, 0, kUntil, 10, kP33, 0, nullptr, 58},
    /* 35 */ {1537, 0, 5, 10, kP33, 0, nullptr, 58},
    /* 36 */ {1537, 0, kUntil, 9, kP33, 0, nullptr, 58},
    /* 37 */ {1537, 0, kUntil, 20, kP33, 0, nullptr, 144},
    /* 38 */ Network(1935),
    /* 39 */ Network(1908),
    /* 40 */ Network(1953),
    /* 41 */ Network(1906),
    /* 42 */ Network(1947),
    /* 43 */ Network(1948),
    /* 44 */ NetworkQuiet(1914),
    /* 45 */ NetworkQuiet(1957),
    /* 46 */ NetworkQuiet(1930),
    /* 47 */ NetworkQuiet(1913),
    /* 48 */ NetworkQuiet(1941),
    /* 49 */ NetworkQuiet(1956),
    /* 50 */ NetworkQuiet(1955),
    /* 51 */ Network(1942),
    /* 52 */ Network(1943),
    /* 53 */ Network(1915),
    /* 54 */ Network(1922),
    /* 55 */ Network(1909),
    /* 56 */ Network(1910),
    /* 57 */ Network(1921),
    /* 58 */ Network(1924),
    /* 59 */ Network(1932),
    /* 60 */ Network(1933),
    /* 61 */ Network(1907),
    /* 62 */ Network(1934),
    /* 63 */ {1919, 1, 2, 10, kP33, 0, nullptr, 58},
    /* 64 */ Network(1940),
    /* 65 */ NetworkQuiet(1954),
    /* 66 */ Network(1912),
    /* 67 */ Network(1936),
    /* 68 */ Network(1927),
    /* 69 */ Network(1926),
    /* 70 */ Network(1925),
    /* 71 */ Network(1928),
    /* 72 */ Network(1923),
    /* 73 */ Network(1951),
    /* 74 */ Network(1952),
    /* 75 */ Network(1911),
    /* 76 */ Network(1938),
    /* 77 */ Network(1920),
    /* 78 */ Network(1939),
    /* 79 */ Network(1916),
    /* 80 */ Network(1946),
    /* 81 */ Network(1918),
    /* 82 */ Network(1949),
    /* 83 */ Network(1950),
    /* 84 */ Network(1937),
    /* 85 */ Network(1929),
    /* 86 */ Network(1917),
    /* 87 */ Network(1945),
    /* 88 */ Network(1931),
    /* 89 */ Network(2022),
};

// The order must follow the program numbers, since the index is the number less one: kT27 stands
// at 26. The header's extern declaration gives this constant external linkage; without it the
// array would be visible in this file only.
constexpr const tAlarmToneStep* BuiltInTonePrograms[kBuiltInToneProgramCount] = {
    kT1,  kT2,  kT3,  kT4,  kT5,  kT6,  kT7,  kT8,  kT9,  kT10, kT11, kT12, kT13, kT14,
    kT15, kT16, kT17, kT18, kT19, kT20, kT21, kT22, kT23, kT24, kT25, kT26, kT27, kT28,
    kT29, kT30, kT31, kT32, kT33, kT34, kT35, kT36, kT37, kT38, kT39, kT40,
};

// A number out of range gives a real alarm, not an empty row: -1 and 90 both return row 0, with
// phrase 1513 and priority 12. A caller that must tell them apart has to ask IsAlarmNumber first.
// The reference is to constant data and stays valid.
const tAlarmDefinition& AlarmDefinitionOf(int32_t number) {
  return AlarmDefinitions[IsAlarmNumber(number) ? number : 0];
}
