#pragma once
// The device folders of paths.ini (card, demo, maps, orvane) in a fresh
// temporary tree, for the file stream tests on real folders.

#include <gtest/gtest.h>

#include <string>

#include "storage/FlashTestFolder.h"

class tDeviceFoldersTest : public ::testing::Test {
protected:
  void SetUp() override {
    card = folder.Folder("card");
    tFlashTestFolder::SetSlot(tFlashTestFolder::kCardSlot, card);
    tFlashTestFolder::SetSlot(tFlashTestFolder::kSimulatorSlot, folder.Folder("demo"));
    tFlashTestFolder::SetSlot(tFlashTestFolder::kTembraSlot, folder.Folder("maps"));
    tFlashTestFolder::SetSlot(tFlashTestFolder::kOrvaneSlot, folder.Folder("orvane"));
  }
  tFlashTestFolder folder;
  std::string card;
};
