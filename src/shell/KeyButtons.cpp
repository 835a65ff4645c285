#include "shell/KeyButtons.h"

#include "groups/KeyServer.h"
#include "kernel/KernelLock.h"

namespace {

// Key server calls are made with the kernel lock held, one pair per event,
// the key code first.
void PublishDown(int32_t keyCode, int32_t secondKeyCode) {
  tKernelLockScope lock;
  GetKeyServer().PublishKeyDown(keyCode);
  if (secondKeyCode > 0) GetKeyServer().PublishKeyDown(secondKeyCode);
}

void PublishUp(int32_t keyCode, int32_t secondKeyCode, bool secondFromZero) {
  tKernelLockScope lock;
  GetKeyServer().PublishKeyUp(keyCode);
  if (secondFromZero ? secondKeyCode >= 0 : secondKeyCode > 0) GetKeyServer().PublishKeyUp(secondKeyCode);
}

// Calls action(index, row) for every row that answers to the PC key.
template <class tAction>
void ForEachRowOfKey(int virtualKey, tAction action) {
  virtualKey &= 0xFF;
  for (int i = 0; i < kKeyButtonRowCount; ++i) {
    const tKeyButtonRow& row = KeyButtonRows[i];
    if (row.Id != 0 && (row.VirtualKey1 == virtualKey || row.VirtualKey2 == virtualKey)) action(i, row);
  }
}

}  // namespace

const tKeyButtonRow& tKeyButtons::Row(int index) const {
  return index < kKeyButtonRowCount ? KeyButtonRows[index] : ProductButtonRow;
}

void tKeyButtons::CreateKeyButtons() {
  buttonsCreated_ = true;
  for (bool& pressed : buttonPressed_) pressed = false;
  captureIndex_ = -1;
}

int tKeyButtons::ButtonAt(int x, int y) const {
  if (!buttonsCreated_) return -1;
  // Buttons made later lie above earlier ones.
  for (int i = kButtonCount - 1; i >= 0; --i) {
    const tKeyButtonRow& row = Row(i);
    if (x >= row.X && x < row.X + row.Width && y >= row.Y && y < row.Y + row.Height) return i;
  }
  return -1;
}

bool tKeyButtons::Pressed(int index) const {
  return index >= 0 && index < kButtonCount && buttonPressed_[index];
}

void tKeyButtons::SetState(int index, bool pressed) {
  if (!buttonsCreated_ || index < 0 || index >= kButtonCount) return;
  if (buttonPressed_[index] != pressed) changed_ |= 1u << index;
  buttonPressed_[index] = pressed;
}

void tKeyButtons::MouseDown(int index) {
  if (!buttonsCreated_ || index < 0 || index >= kButtonCount) return;
  captureIndex_ = index;
  SetState(index, true);
  const tKeyButtonRow& row = Row(index);
  if (row.KeyCode >= 0) {
    tKernelLockScope lock;
    GetKeyServer().PublishKeyDown(row.KeyCode);
  }
  if (row.SecondKeyCode > 0) {
    tKernelLockScope lock;
    GetKeyServer().PublishKeyDown(row.SecondKeyCode);
  }
}

void tKeyButtons::MouseMove(int x, int y) {
  if (captureIndex_ < 0) return;
  const tKeyButtonRow& row = Row(captureIndex_);
  int localX = x - row.X, localY = y - row.Y;
  // Leaving the captured button releases its key.
  if (localX >= 0 && localX <= row.Width && localY >= 0 && localY <= row.Height) return;
  Release(captureIndex_);
}

void tKeyButtons::MouseUp(int x, int y) {
  // A release reaches the captured button, else the button under the
  // pointer, which publishes key-up even when it was never pressed.
  int index = captureIndex_ >= 0 ? captureIndex_ : ButtonAt(x, y);
  if (index >= 0) Release(index);
}

void tKeyButtons::Release(int index) {
  captureIndex_ = -1;
  SetState(index, false);
  const tKeyButtonRow& row = Row(index);
  if (row.KeyCode >= 0 || row.SecondKeyCode >= 0) {
    tKernelLockScope lock;
    if (row.KeyCode >= 0) GetKeyServer().PublishKeyUp(row.KeyCode);
    if (row.SecondKeyCode >= 0) GetKeyServer().PublishKeyUp(row.SecondKeyCode);
  }
}

void tKeyButtons::KeyDown(int virtualKey, bool repeat) {
  // Holding a PC key presses the unit key once.
  if (repeat) return;
  ForEachRowOfKey(virtualKey, [this](int index, const tKeyButtonRow& row) {
    SetState(index, true);
    PublishDown(row.KeyCode, row.SecondKeyCode);
  });
}

void tKeyButtons::KeyUp(int virtualKey) {
  ForEachRowOfKey(virtualKey, [this](int index, const tKeyButtonRow& row) {
    SetState(index, false);
    PublishUp(row.KeyCode, row.SecondKeyCode, false);
  });
}

bool tKeyButtons::TakeRedrawNeeded() { return TakeChangedButtons() != 0; }

uint32_t tKeyButtons::TakeChangedButtons() {
  const uint32_t changed = changed_;
  changed_ = 0;
  return changed;
}
