/*
 * Feeds byte streams to the framer in various cuts and compares the frames it hands out with those
 * put in. A collector attached to each framer records type and payload of what completes. The
 * streams exercise resynchronising after damage, chunk borders at arbitrary places and the empty
 * payload, which completes only when a further byte arrives. The last test compares two header
 * writers instead and uses no framer.
 */
#include <gtest/gtest.h>

#include "sonar/module/SonarLinkSupport.h"

namespace {

// A5 5A, the sync pair, stands inside the payload on purpose: it must pass as data and not start a
// new frame.
const std::vector<uint8_t> kSmall = {1, 2, 3, 0xA5, 0x5A, 4, 5};

std::vector<uint8_t> Payload(size_t n, uint8_t first) {
  std::vector<uint8_t> p(n);
  // Values wrap at 256. Neighbours differ by 7, so A5 is followed by AC and never by 5A: these
  // payloads contain no sync pair.
  for (size_t i = 0; i < n; ++i) p[i] = uint8_t(first + 7 * i);
  return p;
}

class FramerTest : public ::testing::Test {
protected:
  tSPIDataProcessing framer;
  // Must stay below framer: members are built in order of declaration and destroyed in reverse, so
  // the collector is attached to a framer that exists.
  tFrameCollector got{framer};
};

TEST_F(FramerTest, AStreamStartingMidFrameSkipsToTheNextSync) {
  std::vector<uint8_t> stream;
  const std::vector<uint8_t> cut = SonarFrame(4, Payload(30, 9));
  // Five bytes are gone, the sync pair among them, leaving the last three header bytes and the
  // payload to be skipped.
  stream.assign(cut.begin() + 5, cut.end());
  Append(stream, SonarFrame(1, kSmall));
  Feed(framer, stream);
  EXPECT_EQ(got.Frames, (std::vector<tReceivedFrame>{{1, kSmall}}));
}

TEST_F(FramerTest, ADoubledFirstSyncByteStillStartsAFrame) {
  // With the frame's own first byte this makes four A5 in a row. A framer that fell back to the
  // start on each second A5 would use them up in pairs and miss the 5A.
  std::vector<uint8_t> stream = {0x00, 0xA5, 0xA5, 0xA5};
  Append(stream, SonarFrame(4, kSmall));
  Feed(framer, stream);
  EXPECT_EQ(got.Frames, (std::vector<tReceivedFrame>{{4, kSmall}}));
}

// A long frame, an empty one and a short one: the payload array is reused,
// yet each frame shows exactly its own length.
std::vector<uint8_t> ThreeFrames() {
  std::vector<uint8_t> stream = SonarFrame(1, Payload(300, 1));
  Append(stream, SonarFrame(7, {}));
  Append(stream, SonarFrame(4, kSmall));
  return stream;
}
// Has to be defined after kSmall, since objects at this level are initialised in the order they
// are written.
const std::vector<tReceivedFrame> kThreeFrames = {{1, Payload(300, 1)}, {7, {}}, {4, kSmall}};

TEST_F(FramerTest, FramesComeOutWhateverTheChunkBorders) {
  const std::vector<uint8_t> stream = ThreeFrames();
  // Both ends are included, so one of the two chunks may be empty. A fresh framer for each split
  // keeps one case from influencing the next.
  for (size_t split = 0; split <= stream.size(); ++split) {
    tSPIDataProcessing f;
    tFrameCollector c(f);
    Feed(f, stream, 0, split);
    Feed(f, stream, split, stream.size());
    // The empty frame completes at the next byte; after the last one nothing waits.
    ASSERT_EQ(c.Frames, kThreeFrames) << "split after byte " << split;
  }
  // Sizes run from 1 to 40 singly, then 77, 114 and on in steps of 37 to save time.
  for (size_t size = 1; size <= stream.size(); size += (size < 40 ? 1 : 37)) {
    tSPIDataProcessing f;
    tFrameCollector c(f);
    for (size_t at = 0; at < stream.size(); at += size)
      Feed(f, stream, at, std::min(stream.size(), at + size));
    ASSERT_EQ(c.Frames, kThreeFrames) << "chunks of " << size;
  }
}

TEST_F(FramerTest, ABadHeaderIsTracedAndAFrameFromItsThirdByteOnIsFound) {
  // A5 5A, then filler, then a good frame: the rejected header's own bytes
  // from its type byte on are searched again.
  for (size_t filler = 0; filler <= 7; ++filler) {
    tSPIDataProcessing f;
    tFrameCollector c(f);
    std::vector<uint8_t> stream = {0x11, 0x22, 0xA5, 0x5A};
    // The false header takes six bytes after A5 5A. With up to five filler bytes the good frame
    // therefore begins inside it; with six it follows directly, and with seven one filler byte
    // lies between.
    for (size_t i = 0; i < filler; ++i) stream.push_back(uint8_t(0x30 + i));
    Append(stream, SonarFrame(4, kSmall));
    std::vector<uint8_t> header(stream.begin() + 2, stream.begin() + 10);
    uint32_t sum = 0;
    // The checksum is the low byte of the sum of the other seven header bytes; byte 3 holds it and
    // is left out.
    for (size_t i = 0; i < 8; ++i) sum += i == 3 ? 0 : header[i];
    ASSERT_NE(uint8_t(sum), header[3]) << "the fixture's header must be wrong";
    const int before = TracedLines("Header Checksum failed!....");
    Feed(f, stream);
    EXPECT_EQ(c.Frames, (std::vector<tReceivedFrame>{{4, kSmall}})) << "filler " << filler;
    EXPECT_EQ(TracedLines("Header Checksum failed!...."), before + 1) << "filler " << filler;
  }
}

TEST_F(FramerTest, ABadCrcDropsTheFrameButNotAFrameHiddenInIt) {
  std::vector<uint8_t> hiding = {0x10, 0x20};
  Append(hiding, SonarFrame(4, kSmall));
  // The outer header is valid and only the CRC is wrong, so the whole payload is taken in before
  // the frame is rejected. The inner frame is found only if those bytes are searched again.
  std::vector<uint8_t> stream = SonarFrame(4, hiding, 0x0101);
  Append(stream, SonarFrame(1, Payload(12, 3)));
  const int before = TracedLines("Header Checksum failed!....");
  Feed(framer, stream);
  EXPECT_EQ(got.Frames, (std::vector<tReceivedFrame>{{4, kSmall}, {1, Payload(12, 3)}}));
  EXPECT_EQ(TracedLines("Header Checksum failed!...."), before);  // silently
}

TEST_F(FramerTest, AnEmptyPayloadAtAChunkEndCompletesWithTheNextChunk) {
  const std::vector<uint8_t> frame = SonarFrame(7, {});
  Feed(framer, frame);
  EXPECT_TRUE(got.Frames.empty());
  EXPECT_EQ(framer.State(), 5);
  // A read of 0 bytes changes nothing.
  tRangeCellArray empty;
  framer.OnData(empty, 0);
  // The chunk holds four bytes but the count says 0: the count decides, so the state stays as it
  // was.
  framer.OnData(tRangeCellArray::CopyOf(frame.data(), 4), 0);
  EXPECT_EQ(framer.State(), 5);
  // Any byte will do; it only prompts the waiting frame and does not become part of it.
  Feed(framer, {0x00});
  EXPECT_EQ(got.Frames, (std::vector<tReceivedFrame>{{7, {}}}));
}

TEST_F(FramerTest, AReadCountIsNotTakenBeyondTheChunk) {
  std::vector<uint8_t> stream = SonarFrame(4, kSmall);
  // The chunk shows all but the frame's last byte; a larger count must not reach it.
  tRangeCellArray chunk = tRangeCellArray::Over(stream.data(), int32_t(stream.size() - 1));
  framer.OnData(chunk, int32_t(stream.size()) + 100);
  EXPECT_TRUE(got.Frames.empty());
  // Completing here shows that the earlier call consumed exactly the chunk's length, neither more
  // nor less.
  Feed(framer, stream, stream.size() - 1, stream.size());
  EXPECT_EQ(got.Frames, (std::vector<tReceivedFrame>{{4, kSmall}}));
}

TEST(SonarFrameHeader, TheFirmwaresHeaderMatchesTheWriters) {
  const std::vector<uint8_t> payload = Payload(110, 5);
  uint8_t header[kSPIHeaderSize];
  WriteSPIFrameHeader(header, 2, payload.data(), uint16_t(payload.size()));
  const std::vector<uint8_t> written = SonarFrame(2, payload);
  EXPECT_EQ(std::vector<uint8_t>(header, header + kSPIHeaderSize),
            std::vector<uint8_t>(written.begin(), written.begin() + kSPIHeaderSize));
}

}  // namespace
