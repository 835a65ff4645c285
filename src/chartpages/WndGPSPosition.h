#pragma once
// tWndGPSPosition: a small page window with the vessel's position in one
// of the unit's two position formats: a title naming the format, up to
// three captions and up to three value lines in framed boxes, refreshed on
// every navigation notice. {0, 3000} shows the first format kind of the
// position-format settings, {0, 3001} the second.
//
// Thread ownership: runs on the group manager's task (drawing) and in the
// event generator's notifications, both under the window lock; the
// position is read under the event generator's lock.

#include <cstdint>

#include "gps/PositionFormat.h"
#include "kernel/String.h"
#include "kernel/UnitOptions.h"
#include "windows/Window.h"

inline constexpr tInt32Pair kPositionWindowFirst{kGroupPages, 3000};
inline constexpr tInt32Pair kPositionWindowSecond{kGroupPages, 3001};

// The three caption phrases of a position-format kind (0 for none).
struct tPositionCaptions {
  int32_t Phrases[3];
};
tPositionCaptions PositionCaptionsOf(int32_t kind);

class tWndGPSPosition : public tWindow {
public:
  explicit tWndGPSPosition(const tWindowCreationRecord& record);

  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnOptionsChanged() override;
  void Draw() override;
  void OnEvent(int32_t event) override;

  // The values again from the vessel position.
  void FormatValues();
  // A kind whose third caption is "not available" has two lines.
  bool ThreeLines() const { return ThirdLine; }

  tString Captions[3];
  tString Values[3];
  bool ThirdLine = false;
  tPositionFormat Format;
  tUnitOptions Units;
  int32_t TimeStyle = 0;
  int32_t DateOrder = 0;
};
