/*
 * Tests the proxy through which other code reaches the data storage: its fixed capacities, the
 * code and failure value of each failing query, saving when the file is closed, and the calls that
 * only post a message. Synchronous calls act on the store at once and answer with a result code,
 * while the posting calls go to the mailbox registered for the package. Failure values differ
 * between queries and some are also valid answers, so callers have to look at the code. Tests that
 * need stored data call Restart first.
 */
#include "storage/datastorage/InterfaceDataStorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/Rect.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "storage/datastorage/DataStorageMessages.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/store/StoreTestSupport.h"
#include "storage/values/DataIdent.h"

namespace {

using InterfaceDataStorageTest = StoreTest;

TEST_F(InterfaceDataStorageTest, CapacitiesWriteAndReturnTheirValue) {
  tInterfaceDataStorage storage;
  using tGetter = int32_t (tInterfaceDataStorage::*)(int16_t&);
  // Member function pointers let one loop check every getter. An icon capacity of 0 means the icon
  // table is closed, and 0x7FFF is the largest value an int16_t can hold.
  struct tCase {
    tGetter Get;
    int16_t Value;
    const char* Name;
  } cases[] = {
      {&tInterfaceDataStorage::GetMaxWaypoints, 3000, "waypoints"},
      {&tInterfaceDataStorage::GetMaxIcons, 0, "icons"},
      {&tInterfaceDataStorage::GetMaxRouteLegs, 100, "route legs"},
      {&tInterfaceDataStorage::GetMaxRoutes, 100, "routes"},
      {&tInterfaceDataStorage::GetMaxTrails, 100, "trails"},
      {&tInterfaceDataStorage::GetMaxTrailPoints, 10000, "trail points"},
      {&tInterfaceDataStorage::GetMaxModes, 15, "modes"},
      {&tInterfaceDataStorage::GetMaxModeEntries, 30, "mode entries"},
      {&tInterfaceDataStorage::GetMaxEntryWindows, 30, "entry windows"},
      {&tInterfaceDataStorage::GetMaxObjects, 200, "objects"},
      {&tInterfaceDataStorage::GetMaxObjectSlots, 36, "object slots"},
      {&tInterfaceDataStorage::GetMaxLayers, 0x7FFF, "layers"},
      {&tInterfaceDataStorage::GetMaxSublayers, 0x7FFF, "sublayers"},
  };
  for (const tCase& c : cases) {
    // Starts at a value no getter gives, so an output left unwritten is noticed even where the
    // right answer is 0.
    int16_t out = -5;
    EXPECT_EQ((storage.*c.Get)(out), c.Value) << c.Name;
    EXPECT_EQ(out, c.Value) << c.Name;
  }
}

// Each case runs one failing query with its outputs spoiled first and checks
// the result code and the failure value written.
TEST_F(InterfaceDataStorageTest, FailedQueriesReturnTheirCodeAndFailureValue) {
  Restart();
  tInterfaceDataStorage storage;
  {
    // Writing slot 2 creates object 40 with slots 0 and 1 empty, which the empty-slot cases below
    // use. It is also the only object, so position 1 is past the end.
    tPackedOptions three;
    three.WriteUInt8(1);
    int32_t id = 40;
    ASSERT_EQ(storage.WriteObject(id, 2, three), 0);
  }
  // Makes the layer "Depth" known, so that the sublayer case fails on the sublayer and not on the
  // layer.
  ASSERT_EQ(storage.SetLayerFlag1(tString("Depth"), 1), 0);
  int32_t fullMode = 3, fullEntry = 7;
  // Fills one mode entry to its limit of 30 windows, numbered 0 to 29 in the order they are added,
  // so that the next one has to fail.
  for (int i = 0; i < 30; ++i) {
    int16_t window = -1;
    ASSERT_EQ(
        storage.AddModeEntryWindow(fullMode, fullEntry, tInt32Pair{i, i}, {}, {}, tDeviceDataIdent(), window),
        0);
    ASSERT_EQ(window, i);
  }
  struct tCase {
    const char* Name;
    int32_t Result;
    // The result code is compared by the loop. Wrong outputs are named in the string, which stays
    // empty when they are right.
    std::function<int32_t(std::string&)> Run;  // writes what went wrong
  };
  // The lambdas hold references to the locals above, so the table must not outlive this test. Code
  // numbers belong to each call: 2 from ReadObject means no object, while from CommitObject it
  // means an empty slot.
  const tCase cases[] = {
      {"WriteObject id 200", 3,
       [&](std::string&) {
         tPackedOptions o;
         o.WriteUInt8(1);
         int32_t id = 200;
         return storage.WriteObject(id, 0, o);
       }},
      {"WriteObject slot 36", 4,
       [&](std::string&) {
         tPackedOptions o;
         o.WriteUInt8(1);
         int32_t id = 1;
         return storage.WriteObject(id, 36, o);
       }},
      {"WriteObject slot -1", 4,
       [&](std::string&) {
         tPackedOptions o;
         o.WriteUInt8(1);
         int32_t id = 1;
         return storage.WriteObject(id, -1, o);
       }},
      {"ReadObject never written", 2,
       [&](std::string& why) {
         tPackedOptions o;
         // Puts a byte in the stream first, so a capacity of 0 afterwards shows that the failed
         // read emptied it and the caller cannot take old bytes for an answer.
         o.WriteUInt8(9);
         int32_t id = 7;
         const int32_t r = storage.ReadObject(id, 0, o);
         if (o.Capacity != 0) why = "stream still readable";
         return r;
       }},
      {"ReadObject beyond the slots", 3,
       [&](std::string& why) {
         tPackedOptions o;
         int32_t id = 40;
         const int32_t r = storage.ReadObject(id, 5, o);
         if (o.Capacity != 0) why = "stream still readable";
         return r;
       }},
      {"ReadObject empty slot", 3,
       [&](std::string&) {
         tPackedOptions o;
         int32_t id = 40;
         return storage.ReadObject(id, 0, o);
       }},
      {"CommitObject missing", 1,
       [&](std::string&) {
         int32_t id = 8;
         return storage.CommitObject(id, 0);
       }},
      {"CommitObject empty slot", 2,
       [&](std::string&) {
         int32_t id = 40;
         return storage.CommitObject(id, 1);
       }},
      {"GetObjectId past the end", 2,
       [&](std::string& why) {
         int32_t id = 77;
         const int32_t r = storage.GetObjectId(1, id);
         if (id != 0) why = "id";
         return r;
       }},
      {"GetObjectListPosition missing", 2,
       [&](std::string& why) {
         int16_t p = 9;
         int32_t id = 3;
         const int32_t r = storage.GetObjectListPosition(id, p);
         if (p != 0) why = "position";
         return r;
       }},
      {"GetWaypointSlot -1", 2,
       [&](std::string& why) {
         // The failure value 0 is also a real slot number, so a caller that ignores the code would
         // go on with slot 0.
         int16_t s = 9;
         const int32_t r = storage.GetWaypointSlot(-1, s);
         if (s != 0) why = "slot";
         return r;
       }},
      {"GetWaypointNumber empty", 2,
       [&](std::string& why) {
         int16_t p = 9;
         const int32_t r = storage.GetWaypointNumber(12, p);
         if (p != 0) why = "position";
         return r;
       }},
      {"GetWaypoint empty", 2,
       [&](std::string& why) {
         tWaypointRecord w;
         w.Name = tString("X");
         w.Symbol = 4;
         // The failure record has Kind 1, so the field has to start at something else to show that
         // it was written.
         w.Kind = 0;
         w.Elevation = 3;
         w.Depth = 5.0f;
         w.CreationTime = 8;
         const int32_t r = storage.GetWaypoint(12, w);
         if (w.Kind != 1 || w.Symbol != 0 || w.Name.Length() != 0 || w.Elevation != 0 || w.Depth != 0.0f ||
             w.CreationTime != 0)
           why = "record";
         return r;
       }},
      {"QueryWaypointRecord", 1,
       [&](std::string& why) {
         tWaypointRecord w;
         // This query leaves Kind at 0 on failure, unlike GetWaypoint, which leaves 1, so here the
         // field starts at 1.
         w.Kind = 1;
         int16_t v = 4;
         int32_t key = 1;
         const int32_t r = storage.QueryWaypointRecord(key, w, v);
         if (w.Kind != 0 || v != 0) why = "record";
         return r;
       }},
      {"GetIcon past the end", 2,
       [&](std::string& why) {
         tIconRecord i{1, 2, 3};
         const int32_t r = storage.GetIcon(0, i);
         if (i.y || i.x || i.Symbol) why = "icon";
         return r;
       }},
      {"AddIcon closed table", 3,
       [&](std::string& why) {
         int16_t p = 9;
         // With an icon capacity of 0 even the first icon is refused, with code 3.
         const int32_t r = storage.AddIcon(tIconRecord{1, 2, 3}, p);
         if (p != 0) why = "position";
         return r;
       }},
      {"GetRouteName empty", 2,
       [&](std::string& why) {
         tString n("x");
         const int32_t r = storage.GetRouteName(5, n);
         if (n.Length()) why = "name";
         return r;
       }},
      {"GetRouteVisible empty", 2,
       [&](std::string& why) {
         // A missing route reports itself as visible, so the output starts at 0 to make the change
         // show.
         uint8_t v = 0;
         const int32_t r = storage.GetRouteVisible(5, v);
         if (v != 1) why = "shown";
         return r;
       }},
      {"GetRouteLeg empty route", 2,
       [&](std::string& why) {
         // Here the failure value is -1, which cannot be mistaken for a waypoint slot.
         int16_t s = 9;
         const int32_t r = storage.GetRouteLeg(5, 0, s);
         if (s != -1) why = "leg";
         return r;
       }},
      {"GetRouteOptionBit empty", 2,
       [&](std::string& why) {
         int32_t v = 9;
         const int32_t r = storage.GetRouteOptionBit(5, v);
         if (v != 0) why = "bit";
         return r;
       }},
      {"GetTrailStyle empty", 1,
       [&](std::string& why) {
         // A missing trail gives code 1 and the values 0xFFFF and 13, not zeros.
         uint16_t s = 0;
         uint8_t b = 0;
         const int32_t r = storage.GetTrailStyle(5, s, b);
         if (s != 0xFFFF || b != 13) why = "style";
         return r;
       }},
      {"GetTrailPointLimit empty", 2,
       [&](std::string& why) {
         int16_t l = 9;
         const int32_t r = storage.GetTrailPointLimit(5, l);
         if (l != 0) why = "limit";
         return r;
       }},
      {"SetTrailPointLimit above 10000", 3,
       [&](std::string&) { return storage.SetTrailPointLimit(5, 10001); }},
      {"GetCurrentMode none", 2,
       [&](std::string& why) {
         // The windows added to mode 3 above do not make it the current mode, so there is still
         // none to report.
         int32_t m = 9;
         const int32_t r = storage.GetCurrentMode(m);
         if (m != 0) why = "mode";
         return r;
       }},
      {"GetMode absent", 2,
       [&](std::string& why) {
         int32_t m = 5;
         tString n("x");
         int16_t v = 4;
         uint8_t a = 1, b = 1;
         const int32_t r = storage.GetMode(m, n, v, a, b);
         if (n.Length() || v || a || b) why = "mode";
         return r;
       }},
      {"GetModeEntryWindow absent", 2,
       [&](std::string& why) {
         int32_t m = 5, e = 7;
         tInt32Pair id{1, 2};
         tShortPair p{3, 4}, s{5, 6};
         tDeviceDataIdent d;
         // Two source fields are spoiled. On failure the source must hold the values 163, 6, 14
         // and 255 checked below, so zeros here would be wrong.
         d.Data.DataType = 5;
         d.Device.DeviceClass = 1;
         const int32_t r = storage.GetModeEntryWindow(m, e, 0, id, p, s, d);
         if (id.First || id.Second || p.first || p.second || s.first || s.second) why = "window";
         if (d.Data.DataType != 163 || d.Device.DeviceClass != 6 || d.Device.DeviceType != 14 ||
             d.Device.SourceAddress != 255)
           why = "source";
         return r;
       }},
      {"GetLayerFlags unknown", 2,
       [&](std::string& why) {
         // Flags of 0 are also a normal answer, which is why the separate notFound output must
         // turn true.
         uint8_t a = 1, b = 1, c = 1;
         bool notFound = false;
         const int32_t r = storage.GetLayerFlags(tString("Wrecks"), a, b, c, notFound);
         if (a || b || c || !notFound) why = "flags";
         return r;
       }},
      {"GetSublayerFlags unknown sublayer", 3,
       [&](std::string& why) {
         // The layer exists, so the code is 3 for the sublayer; an unknown layer gives 2, as in
         // the case before.
         uint8_t a = 1, b = 1, c = 1;
         bool notFound = false;
         const int32_t r =
             storage.GetSublayerFlags(tString("Depth"), tString("Soundings"), a, b, c, notFound);
         if (a || b || c || !notFound) why = "flags";
         return r;
       }},
      {"AddModeEntryWindow 31st", 5,
       [&](std::string& why) {
         // Window 0 exists in this entry, so the 0 written on failure does not tell the caller
         // that the window was refused.
         int16_t w = 9;
         const int32_t r =
             storage.AddModeEntryWindow(fullMode, fullEntry, tInt32Pair{}, {}, {}, tDeviceDataIdent(), w);
         if (w != 0) why = "window";
         return r;
       }},
      {"AddModeEntryWindow mode 15", 3,
       [&](std::string&) {
         // Modes run from 0 to 14, so 15 is the first one out of range.
         int32_t m = 15, e = 0;
         int16_t w = 0;
         return storage.AddModeEntryWindow(m, e, tInt32Pair{}, {}, {}, tDeviceDataIdent(), w);
       }},
      {"AddModeEntryWindow entry 30", 4,
       [&](std::string&) {
         // Entries run from 0 to 29. Mode 1 is in range, so the entry is what fails and the code
         // is 4, not the mode's 3.
         int32_t m = 1, e = 30;
         int16_t w = 0;
         return storage.AddModeEntryWindow(m, e, tInt32Pair{}, {}, {}, tDeviceDataIdent(), w);
       }},
  };
  for (const tCase& c : cases) {
    // A new string for each case keeps one failure from showing up in the next.
    std::string why;
    EXPECT_EQ(c.Run(why), c.Result) << c.Name;
    EXPECT_EQ(why, "") << c.Name;
  }
}

TEST_F(InterfaceDataStorageTest, SaveAllReportsAPartThatCouldNotBeWritten) {
  Restart();
  tInterfaceDataStorage storage;
  tPackedOptions options;
  options.WriteInt32(1234);
  int32_t id = 13;
  ASSERT_EQ(storage.WriteObject(id, 0, options), 0);

  // With the file closed nothing can be written, and SaveAll must say so with 3 and not report
  // success.
  PersistantStore.CloseFile();
  EXPECT_EQ(storage.SaveAll(), 3);

  // The setting stayed unsaved, so the next save writes it.
  ASSERT_TRUE(PersistantStore.CreateFile());
  EXPECT_EQ(storage.SaveAll(), 0);
  // Drops the table in memory, so the 1234 read below can only come from the file written by the
  // second save.
  Restart();
  tPackedOptions read;
  ASSERT_EQ(storage.ReadObject(id, 0, read), 0);
  int32_t value = 0;
  read.ReadInt32(value);
  EXPECT_EQ(value, 1234);
}

TEST_F(InterfaceDataStorageTest, PostingCallsReachThePackagesMailboxWhole) {
  tMailboxRef mailbox = tMailboxRef::New();
  ASSERT_FALSE(mailbox.IsEmpty());
  // The test's own mailbox stands in for the task's. It has to be registered before the proxy is
  // used, so that the posts have an address to go to.
  ASSERT_EQ(ComponentServer.RegisterComponent(kDataStoragePackage, kPackagePriority, mailbox->Address()), 0);
  uint8_t data[512];
  // Keeps the low eight bits of i * 7, so neighbouring bytes differ and a shifted copy would be
  // noticed; the last byte is 3577 modulo 256, which is 249.
  for (int i = 0; i < 512; ++i) data[i] = static_cast<uint8_t>(i * 7);
  {
    tInterfaceDataStorage storage;
    storage.PostDeleteAllWaypointsExceptInRoute();
    storage.PostSaveModeTree();
    // Length and copied size are separate: 300 is passed, yet byte 511 is expected in the message
    // too. The caller's buffer must therefore hold 512 bytes whatever the length.
    storage.PostReceiveVoxaMessage(data, 300);
  }
  data[0] = 99;  // the message holds its own copy

  // The messages must arrive in the order they were posted, and after the proxy that posted them
  // is gone.
  const int16_t expected[] = {22, 124, 152};
  for (int16_t number : expected) {
    tMessageRef message;
    ASSERT_EQ(mailbox->Receive(&message), kMailOk) << number;
    EXPECT_EQ(message->packageId, 6);
    EXPECT_EQ(message->number, number);
    // The cast to the concrete message type is made only once the number has confirmed it.
    if (number == kMsgDSReceiveVoxaMessage) {
      const auto* voxa = MessageAs<tMsgDSReceiveVoxaMessage>(message);
      EXPECT_EQ(voxa->Length, 300);
      EXPECT_EQ(voxa->Data[0], 0);
      EXPECT_EQ(voxa->Data[511], static_cast<uint8_t>(511 * 7));
    }
  }
}

}  // namespace
