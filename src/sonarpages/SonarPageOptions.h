#pragma once
// What a sonar chart page keeps between uses, once per page kind (slot 0
// the conventional pages, slot 1 the down-looking imaging pages), so every
// page of one kind shares it:
//   - settings object 14, the view settings: zoom level, the zoom window's
//     first row at each level, the cursor;
//   - settings object 15, the page options: eleven switches of the page's
//     drawing.
// Besides the pages, the group manager's page menus, the man-overboard
// preparation and the sonar resets read and write them.
//
// Any task: each operation builds its own data-storage proxy and stream
// and the data storage guards the objects with its own lock. Writing
// object 15 notifies event 9 in the caller's thread, outside every lock the
// caller does not already hold.

#include <cstdint>

class tSerialize;

inline constexpr int32_t kSonarViewSettingsObject = 14;
inline constexpr int32_t kSonarPageOptionsObject = 15;
inline constexpr int32_t kSonarViewSettingsBytes = 15;
inline constexpr int32_t kSonarPageOptionsBytes = 4;
// The two page kinds, which are the slots of both objects.
inline constexpr int32_t kSonarPageKindConventional = 0;
inline constexpr int32_t kSonarPageKindImaging = 1;
inline constexpr int32_t kSonarPageKinds = 2;
// The zoom levels 0, 1, 2: 1x, 2x, 4x.
inline constexpr int32_t kSonarZoomLevels = 3;
// The event every open sonar chart page hears when object 15 changes.
inline constexpr int32_t kSonarPageOptionsChangedEvent = 9;

struct tSonarViewSettings {
  int16_t ZoomLevel = 0;  // the split zoom pages treat 0 as 1
  bool CursorMode = false;
  int16_t CursorRow = 0;      // rows of the pane's chart from its top
  int32_t CursorColumn = 0;   // counted back from the newest column
  int32_t PendingScroll = 0;  // not stored: consumed by the next draw
  // The zoom window's first row at each level, in rows of that level's
  // chart (view rows x 2^level rows); the page keeps them nested.
  int16_t ZoomOffsets[kSonarZoomLevels] = {};
};

// Options 0..4 and 7 have no reader; they are kept and stored all the same.
struct tSonarPageOptions {
  int32_t FirstValue = 0;         // stored as int16; no reader
  bool Options[8] = {};           // options 0..7
  bool AmplitudeStrip = false;    // option 9
  bool TemperatureGraph = false;  // option 10
  bool FullRangeOnly = false;     // option 8: every pane at level 0, the depth band shown

  static constexpr int32_t kOptionCount = 11;
  static constexpr int32_t kZoomBar = 5;
  static constexpr int32_t kDepthBand = 6;
  static constexpr int32_t kFullRangeOnly = 8;
  static constexpr int32_t kAmplitudeStrip = 9;
  static constexpr int32_t kTemperatureGraph = 10;

  // Option n (0..10) by its number; false, and nothing set, outside.
  bool Get(int32_t n) const;
  void Set(int32_t n, bool on);
};

// The defaults: all zero for object 14; for object 15 first value 3 with
// options 2 and 7 on when the product has a sonar, else all off.
tSonarPageOptions DefaultSonarPageOptions(bool productHasSonar);

// The stored forms (little-endian): object 14 as int16 level, byte cursor,
// int16 row, int32 column, three int16 offsets; object 15 as int16 first
// value, uint16 option bits (bit n option n; bits 11..15 written 0 and
// ignored when read). Each returns the stream. A short stream leaves the
// fields it could not fill as they were.
tSerialize& PackSonarViewSettings(tSerialize& stream, const tSonarViewSettings& record);
tSerialize& UnpackSonarViewSettings(tSerialize& stream, tSonarViewSettings& record);
tSerialize& PackSonarPageOptions(tSerialize& stream, const tSonarPageOptions& record);
tSerialize& UnpackSonarPageOptions(tSerialize& stream, tSonarPageOptions& record);

// Holds what a stored object 14 may hand out to what the pages can use: the
// level to 0..2, each zoom offset inside its level's chart (of 471 view
// rows), the cursor at row and column 0 or beyond.
void BoundSonarViewSettings(tSonarViewSettings& record);

// Fill the record from the slot's object (object 14 bounded); never fail. A missing or short
// object is completed with the defaults and written back (object 14 not
// committed, object 15 committed); no event is sent.
void ReadSonarViewSettings(int32_t slot, tSonarViewSettings& record);
void ReadSonarPageOptions(int32_t slot, tSonarPageOptions& record);
// Object 14 into RAM, not committed: the data storage saves it with its
// other unsaved objects.
void WriteSonarViewSettings(int32_t slot, const tSonarViewSettings& record);
// Object 15 written and committed, then event 9 to every listening page.
void WriteSonarPageOptions(int32_t slot, const tSonarPageOptions& record);
