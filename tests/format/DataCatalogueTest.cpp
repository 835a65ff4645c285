/*
 * Tests how a data value is turned into what a display shows: its unit class, the converted
 * number, its digits, captions and group, and whether a pick list offers it. Conversion and
 * captions depend on settings shared by the whole process, such as the unit options, the language
 * and AngleMode, so a test sets these first and only then converts a value or asks for its
 * caption. Much of the coverage is in tables of cases, where a row names a type, often a modifier,
 * and the result expected of it.
 */
#include "format/DataCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>

#include "database/RegionFlag.h"
#include "device/ModelTable.h"
#include "gps/PackageGPS.h"
#include "storage/values/DataValueFixture.h"
#include "support/Translations.h"

namespace {

using DataCatalogueTest = DataValueTest;

TEST_F(DataCatalogueTest, CatalogueRowsAndTypesWithoutARow) {
  EXPECT_EQ(GetDataTypeUnitClass(0), 2);
  EXPECT_EQ(GetDataTypeUnitClass(33), 9);
  EXPECT_EQ(GetDataTypeUnitClass(55), 13);
  EXPECT_EQ(GetDataTypeUnitClass(161), 24);
  // A type below the table, past its end or without a row gets kNoUnitClass, so the lookup accepts
  // numbers it does not know.
  for (int32_t type : {-1, 162, 163, 1000}) EXPECT_EQ(GetDataTypeUnitClass(type), kNoUnitClass) << type;
  EXPECT_EQ(DataTypeCatalogue[72].LongName, 1372);
  EXPECT_EQ(DataTypeCatalogue[88].UnitClass, 9);
  EXPECT_EQ(DataTypeCatalogue[107].LongName, 9);
}

struct tConversion {
  const char* what;
  int32_t type;
  double value;
  // Changes the default options for one row. It is a plain function pointer, so a lambda used in
  // the table must not capture anything.
  void (*options)(tUnitOptions&);
  double expected;
  // Whether kDataConverted is set afterwards, which is not the same as the number having changed:
  // 10 knots shown in knots stay 10 and are flagged, while a tank level of 45 percent stays 45 and
  // is not.
  bool converted;
};

// Sets both selectors, because a distance may be shown in either the long or the short unit
// depending on its size.
void NauticalFeet(tUnitOptions& o) {
  o.S[kDistanceSelector] = 1;
  o.S[kShortDistanceSelector] = 0;
}
void Kilometres(tUnitOptions& o) { o.S[kDistanceSelector] = 2; }
void Metres(tUnitOptions& o) { o.S[kShortDistanceSelector] = 2; }
void Fathoms(tUnitOptions& o) { o.S[kDepthSelector] = 1; }
// The temperature selector is 1 for Celsius and 2 for Kelvin; left at its default it gives
// Fahrenheit.
void Kelvin(tUnitOptions& o) { o.S[kTemperatureSelector] = 2; }
void Celsius(tUnitOptions& o) { o.S[kTemperatureSelector] = 1; }
void Knots(tUnitOptions& o) { o.S[kSpeedSelector] = 1; }
void MetresPerSecond(tUnitOptions& o) { o.S[kWindSpeedSelector] = 3; }
// Pressure and volume are chosen through the V array, not through the S selectors used for the
// other units.
void Millibar(tUnitOptions& o) { o.V[0] = 1; }
void Litres(tUnitOptions& o) { o.V[1] = 0; }
// Automatic variation has to be off for the manual 10 degrees to count. A true angle of 0 then
// becomes 0 - 10, which wraps to 350.
void Magnetic(tUnitOptions& o) {
  o.S[kHeadingReferenceSelector] = 1;
  o.VariationAutomatic = false;
  o.Variation = 10.0f;
}
// Leaves the defaults alone, so the rows that use it also pin down what the defaults are: statute
// miles, feet, miles per hour and Fahrenheit.
void Keep(tUnitOptions&) {}

TEST_F(DataCatalogueTest, ConversionsToDisplayUnits) {
  // The size without its sign picks the unit of type 11: 0.05 and -0.05 nm take the short one,
  // while 0.1 nm already takes the long one. Its feet use the rounded 6076, giving 303.8, whereas
  // type 4 uses 6076.115486. Depths start in feet, so 12 become 2 fathoms, and temperatures start
  // in Celsius, so 100 become 212 Fahrenheit.
  const tConversion cases[] = {
      {"0.05 nm in feet, by the rounded factor", 11, 0.05, NauticalFeet, 0.05 * 6076, true},
      {"-0.05 nm in metres", 11, -0.05, Metres, -0.05 * 1852, true},
      {"0.1 nm takes the distance factor", 11, 0.1, Keep, 0.1 * 1.150779448, true},
      {"kilometres", 20, 10.0, Kilometres, 18.52, true},
      {"short distance in feet", 4, 1.0, Keep, 6076.115486, true},
      {"depth in fathoms", 33, 12.0, Fathoms, 2.0, true},
      {"speed in mph", 30, 10.0, Keep, 11.50779448, true},
      {"speed in knots", 30, 10.0, Knots, 10.0, true},
      {"wind in m/s", 79, 10.0, MetresPerSecond, 5.144444444, true},
      {"temperature in Fahrenheit", 31, 100.0, Keep, 212.0, true},
      {"temperature in Celsius", 31, 20.0, Celsius, 20.0, true},
      {"temperature in Kelvin", 31, 0.0, Kelvin, 273.15, true},
      {"hundredths", 28, 250.0, Keep, 2.5, true},
      {"pressure in millibar", 32, 30.0, Millibar, 30.0 * 33.86398193, true},
      {"volume in litres", 44, 2.0, Litres, 2.0 * 3.785411784, true},
      {"economy in miles per gallon", 60, 1.0, Keep, 1.150779448, true},
      {"economy in nm per litre", 60, 1.0,
       [](tUnitOptions& o) {
         o.S[kDistanceSelector] = 1;
         o.V[1] = 0;
       },
       1.0 / 3.785411784, true},
      {"count of type 55 times six", 55, 7.0, Keep, 42.0, true},
      {"other counts stay", 36, 7.0, Keep, 7.0, true},
      {"humidity, kept as a fraction, in percent", 82, 0.45, Keep, 45.0, true},
      {"tank levels are percent already", 43, 45.0, Keep, 45.0, false},
      {"angle of 2 pi wraps to 0", 5, 2 * M_PI, Keep, 0.0, true},
      {"angle in degrees", 5, M_PI / 2, Keep, 90.0, true},
      {"angle to magnetic, manual variation", 5, 0.0, Magnetic, 350.0, true},
      {"radians shown in degrees", 56, 1.0, Keep, 57.29577951, true},
      {"text items stay unconverted", 10, 3.0, Keep, 3.0, false},
      {"no type", 163, 3.0, Keep, 3.0, false},
  };
  for (const tConversion& c : cases) {
    // Starts each row from the defaults again, so a selector changed by one row does not carry
    // over into the next.
    tUnitOptions options = GetDefaultUnitOptions(false);
    c.options(options);
    SetUnitOptions(options);
    tDataValue value = Value(c.type, c.value);
    ConvertToDisplayUnits(value);
    // The tolerance grows with the expected value but never falls below 1e-6, so rows that expect
    // 0 can still pass.
    EXPECT_NEAR(value.Value, c.expected, 1e-6 * std::fmax(1.0, std::fabs(c.expected))) << c.what;
    EXPECT_EQ((value.Ident.Flags & kDataConverted) != 0, c.converted) << c.what;
    // A second conversion changes nothing.
    const double once = value.Value;
    // Converted twice, 100 degrees Celsius would go from 212 to 413.6.
    ConvertToDisplayUnits(value);
    EXPECT_EQ(value.Value, once) << c.what;
  }
}

TEST_F(DataCatalogueTest, ShortDistancesStayInTheDistanceUnitInAngleMode2) {
  // In this mode the small distance keeps the long unit: 0.05 nm gives about 0.0575 miles, where
  // the default options would otherwise choose the short unit.
  AngleMode = 2;
  tDataValue value = Value(11, 0.05);
  ConvertToDisplayUnits(value);
  EXPECT_NEAR(value.Value, 0.05 * 1.150779448, 1e-9);
}

// Decimals fall as the value grows, but each class has its own limits: type 11 goes from two to
// one between 9.4 and 9.6, while type 30 still has two at 9.99. Type 118 keeps two even at 500,
// and type 163, which has no row, gets 3 digits and 1 decimal.
TEST_F(DataCatalogueTest, PrecisionByClassAndMagnitude) {
  struct {
    int32_t type;
    double value;
    int32_t digits, decimals;
  } cases[] = {
      {11, 9.4, 6, 2},    {11, 9.6, 6, 1},   {11, 99.4, 6, 1}, {11, 150.0, 6, 0}, {9, 0.2, 3, 1},
      {118, 500.0, 6, 2}, {125, 1.0, 6, 1},  {30, 9.99, 4, 2}, {30, 50.0, 4, 1},  {30, 150.0, 4, 0},
      {33, 99.0, 4, 1},   {33, 120.0, 4, 0}, {31, 20.0, 3, 1}, {163, 1.0, 3, 1},  {26, 2.0, 6, 2},
  };
  for (const auto& c : cases) {
    int32_t digits = 0, decimals = 0;
    FormatPrecision(Value(c.type, c.value), digits, decimals);
    EXPECT_EQ(digits, c.digits) << c.type << " " << c.value;
    EXPECT_EQ(decimals, c.decimals) << c.type << " " << c.value;
  }
}

TEST_F(DataCatalogueTest, CaptionsFromNameModifierAndInstance) {
  EXPECT_EQ(Text(Value(33, 0).GetCaption(0, false, false)), Phrase(648));
  // The full caption is the long one with the short one after it in brackets.
  EXPECT_EQ(Text(Value(11, 0).GetFullCaption(0)), Phrase(653) + " (" + Phrase(1350) + ")");
  EXPECT_EQ(Text(Value(33, 0).GetFullCaption(0)), Phrase(648));  // the short caption occurs in the long one

  // Type 31, modifier 20: no name, the modifier text and the instance number.
  const tDataValue instance = Value(31, 0, true, 20);
  // Temperatures with modifiers 14 to 31 are numbered rather than named. The number is the
  // modifier less 14, so 20 gives 6.
  EXPECT_EQ(Text(instance.GetCaption(0, false, false)), Phrase(757) + " 6");
  EXPECT_EQ(Text(instance.GetCaption(0, true, true)), Phrase(178));
  EXPECT_EQ(Text(Value(31, 0, true, 2).GetCaption(0, false, false)), Phrase(181) + " " + Phrase(1381));
  // Speeds from modifier 9 on are numbered in the same way, less 8, so 10 gives 2.
  EXPECT_EQ(Text(Value(30, 0, true, 10).GetCaption(0, true, false)), Phrase(1380) + " 2");
  EXPECT_EQ(Text(Value(34, 0).GetCaption(0, true, false)), Phrase(204) + ": 50kHz");
  // The long captions of the speeds read as words: the kind, a blank, the name.
  EXPECT_EQ(Text(Value(30, 0, true, 0).GetCaption(0, false, false)), "Ground Speed");
  EXPECT_EQ(Text(Value(30, 0, true, 1).GetCaption(0, false, false)), "Water Speed");

  // With one unit of each kind on the network no instance suffix is added.
  EXPECT_EQ(Text(Value(36, 0, true, 0, 1).GetCaption(0, false, false)), Phrase(1733));

  // An own caption only when flagged and not empty.
  tDataValue own = Value(33, 0);
  own.SetCaption(tString("Keel"));
  EXPECT_EQ(Text(own.GetCaption(0, false, false)), "Keel");
  own.SetCaption(tString());
  EXPECT_EQ(Text(own.GetCaption(0, false, false)), Phrase(648));
  // Type 170 lies outside the catalogue and gets a fixed phrase instead of failing.
  EXPECT_EQ(Text(Value(170, 0).GetCaption(0, false, false)), Phrase(177));
}

// A speed or temperature named by its modifier reads as the language words
// it, not as the modifier put before the name; the English captions stay
// those the composition gave, and so do the pairs without a phrase.
TEST_F(DataCatalogueTest, ModifierAndNameReadAsTheLanguageWordsThem) {
  struct tCaptionCase {
    int32_t type;
    uint8_t modifier;
    const char* english;
    const char* german;
    const char* french;
  };
  const tCaptionCase cases[] = {
      {30, 0, "Ground Speed", "Fahrt über Grund", "Vitesse fond"},
      {30, 1, "Water Speed", "Fahrt durchs Wasser", "Vitesse surface"},
      {31, 0, "Sea Temperature", "Wassertemperatur", "Température mer"},
      {31, 11, "Sea Temperature", "Wassertemperatur", "Température mer"},
      {31, 3, "Engine room Temperature", "Motorraumtemperatur", "Température cale moteur"},
      {31, 33, "Fuel Temperature", "Kraftstofftemperatur", "Température carburant"},
      {31, 37, "Fluid Temperature", "Flüssigkeitstemperatur", "Température fluide"},
  };
  // Selector 0 asks for the English caption and 1 for the one in the current language.
  auto longCaption = [](const tCaptionCase& c, int32_t selector) {
    return Text(Value(c.type, 0, true, c.modifier).GetCaption(selector, false, false));
  };
  for (const tCaptionCase& c : cases)
    EXPECT_EQ(longCaption(c, 0), c.english) << c.type << "/" << int(c.modifier);
  // Every speed and temperature whose English reads right keeps it.
  for (int32_t m = 0; m <= 37; ++m) {
    if (m >= 14 && m <= 31) continue;  // no name: the instance's own caption
    // The expected text joins the modifier text and the name without adding a blank, so the blank
    // has to be part of one of them.
    const tDataValue temperature = Value(31, 0, true, uint8_t(m));
    EXPECT_EQ(Text(temperature.GetCaption(0, false, false)),
              Text(temperature.Ident.GetModifierText(0, false)) + Phrase(1381))
        << m;
  }
  // Pairs a language number with the column that holds its texts. The language is set before any
  // caption is asked for, since selector 1 reads whichever language is current.
  for (const auto& [language, selector] : {std::pair{4, &tCaptionCase::german}, {2, &tCaptionCase::french}}) {
    SetLanguage(language);
    for (const tCaptionCase& c : cases) {
      EXPECT_EQ(longCaption(c, 1), c.*selector) << language << ": " << c.type << "/" << int(c.modifier);
      // English beside the language is still the English caption.
      EXPECT_EQ(longCaption(c, 0), c.english);
    }
    // A numbered temperature has no phrase of its own and is composed as before.
    EXPECT_EQ(Text(Value(31, 0, true, 20).GetCaption(1, false, false)),
              Text(tString(GetPhrase(757, 1))) + " 6");
  }
}

// Every caption a data box can show reads as the language's words: the short
// captions are no name glued to its modifier ("TempSea", "SpeedMinimum"),
// pressures, tanks and humidities are named by their kind or place rather
// than by an engine state ("Neutral Pressure"), and speeds past the named
// ones are numbered ("Speed 1", not "UnknownSpeed1").
TEST_F(DataCatalogueTest, EveryModifierGivesCaptionsInTheLanguagesWords) {
  struct tCaptionCase {
    int32_t type;
    uint8_t modifier;
    // Passed on as the second argument of GetCaption, which chooses between the short and the long
    // caption.
    bool shortForm;
    const char* english;
    const char* german;
    const char* french;
    const char* greek;
  };
  // The rows include both ends of the numbering: speed modifier 6 is still plain "Speed", 9 is
  // "Speed 1" and 11 is "Speed 3", while temperature 16 is "Temp 2". Pressure 9 and tank 7 have no
  // name of their own and fall back to the plain word for their kind.
  const tCaptionCase cases[] = {
      {30, 0, true, "Speed", "Fahrt", "Vitesse", "Ταχύτητα"},
      {30, 1, true, "STW", "FdW", "Vit. surf.", "Ταχ. νερού"},
      {30, 5, true, "Max speed", "Max. Fahrt", "Vit. max.", "Μέγ. ταχ."},
      {30, 6, false, "Speed", "Fahrt", "Vitesse", "Ταχύτητα"},
      {30, 9, false, "Speed 1", "Fahrt 1", "Vitesse 1", "Ταχύτητα 1"},
      {30, 11, true, "Speed 3", "Fahrt 3", "Vitesse 3", "Ταχύτητα 3"},
      {31, 0, true, "Sea temp", "Wassertemp.", "Temp. mer", "Θερμ. θάλ."},
      {31, 1, true, "Air temp", "Außentemp.", "Temp. ext.", "Θερμ. έξω"},
      {31, 16, true, "Temp 2", "Temp 2", "Temp. 2", "Θερμ. 2"},
      {31, 34, true, "Fresh water", "Frischwasser", "Eau douce", "Πόσιμο νερό"},
      {32, 1, false, "Oil Pressure", "Öldruck", "Pression huile", "Πίεση λαδιού"},
      {32, 1, true, "Oil press", "Öldruck", "Press. huile", "Π. λαδιού"},
      {32, 6, false, "Barometric Pressure", "Luftdruck", "Pression atmosphérique", "Βαρομετρική πίεση"},
      {32, 9, false, "Pressure", "Druck", "Pression", "Πίεση"},
      {32, 9, true, "Press", "Druck", "Press.", "Πίεση"},
      {43, 0, false, "Fuel tank level", "Kraftstofftank", "Niveau carburant", "Στάθμη καυσίμου"},
      {43, 7, false, "Tank level", "Tankstand", "Niveau réservoir", "Στάθμη δεξαμενής"},
      {44, 4, false, "Oil used", "Ölverbrauch", "Conso huile", "Κατανάλωση λαδιού"},
      {82, 0, false, "Inside Humidity", "Innenluftfeuchte", "Humidité intérieure", "Εσωτερική υγρασία"},
      {82, 1, true, "RH outside", "rF außen", "HR ext.", "Υγρ. εξωτ."},
  };
  const std::pair<int32_t, const char * tCaptionCase::*> languages[] = {{0, &tCaptionCase::english},
                                                                        {4, &tCaptionCase::german},
                                                                        {2, &tCaptionCase::french},
                                                                        {21, &tCaptionCase::greek}};
  for (const auto& [language, text] : languages) {
    SetLanguage(language);
    // English is read through selector 0 and the other languages through selector 1, after
    // SetLanguage has made them current.
    const int32_t selector = language == 0 ? 0 : 1;
    for (const tCaptionCase& c : cases)
      EXPECT_EQ(ShownText(Value(c.type, 0, true, c.modifier).GetCaption(selector, c.shortForm, false)),
                c.*text)
          << language << ": " << c.type << "/" << int(c.modifier) << (c.shortForm ? " short" : " long");
  }
}

// The full caption names the short caption only when the long one does not
// already hold it, also in a language whose texts carry glyph-set marks.
TEST_F(DataCatalogueTest, TheFullCaptionAddsTheShortCaptionOnlyWhenTheLongOneLacksIt) {
  // The short form of "Ground Speed" is "Speed", which the long caption already holds, so nothing
  // is added. "STW" does not occur in "Water Speed" and follows in brackets. The Greek rows repeat
  // the same two cases.
  const struct {
    int32_t language;
    uint8_t modifier;
    const char* full;
  } cases[] = {
      {0, 0, "Ground Speed"},
      {0, 1, "Water Speed (STW)"},
      {21, 0, "Ταχύτητα εδάφους"},
      {21, 1, "Ταχύτητα στο νερό (Ταχ. νερού)"},
  };
  for (const auto& c : cases) {
    SetLanguage(c.language);
    EXPECT_EQ(ShownText(Value(30, 0, true, c.modifier).GetFullCaption(c.language == 0 ? 0 : 1)), c.full)
        << c.language << "/" << int(c.modifier);
  }
}

// The kind can depend on the modifier as well as the type: type 32 gives 0 with modifier 3 but 2
// with modifier 7, and type 43 gives 1 with modifier 4 but 2 with a modifier out of range.
TEST_F(DataCatalogueTest, InstanceKinds) {
  EXPECT_EQ(GetInstanceKind(Ident(36)), 0);
  EXPECT_EQ(GetInstanceKind(Ident(32, 3)), 0);
  EXPECT_EQ(GetInstanceKind(Ident(32, 7)), 2);
  EXPECT_EQ(GetInstanceKind(Ident(62)), 1);
  EXPECT_EQ(GetInstanceKind(Ident(43, 4)), 1);
  EXPECT_EQ(GetInstanceKind(Ident(43, 200)), 2);  // modifier 200 counts as 6
  EXPECT_EQ(GetInstanceKind(Ident(44, 1)), 2);
}

TEST_F(DataCatalogueTest, Groups) {
  auto group = [](int32_t deviceClass, int32_t type, uint8_t modifier = 0) {
    tDataIdent data;
    data.DataType = type;
    data.Modifier = modifier;
    return GetDataGroup(tDeviceDataIdent(tDeviceIdent(deviceClass), data));
  };
  // Speeds are grouped by modifier first. Modifier 7 has no group of its own and takes the one in
  // the catalogue row.
  EXPECT_EQ(group(0, 30, 0), 0);
  EXPECT_EQ(group(0, 30, 1), 5);
  EXPECT_EQ(group(0, 30, 3), 1);
  EXPECT_EQ(group(0, 30, 5), 3);
  EXPECT_EQ(group(0, 30, 7), DataTypeCatalogue[30].Group);
  // The device class can outweigh the type: type 54 is in group 7 from a device of class 3 and in
  // group 0 from class 0.
  EXPECT_EQ(group(3, 54), 7);
  EXPECT_EQ(group(0, 54), 0);
  EXPECT_EQ(group(0, 31), 6);
  EXPECT_EQ(group(0, 32), 7);
  EXPECT_EQ(group(0, 35), 5);
  EXPECT_EQ(group(0, 163), kNoDataGroup);
  EXPECT_EQ(group(0, 60), 9);

  // The GPS package takes only a source of device type 0.
  tDeviceIdent gps = NetworkDevice(77);
  gps.DeviceType = 0;
  {
    tPackageGPS proxy;
    proxy.SetSourceSettings(gps);
  }
  // Type 31 belongs to group 6 for the plain device above. The device chosen as GPS source puts it
  // in group 0, and another network device in group 8, so the source is looked at before the type.
  EXPECT_EQ(GetDataGroup(tDeviceDataIdent(gps, Ident(31))), 0);
  EXPECT_EQ(GetDataGroup(tDeviceDataIdent(NetworkDevice(78), Ident(31))), 8);
}

TEST_F(DataCatalogueTest, PickListRule) {
  const tPickListOptions plain;
  tPickListOptions hiding;
  hiding.HideBelow26 = true;
  // The flag on the value itself wins over its type, which the next line shows to be selectable
  // without it.
  EXPECT_FALSE(IsDataTypeSelectable(Ident(31, 0, 0, kDataNotOffered), plain));
  EXPECT_TRUE(IsDataTypeSelectable(Ident(31), plain));
  EXPECT_FALSE(IsDataTypeSelectable(Ident(11), hiding));
  // These types are refused even with plain options. Types 163 and 500 are among them to cover
  // numbers that name no data.
  for (int32_t never : {0, 1, 3, 4, 15, 18, 20, 25, 28, 34, 163, 500})
    EXPECT_FALSE(IsDataTypeSelectable(Ident(never), plain)) << never;
  EXPECT_TRUE(IsDataTypeSelectable(Ident(40), plain));
  // The expectations below are taken from the product the test runs as, so they hold on models
  // with and without a chart or a sonar.
  const bool chart = ProductHasChart() != 0;
  EXPECT_EQ(IsDataTypeSelectable(Ident(11), plain), chart);
  tPickListOptions mode3;
  mode3.ListMode = 3;
  EXPECT_FALSE(IsDataTypeSelectable(Ident(2), mode3));
  tPickListOptions dated;
  dated.DateFlag = true;
  // Type 23 needs both the date flag and a product with a chart; without the flag it is refused on
  // any product.
  EXPECT_FALSE(IsDataTypeSelectable(Ident(23), plain));
  EXPECT_EQ(IsDataTypeSelectable(Ident(23), dated), chart);
  EXPECT_EQ(IsDataTypeSelectable(Ident(33), plain), ProductHasSonar() != 0);
  // Modifier 17 is the third numbered temperature, 17 - 14 = 3, so it is offered only if the
  // product has at least three temperature inputs.
  EXPECT_EQ(IsDataTypeSelectable(Ident(31, 17), plain), GetProductTemperatureInputs() >= 3);
}

}  // namespace

namespace {

TEST_F(DataCatalogueTest, MissingUnitRecordGivesTheRegionDefaults) {
  RegionFlag = 1;
  tUnitOptions loaded;
  // Fills a separate set of options from the region flag. The flag has to be set first, as it is
  // read during the load: 1 gives kilometres, selector 2, and 0 gives statute miles, selector 0.
  LoadUnitOptions(loaded);
  EXPECT_EQ(loaded.S[kDistanceSelector], 2);
  RegionFlag = 0;
  // Unlike the load above, this replaces the options in use, which GetUnitOptions then returns.
  RefreshUnitOptions();
  EXPECT_EQ(GetUnitOptions().S[kDistanceSelector], 0);
  EXPECT_EQ(GetUnitOptions().S[kHeadingReferenceSelector], 1);
}

}  // namespace

namespace {

TEST_F(DataCatalogueTest, MagneticHeadingsTakeTheVariationOfTheirSource) {
  tUnitOptions units = GetDefaultUnitOptions(false);
  units.S[kHeadingReferenceSelector] = 1;
  units.VariationAutomatic = true;
  // The manual value is set from the start, so the first half also shows that it is ignored while
  // the variation is automatic.
  units.Variation = -20.0f;
  SetUnitOptions(units);
  // The navigation state keeps the variation in radians: 0.5 - 0.1 = 0.4 radians, or about 22.9
  // degrees.
  WithNavigation([](tGPSKV& nav) { nav.AutomaticVariation.BaseAngle = 0.1; });
  tDataValue heading = Value(54, 0.5);
  ConvertToDisplayUnits(heading);
  EXPECT_NEAR(heading.Value, 0.4 * 57.2957795131, 1e-9);  // the navigation state's variation

  GetVekt2kHost().SetStartedForTest(true);  // with a network node, the node converts
  units.VariationAutomatic = false;         // the manual variation
  SetUnitOptions(units);
  // A new value is needed because the first is already marked as converted and would stay as it
  // is. With a variation of -20 a heading of 0 becomes 0 - (-20) = 20 degrees.
  heading = Value(54, 0.0);
  ConvertToDisplayUnits(heading);
  EXPECT_NEAR(heading.Value, 20.0, 1e-6);
}

}  // namespace
