#pragma once
// The alarm list's outputs recorded as a log of short lines ("play 25",
// "stop 3", "open", "close", "delay 5000 key 1", "ack 7"), with a
// first-page flag the test sets, and a program that names its alarm so
// that "play" can say which alarm sounds.

#include <string>
#include <vector>

#include "alarms/AlarmList.h"
#include "alarms/AlarmOutputs.h"

class tRecordingOutputs : public tAlarmOutputs {
public:
  // The list starts empty and is left empty, for the cases that follow in
  // the same process.
  tRecordingOutputs() {
    AlarmList().ResetForTest();
    AlarmList().SetOutputs(this);
  }
  ~tRecordingOutputs() override { AlarmList().ResetForTest(); }

  bool FirstPageOpened() override { return Ready; }
  void PlaySequence(const tAudioSequenceRef& program, int32_t noInterrupt, int32_t& id) override {
    Log.push_back("play " + std::to_string(Tag(program)) + (noInterrupt ? " nointerrupt" : ""));
    id = RefusePlay ? -1 : ++lastId_;
    Programs.push_back(program);
  }
  void StopSequence(int32_t id) override { Log.push_back("stop " + std::to_string(id)); }
  void OpenAlarmWindow() override { Log.push_back("open"); }
  void CloseAlarmWindow() override { Log.push_back("close"); }
  void RequestDelayedCallback(int32_t delayMs, uint16_t key, tMailAddress requester) override {
    Log.push_back("delay " + std::to_string(delayMs) + " key " + std::to_string(key));
  }
  void PostAcknowledged(int32_t alarm) override { Log.push_back("ack " + std::to_string(alarm)); }

  // A program whose one note's frequency names an alarm.
  static tAudioSequenceRef Tagged(int16_t tag) {
    tAudioSequenceRef program;
    if (tAudioSequence::Create(program)) program->AppendNew<tAudioNote>(tag, int16_t(100));
    return program;
  }
  // The first note's frequency; -1 for a program without notes.
  static int32_t Tag(const tAudioSequenceRef& program) {
    if (!program) return -1;
    for (tAudioStepRef step = program->Head; step; step = step->Next)
      if (step->Kind == kAudioNote) return static_cast<const tAudioNote&>(*step).Frequency;
    return -1;
  }
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(Log);
    return taken;
  }

  bool Ready = true;
  bool RefusePlay = false;
  std::vector<std::string> Log;
  std::vector<tAudioSequenceRef> Programs;

private:
  int32_t lastId_ = 0;
};
