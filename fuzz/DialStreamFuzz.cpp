// A dial description in the stream form that pages keep, read and then
// configured and drawn: whatever the bytes say, the dial neither divides by
// zero, loops nor draws outside its canvas, and its description writes back
// to the same numbers.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/PackageGraphics.h"
#include "kernel/Serialize.h"
#include "windows/Dial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(tPackedOptions::kMaxSize)) return 0;
  tPackedOptions stream;
  if (!stream.SetContents(data, int32_t(size))) return 0;
  tDialInfo info;
  ReadDialInfo(stream, info);

  tPackedOptions written;
  WriteDialInfo(written, info);
  tPackedOptions again;
  if (!again.SetContents(written.Bytes(), written.Size())) __builtin_trap();
  tDialInfo back;
  ReadDialInfo(again, back);
  if (back.Preset != info.Preset || back.AngleStart != info.AngleStart || back.Maximum != info.Maximum ||
      back.MajorStep != info.MajorStep || back.ThresholdMaximum[5] != info.ThresholdMaximum[5] ||
      back.NeedleType != info.NeedleType)
    __builtin_trap();

  static tResourceID screen;
  static tRef<tPackageGraphics> graphics;
  if (!graphics) {
    int32_t mode = 0;
    if (tInterfaceGraphics().CreateCanvas({160, 140}, 0, mode, 0, screen) != 0) return 0;
    graphics = tRef<tPackageGraphics>::New();
    graphics->SetTarget(screen);
  }
  tDial dial(PackPoint(120, 100), graphics);
  dial.MoveHorizontally(20);
  dial.MoveVertically(20);
  dial.Configure(info);
  float values[3] = {};
  if (size >= sizeof values) std::memcpy(values, data + size - sizeof values, sizeof values);
  for (int32_t n = 0; n < 3; ++n) dial.SetValue(values[n], n);
  dial.Draw(false);
  return 0;
}
