// The replay object on logs of every form: headers, flag-coded and
// 144-byte frames, the checks a frame must pass, cut cells, the loop, steps
// backwards, value ages and positions.

#include <cmath>

#include "SonarLogWriter.h"
#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "sonar/SonarTestSupport.h"
#include "sonar/log/ReplayFixture.h"

namespace {

// Cell i holds (i + offset) % 251, so columns of equal length differ as soon as their offsets do
// (modulo 251). A dropped, shifted or foreign column therefore fails a plain comparison. A
// negative n gives an empty column.
std::vector<uint8_t> Ramp(int32_t n, int32_t offset = 0) {
  std::vector<uint8_t> cells(size_t(std::max(n, 0)));
  for (int32_t i = 0; i < n; ++i) cells[size_t(i)] = uint8_t((i + offset) % 251);
  return cells;
}

// The optional values keep the defaults of tFlagCodedFrame, so a test sets just those it is about.
tFlagCodedFrame PlainFrame(float lower, float depth, int32_t cells, int32_t offset = 0) {
  tFlagCodedFrame f;
  f.Lower = lower;
  f.Depth = depth;
  f.Upper = 0.0f;
  f.Cells = Ramp(cells, offset);
  return f;
}

// The slot travels in the header's Channel field. Only the depth is flagged as valid; a test that
// wants a position, a temperature or a course must set both the value and its flag bit.
tSl2Frame Sl2(int32_t slot, float upper, float lower, float depth, int32_t cells, int32_t offset = 0) {
  tSl2Frame f;
  f.Header.Channel = uint16_t(slot);
  f.Header.UpperLimit = upper;
  f.Header.LowerLimit = lower;
  f.Header.Depth = depth;
  f.Header.Flags = kSl2DepthValid;
  f.Cells = Ramp(cells, offset);
  return f;
}

// Counts over everything the trace ring holds at this moment, lines from earlier tests included,
// so callers can expect a minimum but no exact number. The kernel lock is held while the ring is
// walked.
int ShortColumnTraces() {
  tKernelLockScope lock;
  int n = 0;
  for (const auto& line : TraceRing.lines)
    n += std::string(line).find("short column received") != std::string::npos;
  return n;
}

// Little-endian header words followed by zeros.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words16, size_t zeros) {
  // Zeros are counted in bytes, not words: {1000, 0, 0} with 2000 zeros is 6 + 2000 bytes, room
  // for two blocks of 1000.
  std::vector<uint8_t> bytes;
  for (uint32_t w : words16) PutInt16(bytes, int32_t(w));
  bytes.resize(bytes.size() + zeros, 0);
  return bytes;
}

// The oldest kind starts with the block size itself; the later ones start with a format word, a 1
// and then the block size. The wavelet count follows as two words, low one first, so {960, 1}
// reads as 960 + 65536 = 66496.
TEST(SonarLogReplayTest, HeaderFormsAreTellApartAndUnusableOnesRefused) {
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool usable;
    int32_t kind, block, frames;
    uint32_t wavelet;
  } cases[] = {
      {"1000 is the oldest kind's block size", Words({1000, 0, 0}, 2000), true, kReplayFlagCoded, 1000, 2, 0},
      {"the oldest kind with a wavelet count", Words({200, 960, 0}, 400), true, kReplayFlagCoded, 200, 2,
       960},
      {"format 0", Words({0, 1, 100, 0, 0}, 300), true, kReplayFlagCoded, 100, 3, 0},
      {"format 1 with 1920-cell wavelets", Words({1, 1, 100, 1920, 0}, 300), true, kReplayFlagCoded, 100, 3,
       1920},
      {"format 3", Words({3, 1, 100, 0}, 300), false, 0, 0, 0, 0},
      {"block size 0", Words({0, 1, 0, 0, 0}, 300), false, 0, 0, 0, 0},
      {"shorter than a block", Words({0, 1, 400, 0, 0}, 300), false, 0, 0, 0, 0},
      {"a wavelet count of 65536 has no column", Words({0, 1, 100, 0, 1}, 300), false, 0, 0, 0, 0},
      {"a wavelet count's low 16 bits are the column", Words({0, 1, 100, 960, 1}, 300), true,
       kReplayFlagCoded, 100, 3, 960 + 65536},
      {"empty", {}, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tSonarLogReplay replay;
    EXPECT_EQ(OpenLogBytes(replay, c.bytes), c.usable);
    // A refused log must leave the replay stopped, not merely return false from the open.
    EXPECT_EQ(replay.IsStopped(), !c.usable);
    // The getters are checked for usable logs alone; the zeros in the refused rows are
    // placeholders.
    if (!c.usable) continue;
    EXPECT_EQ(replay.HeaderKind(), c.kind);
    EXPECT_EQ(replay.BlockSize(), c.block);
    EXPECT_EQ(replay.FrameCount(), c.frames);
    EXPECT_EQ(replay.WaveletCells(), c.wavelet);
  }
}

// One frame carries each optional value, one ends its header early and one has its depth marked as
// not valid. Running them through all three header forms shows that the frame layout is read the
// same way whatever header precedes it.
TEST(SonarLogReplayTest, FlagCodedFramesReadEveryOptionalValueInOrder) {
  tFlagCodedFrame all = PlainFrame(50.0f, 22.0f, 300);
  all.Upper = 5.0f;
  all.Temperatures[0] = 11.0f;
  all.Temperatures[1] = 12.0f;
  all.Temperatures[2] = 13.0f;
  all.WaterSpeed = 4.5f;
  all.Position = tMercatorPoint{4300000, -10548000};  // northing, easting
  all.KeptA = 1.0f;
  all.KeptB = 2.0f;
  all.KeptFlag = true;
  all.Further = 2;
  all.KeptWord = 77;
  all.Course = std::array<float, 3>{3.0f, 1.25f, 0.0f};
  // flags 0x6000 with a count of 3: the header ends after the depth.
  tFlagCodedFrame early = PlainFrame(40.0f, 18.0f, 100);
  early.RawFlags = 0x6003;
  tFlagCodedFrame plain = PlainFrame(60.0f, 30.0f, 200, 5);
  // Sets bit 9 of the flags: the depth is still written, but must be reported as not valid.
  plain.DepthNotValid = true;
  for (eFlagCodedForm form : {eFlagCodedForm::kOldest, eFlagCodedForm::kFormat0, eFlagCodedForm::kFormat1}) {
    SCOPED_TRACE(int(form));
    tSonarLogReplay replay;
    // Four frames for three steps: the spare one keeps the steps clear of the end of the log,
    // where looping begins.
    ASSERT_TRUE(OpenLogBytes(replay, WriteFlagCodedLog(form, 512, 0, {all, early, plain, plain})));
    tRecordingSink sink;
    sink.Drives = true;
    // Flag-coded frames name no slot or channel of their own here, so the two arguments, 1 and 2,
    // must come back in the columns and the depth posts.
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(replay.Step(1, 2, sink));
    ASSERT_EQ(sink.Columns.size(), 3u);
    const tKeptColumn& first = sink.Columns[0];
    EXPECT_EQ(first.Slot, 1);
    EXPECT_EQ(first.Channel, 2);
    EXPECT_FLOAT_EQ(first.Upper, 5.0f);
    EXPECT_FLOAT_EQ(first.Lower, 50.0f);
    EXPECT_EQ(first.Cells, Ramp(300));
    // The frame was built with a lower limit of 40, but its header ends before the limits are
    // read. Both stay 0, while the 100 cells still arrive.
    EXPECT_FLOAT_EQ(sink.Columns[1].Upper, 0.0f);
    EXPECT_FLOAT_EQ(sink.Columns[1].Lower, 0.0f);
    EXPECT_EQ(sink.Columns[1].Cells, Ramp(100));
    EXPECT_EQ(sink.Columns[2].Cells, Ramp(200, 5));
    const auto depths = sink.PostsOf<tMsgSNDepthUpdate>(kMsgSNDepthUpdate);
    // A depth is posted for each step, valid or not; the index into this list is therefore the
    // step number.
    ASSERT_EQ(depths.size(), 3u);
    EXPECT_FLOAT_EQ(depths[0]->Depth, 22.0f);
    EXPECT_EQ(depths[0]->Valid, 1);
    EXPECT_EQ(depths[0]->Channel, 2);
    EXPECT_EQ(depths[1]->Valid, 0) << "no depth validity after an early end";
    EXPECT_EQ(depths[2]->Valid, 0) << "bit 9";
    const auto temperatures = sink.PostsOf<tMsgSNTemperatureUpdate>(kMsgSNTemperatureUpdate);
    ASSERT_EQ(temperatures.size(), 3u);
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(temperatures[0]->Temperature[k], 11.0f + float(k));
      EXPECT_EQ(temperatures[0]->Valid[k], 1);
    }
    EXPECT_FLOAT_EQ(sink.PostsOf<tMsgSNSpeedUpdate>(kMsgSNSpeedUpdate)[0]->Speed, 4.5f);
    // The first position only starts the track: the GPS gets it at rest.
    const tSonarReplayAfterLock work = replay.TakeAfterLock();
    // The steps collect the GPS work, and TakeAfterLock hands it over afterwards. One store is
    // expected because just the first frame carries a position.
    ASSERT_EQ(work.GpsStores.size(), 1u);
    EXPECT_FLOAT_EQ(work.GpsStores[0].Speed, 0.0f);
    // The position went from Mercator metres to latitude and longitude and back, hence the
    // tolerance of 2 metres. y is the northing, x the easting.
    EXPECT_NEAR(LatLonToMercator(work.GpsStores[0].Position).y, 4300000, 2);
    EXPECT_NEAR(LatLonToMercator(work.GpsStores[0].Position).x, -10548000, 2);
    EXPECT_EQ(sink.PostsOf<tMsgSNScrollChart>(kMsgSNScrollChart).size(), 3u);
  }
}

// Coding the column loses detail, so the test looks at its shape and not at equal cells: a weak
// surface band, an empty middle and a strong bottom.
TEST(SonarLogReplayTest, WaveletColumnsOfEveryFlagCodedFormReplay) {
  std::vector<uint8_t> column(1024, 0);
  for (int32_t i = 0; i < 40; ++i) column[size_t(i)] = 180;
  for (int32_t i = 700; i < 1024; ++i) column[size_t(i)] = 220;
  // Built with no cells; the wavelet column takes their place on the next line.
  tFlagCodedFrame f = PlainFrame(80.0f, 60.0f, 0);
  f.Cells = column;
  for (eFlagCodedForm form : {eFlagCodedForm::kOldest, eFlagCodedForm::kFormat0, eFlagCodedForm::kFormat1}) {
    SCOPED_TRACE(int(form));
    tSonarLogReplay replay;
    // A block of 400 bytes cannot hold 1024 cells at a byte each, so the column has to go through
    // the codec. Two frames are written because a log of one frame ends without posting.
    ASSERT_TRUE(OpenLogBytes(replay, WriteFlagCodedLog(form, 400, 1024, {f, f})));
    tRecordingSink sink;
    ASSERT_TRUE(replay.Step(0, 0, sink));
    ASSERT_EQ(sink.Columns[0].Cells.size(), 1024u);
    // Cell 900 lies in the bottom band written as 220, cell 400 in the gap written as 0. The wide
    // margins leave room for what the small budget drops.
    EXPECT_GT(sink.Columns[0].Cells[900], 170);
    EXPECT_LT(sink.Columns[0].Cells[400], 60);
  }
}

TEST(SonarLogReplayTest, FramesOfTheCurrentFormatPassTheirChecks) {
  // A depth of 0.05 is traced as a short column, yet the frame is still used.
  tSl2Frame shallow = Sl2(0, 0.0f, 40.0f, 0.05f, 100);
  // Slot 4 is refused; slots 0 and 2 pass in this same log.
  tSl2Frame channel4 = Sl2(4, 0.0f, 40.0f, 20.0f, 100);
  // Equal limits leave the column no span, so equality is refused as well as a true inversion.
  tSl2Frame inverted = Sl2(0, 40.0f, 40.0f, 20.0f, 100);
  // The depth is flagged as valid, but a value of 0 fails the frame all the same.
  tSl2Frame noDepth = Sl2(0, 0.0f, 40.0f, 0.0f, 100);
  // Both the depth and the order of the limits are plausible; the lower limit of 5 is what sets
  // this frame apart from the accepted ones.
  tSl2Frame shallowRange = Sl2(0, 0.0f, 5.0f, 2.0f, 100);
  // One coordinate off the plane is enough to refuse the whole frame, column included.
  tSl2Frame farEast = Sl2(1, 0.0f, 40.0f, 20.0f, 100);
  farEast.Header.Flags |= kSl2PositionValid;
  farEast.Header.Easting = 20000000;  // off the plane; the northing is fine
  farEast.Header.Northing = 4000000;
  tSl2Frame good = Sl2(2, 10.0f, 40.0f, 20.0f, 100);
  good.Header.FrequencySlot = 3;
  good.Header.Level = 77;
  tSonarLogReplay replay;
  ASSERT_TRUE(OpenLogBytes(
      replay, WriteSl2Log({shallow, channel4, inverted, noDepth, shallowRange, farEast, good, good}, 1000)));
  tRecordingSink sink;
  // A refused frame makes Step return false but is still consumed: the next call goes on to the
  // following frame. The eighth frame is a spare that stays unread.
  const bool expected[] = {true, false, false, false, false, false, true};
  for (bool posted : expected) EXPECT_EQ(replay.Step(0, 0, sink), posted);
  EXPECT_GE(ShortColumnTraces(), 2) << "0.05 and 0 are both traced";
  ASSERT_EQ(sink.Columns.size(), 2u) << "the shallow one is used, the rest skipped";
  EXPECT_FLOAT_EQ(sink.Columns[0].Lower, 40.0f);
  EXPECT_EQ(sink.Columns[1].Slot, 2);
  EXPECT_EQ(sink.Columns[1].Channel, 3) << "the frequency code";
  EXPECT_FLOAT_EQ(sink.Columns[1].Upper, 10.0f);
  ASSERT_FALSE(sink.SlotWords.empty());
  // The pair is the slot and the level from the header of the last accepted frame.
  EXPECT_EQ(sink.SlotWords.back(), (std::pair<int32_t, int16_t>{2, 77}));
  // The one position in the log sits in the refused frame, so no course or speed may come of it.
  EXPECT_TRUE(sink.Published.empty());
}

TEST(SonarLogReplayTest, CutCellsRaiseTheLowerLimitAndShortLengthsEndTheLog) {
  // 400 cells announced, 100 there: the column covers the top quarter.
  tSl2Frame cut = Sl2(0, 10.0f, 50.0f, 20.0f, 400);
  // The frame length, not the announced cell count, decides how many cells belong to the frame.
  cut.Header.FrameLength = kSl2FrameHeaderSize + 100;
  tSl2Frame whole = Sl2(0, 0.0f, 50.0f, 20.0f, 60);
  tSl2Frame broken = Sl2(0, 0.0f, 50.0f, 20.0f, 60);
  broken.Header.FrameLength = 100;  // below the header: the log ends here
  const std::vector<uint8_t> bytes = WriteSl2Log({cut, whole, broken, whole}, 500);
  tSonarLogReplay replay;
  ASSERT_TRUE(OpenLogBytes(replay, bytes));
  // The index holds the cut frame and the whole one. The broken length gives no way to find the
  // next frame, so the fourth is not counted although it is sound.
  EXPECT_EQ(replay.FrameCount(), 2);
  tRecordingSink sink;
  replay.Step(0, 0, sink);
  ASSERT_EQ(sink.Columns.size(), 1u);
  EXPECT_EQ(sink.Columns[0].Cells.size(), 100u);
  EXPECT_FLOAT_EQ(sink.Columns[0].Lower, 20.0f);  // 50 - 300 x 40 / 400
  // A frame cut by the end of the file keeps what is there.
  std::vector<uint8_t> truncated = WriteSl2Log({whole, Sl2(0, 0.0f, 60.0f, 20.0f, 400)}, 500);
  // Takes 300 of the last frame's 400 cells off the file and leaves its header whole.
  truncated.resize(truncated.size() - 300);
  tSonarLogReplay end;
  ASSERT_TRUE(OpenLogBytes(end, truncated));
  sink.Clear();
  end.Step(0, 0, sink);
  end.Step(0, 0, sink);
  ASSERT_EQ(sink.Columns.size(), 2u);
  EXPECT_EQ(sink.Columns[1].Cells.size(), 100u);
  // A quarter of the cells is left, so the span shrinks to a quarter: 60 x 100 / 400 = 15.
  EXPECT_FLOAT_EQ(sink.Columns[1].Lower, 15.0f);
}

TEST(SonarLogReplayTest, TheLogLoopsAndAOneFrameLogEnds) {
  // The cell counts 50, 70 and 90 tell which frame a column came from.
  const std::vector<uint8_t> three =
      WriteSl2Log({Sl2(0, 0.0f, 40.0f, 20.0f, 50, 0), Sl2(0, 0.0f, 40.0f, 20.0f, 70, 1),
                   Sl2(0, 0.0f, 40.0f, 20.0f, 90, 2)},
                  400);
  tSonarLogReplay replay;
  ASSERT_TRUE(OpenLogBytes(replay, three));
  tRecordingSink sink;
  // Seven steps are two full rounds and the first frame again; the wrap itself must not cost a
  // step that posts nothing.
  for (int32_t i = 0; i < 7; ++i) EXPECT_TRUE(replay.Step(0, 0, sink)) << i;
  std::vector<size_t> sizes;
  for (const auto& c : sink.Columns) sizes.push_back(c.Cells.size());
  EXPECT_EQ(sizes, (std::vector<size_t>{50, 70, 90, 50, 70, 90, 50}));
  EXPECT_FALSE(replay.IsStopped());

  tSonarLogReplay single;
  ASSERT_TRUE(OpenLogBytes(single, WriteSl2Log({Sl2(0, 0.0f, 40.0f, 20.0f, 50)}, 200)));
  sink.Clear();
  // With a single frame there is nothing to loop over: the step posts nothing, not even that
  // frame, and the replay stops.
  EXPECT_FALSE(single.Step(0, 0, sink));
  EXPECT_TRUE(sink.Posts.empty());
  EXPECT_TRUE(single.IsStopped());
}

TEST(SonarLogReplayTest, ALoopKeepsTheIndexWhichGrowsAFewFramesAStep) {
  const std::vector<uint8_t> three =
      WriteSl2Log({Sl2(0, 0.0f, 40.0f, 20.0f, 50, 0), Sl2(0, 0.0f, 40.0f, 20.0f, 70, 1),
                   Sl2(0, 0.0f, 40.0f, 20.0f, 90, 2)},
                  400);
  tSonarLogReplay replay;
  ASSERT_TRUE(OpenLogBytes(replay, three));
  EXPECT_EQ(replay.IndexBuilds(), 1);
  tRecordingSink sink;
  // Ten steps over three frames wrap three times, and none of the wraps may build the index anew.
  for (int32_t i = 0; i < 10; ++i) replay.Step(0, 0, sink);
  EXPECT_EQ(replay.IndexBuilds(), 1) << "three loops, one index";
  EXPECT_EQ(sink.Columns.size(), 10u);

  // Three steps' worth of frames and a few: the open finds the first ones,
  // each step some more, well ahead of the frames read; the end is reached
  // and the log loops on the one index.
  const int32_t n = 3 * tSonarLogReplay::kIndexFramesPerStep + 5;
  std::vector<tSl2Frame> frames;
  // Lengths run 8, 9, 10 and the offset follows the frame number, so neighbouring frames differ in
  // both length and content.
  for (int32_t i = 0; i < n; ++i) frames.push_back(Sl2(0, 0.0f, 40.0f, 20.0f, 8 + i % 3, i));
  tSonarLogReplay large;
  ASSERT_TRUE(OpenLogBytes(large, WriteSl2Log(frames, 400)));
  // Opening indexes one batch and leaves the rest to the steps, which keeps the open of a long log
  // short.
  EXPECT_EQ(large.FrameCount(), tSonarLogReplay::kIndexFramesPerStep);
  EXPECT_FALSE(large.IndexComplete());
  sink.Clear();
  for (int32_t step = 1; step <= 3; ++step) {
    large.Step(0, 0, sink);
    // The index must stay ahead of the reader; a step that caught up with it would take the end of
    // the index for the end of the log.
    EXPECT_GT(large.FrameCount(), large.NextFrame()) << step;
  }
  EXPECT_TRUE(large.IndexComplete());
  EXPECT_EQ(large.FrameCount(), n);
  // Starts at 3 because three steps are already done; n + 2 in all read the whole log and its
  // first two frames again.
  for (int32_t i = 3; i < n + 2; ++i) large.Step(0, 0, sink);
  ASSERT_EQ(sink.Columns.size(), size_t(n + 2));
  EXPECT_EQ(sink.Columns[size_t(n)].Cells, sink.Columns[0].Cells) << "again from the first frame";
  EXPECT_EQ(sink.Columns[size_t(n + 1)].Cells, sink.Columns[1].Cells);
  EXPECT_EQ(large.IndexBuilds(), 1);

  // Forty thousand frames: once the index is whole, a step back from the
  // first frame lands on the last.
  frames.clear();
  for (int32_t i = 0; i < 40000; ++i) frames.push_back(Sl2(0, 0.0f, 40.0f, 20.0f, 8 + i % 3, i));
  tSonarLogReplay longer;
  ASSERT_TRUE(OpenLogBytes(longer, WriteSl2Log(frames, 400)));
  sink.Clear();
  int32_t forward = 0;
  // The bound of 1000 ends the loop should the index not complete; the frame count below then
  // fails the test.
  for (; !longer.IndexComplete() && forward < 1000; ++forward) longer.Step(0, 0, sink);
  ASSERT_EQ(longer.FrameCount(), 40000);
  longer.SetDirection(false, 0);
  // Back over the frames read, to the first.
  for (int32_t i = 1; i < forward; ++i) longer.Step(0, 0, sink);
  EXPECT_EQ(sink.Columns.back().Cells, Ramp(8, 0)) << forward << " steps forward and back";
  sink.Clear();
  longer.Step(0, 0, sink);
  longer.Step(0, 0, sink);
  ASSERT_EQ(sink.Columns.size(), 2u);
  // 39999 % 3 is 0, giving 8 cells, and 39998 % 3 is 2, giving 10. The wrap to the last frame
  // needs a complete index, since until then the last frame is not known.
  EXPECT_EQ(sink.Columns[0].Cells, Ramp(8 + 39999 % 3, 39999)) << "the last frame";
  EXPECT_EQ(sink.Columns[1].Cells, Ramp(8 + 39998 % 3, 39998));
}

TEST(SonarLogReplayTest, NumbersNoSounderGivesCountAsNotCarried) {
  // Flag-coded frames: a limit past any sounding is absent (the column has
  // no span), a depth is not valid, a temperature or speed not refreshed.
  std::vector<tFlagCodedFrame> coded;
  tFlagCodedFrame nanLower = PlainFrame(NAN, 20.0f, 10);
  coded.push_back(nanLower);
  tFlagCodedFrame hugeBoth = PlainFrame(1e30f, NAN, 10);
  coded.push_back(hugeBoth);
  // The depth is out of range, but the temperature and speed are good: they are the values that
  // must survive the next frame.
  tFlagCodedFrame warm = PlainFrame(40.0f, 1e30f, 10);
  warm.Temperatures[0] = 18.0f;
  warm.WaterSpeed = 3.0f;
  coded.push_back(warm);
  tFlagCodedFrame poisoned = PlainFrame(40.0f, -INFINITY, 10);
  poisoned.Upper = -1e30f;
  poisoned.Temperatures[0] = NAN;
  poisoned.Temperatures[1] = -1e16f;
  poisoned.WaterSpeed = INFINITY;
  poisoned.Course = std::array<float, 3>{NAN, INFINITY, NAN};
  coded.push_back(poisoned);
  // An infinite limit does not spoil the depth beside it: 25 is still reported as valid.
  coded.push_back(PlainFrame(INFINITY, 25.0f, 10));
  coded.push_back(PlainFrame(40.0f, 25.0f, 10));
  tSonarLogReplay replay;
  ASSERT_TRUE(OpenLogBytes(replay, WriteFlagCodedLog(eFlagCodedForm::kFormat0, 128, 0, coded)));
  tRecordingSink sink;
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(replay.Step(0, 0, sink)) << i;
  ASSERT_EQ(sink.Columns.size(), 5u);
  // An absent limit reads as 0, and a depth that is not valid is posted as 0 with its flag off.
  // Comparing exactly also catches a NaN that slipped through, as it equals nothing.
  const struct {
    float upper, lower, depth;
    bool valid;
  } expected[] = {{0, 0, 20, true}, {0, 0, 0, false}, {0, 40, 0, false}, {0, 40, 0, false}, {0, 0, 25, true}};
  const auto depths = sink.PostsOf<tMsgSNDepthUpdate>(kMsgSNDepthUpdate);
  ASSERT_EQ(depths.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sink.Columns[i].Upper, expected[i].upper);
    EXPECT_EQ(sink.Columns[i].Lower, expected[i].lower);
    EXPECT_EQ(depths[i]->Depth, expected[i].depth);
    EXPECT_EQ(depths[i]->Valid, expected[i].valid ? 1 : 0);
  }
  const auto temperatures = sink.PostsOf<tMsgSNTemperatureUpdate>(kMsgSNTemperatureUpdate);
  EXPECT_EQ(temperatures[3]->Temperature[0], 18.0f) << "the last carried value stays";
  EXPECT_EQ(temperatures[3]->Valid[1], 0) << "below absolute zero";
  const auto speeds = sink.PostsOf<tMsgSNSpeedUpdate>(kMsgSNSpeedUpdate);
  EXPECT_EQ(speeds[3]->Speed, 3.0f);

  // Frames with 144-byte headers: a limit or depth past any sounding fails
  // the frame's checks, so nothing of it reaches the chart or the depth.
  tSl2Frame good = Sl2(0, 0.0f, 40.0f, 20.0f, 30);
  good.Header.Flags |= kSl2TemperatureValid;
  good.Header.WaterTemperature = 15.0f;
  std::vector<tSl2Frame> frames{good};
  // Each row spoils one value and keeps the other two sound, so a refusal can be put down to that
  // value.
  for (const auto& [upper, lower, depth] : {std::array<float, 3>{0.0f, 1e30f, 20.0f},
                                            {0.0f, NAN, 20.0f},
                                            {-INFINITY, 40.0f, 20.0f},
                                            {0.0f, 40.0f, 1e30f},
                                            {0.0f, 40.0f, NAN}})
    frames.push_back(Sl2(0, upper, lower, depth, 30));
  // Limits and depth are sound here; a bad temperature or course must not cost the frame its
  // column.
  tSl2Frame cold = good;
  cold.Header.WaterTemperature = -INFINITY;
  cold.Header.Flags |= kSl2CourseSpeedUpdated;
  cold.Header.Course = NAN;
  frames.push_back(cold);
  frames.push_back(good);
  tSonarLogReplay current;
  ASSERT_TRUE(OpenLogBytes(current, WriteSl2Log(frames, 400)));
  sink.Clear();
  const bool posted[] = {true, false, false, false, false, false, true};
  for (bool p : posted) EXPECT_EQ(current.Step(0, 0, sink), p);
  ASSERT_EQ(sink.Columns.size(), 2u);
  for (const auto* depth : sink.PostsOf<tMsgSNDepthUpdate>(kMsgSNDepthUpdate)) EXPECT_EQ(depth->Depth, 20.0f);
  const auto readings = sink.PostsOf<tMsgSNTemperatureUpdate>(kMsgSNTemperatureUpdate);
  ASSERT_EQ(readings.size(), 2u);
  // The second reading belongs to the cold frame and repeats the 15 degrees of the first, still
  // fresh enough to be valid.
  EXPECT_EQ(readings[1]->Temperature[0], 15.0f);
  EXPECT_EQ(readings[1]->Valid[0], 1);
}

TEST(SonarLogReplayTest, StepsBackwardsLandOnFramesAndWrapFromTheFirstToTheLast) {
  // Frames of different lengths: a step back of twice the last length would
  // land inside a frame.
  std::vector<tSl2Frame> frames;
  // Cell counts run 40, 70, 100, 130, 160, so the lambda gets the frame number back as (cells -
  // 40) / 30: 100 cells are frame 2.
  for (int32_t i = 0; i < 5; ++i) frames.push_back(Sl2(0, 0.0f, 40.0f, 20.0f, 40 + 30 * i, i));
  const std::vector<uint8_t> bytes = WriteSl2Log(frames, 300);
  const auto order = [&bytes](bool pending, int32_t steps) {
    tSonarLogReplay replay;
    EXPECT_TRUE(OpenLogBytes(replay, bytes));
    tRecordingSink sink;
    for (int32_t i = 0; i < 3; ++i) replay.Step(0, 0, sink);  // frames 0, 1, 2
    replay.SetDirection(false, 0);
    replay.SetRestartPendingForTest(pending);
    // With a restart pending, IsForward already answers true although the steps still run back to
    // the first frame.
    EXPECT_EQ(replay.IsForward(), pending);
    sink.Clear();
    for (int32_t i = 0; i < steps; ++i) replay.Step(0, 0, sink);
    std::vector<int32_t> frameOf;
    for (const auto& c : sink.Columns) frameOf.push_back((int32_t(c.Cells.size()) - 40) / 30);
    return frameOf;
  };
  // Frame 2 was the last one read, so the first step back gives 1. After 0 comes the last frame,
  // 4.
  EXPECT_EQ(order(false, 6), (std::vector<int32_t>{1, 0, 4, 3, 2, 1}));
  EXPECT_EQ(order(true, 4), (std::vector<int32_t>{1, 0, 1, 2})) << "the restart ends the run backwards";
}

TEST(SonarLogReplayTest, ValuesAgeWithEveryFrameAndTurnStale) {
  std::vector<tFlagCodedFrame> frames;
  tFlagCodedFrame warm = PlainFrame(40.0f, 20.0f, 10);
  warm.Temperatures[1] = 18.5f;
  warm.WaterSpeed = 3.0f;
  frames.push_back(warm);
  // With the warm frame this makes 32, two steps more than it takes to reach the limit of 30.
  for (int32_t i = 0; i < 31; ++i) frames.push_back(PlainFrame(40.0f, 20.0f, 10));
  tSonarLogReplay replay;
  ASSERT_TRUE(OpenLogBytes(replay, WriteFlagCodedLog(eFlagCodedForm::kFormat0, 64, 0, frames)));
  tRecordingSink sink;
  for (size_t i = 0; i < frames.size(); ++i) replay.Step(0, 0, sink);
  const auto temperatures = sink.PostsOf<tMsgSNTemperatureUpdate>(kMsgSNTemperatureUpdate);
  const auto speeds = sink.PostsOf<tMsgSNSpeedUpdate>(kMsgSNSpeedUpdate);
  ASSERT_EQ(temperatures.size(), frames.size());
  // Temperature 0 was not carried by any frame, so it is not valid from the start; being unseen is
  // a different case from having aged.
  EXPECT_EQ(temperatures[0]->Valid[0], 0) << "never seen";
  EXPECT_EQ(temperatures[0]->Valid[1], 1);
  EXPECT_EQ(temperatures[29]->Valid[1], 1) << "29 frames old";
  EXPECT_FLOAT_EQ(temperatures[29]->Temperature[1], 18.5f);
  EXPECT_EQ(temperatures[30]->Valid[1], 0) << "30 frames old";
  EXPECT_EQ(speeds[29]->Valid, 1);
  EXPECT_EQ(speeds[30]->Valid, 0);
}

// Four positions in turn, each compared with the one before it, and a last frame without a
// position that stays unread.
TEST(SonarLogReplayTest, PositionsGiveCourseAndSpeedAndAFastJumpRestartsTheAverage) {
  // Frames a second apart going north: 4 knots twice, then a 20 knot jump.
  // Whole Mercator metres make a knot or so of noise at these speeds.
  const tLatLon start{36.15 * kRadiansPerDegree, -95.84 * kRadiansPerDegree};
  const double nmRadians = kRadiansPerDegree / 60.0;
  const double knots[] = {0.0, 4.0, 4.0, 20.0};
  std::vector<tSl2Frame> frames;
  double latitude = start.latitude;
  for (double k : knots) {
    // A nautical mile is a minute of latitude, so k knots for one second are k / 3600 minutes.
    // Each entry is the speed of the leg that leads to its frame.
    latitude += k / 3600.0 * nmRadians;
    tSl2Frame f = Sl2(0, 0.0f, 40.0f, 20.0f, 10);
    const tMercatorPoint p = LatLonToMercator({latitude, start.longitude});
    f.Header.Easting = p.x;
    f.Header.Northing = p.y;
    f.Header.Flags |= kSl2PositionValid;
    frames.push_back(f);
  }
  frames.push_back(Sl2(0, 0.0f, 40.0f, 20.0f, 10));
  tSonarLogReplay replay;
  ASSERT_TRUE(OpenLogBytes(replay, WriteSl2Log(frames, 200)));
  tRecordingSink sink;
  sink.Drives = true;
  for (int32_t i = 0; i < 4; ++i) replay.Step(0, 0, sink);
  // The first position has no predecessor to measure from, so four positions publish three fixes.
  ASSERT_EQ(sink.Published.size(), 3u);
  EXPECT_NEAR(sink.Published[0].Speed, 4.0, 1.0);
  EXPECT_NEAR(sink.Published[0].Course, 0.0, 0.05);
  EXPECT_NEAR(sink.Published[1].Speed, 4.0, 1.0);
  // Averaged with the slow samples it would be below 10.
  EXPECT_NEAR(sink.Published[2].Speed, 20.0, 1.0);
  const tSonarReplayAfterLock work = replay.TakeAfterLock();
  // The GPS gets a store for each position, the first included, at speed 0; hence one more than
  // was published.
  ASSERT_EQ(work.GpsStores.size(), 4u);
  EXPECT_FLOAT_EQ(work.GpsStores[0].Speed, 0.0f);
  EXPECT_NEAR(work.GpsStores[3].Speed, 20.0, 1.0);
}

TEST(SonarLogReplayTest, TheSwappedPositionOrderBelongsToItsOwnName) {
  tSl2Frame f = Sl2(0, 0.0f, 40.0f, 20.0f, 10);
  f.Header.Flags |= kSl2PositionValid;
  f.Header.Easting = -9000000;  // offset 108
  f.Header.Northing = 4000000;  // offset 112
  const std::vector<uint8_t> bytes = WriteSl2Log({f, f}, 200);
  // The names differ by a single space and the bytes are the same, so the name alone must decide
  // the order of the coordinates.
  for (const char* name : {"Demo Chart.sl2", "DemoChart.sl2"}) {
    SCOPED_TRACE(name);
    tSonarLogReplay replay;
    ASSERT_TRUE(OpenLogBytes(replay, bytes, name));
    tRecordingSink sink;
    replay.Step(0, 0, sink);
    tMercatorPoint p;
    uint32_t at = 0;
    ASSERT_TRUE(replay.LastPosition(p, at));
    const bool swapped = std::string(name) == "Demo Chart.sl2";
    EXPECT_EQ(p.y, swapped ? -9000000 : 4000000);
    EXPECT_EQ(p.x, swapped ? 4000000 : -9000000);
  }
}

TEST(SonarLogReplayTest, TheSyntheticDemoRepeatsEvery585Steps) {
  tSonarLogReplay replay;
  replay.SelectSource(true, -1);
  ASSERT_TRUE(replay.Synthetic());
  tRecordingSink sink;
  // Three steps beyond one period, so that steps 0 to 2 can be compared with their repeats.
  for (int32_t i = 0; i < kSyntheticSteps + 3; ++i) ASSERT_TRUE(replay.Step(0, 0, sink));
  ASSERT_EQ(sink.Columns.size(), size_t(kSyntheticSteps + 3));
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(sink.Columns[size_t(i)].Cells, sink.Columns[size_t(kSyntheticSteps + i)].Cells);
  // Guards the comparison above, which a column that does not change at all would also pass.
  EXPECT_NE(sink.Columns[0].Cells, sink.Columns[1].Cells);
  EXPECT_FLOAT_EQ(sink.Columns[0].Lower, 64.0f);
  EXPECT_EQ(sink.Columns[0].Cells.size(), size_t(kSyntheticCells));
  // 225 x 64 / 960 is 15 feet, and one cell is 64 / 960 = 0.067 feet, so the tolerance of 0.07
  // allows about one cell.
  const auto depths = sink.PostsOf<tMsgSNDepthUpdate>(kMsgSNDepthUpdate);
  // The bottom profile: 525 - 300 sin(1.57) at step 0, as depth in feet.
  EXPECT_NEAR(depths[0]->Depth, 225 * 64.0 / 960.0, 0.07);
  EXPECT_FLOAT_EQ(depths[1]->Depth, depths[kSyntheticSteps + 1]->Depth);
  // Slots 2 and 3 take an imaging channel.
  sink.Clear();
  replay.Step(2, 0, sink);
  // The step asked for channel 0; for this slot the synthetic source puts its own in its place.
  EXPECT_EQ(sink.Columns[0].Channel, 3);
}

}  // namespace
