// An overlay file from a card through the overlay reader (without storing
// what it reads): at most 99 boxes, every size and style in its range,
// and a caption read from the file escapes and reads back to itself.

#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/String.h"
#include "plotter/overlays/OverlayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t length = size > 1 << 20 ? 1 << 20 : int32_t(size);
  tOverlayFileRead read;
  read.ApplyToStore = false;
  if (!ReadDataOverlayXml(data, length, read)) return 0;
  const tDataBoxOptionsArray& boxes = read.Array;
  if (boxes.Count < 0 || boxes.Count > kMaxDataBoxes) __builtin_trap();
  if (read.BoxesRefused > 0 && boxes.Count != kMaxDataBoxes) __builtin_trap();
  if (!(read.ScaleX == 1.0f && read.ScaleY == 1.0f) && !(read.ScaleX > 0.0f && read.ScaleY > 0.0f))
    __builtin_trap();
  for (int32_t i = 0; i < boxes.Count; ++i) {
    const tDataBoxOptions& box = boxes[i];
    if (box.Size < 0 || box.Size > kLargestBoxSize || box.Style < 0 || box.Style > 2)
      __builtin_trap();
    const std::string caption = box.Texts.Caption.ToUtf8().Get();
    if (UnescapeXmlText(EscapeXmlText(caption.c_str()).c_str()) != caption) __builtin_trap();
  }
  return 0;
}
