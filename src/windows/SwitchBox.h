#pragma once
// tSwitchBox: turns through a list of texts with LEFT and RIGHT between two
// arrow buttons; EXIT brings back the text chosen when editing began.
//
// Thread ownership: driven by its window's code under the window lock.

#include <cstdint>

#include "windows/Control.h"
#include "windows/ListBox.h"

class tSwitchBox : public tEnterableControl {
public:
  tSwitchBox(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool captionOnTop);

  int32_t GetKind() const override { return kControlSwitchBox; }
  void Draw(bool focused) override;
  bool OnLeftKey(bool pressed) override;
  bool OnRightKey(bool pressed) override;
  void BeginEdit(bool start) override;
  void EndEdit() override;

  void AddItem(const tString& text, bool enabled);
  void SetSelection(int16_t index);
  void Clear();

  tListItemStore Items;
  int16_t Selected = 0;
  int16_t SelectedAtEditStart = 0;
  int16_t ItemCount = 0;
  int32_t ItemFont = 0;
  int16_t TextWidth = 0;
  int16_t TextHeight = 0;
  uint8_t CaptionOnTop = 0;
  int32_t FittedFont = 0;

private:
  // Null while the box is empty.
  const tListItem* SelectedItem() const;
  void Measure();
};
