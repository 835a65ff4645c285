#pragma once
// The alarm pop-up (window factory resource {2, 0}): the first listed
// alarm's text, wrapped and fitted beside the warning icon, or its skin
// image, centred on the screen. Enter or Exit acknowledges the alarm; the
// start-up notice (alarm 32) may lead back to the chart page on Exit and
// ignores the Pages key.
//
// Built by the window factory and run on the group manager's task under the
// window lock, which comes before the alarm list's lock. The window reads
// the list only when it opens; a later change of the first alarm opens it
// anew.

#include <cstdint>

#include "images/SkinImage.h"
#include "kernel/String.h"
#include "windows/Window.h"

struct tDeviceDataIdent;

class tWndAlarm : public tWindow {
public:
  // The text area, and the room around it.
  static constexpr int16_t kTextWidth = 357;
  static constexpr int16_t kTextHeight = 461;
  static constexpr int16_t kExtraWidth = 79;
  static constexpr int16_t kExtraHeight = 43;
  static constexpr int16_t kMinimumHeight = 86;
  static constexpr int16_t kTitleHeight = 21;
  static constexpr int32_t kStartFont = 16;

  explicit tWndAlarm(const tWindowCreationRecord& record);
  ~tWndAlarm() override;

  // The factory's constructor of the class.
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  bool OnEnterKey(bool pressed) override;
  void OnExitKey(bool pressed) override;
  void OnPagesKey(bool pressed) override;
  void OnOpen() override;
  void Draw() override;

  tString Text;
  int32_t FontId = kStartFont;
  int32_t AlarmId = -1;
  tSkinImage Image;
  uint8_t ImageShown = 0;
  uint8_t ChartLink = 0;

private:
  // Centres a width x height rectangle in the window's area, held to it.
  void Place(int32_t width, int32_t height);
  void LinkToChartPage();
};

// Makes the factory build tWndAlarm for the alarm group.
void RegisterAlarmWindow();
