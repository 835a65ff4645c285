/*
 * Builds small chart cells in memory and checks the readers that walk them: objects, then the
 * features of an object, then the points of a feature's runs. A test describes the records, Load
 * encodes them and points a context at the bytes, and the NavCore calls read them back in that
 * order. The object record's State carries the progress from one reader to the next, so the same
 * record must be passed down the chain. Layout positions kept from encoding let tests read a
 * record directly or overwrite a link to see how a reader stops.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "OrvaneFixture.h"
#include "chartlib/core/NavObjects.h"

namespace {

using namespace Orvane;
using orvane::tBytes;
using orvane::tFeature;
using orvane::tFeatureEntry;
using orvane::tObject;
using orvane::tRun;
using orvane::tRunPoint;

using tObjPoints = std::vector<std::pair<int32_t, int32_t>>;

// Shared helpers for the tests below. Load must run first, because every walk reads through
// context_ and the positions in layout_. Walk and Batches loop under a guard, so a reader that
// never reports its end fails a test instead of hanging it.
class OrvaneObjectsTest : public tOrvaneComponentTest {
protected:
  // Writes the objects as a cell's object area and points a context at it;
  // patch may change the bytes first.
  void Load(const std::vector<tObject>& objects, const std::function<void(tBytes&)>& patch = nullptr) {
    tBytes out;
    out.U8(0);  // nothing starts at 0
    first_ = orvane::WriteObjectArea(out, objects, &layout_);
    // The patch runs after encoding, so it can already use layout_ to find the byte it wants to
    // change, and before Open, so the reader sees the changed bytes.
    if (patch) patch(out);
    const int32_t slot = Open(out.Data);
    // The slot, first object and view are filled in after the context is initialised. Load
    // overwrites ViewRect with a rectangle a full turn wide, so a test that needs a narrower view
    // has to set it after calling Load, and again after each further Load.
    NavCoreInitChartContext(context_, 800, 480);
    context_.Stream.Slot = slot;
    context_.Cell.FirstObject = first_;
    context_.ViewRect = NavRect{-kNavHalfTurn, -15000000, kNavHalfTurn, 15000000};
  }

  static tObject One(const tFeature& feature, uint8_t classByte = 20) {
    tObject o;
    o.Class = classByte;
    o.Features = {feature};
    return o;
  }

  // The feature classes the first object's walk yields under flags.
  std::vector<int> Walk(int32_t flags, uint32_t* last = nullptr) {
    // Passing 1 to NavCoreNextObject starts from the cell's first object, so each Walk is
    // independent of where an earlier walk stopped. If there is no object, the result is empty and
    // last is left untouched; last is written only after a feature walk has really been tried.
    NavObjectRecord object;
    NavFeatureRecord feature;
    std::vector<int> classes;
    if (NavCoreNextObject(context_, object, 1) != kNavOk) return classes;
    uint32_t result = 0;
    while ((result = NavCoreNextFeature(context_, object, feature, flags)) == kNavOk) {
      classes.push_back(feature.FeatureClass);
      // A cell with a looping link would yield features for ever. The break leaves result at
      // kNavOk, so a caller that asked for last can tell a cut-off walk from one that ended by
      // itself.
      if (classes.size() > 100) break;
    }
    if (last != nullptr) *last = result;
    return classes;
  }

  // Every batch of the feature's runs: {result, points}.
  struct tBatch {
    uint32_t Result;
    tObjPoints Points;
  };
  // Element 0 of a batch holds the number of coordinate values, not of points, and the pairs begin
  // at element 1. A count of 128 therefore means 64 points, with the last pair in elements 127 and
  // 128. A count of 0 gives an empty list.
  static tObjPoints PointsOf(const NavRunBatch& out) {
    tObjPoints p;
    for (int32_t i = 1; i + 1 <= out[0]; i += 2)
      p.emplace_back(out[static_cast<size_t>(i)], out[static_cast<size_t>(i + 1)]);
    return p;
  }
  std::vector<tBatch> Batches(NavObjectRecord& object, NavFeatureRecord& feature,
                              NavPointRun* state = nullptr) {
    // The run state must outlive the loop's single calls, since a long run is resumed from it. It
    // starts fresh for each Batches call, so the feature must not have had any of its runs read
    // before.
    NavPointRun run;
    NavRunBatch out{};
    std::vector<tBatch> batches;
    do {
      const uint32_t result = NavCoreNextPointRun(context_, object, feature, run, out);
      // The object's State decides when to stop, not the result: a call that returns kNavOk may
      // still leave another run pending. The empty batch of a damaged run entry is kept as well,
      // so tests can count it.
      batches.push_back({result, PointsOf(out)});
    } while (object.State != kNavRunsFinished && batches.size() < 1000);
    if (state != nullptr) *state = run;
    return batches;
  }
  // The first feature of the first object, ready for its runs.
  void FirstFeature(NavObjectRecord& object, NavFeatureRecord& feature) {
    // A failed ASSERT in a helper leaves only the helper. The calling test goes on with the
    // records as they stand, so later failures in the same test may follow from this one.
    ASSERT_EQ(NavCoreNextObject(context_, object, 1), kNavOk);
    ASSERT_EQ(NavCoreNextFeature(context_, object, feature, 0), kNavOk);
  }

  NavChartContext context_;
  // Byte positions of the encoded records, filled by Load. Members of a group are listed too, in
  // the order written, so an index here need not match the index in the list given to Load.
  orvane::tObjectLayout layout_;
  uint32_t first_ = 0;
};

// A line feature of code 24, whose shape comes from its runs alone. Its box keeps the default
// values, which matters only in tests that walk with clipping.
tFeature ObjLines(std::vector<tRun> runs, uint8_t classByte = 1) {
  tFeature f;
  f.Code = 24;
  f.Class = classByte;
  f.Runs = std::move(runs);
  return f;
}

TEST_F(OrvaneObjectsTest, OpcodesDecodeToPoints) {
  // From (100, 100): each opcode's point, or none.
  struct tCase {
    std::vector<uint8_t> Opcodes;
    tObjPoints Expected;
  };
  // An opcode byte holds dx in its high nibble and dy in its low one, both signed: 0x9F is -7, -1,
  // so (100, 100) becomes (93, 99). A nibble of 8 says that the delta follows as a signed byte, so
  // 0x18 0xFE is +1, -2. 0x89 is followed by both deltas as bytes, and 0x88 by an absolute
  // position with the low byte first, so 0x34 0x12 gives 0x1234. A step of nothing adds no point
  // in this reader.
  const tCase cases[] = {
      {{0x89, 0x00, 0x00}, {}},
      {{0x11}, {{101, 101}}},
      {{0x9F}, {{93, 99}}},
      {{0x0F}, {{100, 99}}},
      {{0x18, 0xFE}, {{101, 98}}},
      {{0x81, 0x05}, {{105, 101}}},
      {{0x88, 0x34, 0x12, 0x02, 0x00}, {{0x1234, 2}}},
      {{0x80, 0x00, 0x08, 0x00}, {}},  // both deltas 0 in either byte form
      {{0x89, 0x80, 0x7F, 0x77}, {{-28, 227}, {-21, 234}}},
  };
  std::vector<tObject> objects;
  for (const tCase& c : cases) {
    tRun r;
    r.X = 100;
    r.Y = 100;
    r.Opcodes = c.Opcodes;
    objects.push_back(One(ObjLines({r})));
  }
  Load(objects);
  NavObjectRecord object;
  NavFeatureRecord feature;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // Only the first case restarts the walk. Each later one moves on to the next object, so the
    // cases are read in the order they were written, one object for each.
    ASSERT_EQ(NavCoreNextObject(context_, object, i == 0 ? 1 : 0), kNavOk);
    ASSERT_EQ(NavCoreNextFeature(context_, object, feature, 0), kNavOk);
    const std::vector<tBatch> batches = Batches(object, feature);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].Result, kNavOk);
    // The start point of a run is not an opcode, yet it is delivered as the first point of the
    // batch, even when no opcode adds another.
    tObjPoints expected = {{100, 100}};
    expected.insert(expected.end(), cases[i].Expected.begin(), cases[i].Expected.end());
    EXPECT_EQ(batches[0].Points, expected);
  }
}

TEST_F(OrvaneObjectsTest, EncoderPicksTheShortestForm) {
  struct tCase {
    int32_t Dx, Dy;
    uint32_t Bytes;
  };
  // A nibble reaches from -7 to 7, as 8 marks the longer forms. One delta out of that range costs
  // a byte: (8, 0) takes 2 bytes. Two of them take 3, and anything outside -128..127 takes the
  // 5-byte absolute form. (127, -7) is the odd one: its two-byte form would start with 0x89, which
  // already means two delta bytes, so it takes 3. (7, -7) is 0x79 and still fits one byte.
  const tCase cases[] = {
      {1, 1, 1},    {-7, 7, 1},  {7, -7, 1},   {0, -1, 1},    {8, 0, 2}, {-128, 7, 2},
      {100, -6, 2}, {3, -7, 1},  {-7, 8, 2},   {0, 127, 2},   {8, 8, 3}, {-128, -128, 3},
      {127, -7, 3}, {128, 0, 5}, {0, -129, 5}, {-300, 40, 5},
  };
  tRun run;
  run.X = 1000;
  run.Y = 1000;
  int32_t x = 1000;
  int32_t y = 1000;
  tObjPoints expected = {{x, y}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Dx << "," << c.Dy);
    tBytes one;
    // The encoder gets the target position as well as the deltas, because the absolute form stores
    // where the step ends and not how far it goes.
    orvane::EncodeStep(one, c.Dx, c.Dy, x + c.Dx, y + c.Dy);
    EXPECT_EQ(one.Size(), c.Bytes);
    x += c.Dx;
    y += c.Dy;
    // The same steps are also chained into one run, so the test checks that the reader takes each
    // form back and that the position after an absolute step is right for the step that follows.
    run.Points.push_back({x, y});
    expected.emplace_back(x, y);
  }
  Load({One(ObjLines({run}))});
  NavObjectRecord object;
  NavFeatureRecord feature;
  FirstFeature(object, feature);
  const std::vector<tBatch> batches = Batches(object, feature);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].Points, expected);
}

TEST_F(OrvaneObjectsTest, ScaledValues) {
  // The top two bits choose a factor of 0.1, 1, 10 or 100, and the low 14 bits are a signed
  // number. 0xC005 is 5 times 100, or 500. 0x3FFF has all 14 bits set, which is -1, and factor 0.1
  // makes it -0.1. 0x2000 is the lowest value, -8192, giving -819.2.
  const std::pair<uint32_t, float> cases[] = {
      {0x3FFF, -0.1f}, {0xC005, 500.0f},  {0x0005, 0.5f},  {0x4005, 5.0f},
      {0x8005, 50.0f}, {0x2000, -819.2f}, {0x7FFF, -1.0f},
  };
  for (const auto& [raw, value] : cases) EXPECT_FLOAT_EQ(NavScaledValueOf(raw), value) << std::hex << raw;
  // Through both records that carry one.
  tFeature a;
  a.Code = 44;
  a.Scaled = 0x3FFF;
  a.Point[0] = 10;
  tFeature b;
  b.Code = 45;
  b.Entries = {tFeatureEntry{}};
  // In code 44 the scaled value belongs to the record, in code 45 to each entry, so the two
  // features reach the conversion by different paths.
  b.Entries[0].Scaled = 0xC005;
  tObject o = One(a);
  o.Features.push_back(b);
  Load({o});
  NavObjectRecord object;
  NavFeatureRecord feature;
  FirstFeature(object, feature);
  EXPECT_FLOAT_EQ(feature.ScaledValue, -0.1f);
  ASSERT_EQ(NavCoreNextFeature(context_, object, feature, 0), kNavOk);
  EXPECT_FLOAT_EQ(feature.ScaledValue, 500.0f);
}

TEST_F(OrvaneObjectsTest, ObjectRecords) {
  tObject depth;
  depth.Class = 38;
  depth.Value = 0xBEEF;
  depth.Second = 0xCAFEF00D;
  depth.Value1 = 55;
  depth.Value2 = -100;
  depth.Unit = 1;
  depth.Triples = {{7, 1, 2}, {200, 3, 4}, {7, 5, 6}};  // the later 7 holds
  tObject fathoms = depth;
  fathoms.Unit = 2;
  fathoms.Triples.clear();
  // Unit is set here although class 40 carries none, so the check further down shows that the
  // class decides whether the unit is used at all.
  tObject other;
  other.Class = 40;  // base class 40: no unit
  other.Unit = 1;
  tObject passed;
  passed.Code = 20;  // not an object: passed over
  tObject wharf;
  wharf.Class = 113;  // base 112, metres
  Load({depth, fathoms, passed, other, wharf});

  NavObjectRecord object;
  ASSERT_EQ(NavCoreNextObject(context_, object, 1), kNavOk);
  EXPECT_EQ(object.ClassByte, 38);
  EXPECT_EQ(object.Value, 0xBEEF);
  EXPECT_EQ(object.SecondValue, 0xCAFEF00Du);
  EXPECT_EQ(object.Value1, 55);
  // The stored values are tenths of the unit: 55 reads as 5.5 and -100 as -10.0. The raw numbers
  // stay available beside them.
  EXPECT_DOUBLE_EQ(object.Value1Units, 5.5);
  EXPECT_DOUBLE_EQ(object.Value2Units, -10.0);
  EXPECT_EQ(object.UnitKind, kNavUnitFeet);
  // Counts depth areas that follow each other directly. The second one makes it 2, and the object
  // of class 40 after it sets it back to 0.
  EXPECT_EQ(object.DepthAreaRun, 1);
  EXPECT_EQ(object.Attributes[7].First, 5u);
  EXPECT_EQ(object.Attributes[7].Second, 6u);
  EXPECT_EQ(object.Attributes[200].First, 3u);
  EXPECT_EQ(object.Attributes[8].First, 0u);
  EXPECT_EQ(object.RecordPosition, layout_.Objects[0]);
  EXPECT_EQ(object.State, kNavObjectRead);
  EXPECT_EQ(context_.ObjectCounter, 1);

  ASSERT_EQ(NavCoreNextObject(context_, object, 0), kNavOk);
  EXPECT_EQ(object.UnitKind, kNavUnitFathoms);
  EXPECT_EQ(object.DepthAreaRun, 2);
  EXPECT_EQ(object.Attributes[7].First, 0u);  // cleared for every record
  ASSERT_EQ(NavCoreNextObject(context_, object, 0), kNavOk);
  EXPECT_EQ(object.ClassByte, 40);
  EXPECT_EQ(object.UnitKind, kNavUnitNone);
  EXPECT_EQ(object.DepthAreaRun, 0);
  ASSERT_EQ(NavCoreNextObject(context_, object, 0), kNavOk);
  EXPECT_EQ(object.UnitKind, kNavUnitMetres);
  EXPECT_EQ(NavCoreNextObject(context_, object, 0), kNavNoMoreObjects);

  NavObjectRecord at;
  // Reading by position needs only the slot and does not depend on where the context's walk
  // stands. A position one byte off a record, or far past the data, gives the same answer as the
  // end of a list.
  EXPECT_EQ(NavCoreReadObjectAt(context_.Stream.Slot, layout_.Objects[1], at), kNavOk);
  EXPECT_EQ(at.UnitKind, kNavUnitFathoms);
  EXPECT_EQ(NavCoreReadObjectAt(context_.Stream.Slot, layout_.Objects[1] + 1, at), kNavNoMoreObjects);
  EXPECT_EQ(NavCoreReadObjectAt(context_.Stream.Slot, 0x7FFFFFF0, at), kNavNoMoreObjects);

  // A cell whose first record ends the list.
  Load({});
  EXPECT_EQ(NavCoreNextObject(context_, object, 1), kNavNoMoreObjects);
  NavObjectRecord fresh;
  NavFeatureRecord feature;
  // A record that no object was read into is refused with its own code, which keeps a missing
  // object apart from an object whose features are used up.
  EXPECT_EQ(NavCoreNextFeature(context_, fresh, feature, 0), kNavNoObjectRead);
}

TEST_F(OrvaneObjectsTest, EveryFeatureCodeIsWalked) {
  tObject o;
  o.Class = 42;
  o.Triples = {{3, 0x11, 0x22}};
  auto feature = [](int code, uint8_t cls) {
    tFeature f;
    f.Code = code;
    f.Class = cls;
    f.Attributes = {1, 2, 3};
    return f;
  };
  for (int code : {24, 32, 40, 44, 54}) o.Features.push_back(feature(code, static_cast<uint8_t>(code)));
  // Index 4 is the feature of code 54 only as long as nothing has been inserted. The continuation
  // put in near the front further down shifts every later index by one.
  o.Features[4].Rest = {9, 9, 9, 9};
  // These codes hold a list of entries, and the walk yields one feature for each entry. Two
  // entries each is why their classes come in pairs in the expected list.
  for (int code : {25, 26, 33, 34, 41, 42, 45}) {
    tFeature f = feature(code, static_cast<uint8_t>(code));
    for (int i = 0; i < 2; ++i) {
      tFeatureEntry e;
      e.Class = static_cast<uint8_t>(code + 100 + i);  // only code 41's entries carry a class
      e.Attributes = {7};
      e.Dx = static_cast<uint16_t>(i);
      tRun r;
      r.X = 5;
      r.Points = {{6, 0}};
      e.Runs = {r};
      // The second list has two runs and the first only one, so the number of batches read later
      // tells which list the reader followed.
      e.SecondRuns = {r, r};
      f.Entries.push_back(e);
    }
    o.Features.push_back(f);
  }
  // A continuation, a group of both forms and a record of an unknown code
  // are passed over or entered.
  tFeature continuation = feature(40, 99);
  continuation.Continuation = true;
  // Placed between codes 24 and 32, where the walk has to step over it and still find what comes
  // after. Its class 99 must not turn up in the result.
  o.Features.insert(o.Features.begin() + 1, continuation);
  tFeature unknown = feature(50, 98);
  o.Features.push_back(unknown);
  tFeature group;
  group.Code = 19;
  group.Box[2] = group.Box[3] = 100;
  group.Members = {feature(24, 3)};
  o.Features.push_back(group);
  // The same variable is reused for the other form of group, whose box is held in GroupBox instead
  // of Box. The first group was copied into the list already, so it keeps its grid form.
  group.GroupGrid = false;
  group.GroupBox[2] = group.GroupBox[3] = 100;
  group.Members = {feature(32, 4)};
  group.Flag14 = true;
  o.Features.push_back(group);
  o.Features.back().Members[0].Flag14 = true;
  Load({o});

  uint32_t last = 0;
  // Classes equal the record codes except for code 41, whose entries bring their own 141 and 142.
  // The closing 3 and 4 are the members of the two groups: the walk enters a group but does not
  // report the group itself. Class 98, of the unknown code, is absent.
  EXPECT_EQ(Walk(0, &last), (std::vector<int>{24, 32, 40,  44,  54, 25, 25, 26, 26, 33, 33,
                                              34, 34, 141, 142, 42, 42, 45, 45, 3,  4}));
  EXPECT_EQ(last, kNavNoMoreFeatures);

  // What a found feature carries.
  NavObjectRecord object;
  NavFeatureRecord feature2;
  ASSERT_EQ(NavCoreNextObject(context_, object, 1), kNavOk);
  ASSERT_EQ(NavCoreNextFeature(context_, object, feature2, 0), kNavOk);
  EXPECT_EQ(feature2.RecordCode, 24);
  EXPECT_EQ(feature2.AttributeLength, 3u);
  EXPECT_EQ(feature2.AfterAttributes, feature2.AttributePosition + 3);
  EXPECT_EQ(feature2.ObjectClass, 42);
  EXPECT_EQ(feature2.ObjectPosition, layout_.Objects[0]);
  EXPECT_EQ(feature2.GridRelative, 1);
  EXPECT_EQ(object.State, kNavFeaturesBeingRead);
  ASSERT_EQ(NavCoreNextFeature(context_, object, feature2, 0), kNavOk);  // 32
  ASSERT_EQ(NavCoreNextFeature(context_, object, feature2, 0), kNavOk);  // 40 (class 3's pair)
  feature2.FeatureClass = 0;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(NavCoreNextFeature(context_, object, feature2, 0), kNavOk);
  EXPECT_EQ(feature2.RecordCode, 54);
  EXPECT_EQ(feature2.BytesLeft, 4u);
  ASSERT_EQ(NavCoreNextFeature(context_, object, feature2, 0), kNavOk);  // 25, first entry
  EXPECT_EQ(feature2.EntryPosition, layout_.Entries[0]);
  EXPECT_EQ(feature2.NextRecord, 0);
  // Its runs: the first list only.
  const std::vector<tBatch> batches = Batches(object, feature2);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].Points, (tObjPoints{{5, 0}, {6, 0}}));
  // Runs on to the member of the second group, the last feature of the object, so the next call
  // has to report the end.
  while (NavCoreNextFeature(context_, object, feature2, 0) == kNavOk && feature2.RecordCode != 19 &&
         feature2.FeatureClass != 4) {}
  EXPECT_EQ(feature2.FeatureClass, 4);
  EXPECT_EQ(feature2.TagFlag, 1);
  EXPECT_EQ(NavCoreNextFeature(context_, object, feature2, 0), kNavNoMoreFeatures);
  EXPECT_EQ(object.State, kNavFeaturesExhausted);
  // Asking again after the end gives the same answer, so a caller may repeat the call without
  // starting the walk over.
  EXPECT_EQ(NavCoreNextFeature(context_, object, feature2, 0), kNavNoMoreFeatures);

  // The attribute pair of the feature's class.
  tObject p;
  // An attribute triple is a key and two values. The key is compared with the feature's class, not
  // the object's, so the feature of class 3 gets 0x11 and 0x22.
  p.Triples = {{3, 0x11, 0x22}};
  p.Features = {feature(40, 3)};
  Load({p});
  ASSERT_EQ(NavCoreNextObject(context_, object, 1), kNavOk);
  ASSERT_EQ(NavCoreNextFeature(context_, object, feature2, 0), kNavOk);
  EXPECT_EQ(feature2.ObjectAttributes.First, 0x11u);
  EXPECT_EQ(feature2.ObjectAttributes.Second, 0x22u);
}

TEST_F(OrvaneObjectsTest, FeatureAtAGivenPosition) {
  tObject o;
  o.Class = 9;
  tFeature f;
  f.Code = 42;
  f.Class = 77;
  f.Origin[0] = 1000;
  f.Origin[1] = 2000;
  for (uint16_t dx : {1, 2, 3}) {
    tFeatureEntry e;
    e.Dx = dx;
    e.Dy = 5;
    f.Entries.push_back(e);
  }
  o.Features = {f};
  Load({o});
  NavObjectRecord object;
  NavFeatureRecord feature;
  const int32_t slot = context_.Stream.Slot;
  // The reference names the object, the feature record and the entry by position. The entry's
  // offsets are added to the record's origin: 1000 + 3 and 2000 + 5 give (1003, 2005).
  EXPECT_EQ(NavCoreReadFeatureAt({layout_.Objects[0], layout_.Features[0], layout_.Entries[2]}, slot, object,
                                 feature),
            kNavOk);
  EXPECT_EQ(feature.Point.X, 1003);
  EXPECT_EQ(feature.Point.Y, 2005);
  EXPECT_EQ(feature.FeatureClass, 77);
  EXPECT_EQ(feature.ObjectClass, 9);
  // An entry position of 0 asks for the first entry, here with dx 1 and so X 1001. No entry can
  // really stand at 0, because Load puts a filler byte there.
  EXPECT_EQ(NavCoreReadFeatureAt({layout_.Objects[0], layout_.Features[0], 0}, slot, object, feature),
            kNavOk);
  EXPECT_EQ(feature.Point.X, 1001);
  const NavFeatureRef bad[] = {
      {layout_.Objects[0], layout_.Features[0] + 1, 0},                   // not a record's tag
      {layout_.Objects[0] + 2, layout_.Features[0], 0},                   // no object there
      {layout_.Objects[0], layout_.Features[0], layout_.Entries[2] + 4},  // past the record
      {layout_.Objects[0], layout_.Features[0], 1},                       // before its entries
      {layout_.Objects[0], 0x7FFFFF00, 0},
  };
  // Each reference has one wrong part, and all of them end in the same refusal, whether the
  // object, the record or the entry is at fault.
  for (const NavFeatureRef& ref : bad)
    EXPECT_EQ(NavCoreReadFeatureAt(ref, slot, object, feature), kNavNoFeatureRecord);
}

// One row of the clipping table: a feature (or group) against the view
// under the flags.
struct tObjClipRow {
  // Name becomes the trace text when a row fails. ZoomShift stands last with a default of 14, so
  // only the rows about the widened band test have to give it.
  const char* Name;
  tFeature Feature;
  int32_t Flags;
  bool Found;
  int32_t ZoomShift = 14;
};

tFeature ObjGridBox(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, uint8_t band = 0x0F) {
  tFeature f;
  f.Code = 24;
  // The band is a range of levels with the lowest in the high nibble and the highest in the low
  // one. The default 0x0F covers 0 to 15 and so never hides a box in tests that are not about
  // bands.
  f.Band = band;
  f.Box[0] = x0;
  f.Box[1] = y0;
  f.Box[2] = x1;
  f.Box[3] = y1;
  return f;
}

// A feature of code 42: an origin in Mercator units, a size, and one entry for each dx. The box is
// tested as a whole first, and the entries may then be tested one by one, so a single entry gives
// a feature that is either found or not.
tFeature ObjOriginBox(int32_t x, int32_t y, uint16_t w, uint16_t h, std::vector<uint16_t> dxs = {10}) {
  tFeature f;
  f.Code = 42;
  f.Origin[0] = x;
  f.Origin[1] = y;
  f.Size[0] = w;
  f.Size[1] = h;
  for (uint16_t dx : dxs) {
    tFeatureEntry e;
    e.Dx = dx;
    e.Dy = 10;
    f.Entries.push_back(e);
  }
  return f;
}

tFeature ObjPoint(int32_t x, int32_t y) {
  tFeature f;
  f.Code = 40;
  f.Point[0] = x;
  f.Point[1] = y;
  return f;
}

// A group whose box is in signed Mercator units. x0 may be greater than x1, which means that the
// box runs across the date line. The member has a position of its own, so a row can keep it in
// view while the group's box is not.
tFeature ObjMercatorGroup(int32_t x0, int32_t y0, int32_t x1, int32_t y1, tFeature member) {
  tFeature g;
  g.Code = 19;
  g.GroupGrid = false;
  g.GroupBox[0] = x0;
  g.GroupBox[1] = y0;
  g.GroupBox[2] = x1;
  g.GroupBox[3] = y1;
  g.Members = {member};
  return g;
}

tFeature ObjGridGroup(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, tFeature member) {
  // Starts from a grid box and only changes the code, so the group's box and band are in the form
  // a single feature uses.
  tFeature g = ObjGridBox(x0, y0, x1, y1);
  g.Code = 19;
  g.Members = {member};
  return g;
}

TEST_F(OrvaneObjectsTest, ClippingAndBandsFollowTheFlags) {
  // View: Mercator 1000000..1100000 × 2000000..2100000; 800 × 480 pixels
  // over the level grid from (1000, 1000) at shift 2 (grid 1000..4199 ×
  // 1000..2919); fine units 100..200 grid units; level 5, lower zoom limit 7.
  const tObjClipRow rows[] = {
      {"grid box away, no clipping", ObjGridBox(5000, 5000, 6000, 6000), 0, true},
      {"grid box away, absolute alone", ObjGridBox(5000, 5000, 6000, 6000), 4, true},
      {"grid box in the view box", ObjGridBox(2000, 2000, 2100, 2100), 3, true},
      {"grid box touching the view box", ObjGridBox(4199, 0, 5000, 1000), 3, true},
      {"grid box past the view box", ObjGridBox(4200, 2000, 5000, 2100), 3, false},
      {"grid box in the view box, not in fine units", ObjGridBox(2000, 2000, 2100, 2100), 7, false},
      {"grid box in fine units", ObjGridBox(150, 150, 160, 160), 7, true},
      {"grid box in fine units, before the level origin", ObjGridBox(150, 150, 160, 160), 3, false},
      {"grid group hidden", ObjGridGroup(5000, 5000, 6000, 6000, ObjGridBox(2000, 2000, 2100, 2100)), 3,
       false},
      {"origin box inside", ObjOriginBox(1010000, 2010000, 100, 100), 3, true},
      {"origin box inside, absolute", ObjOriginBox(1010000, 2010000, 100, 100), 7, true},
      {"origin box beyond the right edge", ObjOriginBox(1200000, 2010000, 100, 100), 3, false},
      {"origin box beyond the right edge, absolute", ObjOriginBox(1200000, 2010000, 100, 100), 7, false},
      {"origin box beyond, not clipped", ObjOriginBox(1200000, 2010000, 100, 100), 2, true},
      {"box across the date line passes partly",
       ObjMercatorGroup(1200000, 2010000, 1150000, 2020000, ObjPoint(1050000, 2050000)), 3, true},
      {"box beyond the right edge",
       ObjMercatorGroup(1150000, 2010000, 1200000, 2020000, ObjPoint(1050000, 2050000)), 3, false},
      {"box overlapping the view",
       ObjMercatorGroup(900000, 1900000, 1010000, 2010000, ObjPoint(1050000, 2050000)), 3, true},
      {"point inside", ObjPoint(1050000, 2050000), 3, true},
      {"point inside, absolute", ObjPoint(1050000, 2050000), 7, true},
      {"point outside", ObjPoint(1200000, 2050000), 3, false},
      {"point outside, absolute", ObjPoint(1200000, 2050000), 7, false},
      {"point outside, not clipped", ObjPoint(1200000, 2050000), 0, true},
      {"point outside, absolute alone", ObjPoint(1200000, 2050000), 4, true},
      {"point above", ObjPoint(1050000, 2100001), 1, false},
      {"band 3..4 at level 5", ObjGridBox(2000, 2000, 2100, 2100, 0x34), 3, false},
      {"band 3..4 at level 5, zoom shift 13", ObjGridBox(2000, 2000, 2100, 2100, 0x34), 3, false, 13},
      {"band 6..9 at level 5", ObjGridBox(2000, 2000, 2100, 2100, 0x69), 3, false},
      {"band 6..9 at level 5, zoom shift 13", ObjGridBox(2000, 2000, 2100, 2100, 0x69), 3, true, 13},
      {"band 8..9 above the lower limit, zoom shift 13", ObjGridBox(2000, 2000, 2100, 2100, 0x89), 3, false,
       13},
      {"band 4..6 at level 5", ObjGridBox(2000, 2000, 2100, 2100, 0x46), 3, true},
      {"band 6..9 without the band test", ObjGridBox(2000, 2000, 2100, 2100, 0x69), 1, true},
      {"band of a point",
       [] {
         tFeature f = ObjPoint(1050000, 2050000);
         f.Band = 0x69;
         return f;
       }(),
       2, false},
  };
  for (const tObjClipRow& row : rows) {
    SCOPED_TRACE(row.Name);
    Load({One(row.Feature)});
    context_.ViewRect = NavRect{1000000, 2000000, 1100000, 2100000};
    context_.LevelFrame = NavLevelFrame{2, 1000, 1000};
    context_.ViewFine = NavFinePointPair{100 * 16384, 100 * 16384, 200 * 16384, 200 * 16384};
    // At zoom shift 14 a band must contain level 5. At 13 a band that starts above the level is
    // accepted too, up to the lower zoom limit of 7: 6..9 is then found, 8..9 still is not, and
    // 3..4 ends too early in either case.
    context_.CurrentLevel = 5;
    context_.Cell.LowerZoomLimit = 7;
    context_.ZoomShift = row.ZoomShift;
    // Every row holds one feature, or one group with one member, so the walk yields exactly one
    // class or none.
    EXPECT_EQ(Walk(row.Flags).size(), row.Found ? 1u : 0u);
  }
}

TEST_F(OrvaneObjectsTest, PointsAcrossTheDateLineAndProjection) {
  // A view across the date line: 20000000 .. 20100000 (one turn on).
  struct tCase {
    int32_t X;
    int32_t Flags;
    bool Found;
  };
  // A point left of the view is also tried one full turn further on. -20000000 is then in view, so
  // a turn measures between 40000000 and 40100000 here. -19000000 lands at 21000000 or more, past
  // the right edge at 20100000. The answers are the same with and without flag 4.
  const tCase cases[] = {
      {-20000000, 3, true},  {-20000000, 7, true}, {-19000000, 3, false},
      {-19000000, 7, false}, {20050000, 3, true},  {19000000, 7, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << " flags " << c.Flags);
    Load({One(ObjPoint(c.X, 100))});
    context_.ViewRect = NavRect{20000000, 0, 20100000, 1000};
    EXPECT_EQ(Walk(c.Flags).size(), c.Found ? 1u : 0u);
  }
  // A grid-relative walk projects the point to the view grid.
  Load({One(ObjPoint(1000 + 3 * 16384 * 10, 2000 + 5 * 16384 * 10))});
  // X is worked out in steps: subtracting the origin leaves 3 · 16384 · 10, ten metres to a fine
  // unit makes 3 · 16384, the view origin takes away 16384, and the shift by 14 leaves 2. Y has no
  // view origin set and comes out as 5.
  context_.XOrigin = 1000;
  context_.YOrigin = 2000;
  context_.XEnd = 5000000;
  context_.MetresPerFineX = context_.MetresPerFineY = 10.0f;
  context_.ViewOriginX = 16384;
  context_.ZoomShift = 14;
  context_.Cell.FineWidth = context_.Cell.FineHeight = 1 << 24;
  NavObjectRecord object;
  NavFeatureRecord feature;
  FirstFeature(object, feature);
  EXPECT_EQ(feature.Projected.X, 2);
  EXPECT_EQ(feature.Projected.Y, 5);
}

TEST_F(OrvaneObjectsTest, EntriesSortedByXStopAtTheRightEdge) {
  // The box is partly visible; the second entry lies beyond the right edge,
  // so the third (visible) one is never reached.
  Load({One(ObjOriginBox(1090000, 2050000, 65000, 100, {10, 20000, 15}))});
  context_.ViewRect = NavRect{1000000, 2000000, 1100000, 2100000};
  // The box reaches from 1090000 to 1155000 while the view ends at 1100000. The entries stand at
  // 1090010, 1110000 and 1090015, and the walk stops at the second. Writers of such records must
  // therefore keep entries in order of X. Without clipping all three come back.
  EXPECT_EQ(Walk(3).size(), 1u);
  EXPECT_EQ(Walk(0).size(), 3u);
  // A box wholly inside tests no entry against the edge.
  Load({One(ObjOriginBox(1010000, 2010000, 100, 100, {10, 20, 30}))});
  context_.ViewRect = NavRect{1000000, 2000000, 1100000, 2100000};
  EXPECT_EQ(Walk(3).size(), 3u);
}

TEST_F(OrvaneObjectsTest, RunsComeInBatchesOf64Points) {
  tRun run;
  run.X = 0;
  run.Y = 0;
  // With the start point this makes 70 points, six more than a batch holds. The Y values repeat 0,
  // 1, 2, so points 63 and 69 both have Y 0.
  for (int32_t i = 1; i < 70; ++i) run.Points.push_back({i, i % 3});
  tRun second;
  second.X = 500;
  second.Flag30 = true;
  second.Points = {{501, 0}};
  // Copied from the second run and then marked as continuing it. It is the mark that matters: the
  // result after the second run is kNavOk and not kNavRunNewLine, though another run is pending.
  tRun third = second;
  third.Continues = true;
  third.Flag30 = false;
  Load({One(ObjLines({run, second, third}))});
  NavObjectRecord object;
  NavFeatureRecord feature;
  FirstFeature(object, feature);
  // The same state has to be passed to every call for this feature, since it holds the place where
  // an interrupted run goes on.
  NavPointRun state;
  NavRunBatch out{};
  ASSERT_EQ(NavCoreNextPointRun(context_, object, feature, state, out), kNavRunBatchFull);
  EXPECT_EQ(out[0], 128);
  EXPECT_EQ(object.State, kNavRunInterrupted);
  tObjPoints a = PointsOf(out);
  EXPECT_EQ(a.front(), (std::pair<int32_t, int32_t>{0, 0}));
  EXPECT_EQ(a.back(), (std::pair<int32_t, int32_t>{63, 0}));
  // The rest begins with the 64th point again; a new line follows.
  EXPECT_EQ(NavCoreNextPointRun(context_, object, feature, state, out), kNavRunNewLine);
  tObjPoints b = PointsOf(out);
  ASSERT_EQ(b.size(), 7u);
  EXPECT_EQ(b.front(), a.back());
  EXPECT_EQ(b.back(), (std::pair<int32_t, int32_t>{69, 0}));
  EXPECT_EQ(state.Flag, 0);
  EXPECT_EQ(object.State, kNavNextRunPending);
  // The second run carries bit 30; the third continues its line.
  EXPECT_EQ(NavCoreNextPointRun(context_, object, feature, state, out), kNavOk);
  EXPECT_EQ(PointsOf(out), (tObjPoints{{500, 0}, {501, 0}}));
  EXPECT_EQ(state.Flag, 1);
  EXPECT_EQ(object.State, kNavNextRunPending);
  EXPECT_EQ(NavCoreNextPointRun(context_, object, feature, state, out), kNavOk);
  EXPECT_EQ(state.Flag, 0);
  EXPECT_EQ(object.State, kNavRunsFinished);
  // Nothing more to read.
  EXPECT_EQ(NavCoreNextPointRun(context_, object, feature, state, out), kNavOk);
  // The count is cleared even when nothing is left, so a caller that only looks at the batch does
  // not draw the previous points twice.
  EXPECT_EQ(out[0], 0);

  // A run of exactly 64 points fills a batch; the next holds the last one.
  tRun full;
  for (int32_t i = 1; i < 64; ++i) full.Points.push_back({i, 0});
  Load({One(ObjLines({full}))});
  FirstFeature(object, feature);
  const std::vector<tBatch> batches = Batches(object, feature);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].Points.size(), 64u);
  EXPECT_EQ(batches[1].Points, (tObjPoints{{63, 0}}));
}

TEST_F(OrvaneObjectsTest, BrokenLinksEndTheWalks) {
  tObject grouped;
  grouped.Group = true;
  grouped.Box[0] = 5;  // away from the view below
  grouped.Box[2] = 6;
  tObject inner = One(ObjLines({tRun{}}));
  grouped.Members = {inner};
  tObject plain = One(ObjGridGroup(5000, 5000, 6000, 6000, ObjLines({tRun{}})));
  plain.Features.push_back(ObjLines({tRun{}}));
  // The group's member is encoded as an object of its own, so layout_.Objects[1] is that member
  // and layout_.Objects[2] the last plain object.
  const std::vector<tObject> objects = {plain, grouped, inner};

  // Untouched: the group is skipped, the group of features too.
  Load(objects);
  context_.ViewRect = NavRect{100, 100, 200, 200};
  context_.LevelFrame = NavLevelFrame{0, 0, 0};
  NavObjectRecord object;
  ASSERT_EQ(NavCoreNextObject(context_, object, 1), kNavOk);
  // Only the line after the hidden feature group is left. Had the group's skip not been followed,
  // its member would have been counted as well.
  EXPECT_EQ(Walk(3).size(), 1u);
  ASSERT_EQ(NavCoreNextObject(context_, object, 1), kNavOk);
  ASSERT_EQ(NavCoreNextObject(context_, object, 0), kNavOk);
  EXPECT_EQ(object.RecordPosition, layout_.Objects[2]);

  // Skips that point back at their own record, backward, or out of the
  // cell: "no more" instead of a walk for ever.
  for (uint32_t target : {0u, 1u, 0x7FFFFFF0u}) {
    SCOPED_TRACE(target);
    Load(objects, [&](tBytes& out) {
      // The object group's skip follows its box; the group's member comes
      // right after its 20 bytes of data.
      const uint32_t objectGroupData = layout_.Objects[1] - 20;
      out.PutU32At(objectGroupData + 16, target == 1u ? objectGroupData - 3 : target);
      // The feature group's skip.
      out.PutU32At(layout_.Features[0] + 3 + 8, target == 1u ? layout_.Features[0] : target);
    });
    context_.ViewRect = NavRect{100, 100, 200, 200};
    EXPECT_TRUE(Walk(3).empty());
    uint32_t last = 0;
    Walk(3, &last);
    EXPECT_EQ(last, kNavNoMoreFeatures);
    ASSERT_EQ(NavCoreNextObject(context_, object, 1), kNavOk);
    // The first object is still read, because its own record is sound. The walk ends at the object
    // group, whose skip cannot be followed, and so the third object is not reached.
    EXPECT_EQ(NavCoreNextObject(context_, object, 0), kNavNoMoreObjects);
  }
}

TEST_F(OrvaneObjectsTest, BrokenRunListsStopAtTheRecord) {
  tRun r;
  r.X = 10;
  r.Points = {{11, 0}};
  // A run count of 200 in a record that holds two entries.
  Load({One(ObjLines({r, r}))},
       [&](tBytes& out) { out.Data[layout_.Features[0] + 3 + 8 + 1 + 1 + 1] = 200; });
  NavObjectRecord object;
  NavFeatureRecord feature;
  FirstFeature(object, feature);
  std::vector<tBatch> batches = Batches(object, feature);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[1].Points, (tObjPoints{{10, 0}, {11, 0}}));

  // An entry pointing back into the records, or past the file.
  for (uint32_t entry : {layout_.Features[0], 0x3FFFFFF0u}) {
    Load({One(ObjLines({r, r}))},
         [&](tBytes& out) { out.PutU32At(layout_.Features[0] + 3 + 8 + 1 + 1 + 1 + 1 + 4, entry); });
    FirstFeature(object, feature);
    batches = Batches(object, feature);
    ASSERT_EQ(batches.size(), 2u);
    // The damaged entry gives an empty batch and ends the runs, instead of reading records as
    // opcodes.
    EXPECT_EQ(batches[1].Points, tObjPoints{});
    EXPECT_EQ(object.State, kNavRunsFinished);
  }
}

TEST_F(OrvaneObjectsTest, DepthHistory) {
  auto area = [](int32_t value, uint32_t unit = 0) {
    tObject o;
    o.Class = 38;
    o.Value1 = value;
    o.Value2 = 1;
    o.Unit = unit;
    return o;
  };
  tObject zero = area(0);
  zero.Value2 = 0;  // a zero pair is no depth
  tObject notArea = area(77);
  // Class 36 is no depth area, so its 77 must not appear even though its values and unit are
  // valid.
  notArea.Class = 36;
  tObject passed = area(999);
  passed.Code = 20;  // the walk stops here
  Load({area(100), area(100), area(328, 1), notArea, zero, area(0x7FFFFFFD, 2), area(0x7FFFFFFE),
        area(547, 2), area(20), passed, area(30)});
  // A record that is not an object ends this collection, while NavCoreNextObject passes over it.
  // The 30 behind it is therefore missing, yet the result is still kNavOk.
  EXPECT_EQ(NavCoreCollectDepthValues(context_), kNavOk);
  // 100; 328 ft = 99.97 → 99; fathoms past int32 are not kept; 0x7FFFFFFE
  // counts as 0; 547 fm = 999.96 → 999; 20. Newest first, four kept.
  EXPECT_EQ(context_.DepthValues, (std::array<int32_t, 4>{20, 999, 0, 99}));

  Load({});
  EXPECT_EQ(NavCoreCollectDepthValues(context_), kNavNoMoreObjects);
  // Without any object the slots hold the marker for no depth. This differs from 0, which is a
  // value an area can really give.
  EXPECT_EQ(context_.DepthValues,
            (std::array<int32_t, 4>{kNavNoDepth, kNavNoDepth, kNavNoDepth, kNavNoDepth}));
}

TEST_F(OrvaneObjectsTest, ScaledRunsKeepExactLevelUnits) {
  // The Part's own cases at shifts 2 and -1.
  struct tCase {
    int32_t Shift;
    uint16_t X;
    std::vector<uint8_t> Opcodes;
    tObjPoints Expected;
  };
  // At shift 2 four grid units make one level unit, and a step gives a point only when the level
  // unit changes. The fraction must be carried along: dropping it at X 5 would need four more
  // steps to reach level 2 instead of three. At shift -1 each grid unit counts double, and here
  // the step of nothing does give a point, a repeat of (12, 0).
  const tCase cases[] = {
      {2, 5, {0x10, 0x10, 0x10}, {{1, 0}, {2, 0}}},          // 5 → 1 (fraction 1), 6, 7, then 8 → 2
      {2, 5, {0xD0}, {{1, 0}, {0, 0}}},                      // -3 from fraction 1: level 0, fraction 2
      {2, 5, {0xD0, 0x10, 0x10}, {{1, 0}, {0, 0}, {1, 0}}},  // 2 + 1 + 1 = 4: one further
      {-1, 5, {0x10, 0x89, 0, 0, 0x0F}, {{10, 0}, {12, 0}, {12, 0}, {12, -2}}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "shift " << c.Shift);
    tRun r;
    r.X = c.X;
    r.Opcodes = c.Opcodes;
    Load({One(ObjLines({r}))});
    NavObjectRecord object;
    NavFeatureRecord feature;
    FirstFeature(object, feature);
    NavScaledRun state;
    NavRunBatch out{};
    EXPECT_EQ(NavCoreNextScaledRun(context_, object, feature, NavLevelFrame{c.Shift, 0, 0}, state, out),
              kNavOk);
    EXPECT_EQ(PointsOf(out), c.Expected);
    EXPECT_EQ(object.State, kNavRunsFinished);
  }

  // 70 moving points: 64, then the 64th again and 6 more.
  tRun run;
  // Steps of 4 at shift 2 move exactly one level unit each, so all 70 points survive the scaling
  // and overflow the batch just as in the grid reader.
  for (int32_t i = 1; i < 70; ++i) run.Points.push_back({i * 4, 0});
  Load({One(ObjLines({run}))});
  NavObjectRecord object;
  NavFeatureRecord feature;
  FirstFeature(object, feature);
  NavScaledRun state;
  NavRunBatch out{};
  ASSERT_EQ(NavCoreNextScaledRun(context_, object, feature, NavLevelFrame{2, 0, 0}, state, out),
            kNavRunBatchFull);
  EXPECT_EQ(out[0], 128);
  ASSERT_EQ(NavCoreNextScaledRun(context_, object, feature, NavLevelFrame{2, 0, 0}, state, out), kNavOk);
  const tObjPoints rest = PointsOf(out);
  ASSERT_EQ(rest.size(), 7u);
  EXPECT_EQ(rest.front(), (std::pair<int32_t, int32_t>{63, 0}));
  EXPECT_EQ(rest.back(), (std::pair<int32_t, int32_t>{69, 0}));
}

// floor((X - origin) / 2^s), or (X - origin) · 2^-s.
int64_t ObjLevelOf(int64_t v, int32_t origin, int32_t shift) {
  const int64_t d = v - origin;
  return shift >= 0 ? static_cast<int64_t>(std::floor(static_cast<double>(d) / std::ldexp(1.0, shift)))
                    : d * (int64_t{1} << -shift);
}

TEST_F(OrvaneObjectsTest, ScaledReaderAgreesWithTheGridReader) {
  // The fixed seed gives the same runs every time, so a failure can be repeated.
  std::mt19937 random(19);
  std::vector<tRun> runs;
  for (int i = 0; i < 6; ++i) {
    tRun r;
    r.X = static_cast<uint16_t>(20000 + random() % 20000);
    r.Y = static_cast<uint16_t>(20000 + random() % 20000);
    r.Continues = i % 2 == 1;
    int32_t x = r.X;
    int32_t y = r.Y;
    // At most 150 steps of at most 127 units move a run by 19050. With a start between 20000 and
    // 39999 all coordinates stay between 950 and 59049 and fit the 16 bits of an absolute
    // position.
    const int count = 1 + static_cast<int>(random() % 150);
    for (int k = 0; k < count; ++k) {
      // Steps of every opcode form; none of nothing.
      const int32_t spread = k % 3 == 0 ? 7 : k % 3 == 1 ? 60 : 127;
      int32_t dx = 0;
      int32_t dy = 0;
      while (dx == 0 && dy == 0) {
        dx = static_cast<int32_t>(random() % (2 * spread + 1)) - spread;
        dy = static_cast<int32_t>(random() % 15) - 7;
        if (k % 2 == 0) std::swap(dx, dy);
      }
      x += dx;
      y += dy;
      r.Points.push_back({x, y});
    }
    runs.push_back(r);
  }
  Load({One(ObjLines(runs))});
  // Each run's points, without the repeated first point of a resumed
  // batch.
  auto collect = [&](auto&& next) {
    // Drives either reader through all runs and sorts the points by run. A new list is opened only
    // when the batch before was not cut off, so the parts of a long run end up together.
    std::vector<tObjPoints> perRun;
    NavObjectRecord object;
    NavFeatureRecord feature;
    FirstFeature(object, feature);
    bool resumed = false;
    for (int guard = 0; object.State != kNavRunsFinished && guard < 10000; ++guard) {
      NavRunBatch out{};
      const uint32_t result = next(object, feature, out);
      tObjPoints p = PointsOf(out);
      if (resumed && !p.empty()) p.erase(p.begin());
      if (!resumed) perRun.emplace_back();
      perRun.back().insert(perRun.back().end(), p.begin(), p.end());
      resumed = result == kNavRunBatchFull;
      // perRun.size() is the index of the run that comes next. It is only used when a next run is
      // pending, since the left side of the condition is checked first; after the last run it
      // would be out of range.
      EXPECT_EQ(result == kNavRunNewLine,
                object.State == kNavNextRunPending && !runs[perRun.size()].Continues);
    }
    return perRun;
  };
  NavPointRun gridState;
  const std::vector<tObjPoints> grid =
      collect([&](NavObjectRecord& o, NavFeatureRecord& f, NavRunBatch& out) {
        return NavCoreNextPointRun(context_, o, f, gridState, out);
      });
  ASSERT_EQ(grid.size(), runs.size());
  for (int32_t shift = -2; shift <= 6; ++shift) {
    SCOPED_TRACE(shift);
    // The origins are odd and lie close to the lowest start values, so some points fall before the
    // origin and the divisions leave fractions.
    const NavLevelFrame level{shift, 20011, 19997};
    NavScaledRun state;
    const std::vector<tObjPoints> scaled =
        collect([&](NavObjectRecord& o, NavFeatureRecord& f, NavRunBatch& out) {
          return NavCoreNextScaledRun(context_, o, f, level, state, out);
        });
    ASSERT_EQ(scaled.size(), grid.size());
    for (size_t r = 0; r < grid.size(); ++r) {
      // The start point, then a point wherever the level point moved.
      tObjPoints expected;
      for (const auto& [x, y] : grid[r]) {
        const std::pair<int32_t, int32_t> p{static_cast<int32_t>(ObjLevelOf(x, level.OriginX, shift)),
                                            static_cast<int32_t>(ObjLevelOf(y, level.OriginY, shift))};
        // Dropping a point equal to the one before mirrors what the scaled reader does. The runs
        // contain no step of nothing, so at negative shifts no repeat is lost here.
        if (expected.empty() || expected.back() != p) expected.push_back(p);
      }
      EXPECT_EQ(scaled[r], expected) << "run " << r;
    }
  }
}

// Every object and feature of a cell many pages long, each record at its own
// offset inside a page (attribute blocks of 0..16 bytes), read back as
// written: the readers take their bytes a page at a time, and the caches of
// objects and features hold two pages each.
TEST_F(OrvaneObjectsTest, ACellManyPagesLongReadsAsWritten) {
  constexpr int kCount = 900;
  std::vector<tObject> objects;
  for (int i = 0; i < kCount; ++i) {
    tObject o;
    o.Class = static_cast<uint8_t>(20 + i % 3);
    o.Value = static_cast<uint16_t>(i);
    o.Second = static_cast<uint32_t>(i) * 7919u;
    o.Value1 = i;
    o.Value2 = -i;
    // The key is the object's class and both values come from i, so attributes left over from a
    // neighbouring object would be noticed.
    o.Triples = {{o.Class, static_cast<uint32_t>(i), static_cast<uint32_t>(i) + 1}};
    tFeature f;
    f.Class = o.Class;
    f.Attributes.assign(static_cast<size_t>(i % 17), static_cast<uint8_t>(i));
    if (i % 2 == 0) {
      f.Code = 40;
      f.Point[0] = 1000000 + i;
      f.Point[1] = 2000000 - i;
    } else {
      f.Code = 45;
      f.Origin[0] = 3000000 + i;
      f.Origin[1] = 4000000;
      f.Size[0] = f.Size[1] = 1000;
      for (uint16_t k = 0; k < 3; ++k) {
        tFeatureEntry e;
        e.Dx = static_cast<uint16_t>(i % 500 + k);
        // 0x4000 selects factor 1, so the value read back is simply i % 100.
        e.Scaled = static_cast<uint16_t>(0x4000 | (i % 100));
        f.Entries.push_back(e);
      }
    }
    o.Features = {f};
    objects.push_back(o);
  }
  Load(objects);
  // Both walks pass more pages than their caches hold.
  ASSERT_GT(layout_.Objects.back() - layout_.Objects.front(), 2u * 4096);
  ASSERT_GT(layout_.Features.back() - layout_.Features.front(), 2u * 4096);

  NavObjectRecord object;
  NavFeatureRecord feature;
  int objectsRead = 0;
  int wrong = 0;
  // Only the first call starts at the beginning. The object walk goes on correctly although all
  // features of the object are read in between.
  for (int32_t first = 1; NavCoreNextObject(context_, object, first) == kNavOk; first = 0) {
    const int i = objectsRead++;
    // One object too many has already been counted at this point, so the comparison after the loop
    // fails and the lists are not read past their end.
    if (i >= kCount) break;
    SCOPED_TRACE(i);
    const tObject& o = objects[static_cast<size_t>(i)];
    // Each comparison adds 1 when any field differs, so wrong counts the records with a mismatch
    // and has to be 0 at the end.
    wrong += object.Value != o.Value || object.SecondValue != o.Second || object.Value1 != o.Value1 ||
             object.Value2 != o.Value2 || object.Attributes[o.Class].First != static_cast<uint32_t>(i) ||
             object.Attributes[o.Class].Second != static_cast<uint32_t>(i) + 1;
    std::vector<std::pair<int32_t, int32_t>> points;
    std::vector<float> scaled;
    while (NavCoreNextFeature(context_, object, feature, 0) == kNavOk) {
      points.emplace_back(feature.Point.X, feature.Point.Y);
      scaled.push_back(feature.ScaledValue);
      wrong += feature.AttributeLength != o.Features[0].Attributes.size();
    }
    if (i % 2 == 0) {
      EXPECT_EQ(points, (tObjPoints{{1000000 + i, 2000000 - i}}));
    } else {
      // X is the origin plus the entry's offset. For i = 501 the origin is 3000501 and the offsets
      // are 1, 2 and 3, so the first point is 3000502.
      EXPECT_EQ(points, (tObjPoints{{3000000 + i + i % 500, 4000000},
                                    {3000001 + i + i % 500, 4000000},
                                    {3000002 + i + i % 500, 4000000}}));
      EXPECT_EQ(scaled, std::vector<float>(3, static_cast<float>(i % 100)));
    }
  }
  EXPECT_EQ(objectsRead, kCount);
  EXPECT_EQ(wrong, 0);
}

// A run of thousands of steps in every opcode form, absolute ones included,
// over several pages: each reader gives back exactly the points written,
// whichever way a step meets a page's end.
TEST_F(OrvaneObjectsTest, ALongRunReadsBackPointForPoint) {
  std::mt19937 random(114);
  tRun run;
  run.X = 30000;
  run.Y = 30000;
  int32_t x = run.X;
  int32_t y = run.Y;
  tObjPoints written = {{x, y}};
  for (int k = 0; k < 6000; ++k) {
    // 7 stands twice, so the one-byte form is the commonest. Only 400 goes beyond a signed byte
    // and brings in the absolute form.
    const int32_t spreads[] = {7, 7, 60, 127, 400};
    const int32_t spread = spreads[random() % 5];
    int32_t dx = 0;
    int32_t dy = 0;
    while (dx == 0 && dy == 0) {
      dx = static_cast<int32_t>(random() % (2 * spread + 1)) - spread;
      dy = static_cast<int32_t>(random() % 15) - 7;
      if (k % 2 == 0) std::swap(dx, dy);
    }
    // Turning a step round at the border keeps the path within 1000 to 64000, and so within 16
    // bits. A single step is at most 400, so the reversed one cannot leave on the other side.
    if (x + dx < 1000 || x + dx > 64000) dx = -dx;
    if (y + dy < 1000 || y + dy > 64000) dy = -dy;
    x += dx;
    y += dy;
    run.Points.push_back({x, y});
    written.emplace_back(x, y);
  }
  Load({One(ObjLines({run}))});
  ASSERT_GT(layout_.Runs.size(), 0u);
  ASSERT_GT(NavStreamComponentBytes(context_.Stream.Slot) - layout_.Runs.front(), 2u * 4096)
      << "the run data spans pages";

  auto read = [&](auto&& next) {
    tObjPoints points;
    NavObjectRecord object;
    NavFeatureRecord feature;
    FirstFeature(object, feature);
    bool resumed = false;
    // Each batch after the first brings 63 new points, so 6001 points take 96 calls. The limit of
    // 10000 is reached only if the reader stops making progress.
    for (int guard = 0; object.State != kNavRunsFinished && guard < 10000; ++guard) {
      NavRunBatch out{};
      const uint32_t result = next(object, feature, out);
      tObjPoints p = PointsOf(out);
      if (resumed && !p.empty()) p.erase(p.begin());
      points.insert(points.end(), p.begin(), p.end());
      resumed = result == kNavRunBatchFull;
    }
    return points;
  };
  NavPointRun gridState;
  EXPECT_EQ(read([&](NavObjectRecord& o, NavFeatureRecord& f, NavRunBatch& out) {
              return NavCoreNextPointRun(context_, o, f, gridState, out);
            }),
            written);
  // At shift 0 from origin 0 every step moves the level point by itself.
  NavScaledRun scaledState;
  const NavLevelFrame level{0, 0, 0};
  EXPECT_EQ(read([&](NavObjectRecord& o, NavFeatureRecord& f, NavRunBatch& out) {
              return NavCoreNextScaledRun(context_, o, f, level, scaledState, out);
            }),
            written);
}

}  // namespace
