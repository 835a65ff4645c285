#pragma once
// Answers a page's request for a data item: from the source the NMEA 2000
// node selects for it, else from the unit's own sources (its position
// source, sonar depth, temperature and NMEA 0183 input, which the event
// generator keeps), else from the items the unit calculates from its
// navigation state. A named device is asked alone: the unit's own sources
// by their class, network devices in the node's data-value store. Also
// finds and lists the sources of an item for the data pages' pick lists.
//
// Runs on the calling task; each lookup takes the lock of the table's owner
// (the event generator's lock for device classes 0 to 3, the node's lock for
// class 4) for the lookup only and answers copies.

#include <cstdint>

#include "storage/values/DataIdent.h"

class tDataValue;
class tString;
class tDataSourceEntry;
class tDataRowArray;

// The sources keep a date item (the fix's date, the local date) as days
// since 2000; a day of them in seconds.
inline constexpr double kDateItemDaySeconds = 86400.0;

struct tCalculatedItem {
  int32_t DataType;
  uint8_t Modifier;
  uint8_t Instance;
};
inline constexpr int32_t kCalculatedItemCount = 26;
extern const tCalculatedItem CalculatedItems[kCalculatedItemCount];

// The current reading, optionally converted to display units. A value of
// the vessel's fix asked of the selected source (position, course and
// speed over ground, the fix's time, date and status) is the unit's own
// fix: valid exactly while the navigation state holds one, else its last
// fix marked invalid, or none before any. Any other request for the
// selected source (class 6 or the any-source flag) that finds no
// value there falls back on the unit's own reading (a valid one, else the
// last value of one that went invalid) and then on the calculated items; a
// request that finds nothing answers the wanted identity, not valid and
// with no value (HasValue false; its number, 0, stands for none).
tDataValue GetDataValue(const tDeviceDataIdent& wanted, bool convert);
// The reading of a calculated item from the navigation state.
tDataValue MakeDataValue(const tDataIdent& wanted);
// Latitude and longitude (types 2 and 3) of the named device, unconverted;
// valid is the latitude's; hasValue, when asked, whether both are a value a
// source gave (the last one, when not valid).
void GetPositionValue(const tDeviceDataIdent& wanted, double& latitude, double& longitude, bool& valid,
                      bool* hasValue = nullptr);
bool FindDataSource(const tDataIdent& wanted, tDeviceDataIdent& out);
// A copy of the entry of a device by its class; the empty entry for classes
// 5, 6 and any unknown one.
tDataSourceEntry FindDataSourceEntry(const tDeviceIdent& device);
// A copy of the stored reading, whose time stamp is refreshed; the shared
// empty value's copy when there is none.
tDataValue FindDataValue(const tDeviceDataIdent& wanted);
// Gives the stored reading of the item (the one FindDataValue finds) the
// caption as its own; false when no source holds the item.
bool SetDataValueCaption(const tDeviceDataIdent& wanted, const tString& caption);
bool CollectDataIdents(const tDataIdent& wanted, tDataRowArray& rows, bool onlyValid, bool firstOnly);
void BuildDataSourceList(tDataRowArray& rows);
