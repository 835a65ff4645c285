/*
 * Keeps a slot's key-repeat list packed and free of duplicate keys, and reaches the window id
 * through the holder.
 */
#include "groups/WindowSlot.h"

const tResourceID& tWindowSlot::Window() const {
  // Static, so the returned reference stays valid for a slot without a holder.
  static const tResourceID kNone;
  return Holder ? Holder->Key.Window : kNone;
}

void tWindowSlot::SetKeyRepeat(int32_t keyCode, bool on, int32_t intervalMs) {
  for (int16_t i = 0; i < KeyRepeatCount; ++i) {
    if (KeyRepeats[i].KeyCode != keyCode) continue;
    if (on) {
      KeyRepeats[i].IntervalMs = intervalMs;
    } else {
      // Closes the gap; lookups read just the first KeyRepeatCount entries.
      for (int16_t j = i + 1; j < KeyRepeatCount; ++j) KeyRepeats[j - 1] = KeyRepeats[j];
      --KeyRepeatCount;
    }
    return;
  }
  if (on && KeyRepeatCount < kKeyRepeatCapacity) KeyRepeats[KeyRepeatCount++] = {keyCode, intervalMs};
}

const tKeyRepeatEntry* tWindowSlot::FindKeyRepeat(int32_t keyCode) const {
  for (int16_t i = 0; i < KeyRepeatCount; ++i)
    if (KeyRepeats[i].KeyCode == keyCode) return &KeyRepeats[i];
  return nullptr;
}
