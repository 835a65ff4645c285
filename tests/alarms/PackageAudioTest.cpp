/*
 * Follows the audio package's settings and commands from the proxy to their receivers. Saved sound
 * options go to the store as bytes, to the event generator as three packed words, and to the group
 * manager and the Audio task as messages. The tests register mailboxes of their own under those
 * package ids and take the messages out themselves, and no audio task has to run:
 * HandleAudioMessage is called directly. The engine is shared by the whole process, so its volume
 * is restored around each case.
 */
#include "alarms/PackageAudio.h"

#include <gtest/gtest.h>

#include <vector>

#include "alarms/AudioEngine.h"
#include "alarms/AudioMessages.h"
#include "alarms/AudioTask.h"
#include "alarms/SoundOptions.h"
#include "events/EventGenerator.h"
#include "groups/GroupManagerMessages.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"

namespace {

class PackageAudioTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    Restart();
    FullVolume();
  }
  void TearDown() override {
    FullVolume();
    StoreTest::TearDown();
  }
  // The one engine of the process starts, and is left, at full volume.
  static void FullVolume() { AudioEngine.SetVolume(tSoundOptions()); }
  // A failed read gives an empty vector, so a missing object shows up as a mismatch in the
  // comparison.
  std::vector<uint8_t> StoredBytes(int32_t id) {
    tPackedOptions stored;
    if (tInterfaceDataStorage().ReadObject(id, 0, stored) != 0) return {};
    return std::vector<uint8_t>(stored.Bytes(), stored.Bytes() + stored.Size());
  }
  // Writes the bytes as given, so a case can store a record shorter than the full layout.
  void Store(int32_t id, const std::vector<uint8_t>& bytes) {
    tPackedOptions record;
    for (uint8_t b : bytes) record.WriteUInt8(b);
    tInterfaceDataStorage().WriteObject(id, 0, record);
  }
};

TEST_F(PackageAudioTest, AFreshStoreGivesTheDefaultSoundOptionsAndStoresThem) {
  tSoundOptions options;
  // Values that differ from the defaults, so that the checks below prove the load overwrote them.
  options.KeySounds = false;
  options.VolumeLevel = 7;
  tPackageAudio().LoadSoundOptions(options);
  EXPECT_TRUE(options.KeySounds);
  EXPECT_TRUE(options.AlarmSounds);
  EXPECT_EQ(options.ToneStyle, 0);
  EXPECT_EQ(options.VolumeLevel, 1024);
  EXPECT_EQ(options.SecondLevel, 1024);
  // Two flag bytes, then volume, second level and tone style as 16-bit values with the low byte
  // first: 1024 is 0x0400, stored as 0x00, 0x04.
  EXPECT_EQ(StoredBytes(kSoundOptionsObject), (std::vector<uint8_t>{1, 1, 0x00, 0x04, 0x00, 0x04, 0, 0}));
  int32_t words[3];
  options.ToWords(words);
  // The key sounds flag counts 1 and the alarm sounds flag 256, so both on give 257.
  EXPECT_EQ(words[0], 257);
  EXPECT_EQ(words[1], 0);
  // The second level fills the upper 16 bits and the volume the lower 16.
  EXPECT_EQ(words[2], 1024 * 65536 + 1024);
}

TEST_F(PackageAudioTest, AShortRecordKeepsWhatItHoldsAndIsWrittenBackWhole) {
  // Key sounds off, alarm sounds on, volume 512; the rest missing.
  Store(kSoundOptionsObject, {0, 1, 0x00, 0x02});
  tSoundOptions options;
  tPackageAudio().LoadSoundOptions(options);
  EXPECT_FALSE(options.KeySounds);
  EXPECT_TRUE(options.AlarmSounds);
  EXPECT_EQ(options.VolumeLevel, 512);
  EXPECT_EQ(options.SecondLevel, 1024);
  // The four bytes present are kept; the second level is filled in as 1024 and the tone style as
  // 0, which brings the record to its full eight bytes.
  EXPECT_EQ(StoredBytes(kSoundOptionsObject), (std::vector<uint8_t>{0, 1, 0x00, 0x02, 0x00, 0x04, 0, 0}));
}

TEST_F(PackageAudioTest, TheAudioRecordDefaultsAndRoundTrips) {
  tAudioRecord104 record;
  record.Values[0] = 99;
  tPackageAudio().ReadOption104(record);
  EXPECT_EQ(record.Values[0], -3);
  for (int i = 1; i < 7; ++i) EXPECT_EQ(record.Values[i], 0);
  // Seven values of 16 bits each; the read that found no record has stored the defaults.
  EXPECT_EQ(StoredBytes(kAudioRecord104Object).size(), 14u);

  record.Values[6] = 1234;
  tPackageAudio().WriteOption104(record);
  tAudioRecord104 read;
  tPackageAudio().ReadOption104(read);
  EXPECT_EQ(read.Values[6], 1234);
  EXPECT_EQ(read.Values[0], -3);
}

TEST_F(PackageAudioTest, SavedOptionsReachTheStoreTheGroupManagerTheEventGeneratorAndTheTask) {
  // These mailboxes take the place of the two tasks, so what the proxy posts can be received and
  // examined here.
  tMailbox groupManager;
  tMailbox audio;
  ComponentServer.RegisterComponent(kGroupManagerPackageId, kPackagePriority, groupManager.Address());
  ComponentServer.RegisterComponent(kAudioPackageId, kPackagePriority, audio.Address());

  tSoundOptions options;
  options.KeySounds = false;
  options.ToneStyle = 2;
  options.VolumeLevel = 512;
  options.SecondLevel = 300;
  tPackageAudio().SaveSoundOptions(options);

  EXPECT_EQ(StoredBytes(kSoundOptionsObject), (std::vector<uint8_t>{0, 1, 0x00, 0x02, 0x2C, 0x01, 2, 0}));
  // Key sounds off and alarm sounds on leave 256; the last word packs second level 300 above
  // volume 512.
  const int32_t words[3] = {256, 2, 300 * 65536 + 512};
  int32_t record[3] = {};
  {
    // The settings are copied out under the generator's lock, and compared only after it is
    // released.
    tLockScope lock(EventGenerator().Lock);
    for (int i = 0; i < 3; ++i) record[i] = EventGenerator().SoundSettings[i];
  }
  EXPECT_EQ(std::vector<int32_t>(record, record + 3), std::vector<int32_t>(words, words + 3));

  tMessageRef message;
  ASSERT_EQ(groupManager.Receive(&message), kMailOk);
  // The number is asserted before the cast, because MessageAs is told which type to give back and
  // the Options read depends on it.
  ASSERT_EQ(message->number, kMsgGMSetSoundOptions);
  const int32_t* sent = MessageAs<tMsgGMSetSoundOptions>(message)->Options;
  EXPECT_EQ(std::vector<int32_t>(sent, sent + 3), std::vector<int32_t>(words, words + 3));

  ASSERT_EQ(audio.Receive(&message), kMailOk);
  ASSERT_EQ(message->number, kMsgAUSetSoundOptions);
  // The Audio task's handler gives the engine the new volume.
  HandleAudioMessage(message);
  EXPECT_EQ(AudioEngine.Volume(), 512);
  // The envelope already in force is rescaled at once; no tone has to start first.
  EXPECT_EQ(AudioEngine.PeakLevel(), 512);
}

TEST_F(PackageAudioTest, MessagesWithoutAHandlerOrOfAnotherPackageChangeNothing) {
  // The message carries half volume, so if one of the calls below were wrongly acted on, the
  // engine's volume would no longer be 1024.
  auto options = tRef<tMsgAUSetSoundOptions>::New();
  tSoundOptions half;
  half.VolumeLevel = 512;
  half.ToWords(options->Options);
  // First a valid number under a foreign package id, then the right package with numbers that must
  // be ignored: each check is tried on its own.
  options->packageId = 4;
  HandleAudioMessage(tMessageRef(options));
  options->packageId = kAudioPackageId;
  for (int16_t number : {7, 17, 21, 22, -1}) {
    options->number = number;
    HandleAudioMessage(tMessageRef(options));
  }
  // Stopping or fast-forwarding with no wave file playing must not open the device.
  HandleAudioMessage(tMessageRef(tRef<tMsgAUStopWaveFile>::New()));
  HandleAudioMessage(tMessageRef(tRef<tMsgAUFastForwardWaveFile>::New()));
  EXPECT_EQ(AudioEngine.Volume(), 1024);
  EXPECT_FALSE(AudioEngine.IsDeviceOpen());
}

TEST_F(PackageAudioTest, TheProxyPostsEachMessageWithItsNumber) {
  tMailbox audio;
  ComponentServer.RegisterComponent(kAudioPackageId, kPackagePriority, audio.Address());
  tPackageAudio proxy;
  tVoiceRecord voice;
  // The voice has a length but no data, which is enough here because the messages are only counted
  // off and never handled.
  voice.Length = 10;
  proxy.PlayVoice(voice, 1);
  proxy.PlayVoiceList(tVoiceListHeader{}, 0, voice);
  proxy.PlayFile(tString("a.wav"));
  proxy.StopWaveFile();
  proxy.PauseWaveFile();
  proxy.FastForwardWaveFile();
  proxy.FastReverseWaveFile();
  proxy.ResumeWaveFile();
  proxy.LoadSavedWaveFileSettings();
  proxy.PlayPlaylist(tString("list"), 3);
  proxy.NextSong();
  proxy.PreviousSong();
  std::vector<int16_t> numbers;
  tMessageRef message;
  // The loop ends when Receive reports something other than kMailOk, as it does once the mailbox
  // is empty.
  while (audio.Receive(&message) == kMailOk) {
    EXPECT_EQ(message->packageId, kAudioPackageId);
    numbers.push_back(message->number);
  }
  // The numbers come out in the order of the calls above. They are not consecutive: 5 and 7 belong
  // to none of these calls, so a new message must not be numbered by its position.
  EXPECT_EQ(numbers, (std::vector<int16_t>{3, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

}  // namespace
