#pragma once
// tViewBox: a read-only scrolling box of texts and images (help and
// information pages, waypoint and port details) that scrolls once it has
// the focus and its content does not fit; tVSlider: a vertical level
// control, a thumb on a track over a wedge of coloured bars; tTwoByteId:
// a two-byte identifier other subsystems match 16-bit values against.
//
// Thread ownership: driven by their window's code under the window lock.

#include <cstdint>
#include <vector>

#include "windows/Control.h"
#include "windows/ScrollBar.h"

struct tViewItem {
  int32_t FontId = 0;
  int16_t XOffset = 0;
  // The next item starts a new line.
  uint8_t LineEnd = 0;
  // 1 text, 0 image.
  uint8_t IsText = 1;
  tString Text;
  int32_t ImageSet = 0;
  int32_t ImageIndex = 0;
};

class tViewBox : public tEnterableControl {
public:
  tViewBox(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool captionOnTop);

  int32_t GetKind() const override { return kControlViewBox; }
  void Draw(bool focused) override;
  bool OnDownKey(bool pressed) override { return ScrollLines(true, pressed); }
  bool OnUpKey(bool pressed) override { return ScrollLines(false, pressed); }
  bool OnLeftKey(bool pressed) override { return ScrollSideways(-3, pressed); }
  bool OnRightKey(bool pressed) override { return ScrollSideways(3, pressed); }
  void BeginEdit(bool start) override;
  void EndEdit() override;

  void AddText(const tString& text, bool lineEnd, int16_t xOffset);
  void AddImage(int32_t imageSet, int32_t imageIndex, bool lineEnd, int16_t xOffset);
  void Clear();
  int16_t GetScrollPosition() const { return VerticalOffset; }
  void SetScrollPosition(int16_t pixels);
  void SetHorizontalScroll(bool on);
  void LayoutBars();
  // The height of the text area the window shows.
  int16_t VisibleHeight() const;

  tScrollBar VerticalBar;
  tScrollBar HorizontalBar;
  std::vector<tViewItem> Items;
  int16_t VerticalOffset = 0;
  int16_t HorizontalOffset = 0;
  int16_t TotalWidth = 0;
  int16_t TotalHeight = 0;
  uint8_t CaptionOnTop = 0;
  // Clear sets the standard font and its line height; an owner may set
  // either after clearing, before adding texts.
  int32_t BoxFont = 0;
  int16_t LineHeight = 0;
  uint8_t VerticalScrolling = 1;
  uint8_t HorizontalScrolling = 1;
  int16_t DownHold = 0;
  int16_t UpHold = 0;
  int16_t Step = 1;

private:
  void Append(tViewItem item);
  bool ScrollLines(bool down, bool pressed);
  bool ScrollSideways(int16_t dx, bool pressed);
  int16_t Top() const { return int16_t(Y1 + (CaptionOnTop ? CaptionLineHeight() : 0)); }
};

class tVSlider : public tEnterableControl {
public:
  tVSlider(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics);

  int32_t GetKind() const override { return kControlVSlider; }
  void Draw(bool focused) override;
  bool OnUpKey(bool pressed) override { return StepValue(true, pressed); }
  bool OnDownKey(bool pressed) override { return StepValue(false, pressed); }
  bool OnLeftKey(bool pressed) override { return pressed; }
  bool OnRightKey(bool pressed) override { return pressed; }
  void BeginEdit(bool start) override;
  void EndEdit() override;
  void OnResize() override { UpdateGeometry(); }
  // Track, zones and thumb from the rectangle, range and value.
  void UpdateGeometry();

  int16_t Minimum = 0;
  int16_t Maximum = 10;
  int16_t Value = 5;
  int16_t EditStartValue = 0;
  int16_t StepSize = 1;
  int16_t ThumbTop = 0;
  int16_t TrackBottom = 0;
  int16_t TrackLength = 0;
  int16_t TrackTop = 0;
  int16_t TrackX = 0;
  int16_t ThumbX = 0;
  int16_t LowerZoneY = 0;
  int16_t UpperZoneY = 0;
  int16_t UpStep = 1;
  int16_t UpHold = 0;
  int16_t DownStep = 1;
  int16_t DownHold = 0;

private:
  bool StepValue(bool up, bool pressed);
};

struct tTwoByteId {
  uint8_t Low = 0;
  uint8_t High = 0;
  bool Matches(uint16_t value) const { return (value >> 8) == High && (value & 0xFF) == Low; }
};
