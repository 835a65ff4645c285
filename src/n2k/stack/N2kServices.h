#pragma once
// The display services of the NMEA 2000 stack, the records the node hands
// them and their free functions: the event service (PGN 130850 and 130851),
// the parameter service (130845, 130846, 61184 and 65480) and the
// source-selection service (130840 and 65323).
//
// Each stack has its own services; the free functions act on the stack the
// calling thread is inside, else on the program's stack, like those of
// N2kApi.h. Every call comes from the NMEA 2000 task or under the NMEA 2000
// host lock, and the hooks run there too. The tables stay the caller's and
// in place for the life of the stack.
//
// No check of who sends is possible on NMEA 2000: sets of parameters of
// modes 3 and 5 are taken from any device, and other displays of the makers
// rely on that to share settings.

#include <cstddef>
#include <cstdint>

#include "n2k/stack/N2kTypes.h"
#include "n2k/stack/Unpack.h"

// An event the unit takes part in. Mode 0: taken when the owner of the
// value index's data kind is the entry's source; 1: addressed to the source
// (parameter 1) by the owner; 2: announced to everybody; 3: addressed to the
// source. Modes 2 and 3 are also sent.
struct N2kEventEntry {
  uint8_t Group = 0;
  uint32_t EventId = 0;  // 16 bits used
  uint8_t Mode = 0;
  uint8_t ValueIndex = 0;
  uint8_t SourceIndex = 0;
  uint8_t Enabled = 0;
};
static_assert(sizeof(N2kEventEntry) == 12);

// What the notify hook hears of a taken event.
struct N2kEventNotice {
  uint32_t EntryIndex;
  uint32_t Value;
  uint8_t Sender;
};
// What the reply hook hears of a reply. EntryIndex is the table's size when
// no entry matches the reply's group and event id.
struct N2kEventReply {
  uint16_t EntryIndex;
  uint8_t Sender;
};

// Parameter modes: who may set a parameter and who answers for it.
enum : uint8_t {
  kN2kParamOwnedAtAddress = 0,  // the device at a given address
  kN2kParamOwnedByKind = 1,     // the device the owner hook names for the code
  kN2kParamShared = 2,          // settled by change counters
  kN2kParamSetByAnyone = 3,     // sets taken from anyone, reports not
  kN2kParamSentOnly = 4,        // sent, never taken
  kN2kParamTakenOnly = 5,       // as 3, and never sent
};
// Keys with a meaning of their own; keys from kN2kParamLongKeys go in the
// long form (130846).
inline constexpr uint32_t kN2kParamNotOnBus = 0xFFFF;
inline constexpr uint32_t kN2kParamSourceSelection = 0xFFFE;
inline constexpr uint32_t kN2kParamLongKeys = 0x8000;
// The largest value of the long form.
inline constexpr size_t kN2kParamLongValue = 214;

struct N2kParamEntry {
  uint8_t Code = 0;
  uint32_t Key = kN2kParamNotOnBus;
  uint8_t Mode = 0;
  uint8_t Type = 0;  // value size: 0, 1 one byte; 2, 3 two; 4, 5 four; 6..8 eight; 9 up to 214
  uint8_t Source = 0;
};
static_assert(sizeof(N2kParamEntry) == 12);

// An accepted (or, for the refused hook, refused) value. Value holds its
// first four bytes; Data and Length all of them, valid during the call.
struct N2kParamNotice {
  uint16_t ParamIndex;
  uint32_t Value;
  uint8_t Sender;
  const uint8_t* Data;
  uint8_t Length;
};

// N2kParamsCommand's result bits.
enum : uint8_t {
  kN2kParamRefused = 0,
  kN2kParamAccepted = 1,
  kN2kParamQueued = 3,     // for another device
  kN2kParamOwnQueued = 5,  // the unit owns it: its value is reported
};

// Source selection: one entry per data kind the node lists. ParamIndex names
// the parameter that keeps the choice.
enum : uint32_t {
  kN2kSelectAutomatic = 0,
  kN2kSelectAutomaticAnswered = 1,  // also answered to queries; starts no pass
  kN2kSelectNotNegotiated = 2,
  kN2kSelectOwn = 3,  // the unit is the source
};
struct N2kSourceSelEntry {
  uint16_t ParamIndex = 0;
  uint32_t Mode = 0;
};

// Hooks the node installs; none installed answers as the comment says.
using N2kValueHook = uint8_t (*)(uint8_t code);    // owner's address; 254
using N2kEntryHook = uint8_t (*)(uint16_t entry);  // the event's third parameter; 255
using N2kEventNotifyHook = void (*)(const N2kEventNotice* notice);
using N2kEventReplyHook = void (*)(const N2kEventReply* reply);
using N2kParamNotifyHook = void (*)(const N2kParamNotice* notice);
using N2kParamReadHook = void (*)(uint8_t buffer[256], uint16_t param);  // type 9: byte 255 = length
using N2kParamCounterHook = uint8_t (*)(uint16_t param);                 // 255 none
using N2kParamSetCounterHook = void (*)(uint16_t param, uint8_t counter);
using N2kParamGroupHook = uint8_t (*)(uint16_t param);  // 255 any
using N2kSelChangeHook = void (*)(uint16_t kind, uint8_t found, uint8_t address);
using N2kSelPassHook = void (*)(uint8_t aborted);
using N2kSelTakeOverHook = void (*)();
// How long the device of a NAME may send no valid position before a
// position choice the selection made itself counts as gone; 0 (none
// installed): kPositionLapseMs alone.
using N2kSelQuietHook = uint32_t (*)(const uint8_t name[8]);

// The services together.
void N2kServicesInit();
void N2kStackTick();

// The event service.
void N2kEventsSetTable(N2kEventEntry* table, uint16_t count);
void N2kEventsHandleEntry(uint16_t entry, uint8_t first, uint8_t second, uint32_t value);
void N2kEventsSetFilterHook(N2kEntryHook hook);
void N2kEventsSetNotifyHook(N2kEventNotifyHook hook);
void N2kEventsSetIdleHook(N2kEventReplyHook hook);

// The parameter service.
void N2kParamsSetTable(N2kParamEntry* table, uint16_t count);
uint8_t N2kParamsCommand(uint16_t param, uint8_t address, uint8_t value);
uint8_t N2kParamsRequest(uint16_t param, uint8_t address);
void N2kParamsQuery(uint16_t param, uint8_t address, uint8_t value);
bool N2kDeviceIsListed(uint16_t param);
void N2kParamsSetHook1(N2kParamNotifyHook hook);
void N2kParamsSetHook2(N2kParamNotifyHook hook);
void N2kParamsSetHook3(N2kParamReadHook hook);
void N2kParamsSetReadHook(N2kParamCounterHook hook);
void N2kParamsSetUpdateHook(N2kParamSetCounterHook hook);
void N2kParamsSetHook8(N2kParamGroupHook hook);
// One hook for both services: the event service's value hook is the
// parameter service's owner address.
void N2kParamsSetGetValueHook(N2kValueHook hook);

// The source-selection service.
void N2kSourceSelSetTable(N2kSourceSelEntry* table, uint16_t count);
void N2kSourceSelStart(uint8_t type);
void N2kSourceSelRun();
bool N2kSourceSelIsIdle();
void N2kSourceSelSetSource(uint16_t kind, uint8_t address, const uint8_t name[8]);
bool N2kSourceSelQuery(uint8_t code, uint8_t value);
void N2kSourceSelSetChangeHook(N2kSelChangeHook hook);
void N2kSourceSelSetHook1(N2kSelPassHook hook);
void N2kSourceSelSetHook3(N2kSelTakeOverHook hook);
void N2kSourceSelSetQuietHook(N2kSelQuietHook hook);
// Reports of the node's receive handlers: the unpacked message and its
// sender.
void N2kSourceSelHeading(const N2kVesselHeading* record, uint8_t sender);
void N2kSourceSelPosition(const N2kPositionRapid* record, uint8_t sender);
void N2kSourceSelGnssPosition(const N2kGnssPosition* record, uint8_t sender);
void N2kSourceSelWind(const N2kWindData* record, uint8_t sender);
void N2kSourceSelSpeed(const N2kSpeed* record, uint8_t sender);
void N2kSourceSelEnvironment(const N2kEnvironment130310* record, uint8_t sender);
void N2kSourceSelEnvironment2(const N2kEnvironment130311* record, uint8_t sender);
// Whether a position message carries a valid position: both coordinates
// available, and for GNSS position data a fix (a method of 1 to 8).
bool N2kHasValidPosition(const N2kPositionRapid& record);
bool N2kHasValidPosition(const N2kGnssPosition& record);
