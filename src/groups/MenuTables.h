/*
 * Turns a bare item id into what a menu line needs: two phrases, a kind number, an event number
 * and up to four member operations of tWndMenuItem. Three constant arrays each cover one unbroken
 * run of ids, so a record's place is its id minus the first id of its run, and FindMenuDefinition
 * is the way in for a caller that has only the id. The cells are pointers to members: running one
 * takes a tWndMenuItem object and a test for null first. Nothing here is written at run time, so
 * reading the tables needs no lock and no set-up call.
 */
#pragma once
// The menu tables: one record per menu line that a menu can show, found by
// the line's item id. Texts are phrase ids; the cells name the line's member
// operations. Records that hold nothing have phrase 0, kind 0 and no cells.
//
// Constant data; no state.

#include <cstdint>

#include "groups/WndMenuItem.h"

// An aggregate filled by position: the table rows give the eight values in exactly the order of
// the fields below, without naming them. Moving a field, or putting a new one in the middle,
// shifts the meaning of the rows. The first four are all int32_t, so exchanging two of those still
// compiles and silently swaps, say, captions and help texts. A field added at the end is milder,
// since rows that do not mention it take its default. The defaults also make {} a complete empty
// record, as at id 4.
struct tMenuDefinition {
  // The plain sign of an empty record: each filled row has a caption other than 0, while {} leaves
  // 0. Kind cannot serve for that test, because filled rows such as id 1 have kind 0 too, and a
  // null Action cannot either, because id 35 has a caption but no cells. Captions are not unique:
  // 61 stands at 10332, 2021, 2024 and 2027, each time with different operations, so a line cannot
  // be traced back from its caption, only from its id.
  int32_t Caption = 0;
  // Chosen separately from the caption, so neither phrase can be worked out from the other. Ids
  // 10311 and 10312 share caption 1657 but have help 1658 and 1656. The other way round, help 1601
  // serves both 53 and 57, and 928 serves 2045, 2047, 2054, 2055 and 2056, so rewording one of
  // these phrases changes several lines at once. Id 35 uses 1380 for both.
  int32_t Help = 0;
  // Goes hand in hand with the cells, and a new row should keep the pairing that holds in all
  // three tables. Kind 2 has a ValueGetter and no Fill; kinds 5, 7 and 8 have a Fill and no
  // ValueGetter; kinds 0, 1 and 3 have neither; kind 6, found at id 35 alone, has no cell at all.
  // For example, id 43 is kind 2 and pairs ToggleSimulator with IsSimulatorOn, while id 45 is kind
  // 5 and pairs ApplyUnitsPreset with FillUnitsPresetList. Changing the number therefore means
  // changing the cells with it.
  int32_t Kind = 0;
  // The page event the item posts (PostEventItem), 0 for none; the unit's
  // own record keeps a reserved word here.
  int32_t Event = 0;
  // Among the filled rows only id 35 leaves this null; ids 2000 and 2007 name DoNothing instead,
  // so there the cell can still be called. PostEventItem is shared by many rows, and it is Event
  // that tells them apart: 2053 carries 72 and 2054 carries 73 with the same operation. A row with
  // PostEventItem therefore needs an Event other than 0, and the rows with a different action all
  // leave Event at 0.
  tWndMenuItem::tAction Action = nullptr;
  // The second half of a two-step operation, set in just three rows: ids 2, 10320 and 2003, all of
  // kind 0. Each stands beside an Action that puts the question, as ConfirmFactoryReset does for
  // OnFactoryResetConfirmed. Work that must wait for the user's answer belongs in this cell,
  // because Action is the step that comes before it. It is null in the other rows, so code passing
  // on a dialog's answer has to test it first.
  tWndMenuItem::tDialogResult DialogResult = nullptr;
  // (The unit's records carry a third cell here that nothing reads.)
  tWndMenuItem::tValueGetter ValueGetter = nullptr;
  // Set in the rows of kinds 5, 7 and 8 and in no others. One operation may serve several rows:
  // 2030 and 2061 both use FillUnitChoice2030 although their Actions differ, and 2022 and 2038
  // share both cells and differ only in their phrases, so a change to such an operation reaches
  // each of its lines. The reverse also occurs: 10309, 10339 and 10342 show the same phrases, 967
  // and 723, but each has its own Action and Fill, so a change made for one does not reach the
  // other two.
  tWndMenuItem::tFill Fill = nullptr;
};

// Subtracted from an id to give its place in kFirstMenuTable; with 0 the two are equal, so id 45
// is record 45. Id 0 lies inside the range yet its record is empty, which shows that being in
// range does not mean there is a line to show: the caption has to be looked at as well.
inline constexpr int32_t kFirstTableFirstId = 0;
// Has to equal the bound of kFirstMenuTable, which is written there again as a plain 58; nothing
// ties the two together. If this number were the larger one, an index could run past the end of
// the array; if it were the smaller, the last rows would fall outside the range. The empty rows,
// 30 of the 58, hold the later rows at their ids. Deleting the {} of id 4 would move the language
// row from 5 to 4, and the compiler would accept it, quietly filling the last place with an empty
// record.
inline constexpr int32_t kFirstTableCount = 58;
// Id 10320 gives 10320 - 10300 = 20, the record with ConfirmSonarSetupReset. The second table's
// ids lie above those of the third, so the tables are not in ascending order of id. A search that
// gave up as soon as an id was below a table's first id would stop here for 2000..2065 and miss
// the third table; each range needs its own test of both ends.
inline constexpr int32_t kSecondTableFirstId = 10300;
// The last id is 10300 + 44 - 1 = 10343. Id 10344 would give place 44, which equals the count and
// is already outside, so the upper test has to be "less than", not "at most". The single empty
// record, 10337 at place 37, keeps 10338..10343 where they belong. The array repeats the 44 as its
// own bound, and both have to change together.
inline constexpr int32_t kSecondTableCount = 44;
// Id 2061 gives place 61. Ids 58..1999 and 2066..10299 belong to no table. In signed arithmetic an
// id just below the range gives a negative place, 1999 - 2000 = -1, which is less than the count,
// so the lower end has to be tested as well as the upper one.
inline constexpr int32_t kThirdTableFirstId = 2000;
// This table has no empty record to reuse, so a new line goes at the end as id 2066, with this
// count and the array's own bound both raised to 67. Inserting it further up would renumber the
// rows after it: a row put in front of 2053 would leave id 2054 with event 72 instead of 73, and
// the id comments beside the rows would no longer match. The rows that post page events are all in
// this table.
inline constexpr int32_t kThirdTableCount = 66;

// Ids 0..57: the general and settings items.
inline constexpr tMenuDefinition kFirstMenuTable[58] = {
    {},                                                                                // 0
    {889, 54, 0, 0, &tWndMenuItem::ShowSystemInformation, nullptr, nullptr, nullptr},  // 1
    {1054, 6, 0, 0, &tWndMenuItem::ConfirmFactoryReset, &tWndMenuItem::OnFactoryResetConfirmed, nullptr,
     nullptr},                                                                               // 2
    {1092, 914, 3, 0, &tWndMenuItem::OpenSystemMenu, nullptr, nullptr, nullptr},             // 3
    {},                                                                                      // 4
    {979, 1538, 0, 0, &tWndMenuItem::OpenLanguageWindow, nullptr, nullptr, nullptr},         // 5
    {1587, 423, 0, 0, &tWndMenuItem::OpenBrowseFilesWindow, nullptr, nullptr, nullptr},      // 6
    {635, 936, 0, 0, &tWndMenuItem::OpenChartDataOptionsWindow, nullptr, nullptr, nullptr},  // 7
    {},                                                                                      // 8
    {},                                                                                      // 9
    {},                                                                                      // 10
    {},                                                                                      // 11
    {},                                                                                      // 12
    {},                                                                                      // 13
    {},                                                                                      // 14
    {1662, 1661, 0, 0, &tWndMenuItem::OpenAudioWindow, nullptr, nullptr, nullptr},           // 15
    {},                                                                                      // 16
    {},                                                                                      // 17
    {},                                                                                      // 18
    {},                                                                                      // 19
    {},                                                                                      // 20
    {},                                                                                      // 21
    {},                                                                                      // 22
    {},                                                                                      // 23
    {},                                                                                      // 24
    {},                                                                                      // 25
    {},                                                                                      // 26
    {},                                                                                      // 27
    {},                                                                                      // 28
    {},                                                                                      // 29
    {},                                                                                      // 30
    {},                                                                                      // 31
    {},                                                                                      // 32
    {},                                                                                      // 33
    {},                                                                                      // 34
    {1380, 1380, 6, 0, nullptr, nullptr, nullptr, nullptr},                                  // 35
    {1006, 1075, 3, 0, &tWndMenuItem::OpenOverlayMenu, nullptr, nullptr, nullptr},           // 36
    {731, 62, 2, 0, &tWndMenuItem::ToggleDataOverlays, nullptr, &tWndMenuItem::IsDataOverlaysShown,
     nullptr},                                                                      // 37
    {729, 1120, 0, 0, &tWndMenuItem::ReturnToMainMenu, nullptr, nullptr, nullptr},  // 38
    {612, 1267, 3, 0, &tWndMenuItem::OpenAlarmsMenu, nullptr, nullptr, nullptr},    // 39
    {772, 53, 3, 0, &tWndMenuItem::OpenUnitsMenu, nullptr, nullptr, nullptr},       // 40
    {733, 734, 3, 0, &tWndMenuItem::OpenSimulatorMenu, nullptr, nullptr, nullptr},  // 41
    {896, 766, 2, 0, &tWndMenuItem::ToggleAdvancedMode, nullptr, &tWndMenuItem::IsAdvancedModeOn,
     nullptr},                                                                                          // 42
    {732, 1108, 2, 0, &tWndMenuItem::ToggleSimulator, nullptr, &tWndMenuItem::IsSimulatorOn, nullptr},  // 43
    {60, 1541, 1, 0, &tWndMenuItem::OpenSimulatorOptionsWindow, nullptr, nullptr, nullptr},             // 44
    {680, 1542, 5, 0, &tWndMenuItem::ApplyUnitsPreset, nullptr, nullptr,
     &tWndMenuItem::FillUnitsPresetList},  // 45
    {651, 924, 5, 0, &tWndMenuItem::ApplyUnitChoice46, nullptr, nullptr,
     &tWndMenuItem::FillUnitChoice46},  // 46
    {652, 922, 5, 0, &tWndMenuItem::ApplyUnitChoice47, nullptr, nullptr,
     &tWndMenuItem::FillUnitChoice47},  // 47
    {742, 925, 5, 0, &tWndMenuItem::ApplyUnitChoice48, nullptr, nullptr,
     &tWndMenuItem::FillUnitChoice48},  // 48
    {647, 921, 5, 0, &tWndMenuItem::ApplyUnitChoice49, nullptr, nullptr,
     &tWndMenuItem::FillUnitChoice49},  // 49
    {613, 920, 5, 0, &tWndMenuItem::ApplyUnitChoice50, nullptr, nullptr,
     &tWndMenuItem::FillUnitChoice50},  // 50
    {757, 919, 5, 0, &tWndMenuItem::ApplyUnitChoice51, nullptr, nullptr,
     &tWndMenuItem::FillUnitChoice51},                                                           // 51
    {49, 1268, 1, 0, &tWndMenuItem::OpenNmea0183OutputWindow, nullptr, nullptr, nullptr},        // 52
    {2004, 1601, 3, 0, &tWndMenuItem::OpenNetworkMenu, nullptr, nullptr, nullptr},               // 53
    {},                                                                                          // 54
    {},                                                                                          // 55
    {584, 585, 0, 0, &tWndMenuItem::OpenDataSourcesWindow, nullptr, nullptr, nullptr},           // 56
    {1718, 1601, 0, 0, &tWndMenuItem::OpenNmea2000ManagementWindow, nullptr, nullptr, nullptr},  // 57
};

// Ids 10300..10343: the sonar items.
inline constexpr tMenuDefinition kSecondMenuTable[44] = {
    {391, 768, 2, 0, &tWndMenuItem::ToggleAutoSensitivity, nullptr, &tWndMenuItem::IsAutoSensitivityOn,
     nullptr},  // 10300
    {393, 634, 5, 0, &tWndMenuItem::ApplySonarRange, nullptr, nullptr,
     &tWndMenuItem::FillSonarRangeList},  // 10301
    {753, 754, 2, 0, &tWndMenuItem::ToggleSonarRecord7FirstFlag, nullptr,
     &tWndMenuItem::IsSonarRecord7FirstFlagClear, nullptr},                            // 10302
    {1543, 1544, 0, 0, &tWndMenuItem::OpenSonarLogWindow, nullptr, nullptr, nullptr},  // 10303
    {1394, 1083, 3, 0, &tWndMenuItem::OpenSonarSetupMenu, nullptr, nullptr, nullptr},  // 10304
    {1621, 1629, 3, 0, &tWndMenuItem::OpenSonarMenu9, nullptr, nullptr, nullptr},      // 10305
    {1622, 1630, 3, 0, &tWndMenuItem::OpenSonarMenu8, nullptr, nullptr, nullptr},      // 10306
    {1008, 724, 5, 0, &tWndMenuItem::ApplyRecord7Factor, nullptr, nullptr,
     &tWndMenuItem::FillRecord7FactorList},                                             // 10307
    {611, 893, 0, 0, &tWndMenuItem::OpenSonarAdjustWindow, nullptr, nullptr, nullptr},  // 10308
    {967, 723, 5, 0, &tWndMenuItem::ApplyFrequency, nullptr, nullptr,
     &tWndMenuItem::FillFrequencyList},                                                         // 10309
    {739, 679, 3, 0, &tWndMenuItem::OpenSonarOptionsMenu, nullptr, nullptr, nullptr},           // 10310
    {1657, 1658, 3, 0, &tWndMenuItem::OpenSonarViewMenu, nullptr, nullptr, nullptr},            // 10311
    {1657, 1656, 3, 0, &tWndMenuItem::OpenSonarImagingOptionsMenu, nullptr, nullptr, nullptr},  // 10312
    {1623, 1626, 5, 0, &tWndMenuItem::ApplyLevelAImaging, nullptr, nullptr,
     &tWndMenuItem::FillLevelListAImaging},                                                           // 10313
    {1546, 1316, 5, 0, &tWndMenuItem::ApplyLevelA, nullptr, nullptr, &tWndMenuItem::FillLevelListA},  // 10314
    {755, 923, 5, 0, &tWndMenuItem::ApplyLevelB, nullptr, nullptr, &tWndMenuItem::FillLevelListB},    // 10315
    {1631, 1632, 2, 0, &tWndMenuItem::ToggleSonarRecord7Flag, nullptr, &tWndMenuItem::IsSonarRecord7FlagSet,
     nullptr},  // 10316
    {1548, 58, 2, 0, &tWndMenuItem::ToggleSonarRecord5Flag, nullptr, &tWndMenuItem::IsSonarRecord5FlagClear,
     nullptr},  // 10317
    {1625, 1627, 5, 0, &tWndMenuItem::SelectSonarSetupB, nullptr, nullptr,
     &tWndMenuItem::FillSonarSetupListB},  // 10318
    {666, 926, 5, 0, &tWndMenuItem::SelectSonarSetup, nullptr, nullptr,
     &tWndMenuItem::FillSonarSetupList},  // 10319
    {1048, 1050, 0, 0, &tWndMenuItem::ConfirmSonarSetupReset, &tWndMenuItem::OnSonarSetupResetConfirmed,
     nullptr, nullptr},                                                                        // 10320
    {669, 1073, 0, 0, &tWndMenuItem::OpenSonarInstallationWindow, nullptr, nullptr, nullptr},  // 10321
    {745, 771, 2, 0, &tWndMenuItem::ToggleSplitView, nullptr, &tWndMenuItem::IsSplitViewOn,
     nullptr},  // 10322
    {744, 769, 2, 0, &tWndMenuItem::ToggleMode3Layout5, nullptr, &tWndMenuItem::IsMode3Layout5On,
     nullptr},  // 10323
    {1549, 1550, 5, 0, &tWndMenuItem::ApplySonarPaletteChoice, nullptr, nullptr,
     &tWndMenuItem::FillSonarPaletteList},  // 10324
    {759, 770, 2, 0, &tWndMenuItem::ToggleSonarPageOption13, nullptr, &tWndMenuItem::IsSonarPageOption13Set,
     nullptr},  // 10325
    {614, 767, 2, 0, &tWndMenuItem::ToggleSonarPageOption12, nullptr, &tWndMenuItem::IsSonarPageOption12Set,
     nullptr},  // 10326
    {665, 628, 2, 0, &tWndMenuItem::ToggleSonarRecord5Flag12, nullptr, &tWndMenuItem::IsSonarRecord5Flag12Set,
     nullptr},                                                                        // 10327
    {661, 750, 1, 0, &tWndMenuItem::ToggleSonarViewFlag, nullptr, nullptr, nullptr},  // 10328
    {661, 750, 1, 0, &tWndMenuItem::ToggleSonarViewFlag, nullptr, nullptr, nullptr},  // 10329
    {730, 886, 3, 0, &tWndMenuItem::OpenSonarAlarmMenu, nullptr, nullptr, nullptr},   // 10330
    {647, 959, 7, 0, &tWndMenuItem::OpenShallowWaterInput, nullptr, nullptr,
     &tWndMenuItem::FillShallowWaterValue},  // 10331
    {61, 1109, 2, 0, &tWndMenuItem::ToggleSonarAlarm0, nullptr, &tWndMenuItem::IsSonarAlarm0On,
     nullptr},  // 10332
    {664, 59, 2, 0, &tWndMenuItem::ToggleSonarAlarm28, nullptr, &tWndMenuItem::IsSonarAlarm28On,
     nullptr},                                                                         // 10333
    {999, 904, 0, 0, &tWndMenuItem::SendSonarMenuEvent10, nullptr, nullptr, nullptr},  // 10334
    {1415, 1087, 8, 0, &tWndMenuItem::GotoFromSonar, nullptr, nullptr,
     &tWndMenuItem::FillLabel10335},  // 10335
    {755, 1628, 5, 0, &tWndMenuItem::ApplyLevelBImaging, nullptr, nullptr,
     &tWndMenuItem::FillLevelListBImaging},                                                    // 10336
    {},                                                                                        // 10337
    {611, 893, 0, 0, &tWndMenuItem::OpenSonarAdjustWindowImaging, nullptr, nullptr, nullptr},  // 10338
    {967, 723, 5, 0, &tWndMenuItem::ApplyFrequencyPlumbeam, nullptr, nullptr,
     &tWndMenuItem::FillFrequencyListPlumbeam},  // 10339
    {745, 771, 2, 0, &tWndMenuItem::ToggleSplitViewImaging, nullptr, &tWndMenuItem::IsSplitViewOnImaging,
     nullptr},  // 10340
    {1549, 1550, 5, 0, &tWndMenuItem::ApplySonarPaletteChoiceImaging, nullptr, nullptr,
     &tWndMenuItem::FillSonarPaletteListImaging},  // 10341
    {967, 723, 5, 0, &tWndMenuItem::ApplyFrequencyImaging, nullptr, nullptr,
     &tWndMenuItem::FillFrequencyListImaging},  // 10342
    {1729, 1730, 2, 0, &tWndMenuItem::ToggleSensitivityOption, nullptr, &tWndMenuItem::IsSensitivityOptionOn,
     nullptr},  // 10343
};

// Ids 2000..2065: the chart, navigation and page items.
inline constexpr tMenuDefinition kThirdMenuTable[66] = {
    {1551, 1552, 3, 0, &tWndMenuItem::DoNothing, nullptr, nullptr, nullptr},                // 2000
    {1100, 894, 0, 0, &tWndMenuItem::OpenTimeSettingsWindow, nullptr, nullptr, nullptr},    // 2001
    {1383, 583, 0, 0, &tWndMenuItem::OpenTripCalculatorWindow, nullptr, nullptr, nullptr},  // 2002
    {910, 1091, 0, 0, &tWndMenuItem::AskCancelNavigation, &tWndMenuItem::ConfirmCancelNavigation, nullptr,
     nullptr},  // 2003
    {1415, 1087, 8, 0, &tWndMenuItem::GotoFromChart, nullptr, nullptr,
     &tWndMenuItem::RefreshGotoLabel},  // 2004
    {973, 1107, 2, 0, &tWndMenuItem::ToggleChartOption2005, nullptr, &tWndMenuItem::IsGridLayerOn,
     nullptr},                                                                          // 2005
    {1186, 1187, 1, 0, &tWndMenuItem::EnterChartPageMode1, nullptr, nullptr, nullptr},  // 2006
    {969, 1087, 1, 0, &tWndMenuItem::DoNothing, nullptr, nullptr, nullptr},             // 2007
    {971, 1287, 5, 0, &tWndMenuItem::ApplyGpsSource, nullptr, nullptr,
     &tWndMenuItem::FillGpsOption79List},                                              // 2008
    {970, 1697, 0, 0, &tWndMenuItem::OpenGpsStatusWindow, nullptr, nullptr, nullptr},  // 2009
    {394, 1047, 1, 0, &tWndMenuItem::ClearChartPageFlag, nullptr, nullptr, nullptr},   // 2010
    {1555, 946, 0, 64, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},       // 2011
    {1258, 515, 5, 0, &tWndMenuItem::ApplyChartWindowOption2012, nullptr, nullptr,
     &tWndMenuItem::FillChartWindowChoice2012},                                                    // 2012
    {993, 913, 3, 0, &tWndMenuItem::OpenMenu10, nullptr, nullptr, nullptr},                        // 2013
    {714, 1053, 1, 0, &tWndMenuItem::RestartNavigationHere, nullptr, nullptr, nullptr},            // 2014
    {999, 904, 0, 0, &tWndMenuItem::OpenNewWaypointEditor, nullptr, nullptr, nullptr},             // 2015
    {1125, 988, 0, 0, &tWndMenuItem::OpenWaypointsRoutesTrailsWindow, nullptr, nullptr, nullptr},  // 2016
    {505, 506, 5, 0, &tWndMenuItem::ApplyRecord156Choice, nullptr, nullptr,
     &tWndMenuItem::FillRecord156List},                                       // 2017
    {993, 1266, 3, 0, &tWndMenuItem::OpenMenu14, nullptr, nullptr, nullptr},  // 2018
    {633, 918, 3, 0, &tWndMenuItem::OpenMenu13, nullptr, nullptr, nullptr},   // 2019
    {624, 963, 3, 0, &tWndMenuItem::OpenMenu15, nullptr, nullptr, nullptr},   // 2020
    {61, 1109, 2, 0, &tWndMenuItem::ToggleArrivalAlarm, nullptr, &tWndMenuItem::IsArrivalAlarmOn,
     nullptr},  // 2021
    {710, 955, 7, 0, &tWndMenuItem::OpenArrivalRadiusInput, nullptr, nullptr,
     &tWndMenuItem::FillArrivalRadius},                                       // 2022
    {1005, 964, 3, 0, &tWndMenuItem::OpenMenu16, nullptr, nullptr, nullptr},  // 2023
    {61, 1109, 2, 0, &tWndMenuItem::ToggleOffCourseAlarm, nullptr, &tWndMenuItem::IsOffCourseAlarmOn,
     nullptr},  // 2024
    {651, 958, 7, 0, &tWndMenuItem::OpenOffCourseInput, nullptr, nullptr,
     &tWndMenuItem::FillOffCourseLimit},                                     // 2025
    {616, 962, 3, 0, &tWndMenuItem::OpenMenu17, nullptr, nullptr, nullptr},  // 2026
    {61, 1109, 2, 0, &tWndMenuItem::ToggleAnchorAlarm, nullptr, &tWndMenuItem::IsAnchorAlarmOn,
     nullptr},  // 2027
    {651, 953, 7, 0, &tWndMenuItem::OpenAnchorRadiusInput, nullptr, nullptr,
     &tWndMenuItem::FillAnchorRadius},  // 2028
    {1121, 55, 2, 0, &tWndMenuItem::ToggleGpsPowerSaving, nullptr, &tWndMenuItem::IsGpsOption68Set,
     nullptr},  // 2029
    {632, 1269, 5, 0, &tWndMenuItem::ApplyUnitChoice2030, nullptr, nullptr,
     &tWndMenuItem::FillUnitChoice2030},  // 2030
    {986, 1270, 5, 0, &tWndMenuItem::ApplyMagneticVariationMode, nullptr, nullptr,
     &tWndMenuItem::FillVariationList},  // 2031
    {917, 1271, 5, 0, &tWndMenuItem::ApplyChartSelection, nullptr, nullptr,
     &tWndMenuItem::FillChartSelectionList},  // 2032
    {226, 229, 5, 0, &tWndMenuItem::ApplyChartOption2033, nullptr, nullptr,
     &tWndMenuItem::FillChartOption14List},  // 2033
    {932, 728, 5, 0, &tWndMenuItem::ApplyChartWindowOption2034, nullptr, nullptr,
     &tWndMenuItem::FillChartWindowList2034},  // 2034
    {779, 1113, 2, 0, &tWndMenuItem::ToggleChartOption2035, nullptr, &tWndMenuItem::IsWaypointLayerOn,
     nullptr},  // 2035
    {720, 56, 2, 0, &tWndMenuItem::ToggleChartOption2036, nullptr, &tWndMenuItem::IsRouteLayerOn,
     nullptr},  // 2036
    {764, 57, 2, 0, &tWndMenuItem::ToggleChartOption2037, nullptr, &tWndMenuItem::IsTrailLayerOn,
     nullptr},  // 2037
    {1556, 954, 7, 0, &tWndMenuItem::OpenArrivalRadiusInput, nullptr, nullptr,
     &tWndMenuItem::FillArrivalRadius},  // 2038
    {682, 957, 7, 0, &tWndMenuItem::OpenOffCourseInput, nullptr, nullptr,
     &tWndMenuItem::FillOffCourseLimit},                                           // 2039
    {1123, 1299, 0, 66, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},  // 2040
    {7, 1225, 1, 67, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},     // 2041
    {905, 915, 5, 0, &tWndMenuItem::ApplyRouteListOption, nullptr, nullptr,
     &tWndMenuItem::FillRouteSettingList},                                         // 2042
    {1089, 1090, 1, 68, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},  // 2043
    {2, 930, 1, 68, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},      // 2044
    {2, 928, 1, 68, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},      // 2045
    {2, 929, 1, 68, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},      // 2046
    {2, 928, 1, 68, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},      // 2047
    {1122, 1241, 3, 0, &tWndMenuItem::OpenMenu23, nullptr, nullptr, nullptr},      // 2048
    {1244, 1242, 3, 0, &tWndMenuItem::OpenMenu24, nullptr, nullptr, nullptr},      // 2049
    {960, 656, 0, 64, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},    // 2050
    {658, 956, 0, 71, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},    // 2051
    {991, 1245, 1, 69, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},   // 2052
    {640, 645, 0, 72, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},    // 2053
    {746, 928, 0, 73, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},    // 2054
    {658, 928, 0, 74, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},    // 2055
    {640, 928, 0, 75, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},    // 2056
    {1246, 32, 1, 70, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},    // 2057
    {1123, 1300, 0, 66, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},  // 2058
    {7, 1226, 1, 67, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},     // 2059
    {1305, 508, 1, 68, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},   // 2060
    {632, 1269, 5, 0, &tWndMenuItem::ApplyUnitChoice2061, nullptr, nullptr,
     &tWndMenuItem::FillUnitChoice2030},                                                // 2061
    {1650, 1649, 1, 0, &tWndMenuItem::SetChartPageFlag, nullptr, nullptr, nullptr},     // 2062
    {1180, 1175, 0, 0, &tWndMenuItem::OpenFindWindow, nullptr, nullptr, nullptr},       // 2063
    {2, 1183, 0, 68, &tWndMenuItem::PostEventItem, nullptr, nullptr, nullptr},          // 2064
    {1190, 1191, 1, 0, &tWndMenuItem::LeaveChartPageMode1, nullptr, nullptr, nullptr},  // 2065
};

// The record of an item id of the three tables; null for any other id.
const tMenuDefinition* FindMenuDefinition(int32_t itemId);
