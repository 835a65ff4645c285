#pragma once
// The settings dialogs under test: the GPS pages' harness (a fresh store,
// English phrases and the demo fonts, an 800 x 480 canvas, the group
// manager's mailbox) with the keys a dialog hears and a look at what the
// store has committed.

#include <gtest/gtest.h>

#include "chartpages/GPSPageFixture.h"
#include "storage/datastorage/DataStorage.h"
#include "windows/Window.h"

class SettingsDialogTest : public GPSPageTest {
public:
  // Builds a factory dialog of class T on the test canvas and opens it.
  template <class T>
  tRef<T> OpenDialog(const tInt32Pair& id) {
    tWindowCreationRecord record = Record(id);
    record.Language = DialogLanguage;
    tRef<T> window = tRef<T>::New(record);
    if (window) window->HandleCommand(kCommandOpen, 0, 0);
    return window;
  }
  // A key's press and release (press is the odd command of the pair).
  static void Key(tWindow& window, int32_t press, int32_t times = 1) {
    for (int32_t i = 0; i < times; ++i) {
      window.HandleCommand(press, 0, 0);
      window.HandleCommand(press + 1, 0, 0);
    }
  }
  // Whether slot 0 of the settings object is held by the store file as it
  // is in memory.
  // The language the dialogs are built in (the current phrase table's when
  // not 0).
  int32_t DialogLanguage = 0;
  static bool Committed(int32_t id) {
    const tSettingsObject* object = DataStorage.SettingsObjects[id].Get();
    return object && object->SlotCount > 0 && object->Slots[0].ByteCount > 0 && object->Slots[0].Saved;
  }
};
