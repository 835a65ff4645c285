#pragma once
// The device folders of paths.ini (card, demo, maps, orvane) in a fresh
// temporary tree, for the file stream tests on real folders.

#include <gtest/gtest.h>

#include <string>

#include "storage/flash/FlashTestFolder.h"

class tDeviceFoldersTest : public ::testing::Test {
protected:
  void SetUp() override {
    card = folder.Folder("card");
    tFlashTestFolder::SetDeviceSlots(folder.Folder("demo"), folder.Folder("maps"), folder.Folder("orvane"),
                                     card);
  }
  tFlashTestFolder folder;
  std::string card;
};
