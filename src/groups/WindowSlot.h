#pragma once
// The group manager's window slots: 30 tiles of the open group and 15
// overlays above it, each holding its window through a counted
// tWindowHolder and what the group manager keeps about it.
//
// Owned by tGroupManager and changed only under its lock.

#include <cstdint>

#include "kernel/Ref.h"
#include "storage/values/DataIdent.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

// One row per key-table row, so a window's list never runs out.
inline constexpr int32_t kKeyRepeatCapacity = 19;

struct tKeyRepeatEntry {
  int32_t KeyCode = 0;
  int32_t IntervalMs = 0;
};

// A slot's window: released when its slot is reused or freed; the window
// goes when its last id (here and in the factory's list) does.
class tWindowHolder {
public:
  uint8_t CreationFailed = 0;  // the factory answered non-zero
  tWindowKey Key;              // its id is the window's; {-1, 0} and 0 until shown
  int32_t Group = 0;
  int32_t WindowId = 0;

  bool WindowExists() const { return Key.Window.IsSet(); }
};

struct tWindowSlot {
  tRef<tWindowHolder> Holder;
  int32_t Group = 0;
  int32_t WindowId = 0;
  int16_t Width = 0;
  int16_t Height = 0;
  int16_t X = 0;
  int16_t Y = 0;
  tDeviceDataIdent DataSource;
  tRef<tAdditionalWindowCreationParameters> Parameters;
  uint8_t Focusable = 0;
  uint8_t Reprogrammable = 0;
  uint8_t FullScreen = 0;
  uint8_t Empty = 0;       // filled from the pair {0, 0}
  uint8_t Visible = 0;     // drawn and able to take keys
  uint8_t KeepHidden = 0;  // a built window added hidden: show-all leaves it
  uint8_t Dirty = 0;
  uint8_t DiagonalKeys = 0;
  int16_t KeyRepeatCount = 0;
  tKeyRepeatEntry KeyRepeats[kKeyRepeatCapacity];

  bool WindowExists() const { return Holder && Holder->WindowExists(); }
  bool Holds(const tInt32Pair& pair) const { return Group == pair.First && WindowId == pair.Second; }
  // The window's id, or an empty one.
  const tResourceID& Window() const;
  // An entry for the key gets the interval when on and is removed when off;
  // without one, on appends {key, interval}.
  void SetKeyRepeat(int32_t keyCode, bool on, int32_t intervalMs);
  const tKeyRepeatEntry* FindKeyRepeat(int32_t keyCode) const;
};
