#pragma once
// The device folders of paths.ini (card, demo, maps, orvane) in a fresh
// temporary tree, for the file stream tests on real folders, and a flash
// store that lists them afresh (the store is one per process).

#include <gtest/gtest.h>

#include <string>

#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"

class tDeviceFoldersTest : public ::testing::Test {
protected:
  void SetUp() override {
    card_ = folder_.Folder("card");
    tFlashTestFolder::SetDeviceSlots(folder_.Folder("demo"), folder_.Folder("maps"), folder_.Folder("orvane"),
                                     card_);
    GetFlashStore().ResetForTest();
  }
  tFlashTestFolder folder_;
  std::string card_;
};
