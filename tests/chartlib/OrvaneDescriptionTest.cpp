// Object sentences and texts in the five languages: the light, buoy,
// beacon, topmark and fog-signal sentences, the routes by class, the
// composed description of an aid with its parts, attribute lines, and the
// bounds on phrase rows, numbers and lengths.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/core/NavAttributes.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavDescriptions.h"
#include "chartlib/core/NavText.h"
#include "chartlib/port/NavFile.h"
#include "orvane/OrvaneNames.h"
#include "orvane/OrvaneWriter.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"

namespace {

using namespace Orvane;

// A feature's attribute list, as the feature information builds it.
struct Feature {
  // Calls chain, and their order carries meaning: an Object entry opens a part, and the attributes
  // added after it belong to that part until the next Object. The same code, such as 72 for
  // colours, can therefore appear once for a buoy and again for its light.
  NavAttributeList list;
  Feature& Object(uint16_t c) { return Add(kNavEntryObject, c, {}); }
  Feature& Byte(uint16_t code, uint32_t v) {
    NavValueRecord r;
    // Type tells the reader how to take the record: 1 is a plain number in Value, 2 a list whose
    // length is in Value, 4 the bits of a float, and 8 the id of a chart text.
    r.Type = 1;
    r.Value = v;
    return Add(kNavEntryValue, code, r);
  }
  Feature& Bytes(uint16_t code, std::initializer_list<uint8_t> v) {
    NavValueRecord r;
    r.Type = 2;
    r.Value = uint32_t(v.size());
    // The copy does not check the length, so v must fit r.Bytes. The longest list in these tests
    // has 19 values.
    std::copy(v.begin(), v.end(), r.Bytes);
    return Add(kNavEntryValue, code, r);
  }
  Feature& Number(uint16_t code, float f, uint8_t unit = 2) {
    NavValueRecord r;
    r.Type = 4;
    r.Value = std::bit_cast<uint32_t>(f);
    // The entry's kind shares its byte with the unit, which sits in the upper four bits: unit 2
    // adds 0x20 to kNavEntryValue. Unit 2 is metres, as the bridge and wreck texts further down
    // show.
    return Add(uint8_t(kNavEntryValue | unit << 4), code, r);
  }
  Feature& TextId(uint16_t code, uint32_t id) {
    NavValueRecord r;
    r.Type = 8;
    r.Value = id;
    return Add(kNavEntryValue, code, r);
  }
  Feature& Add(uint8_t kind, uint16_t code, const NavValueRecord& r) {
    // A full list fails the test here but does not stop the chain, so later calls still run.
    EXPECT_TRUE(NavCoreAppendAttribute(list, kind, code, r));
    return *this;
  }
  // The composed description goes by these flags and not by the entries themselves, so they have
  // to be set to match the Object calls. A flag without its entry is an error case with a test of
  // its own.
  Feature& Parts(bool light, bool fog, bool topmark) {
    list.LightGroup = true;
    list.SeenLight = light;
    list.SeenFog = fog;
    list.SeenTopmark = topmark;
    return *this;
  }
};

// The first three ids follow one another so that they can be written as a single range. kFixedText
// falls among the ids of the standard texts and has to be put in at its place.
constexpr uint32_t kNameX1 = 4000, kLongName = 4001, kAbbreviation = 4002, kFixedText = 1408;
// At 250 characters, one such name nearly fills a 256-byte text buffer by itself.
const std::string kLong(250, 'N');

// The chart texts are written and loaded once for the suite, from a flash
// store made anew over the suite's folders.
class OrvaneDescriptionTest : public ::testing::Test {
protected:
  // The order of the steps matters: the device folders are set and the text file written before
  // the flash store starts, the slot needs an open file and its caches before anything reads
  // through it, and the text table is loaded last, from that slot.
  static void SetUpTestSuite() {
    folder_ = new tFlashTestFolder;
    const std::string orvane = folder_->Folder("Orvane/Charts");
    tFlashTestFolder::SetDeviceSlots(folder_->Folder("demo"), folder_->Folder("maps"), orvane,
                                     folder_->Folder("card"));
    orvane::tTextBlock block;
    // Each text becomes a range of its own, with the same id as first and last.
    auto add = [&](uint16_t id, const std::string& text) { block.Ranges.push_back({id, id, {{id, text}}}); };
    for (size_t i = 0; i < orvane::kStandardTextCount; ++i)
      if (orvane::kStandardTexts[i].Id < kFixedText)
        add(orvane::kStandardTexts[i].Id, orvane::kStandardTexts[i].Text);
    add(kFixedText, "Fixed text");
    for (size_t i = 0; i < orvane::kStandardTextCount; ++i)
      if (orvane::kStandardTexts[i].Id > kFixedText)
        add(orvane::kStandardTexts[i].Id, orvane::kStandardTexts[i].Text);
    block.Ranges.push_back(
        {kNameX1, kAbbreviation, {{kNameX1, "X1"}, {kLongName, kLong}, {kAbbreviation, "Fl(2) 10s"}}});
    orvane::tComponent component;
    component.TextBlocks = {block};
    const std::vector<uint8_t> bytes = orvane::WriteComponent(component, nullptr);
    const std::string path = orvane + "texts.nv2";
    tFlashTestFolder::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    GetFlashStore().ResetForTest();
    GetFlashStore().Start();
    NavChartCache& cache = NavChartCache::Instance();
    slot_ = cache.AcquireSlot();
    NavFileSlot& s = *cache.SlotOrNull(slot_);
    s.File = std::make_unique<NavFile>();
    ASSERT_TRUE(s.File->Open(path, NavFile::kModeRead));
    s.CreateCaches(0);
    table_ = new NavTextTable;
    NavCoreInitCell(*table_);
    int32_t count = 0;
    ASSERT_EQ(NavCoreLoadCell(*table_, slot_, count), kNavOk);
  }
  static void TearDownTestSuite() {
    // The slot goes first because its open file lies in the folder that is deleted below.
    NavChartCache::Instance().ReleaseSlot(slot_);
    delete table_;
    delete folder_;
    table_ = nullptr;
    folder_ = nullptr;
  }
  // Each test has a fresh context but shares the one table, so a test may change context_ freely
  // and must leave the table as it is.
  void SetUp() override { context_.Texts = table_; }

  NavTextLanguage Language(int32_t kind) {
    NavTextLanguage l;
    NavCoreSelectTextLanguage(l, kind);
    return l;
  }
  std::string Object(int32_t kind, int32_t objectClass, const Feature& f) {
    // The buffer starts with a word no sentence contains, so a call that reports success without
    // writing shows up in the comparison.
    char text[256] = "untouched";
    const uint32_t r = NavCoreObjectText(context_, Language(kind), objectClass, f.list, text);
    EXPECT_FALSE(NavIsError(r));
    EXPECT_LE(std::strlen(text), 255u);
    return text;
  }
  std::string Describe(int32_t kind, const Feature& f) {
    char text[256] = "untouched";
    bool extra = false;
    // The last argument, 0 here, bears on the abbreviation put in front of the text; the lists
    // given to this helper have none. extra is passed because the call needs it and is not looked
    // at.
    const uint32_t r = NavCoreDescribeFeature(context_, Language(kind), f.list, text, extra, 0);
    EXPECT_FALSE(NavIsError(r));
    return text;
  }
  // The expected words come from the library itself, so tests that use this check how a text is
  // put together and which route was taken, not the wording of the class name.
  std::string ClassText(int32_t c) {
    char text[256];
    NavObjectClassText(context_, c, text);
    return text;
  }

  static inline tFlashTestFolder* folder_ = nullptr;
  static inline NavTextTable* table_ = nullptr;
  static inline int32_t slot_ = -1;
  NavDescribeContext context_;
};

// Makes a light with just the attributes asked for. A negative character, an empty colour list or
// a NaN number leaves the entry out altogether, which is different from an entry that is present
// and empty: the former gives a shorter sentence, the latter falls back to the class text.
Feature Light(std::initializer_list<uint8_t> colours, int32_t character, float period, float range) {
  Feature f;
  f.Object(71);
  if (character >= 0) f.Byte(101, uint32_t(character));
  if (colours.size()) f.Bytes(72, colours);
  // NaN does not compare equal to anything, itself included, so kNone has to be recognised with
  // isnan.
  if (!std::isnan(period)) f.Number(128, period);
  if (!std::isnan(range)) f.Number(142, range);
  return f;
}
const float kNone = std::nanf("");

// The texts are single bytes of Latin-1, \xE9 being an e with an acute accent. A hex escape takes
// in every hex digit that follows, so a literal is split where the next letter is one of a to f:
// "\xE9" "clats" needs the split, "p\xE9riode" does not, since r is no hex digit.
TEST_F(OrvaneDescriptionTest, LightSentencesInEachLanguage) {
  // The rows also pin the number format of at most one decimal: 5.04 is shown as 5, while 2.5 and
  // 7.5 keep theirs.
  struct Case {
    int32_t language;
    Feature feature;
    const char* text;
  } cases[] = {
      {kNavEnglish, Light({1, 3}, 2, 5, 10),
       "white-red flashing light with a period of 5 seconds and a range of 10 miles"},
      {kNavFrench, Light({1, 3}, 2, 5, 10),
       "un feu \xE0 \xE9"
       "clats blanc-rouge avec une p\xE9riode de 5 secondes et une port\xE9"
       "e de 10 milles"},
      {kNavGerman, Light({1, 3}, 2, 5, 10),
       "weissem-rotem Blitzfeuer alle 5 Sekunden sichtbar auf 10 Meilen"},
      {kNavSpanish, Light({1, 3}, 2, 5, 10),
       "una luz de destellos blanca-roja con periodo de 5 segundos y alcance de 10 millas"},
      {kNavItalian, Light({1, 3}, 2, 5, 10),
       "luce lampeggiante bianca-rossa di periodo 5 secondi e portata 10 miglia"},
      // Fixed lights name each colour once, in list order, with no space after the last word.
      {kNavItalian, Light({1, 4}, 1, kNone, kNone), "luce fissa bianca-verde"},
      {kNavFrench, Light({1}, 1, kNone, kNone), "un feu fixe blanc"},
      {kNavEnglish, Light({4}, 1, kNone, 3), "green fixed light with a range of 3 miles"},
      {kNavGerman, Light({}, 1, kNone, kNone), "Festfeuer"},
      // No characteristic.
      {kNavSpanish, Light({1}, -1, 5, kNone), "una luz fija"},
      {kNavFrench, Light({}, -1, kNone, kNone), "un feu"},
      {kNavEnglish, Light({}, -1, kNone, kNone), "light"},
      // The characteristic alone; the German sentence keeps its space.
      {kNavGerman, Light({}, 2, kNone, kNone), "Blitzfeuer "},
      {kNavEnglish, Light({}, 21, kNone, kNone), "occulting alternating light"},
      {kNavEnglish, Light({}, 17, kNone, kNone), "occulting alternating light"},
      {kNavEnglish, Light({}, 4, 2.5f, kNone), "quick-flashing light with a period of 2.5 seconds"},
      {kNavEnglish, Light({3}, 2, 5.04f, kNone), "red flashing light with a period of 5 seconds"},
      {kNavEnglish, Light({4}, 2, kNone, 7.5f), "green flashing light with a range of 7.5 miles"},
      {kNavEnglish, Light({6}, 2, kNone, kNone), "yellow flashing light"},
      {kNavItalian, Light({}, 2, 3, kNone), "luce lampeggiante di periodo 3 secondi"},
  };
  // The expected text doubles as the failure message, since it names the row better than an index
  // would.
  for (const Case& k : cases) EXPECT_EQ(Object(k.language, 71, k.feature), k.text) << k.text;
}

TEST_F(OrvaneDescriptionTest, MarkAndSignalSentences) {
  Feature cardinal;
  // Value 1 of attribute 11 is North. The name follows in quotes, and the French sentence puts the
  // direction after the noun where English puts it first.
  cardinal.Object(11).Byte(11, 1).TextId(109, kNameX1);
  EXPECT_EQ(Object(kNavEnglish, 11, cardinal), "North cardinal buoy \"X1\"");
  EXPECT_EQ(Object(kNavFrench, 11, cardinal),
            "bou\xE9"
            "e cardinale Nord \"X1\"");

  Feature fog;
  fog.Object(56).Byte(26, 3);
  // The German words are in the dative even when the signal stands alone, because the same piece
  // follows "mit" in the composed description.
  EXPECT_EQ(Object(kNavGerman, 56, fog), "einer Sirene als Nebelsignal");
  EXPECT_EQ(Object(kNavItalian, 56, fog), "segnale da nebbia sirena");
  Feature plainFog;
  plainFog.Object(56);
  EXPECT_EQ(Object(kNavSpanish, 56, plainFog),
            "tipo de se\xF1"
            "al de niebla");

  Feature buoy;
  // Colours come out in the order of the list: {4, 1} is green-white, not white-green. The Italian
  // sentence puts the shape ahead of the colours, where English puts it last.
  buoy.Object(14).Bytes(72, {4, 1}).Byte(2, 2);
  EXPECT_EQ(Object(kNavEnglish, 14, buoy), "green-white lateral buoy (can, i.e. cylindrical shape)");
  EXPECT_EQ(Object(kNavItalian, 14, buoy), "boa laterale (cilindrica) verde-bianca");

  Feature beacon;
  beacon.Object(7).Bytes(72, {3}).Byte(1, 1).TextId(109, kNameX1);
  EXPECT_EQ(Object(kNavEnglish, 7, beacon), "red lateral beacon (stake, pole, perch or post) \"X1\"");

  Feature topmark;
  topmark.Object(143).Bytes(72, {2, 6}).Byte(135, 2);
  // A topmark sentence brings its own full stop, unlike the buoy and beacon sentences above.
  EXPECT_EQ(Object(kNavEnglish, 143, topmark), "black-yellow topmark; shape: cone, point down.");
  EXPECT_EQ(Object(kNavSpanish, 143, topmark), "marca de tope negra-amarilla; forma: cono, punta abajo.");

  Feature daymark;
  daymark.Object(40).Bytes(72, {3});
  // The adjective has to agree with its noun: "rotes" for the neuter Tagzeichen, where the
  // feminine Lateraltonne takes "rote".
  EXPECT_EQ(Object(kNavGerman, 40, daymark), "rotes Tagzeichen");
}

// Chart bytes that would reach another row by wrapping give no piece.
TEST_F(OrvaneDescriptionTest, RowsOutsideTheirRangeGiveNoPiece) {
  // English white is phrase row 16 and the next set of colour words starts at row 29, so a set
  // holds 13 colours and colour c is at row 15 + c. An unchecked 14 would reach row 29 and say
  // white again, and 0 would reach row 15. Both are dropped, as is 255, and the hyphen joins the
  // two that remain.
  EXPECT_EQ(Object(kNavEnglish, 71, Light({1, 14, 255, 0, 3}, 2, kNone, kNone)), "white-red flashing light");
  EXPECT_EQ(Object(kNavEnglish, 71, Light({}, 0, kNone, kNone)), "light");  // not row 92
  // Flashing is value 2 at row 94, so a value v lies at row 92 + v. 30 would run on to row 122,
  // among the fog-signal words.
  EXPECT_EQ(Object(kNavEnglish, 71, Light({}, 30, kNone, kNone)), "light");
  EXPECT_EQ(Object(kNavEnglish, 71, Light({}, 255, kNone, kNone)), "light");
  Feature topmark;
  topmark.Object(143).Bytes(72, {3}).Byte(135, 33);
  // Only the shape is dropped. The colour and the closing full stop stay, so a bad shape is not
  // the same as a missing one, which gives the class text.
  EXPECT_EQ(Object(kNavEnglish, 143, topmark), "red topmark.");
  Feature buoy;
  buoy.Object(14).Bytes(72, {3}).Byte(2, 0);  // would be row 149, the mooring buoy
  EXPECT_EQ(Object(kNavEnglish, 14, buoy), "red lateral buoy");
  Feature fog;
  fog.Object(56).Byte(26, 11);
  // The place of the signal's kind is left empty but the space after it stays, hence the leading
  // blank.
  EXPECT_EQ(Object(kNavEnglish, 56, fog), " fog signal");
  Feature cardinal;
  cardinal.Object(5).Byte(11, 0);
  // North is value 1 at row 139, so 0 would reach row 138; the direction is left out and the rest
  // of the sentence stands.
  EXPECT_EQ(Object(kNavFrench, 5, cardinal), "balise cardinale");
  // A number that is not finite says nothing.
  EXPECT_EQ(Object(kNavEnglish, 71, Light({3}, 2, kNone, INFINITY)), "red flashing light");
  NavValueRecord nan;
  nan.Type = 4;
  nan.Value = std::bit_cast<uint32_t>(std::nanf(""));
  char text[256] = "x";
  // The formatter clears the buffer as well as reporting, so the "x" must be gone. A caller that
  // ignores the result then shows nothing instead of an old text.
  EXPECT_EQ(NavCoreFormatValue(context_, Language(kNavEnglish), 71, 128, nan, text), kNavNoUsableValue);
  EXPECT_STREQ(text, "");
}

TEST_F(OrvaneDescriptionTest, ComposedDescriptionsByTheirParts) {
  // The entries and the flags are made from the same three arguments, so they agree in all eight
  // combinations. The buoy comes first, being the object that the other parts are added to.
  auto aid = [](bool light, bool fog, bool topmark) {
    Feature f;
    f.Object(14).Bytes(72, {3});
    if (light) f.Object(71).Byte(101, 2).Bytes(72, {3}).Number(128, 4);
    if (fog) f.Object(56).Byte(26, 3);
    if (topmark) f.Object(143).Bytes(72, {3}).Byte(135, 5);
    return f.Parts(light, fog, topmark);
  };
  // The eight rows are all the combinations of the three parts. In English a fog signal is joined
  // by "and" after a light but by "having" when it stands alone; German repeats "mit", as its
  // table has no word for "and". The topmark is a sentence of its own, so it starts with a
  // capital.
  struct Case {
    bool light, fog, topmark;
    const char *english, *german;
  } cases[] = {
      {true, true, true,
       "red lateral buoy having red flashing light with a period of 4 seconds and a siren as fog signal. Red "
       "topmark; shape: cylinder (can).",
       "rote Lateraltonne mit rotem Blitzfeuer alle 4 Sekunden mit einer Sirene als Nebelsignal. Rotes "
       "Toppzeichen; Form: Zylinder."},
      {true, false, true,
       "red lateral buoy having red flashing light with a period of 4 seconds. Red topmark; shape: cylinder "
       "(can).",
       "rote Lateraltonne mit rotem Blitzfeuer alle 4 Sekunden. Rotes Toppzeichen; Form: Zylinder."},
      {false, true, true,
       "red lateral buoy having a siren as fog signal. Red topmark; shape: cylinder (can).",
       "rote Lateraltonne mit einer Sirene als Nebelsignal. Rotes Toppzeichen; Form: Zylinder."},
      {true, true, false,
       "red lateral buoy having red flashing light with a period of 4 seconds and a siren as fog signal.",
       "rote Lateraltonne mit rotem Blitzfeuer alle 4 Sekunden mit einer Sirene als Nebelsignal."},
      {true, false, false, "red lateral buoy having red flashing light with a period of 4 seconds.",
       "rote Lateraltonne mit rotem Blitzfeuer alle 4 Sekunden."},
      {false, true, false, "red lateral buoy having a siren as fog signal.",
       "rote Lateraltonne mit einer Sirene als Nebelsignal."},
      {false, false, true, "red lateral buoy. Red topmark; shape: cylinder (can).",
       "rote Lateraltonne. Rotes Toppzeichen; Form: Zylinder."},
      {false, false, false, "red lateral buoy.", "rote Lateraltonne."},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Describe(kNavEnglish, aid(k.light, k.fog, k.topmark)), k.english);
    EXPECT_EQ(Describe(kNavGerman, aid(k.light, k.fog, k.topmark)), k.german);
  }
}

TEST_F(OrvaneDescriptionTest, ComposedDescriptionFailuresAndShortRoutes) {
  // A light part that the list does not hold fails the whole and writes nothing.
  Feature noLight;
  // The flag announces a light, but the list holds no entry for object 71.
  noLight.Object(14).Bytes(72, {3}).Parts(true, false, false);
  char text[256] = "untouched";
  bool extra = false;
  EXPECT_EQ(NavCoreDescribeFeature(context_, Language(kNavEnglish), noLight.list, text, extra, 0),
            kNavNoObjectEntry);
  EXPECT_STREQ(text, "untouched");
  // A colour list without an entry: the class text, not a colour sentence.
  Feature empty;
  // The entry for 72 is there but counts no colours, which is not the same as leaving it out.
  empty.Object(14).Bytes(72, {});
  EXPECT_EQ(Object(kNavEnglish, 14, empty), ClassText(14));
  // The valid characteristic and period do not save the sentence: one empty colour list sends the
  // whole light to its class text. Without any entry for 72, the same light would read as a
  // flashing light with its period.
  EXPECT_EQ(Object(kNavEnglish, 71, Light({}, 2, 3, kNone).Bytes(72, {})), ClassText(71));
  // Object 1 with only its second attribute shows that attribute's own value.
  Feature second;
  // Class 1 has two attributes that can supply its value, 120 and then 7. With 120 absent, the
  // text in brackets must come from 7.
  second.Object(1).Byte(7, 3);
  EXPECT_EQ(Object(kNavEnglish, 1, second), ClassText(1) + " (tanker anchorage)");
}

TEST_F(OrvaneDescriptionTest, DescriptionCapitalisesAndPutsTheAbbreviationFirst) {
  Feature f = Light({1, 3}, 2, 5, 10);
  f.TextId(152, kAbbreviation);
  char text[256];
  bool extra = true;
  // The last argument is the number of blanks after the abbreviation: 3 gives the three between
  // "10s" and "White". The sentence still gets its capital although it no longer comes first.
  ASSERT_FALSE(NavIsError(NavCoreDescribeFeature(context_, Language(kNavEnglish), f.list, text, extra, 3)));
  EXPECT_TRUE(extra);
  EXPECT_STREQ(text,
               "Fl(2) 10s   White-red flashing light with a period of 5 seconds and a range of 10 miles.");
  Feature plain = Light({1}, 1, kNone, kNone);
  // extra is set to true again so that the false below must have been written by the call: a light
  // without attribute 152 has no abbreviation to put first.
  extra = true;
  NavCoreDescribeFeature(context_, Language(kNavFrench), plain.list, text, extra, 3);
  EXPECT_FALSE(extra);
  EXPECT_STREQ(text, "Un feu fixe blanc.");
}

// Every route with and without the attribute that selects it: with it the
// text shows the value, without it the class text (or the shorter sentence).
TEST_F(OrvaneDescriptionTest, EveryRouteWithAndWithoutItsAttribute) {
  // A row pairs the classes that share a selecting attribute with the code of that attribute. A
  // new route needs a row here, and one in the route table test below if it uses one of the shared
  // kinds.
  struct Row {
    std::vector<uint16_t> classes;
    uint16_t code;
  } rows[] = {
      {{5}, 11},
      {{11}, 11},
      {{19}, 89},
      {{101}, 47},
      {{131}, 62},
      {{76}, 36},
      {{30}, 16},
      {{94}, 39},
      {{97}, 43},
      {{1}, 120},
      {{92}, 120},
      {{93}, 120},
      {{99}, 120},
      {{120}, 120},
      {{4}, 8},
      {{18}, 10},
      {{39}, 20},
      {{43}, 21},
      {{44}, 23},
      {{59}, 24},
      {{62}, 29},
      {{65}, 30},
      {{66}, 31},
      {{67}, 32},
      {{107}, 48},
      {{108}, 49},
      {{112}, 51},
      {{123}, 54},
      {{124}, 55},
      {{125}, 56},
      {{128}, 59},
      {{129}, 60},
      {{130}, 61},
      {{134}, 57},
      {{216}, 257},
      {{2}, 7},
      {{3}, 99},
      {{22}, 12},
      {{28}, 14},
      {{29}, 15},
      {{33}, 18},
      {{35}, 19},
      {{45}, 22},
      {{77}, 37},
      {{95}, 41},
      {{98}, 44},
      {{100}, 45},
      {{118}, 5},
      {{126}, 108},
      {{127}, 58},
      {{132, 133}, 63},
      {{144}, 6},
      {{155}, 67},
      {{157}, 68},
      {{158}, 69},
      {{24, 52, 68, 69, 102, 106, 137, 148, 149, 150}, 120},
      {{17, 25, 103}, 146},
      {{26, 41, 46, 104}, 82},
      {{96}, 42},
      {{159}, 70},
      {{42}, 138},
      {{141}, 82},
      {{75}, 85},
      {{208}, 158},
  };
  const NavTextLanguage l = Language(kNavEnglish);
  for (const Row& row : rows) {
    for (uint16_t c : row.classes) {
      // Enumerations get value 1, names and texts a chart text, numbers 12.
      Feature with;
      with.Object(c);
      // The attribute's type letter decides which kind of record to build, so a row needs only the
      // code. A record of the wrong kind would say nothing about the route.
      const uint8_t type = NavCoreAttributeType(row.code);
      if (type == 'T' || type == 'B')
        with.TextId(row.code, kNameX1);
      else if (type == 'L')
        with.Bytes(row.code, {1});
      else if (type == 'E')
        with.Byte(row.code, 1);
      else
        with.Number(row.code, 12);
      Feature without;
      without.Object(c);
      const std::string bare = Object(kNavEnglish, c, without);
      const std::string shown = Object(kNavEnglish, c, with);
      EXPECT_NE(shown, bare) << "class " << c << " attribute " << row.code;
      char value[256];
      NavLabelArgs args;
      args.ObjectClass = c;
      // Entry 0 is the object itself, so the attribute added after it is entry 1.
      args.First = 1;
      NavLabelValue(context_, l, with.list, args, value);
      // The cardinal marks turn their value into a direction from the phrase table, so the plain
      // value name need not appear in their sentence. For them only the difference between the two
      // texts is checked here.
      if (c != 5 && c != 11) {
        EXPECT_NE(shown.find(value), std::string::npos) << "class " << c << ": " << shown;
        EXPECT_EQ(bare, ClassText(c)) << "class " << c;
      }
    }
  }
  // The mark routes: without their attribute, the class text or the plain sentence.
  Feature buoy;
  buoy.Object(12);
  EXPECT_EQ(Object(kNavEnglish, 12, buoy), ClassText(12));
  Feature beacon;
  beacon.Object(8);
  EXPECT_EQ(Object(kNavEnglish, 8, beacon), ClassText(8));
  Feature topmarkNoShape;
  // A topmark needs its shape attribute for a sentence; the colour alone is not enough.
  topmarkNoShape.Object(143).Bytes(72, {3});
  EXPECT_EQ(Object(kNavEnglish, 143, topmarkNoShape), ClassText(143));
  Feature cardinal;
  cardinal.Object(5);
  EXPECT_EQ(Object(kNavEnglish, 5, cardinal), ClassText(5));
  Feature unknown;
  unknown.Object(60);
  EXPECT_EQ(Object(kNavEnglish, 60, unknown), ClassText(60));
  // The measures and ranges.
  Feature bridge;
  // Both measures are shown with their names, in the order 146 then 92, and each has its own unit.
  bridge.Object(17).Number(146, 12.5f).Number(92, 3);
  EXPECT_EQ(Object(kNavEnglish, 17, bridge), ClassText(17) + " (" + NavCoreAttributeNameText(l, 146) +
                                                 ":12.5 m, " + NavCoreAttributeNameText(l, 92) + ":3 m)");
  Feature area;
  // Two ends of a range share one unit: 5 and 10 become "5-10 m".
  area.Object(26).Number(82, 5).Number(83, 10);
  EXPECT_EQ(Object(kNavEnglish, 26, area), ClassText(26) + " (5-10 m)");
  Feature wreck;
  wreck.Object(42).Number(138, 4.5f).TextId(109, kNameX1);
  EXPECT_EQ(Object(kNavEnglish, 42, wreck), ClassText(42) + " \"X1\" (4.5 m)");
  Feature road;
  // Value 8 of attribute 158 does not count as an answer on its own, although value 1 in the table
  // above was shown. It leaves the choice to attribute 230: without that the class text is used,
  // and with it the text is the value of 230 alone, with no class in front.
  road.Object(208).Byte(158, 8);
  EXPECT_EQ(Object(kNavEnglish, 208, road), ClassText(208));
  road.Bytes(230, {1});
  char roadValue[256];
  NavLabelArgs roadArgs;
  roadArgs.ObjectClass = 208;
  // 230 was added last, after the object at 0 and attribute 158 at 1.
  roadArgs.First = 2;
  NavLabelValue(context_, l, road.list, roadArgs, roadValue);
  EXPECT_EQ(Object(kNavEnglish, 208, road), roadValue);
  Feature route;
  route.Object(115).TextId(109, kNameX1);
  EXPECT_EQ(Object(kNavEnglish, 115, route), "Route \"X1\"");
  Feature fixed;
  fixed.Object(154).Byte(151, 4);
  // rfind with a start of 0 can match only at the beginning, so this tests how the text starts and
  // leaves the value in the brackets open.
  EXPECT_EQ(Object(kNavEnglish, 154, fixed).rfind("Fixed text (", 0), 0u);
  Feature address;
  address.Object(214).TextId(109, kNameX1).TextId(223, kNameX1).TextId(224, kNameX1);
  // Each of the three parts is followed by a blank, and the last one is kept.
  EXPECT_EQ(Object(kNavEnglish, 214, address), "X1 X1 X1 ");
  Feature light;
  light.Object(85);
  // This route writes only what its attributes supply. With none it gives an empty text and does
  // not fall back to the class text.
  EXPECT_EQ(Object(kNavEnglish, 85, light), "");
}

// The feature descriptions' builder table, in the words of the other half:
// K1 two values, K2 class and value, K3 and K5 value and name, K4 class and
// value, K6 value, measure and value, K7 measure and value, each with the
// same attributes.
TEST(OrvaneDescriptionRoutes, TheBuilderTableIsTheRouteTable) {
  using K = NavRouteKind;
  // classes and first run side by side: first[i] is the attribute expected in A for classes[i], so
  // the two need the same length. A second or third of 0 means that B or C is not checked for the
  // row.
  struct Row {
    std::vector<int> classes;
    std::vector<int> first;
    K kind;
    int second = 0, third = 0;
  } rows[] = {
      {{1, 92, 93, 99, 120}, {120, 120, 120, 120, 120}, K::TwoValues},
      {{2, 3, 22, 28, 29, 33, 35, 45, 77, 95, 98, 100, 118, 126, 127, 132, 133, 144, 155, 157, 158},
       {7, 99, 12, 14, 15, 18, 19, 22, 37, 41, 44, 45, 5, 108, 58, 63, 63, 6, 67, 68, 69},
       K::ClassValue},
      {{24, 52, 68, 69, 102, 106, 137, 148, 149, 150}, std::vector<int>(10, 120), K::ClassValue},
      {{4, 18, 39, 43, 44, 59, 62, 65, 66, 67, 107, 108, 112, 123, 124, 125, 128, 129, 130, 134, 216},
       {8, 10, 20, 21, 23, 24, 29, 30, 31, 32, 48, 49, 51, 54, 55, 56, 59, 60, 61, 57, 257},
       K::ValueName},
      {{19, 101, 131}, {89, 47, 62}, K::ClassValue},
      {{94, 97}, {39, 43}, K::ValueName},
      {{96, 159}, {42, 70}, K::ValueMeasureValue, 143, 151},
      {{42}, {138}, K::MeasureValue, 84},
      {{75}, {85}, K::MeasureValue, 96},
      {{141}, {82}, K::MeasureValue, 84},
  };
  // Belongs to the first row alone and follows the order of its classes: class 1 takes 7 as its
  // second attribute, class 92 takes 38.
  const int k1Second[] = {7, 38, 40, 48, 52};
  for (const Row& row : rows) {
    for (size_t i = 0; i < row.classes.size(); ++i) {
      const NavRoute r = NavObjectRoute(row.classes[i]);
      EXPECT_EQ(r.Kind, row.kind) << row.classes[i];
      EXPECT_EQ(r.A, row.first[i]) << row.classes[i];
      if (row.kind == K::TwoValues) {
        EXPECT_EQ(r.B, k1Second[i]) << row.classes[i];
      }
      if (row.second) {
        EXPECT_EQ(r.B, row.second) << row.classes[i];
      }
      if (row.third) {
        EXPECT_EQ(r.C, row.third) << row.classes[i];
      }
    }
  }
  // Own builders: each group shares one route of its own.
  const std::vector<std::vector<int>> own = {{5},
                                             {6, 7, 8, 9},
                                             {11},
                                             {12, 13, 14, 15, 16},
                                             {17, 25, 103},
                                             {26, 41, 46, 104},
                                             {40},
                                             {56},
                                             {71},
                                             {76},
                                             {81, 82, 85, 90},
                                             {143},
                                             {154},
                                             {214}};
  for (const auto& group : own) {
    for (int c : group) {
      // The first class of a group sets the kind for the rest, and the next check keeps a whole
      // group from passing by falling back together to the plain class name.
      EXPECT_EQ(NavObjectRoute(c).Kind, NavObjectRoute(group[0]).Kind) << c;
      EXPECT_NE(NavObjectRoute(c).Kind, K::ClassName) << c;
    }
  }
  for (int c : {30, 115, 208}) EXPECT_NE(NavObjectRoute(c).Kind, K::ClassName) << c;
  // Classes without a builder, 0 and 255 at the ends among them, must land on the plain class
  // name.
  for (int c : {0, 10, 60, 160, 200, 255}) EXPECT_EQ(NavObjectRoute(c).Kind, K::ClassName) << c;
}

// Samples rows at the joints of the phrase table, where a row added or lost would move all those
// after it. Rows 16, 29 and 42 all hold white, in three sets of forms 13 rows apart: German has
// "weisses", "weissem" and "weisse" there.
TEST(OrvaneDescriptionTables, TellingRowsAndFirstNames) {
  struct Case {
    int32_t row;
    // The columns follow the language kinds 0 to 4: English, French, Spanish, German, Italian. A
    // "-" is the table's own entry where a language has no such word, while a null pointer means
    // that the column is not checked.
    const char* text[5];
  } cases[] = {
      {3, {"light", "feu", "luz", "Feuer", "luce"}},
      {4, {"a period of", "une p\xE9riode de", "periodo de", "alle", "periodo"}},
      {6,
       {"a range of",
        "une port\xE9"
        "e de",
        "alcance de", "sichtbar auf", "portata"}},
      {8, {"fixed light", "feu fixe", "luz fija", "Festfeuer", "luce fissa"}},
      {9,
       {"fog signal", "un signal de brume",
        "tipo de se\xF1"
        "al de niebla",
        "Nebelsignal", "segnale da nebbia"}},
      {12, {"having", "ayant", "habiente", "-", "-"}},
      {13, {"with", "avec", "con", "mit", "con"}},
      {14, {"and", "et", "y", "-", "e"}},
      {15, {"-", "un", "una", "-", "di"}},
      {16, {"white", "blanc", "blanca", "weisses", "bianca"}},
      {29, {"white", "blanc", "blanca", "weissem", "bianca"}},
      {42, {"white", "blanche", "blanca", "weisse", "bianca"}},
      {94,
       {"flashing",
        "\xE0 \xE9"
        "clats",
        "de destellos", "Blitzfeuer", "lampeggiante"}},
      {118, {"an explosive", "explosif", "explosivo", "einem Knall als", "esplosivo"}},
      {139, {"North", "Nord", "norte", "Nord", "nord"}},
      {197, {"Other Info", "Other Info", "Other Info", "Other Info", "Other Info"}},
      {198, {"Vertical Soundings", nullptr, nullptr, nullptr, nullptr}},
  };
  NavTextLanguage l[5];
  for (int32_t k = 0; k < 5; ++k) NavCoreSelectTextLanguage(l[k], k);
  for (const Case& c : cases)
    for (int32_t k = 0; k < 5; ++k)
      if (c.text[k]) {
        EXPECT_STREQ(NavCorePhraseText(l[k], c.row), c.text[k]) << c.row << " " << k;
      }
  // Any other kind is English; rows and names outside their tables are empty.
  NavTextLanguage other;
  NavCoreSelectTextLanguage(other, 9);
  EXPECT_STREQ(NavCorePhraseText(other, 2), "Abbreviated description:");
  // Row 198 is the last that holds a text, so 199 is the first number past the end, and 0 and -5
  // lie before the start.
  for (int32_t n : {0, 199, -5}) EXPECT_STREQ(NavCorePhraseText(other, n), "");
  EXPECT_STREQ(NavCoreAttributeNameText(l[0], 1), "Beacon shape");
  EXPECT_STREQ(NavCoreAttributeNameText(l[3], 2), "Bojenform");
  EXPECT_STREQ(NavCoreAttributeNameText(l[0], 245), "Route");
  EXPECT_STREQ(NavCoreAttributeNameText(l[0], 261), "");
  // Value names run on through one table for all attributes: the beacon shapes begin at name 4, so
  // shape 1 is the stake and shape 2 the withy.
  EXPECT_STREQ(NavCoreValueNameText(l[0], 4), "Stake, pole, perch, post");
  EXPECT_STREQ(NavCoreValueNameText(l[0], 5), "Withy");
  // The table's own error line for French is an ordinary entry and comes back like any other name.
  EXPECT_STREQ(NavCoreValueNameText(l[1], 1),
               "ERREUR DANS LE TEXTE (FRAN\xC7"
               "AIS)");
  EXPECT_STREQ(NavCoreValueNameText(l[4], 2), "Nessun dato disponibile");
  EXPECT_STREQ(NavCoreValueNameText(l[0], 2512), "");
}

TEST(OrvaneDescriptionTables, FeatureObjectClasses) {
  // Several feature classes map to one object class, and 255 is the answer for a feature class
  // that has none. The buoys, lights and topmarks listed here share object class 88.
  struct Case {
    int32_t feature, object;
  } cases[] = {{0, 255},   {218, 255}, {255, 255}, {160, 255}, {199, 255}, {200, 4},   {3, 8},     {142, 8},
               {1, 12},    {137, 12},  {24, 24},   {26, 24},   {30, 24},   {81, 76},   {90, 76},   {5, 88},
               {14, 88},   {71, 88},   {73, 88},   {143, 88},  {10, 104},  {23, 104},  {217, 196}, {214, 188},
               {115, 148}, {150, 148}, {159, 176}, {213, 176}, {97, 96},   {104, 100}, {208, 120}};
  for (const Case& c : cases) EXPECT_EQ(NavCoreFeatureObjectClass(c.feature), c.object) << c.feature;
}

TEST_F(OrvaneDescriptionTest, AttributeListAndLines) {
  NavAttributeList list;
  NavAttributeValue v;
  v.Code = 71;
  NavValueRecord object;
  // The object entry has to come first, since the attributes that follow are looked up under it.
  ASSERT_TRUE(NavCoreAppendAttribute(list, kNavEntryObject, 71, object));
  v.Code = 101;
  v.Kind = kNavValueEnum;
  v.Value = 2;
  EXPECT_EQ(NavCoreAddAttribute(list, v, kNavOk), kNavDescribeOk);
  v.Code = 103;  // this value is not kept
  v.Value = 11;
  // The call reports success although nothing is stored, so the result alone does not tell whether
  // the list grew. The indices below depend on this.
  EXPECT_EQ(NavCoreAddAttribute(list, v, kNavOk), kNavDescribeOk);
  v.Code = 128;
  v.Kind = kNavValueFloat;
  v.Value = std::bit_cast<uint32_t>(2.5f);
  v.UnitKind = kNavUnitFeet;
  EXPECT_EQ(NavCoreAddAttribute(list, v, kNavOk), kNavDescribeOk);
  v.Code = 72;
  v.Kind = kNavValueList;
  v.Value = 33;  // more colours than a value holds
  // A value that is too long is turned away with the same result as a full list, although entries
  // are still free here. With two colours the same call succeeds.
  EXPECT_EQ(NavCoreAddAttribute(list, v, kNavOk), kNavListFull);
  v.Value = 2;
  v.Payload[0] = 1;
  v.Payload[1] = 3;
  EXPECT_EQ(NavCoreAddAttribute(list, v, kNavOk), kNavDescribeOk);
  v.Code = 142;
  // The result of reading the attribute decides what is stored, whatever v still holds from
  // before: unknown and undefined each leave an entry without a value, and not found leaves none.
  EXPECT_EQ(NavCoreAddAttribute(list, v, kNavAttributeUnknown), kNavDescribeOk);
  v.Code = 109;
  EXPECT_EQ(NavCoreAddAttribute(list, v, kNavAttributeUndefined), kNavDescribeOk);
  EXPECT_EQ(NavCoreAddAttribute(list, v, kNavAttributeNotFound), kNavDescribeOk);  // nothing stored
  // The six are the object, 101, 128, 72, 142 and 109; attribute 103 and the one not found are
  // missing. Attribute 128 is therefore at index 2 and the colours at 3.
  ASSERT_EQ(list.Count, 6);
  EXPECT_EQ(list.Entries[2].Kind, kNavEntryValue | kNavUnitFeet << 4);
  EXPECT_EQ(list.Entries[4].Kind, kNavEntryUnknown);
  EXPECT_EQ(list.Entries[5].Kind, kNavEntryNoValue);

  int32_t index = -1;
  bool found = false;
  // The search is by object class and code together: the colours are found under 71, and the same
  // code under 56 is not, as the list has no such object.
  EXPECT_EQ(NavCoreFindAttribute(71, 72, list, index, found), 3);
  EXPECT_TRUE(found);
  NavCoreFindAttribute(56, 72, list, index, found);
  EXPECT_FALSE(found);

  const NavTextLanguage en = Language(kNavEnglish);
  // With name set, a line is two blanks, the attribute's name, a colon and the value; without it,
  // the value alone. 2.5 feet are 0.762 metres, which one decimal shows as 0.8.
  struct Line {
    int32_t index;
    bool name;
    int32_t depthUnit;
    const char* text;
  } lines[] = {
      {1, true, 1, "  Light characteristic: Flashing"},
      {1, false, 1, "Flashing"},
      {2, true, 1, "  Signal period: 0.8 m"},  // 2.5 ft in metres
      {2, true, 2, "  Signal period: 2.5 ft"},
      {3, true, 1, "  Colour: White, Red"},
      {4, true, 1, "  Value of nominal range: Unknown"},
      {5, true, 1, "  Object name: Data not available"},
  };
  for (const Line& k : lines) {
    // The depth unit is changed on a copy, so it does not reach the lines after this one or the
    // checks below the loop.
    NavDescribeContext c = context_;
    c.DepthUnit = k.depthUnit;
    char text[256];
    EXPECT_EQ(NavCoreFormatAttribute(c, en, list, k.index, k.name, text), kNavDescribeOk);
    EXPECT_STREQ(text, k.text) << k.index;
  }
  char text[256];
  // Entry 0 is the object, whose line is its class text without indent or colon.
  EXPECT_EQ(NavCoreFormatAttribute(context_, en, list, 0, true, text), kNavDescribeOk);
  EXPECT_EQ(text, ClassText(71));
  // Index 9 lies past the six entries and is refused instead of being read.
  EXPECT_EQ(NavCoreFormatAttribute(context_, en, list, 9, true, text), kNavNoUsableValue);

  // A full list takes no more.
  while (list.Count < kNavMaxListEntries) NavCoreAppendAttribute(list, kNavEntryValue, 1, object);
  // Both ways in have to refuse: the checked one with kNavListFull and the plain append with
  // false.
  EXPECT_EQ(NavCoreAddAttribute(list, v, kNavOk), kNavListFull);
  EXPECT_FALSE(NavCoreAppendAttribute(list, kNavEntryValue, 1, object));
}

TEST_F(OrvaneDescriptionTest, OnlyLengthsFollowTheDepthUnit) {
  // A sector limit in degrees, a nominal range in miles and a period in
  // seconds keep their values whatever the display's depth unit; a length
  // in metres is shown in feet or fathoms.
  struct Case {
    // Unit kind 5 is shown as degrees, 7 as nautical miles and 2 as metres. Kind 10, for seconds,
    // has no unit text, which leaves a blank after the 6. Ten metres in depth unit 2 are 10 *
    // 3.2808 = 32.8 feet.
    int32_t code;
    float value;
    int32_t unitKind;
    int32_t depthUnit;
    const char* text;
  } cases[] = {
      {122, 45.0f, 5, 2, "45 \xB0"}, {123, 279.0f, 5, 3, "279 \xB0"}, {142, 4.0f, 7, 2, "4 NM"},
      {128, 6.0f, 10, 2, "6 "},      {130, 10.0f, 2, 2, "32.8 ft"},   {130, 10.0f, 2, 1, "10 m"},
  };
  const NavTextLanguage en = Language(kNavEnglish);
  for (const Case& k : cases) {
    NavAttributeList list;
    NavValueRecord object;
    ASSERT_TRUE(NavCoreAppendAttribute(list, kNavEntryObject, 75, object));
    NavAttributeValue v;
    v.Code = k.code;
    v.Kind = kNavValueFloat;
    v.Value = std::bit_cast<uint32_t>(k.value);
    v.UnitKind = k.unitKind;
    ASSERT_EQ(NavCoreAddAttribute(list, v, kNavOk), kNavDescribeOk);
    NavDescribeContext c = context_;
    c.DepthUnit = k.depthUnit;
    char text[256];
    // The value is at index 1, behind the object entry, and is asked for without its name.
    EXPECT_EQ(NavCoreFormatAttribute(c, en, list, 1, false, text), kNavDescribeOk) << k.code;
    EXPECT_STREQ(text, k.text) << k.code << " in depth unit " << k.depthUnit;
  }
}

TEST_F(OrvaneDescriptionTest, LongTextsStayWithinTheBuffer) {
  // The name is cut so that class, quote and name hold 252 characters.
  Feature named;
  named.Object(60).TextId(109, kLongName);
  const std::string text = Object(kNavEnglish, 60, named);
  // The 252 characters are followed by the closing quote, which makes 253. The quote is added
  // after the cut, so it is there however long the name is.
  EXPECT_EQ(text.size(), 253u);
  EXPECT_EQ(text.back(), '"');
  // It is the name that gives way: the class text and the opening quote come through whole.
  EXPECT_EQ(text.substr(0, ClassText(60).size() + 2), ClassText(60) + " \"");
  // A description with every part and long names in every language.
  for (int32_t k = 0; k < 5; ++k) {
    // Every part is present and the name and abbreviation have 250 characters each, so the full
    // text would be far longer than the buffer in each language. Whichever piece meets the end
    // must be cut there.
    Feature f;
    f.Object(11).Byte(11, 2).TextId(109, kLongName).TextId(152, kLongName);
    f.Object(71).Byte(101, 25).Bytes(72, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 2, 3, 4, 5, 6});
    f.Number(128, 12345.5f).Number(142, 99.5f);
    f.Object(56).Byte(26, 9).Object(143).Bytes(72, {1, 2, 3}).Byte(135, 31).Parts(true, true, true);
    char out[256];
    bool extra = true;
    // The 300 blanks asked for after the abbreviation are more than the buffer holds by
    // themselves, so the padding has to be limited as well as the words.
    ASSERT_FALSE(NavIsError(NavCoreDescribeFeature(context_, Language(k), f.list, out, extra, 300)));
    // 255 characters and the closing zero fill the 256 bytes exactly: the text is cut at the last
    // possible place, neither earlier nor later.
    EXPECT_EQ(std::strlen(out), 255u) << k;
  }
}

}  // namespace
