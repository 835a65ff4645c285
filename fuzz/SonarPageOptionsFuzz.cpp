// Settings objects 14 and 15 of the sonar pages read from whatever bytes a
// store holds: what the view settings hand the pages is bounded, and what
// either record then writes reads back complete and unchanged (the option
// word without bits 11..15).

#include <cstddef>
#include <cstdint>

#include "kernel/Serialize.h"
#include "sonarpages/SonarPageOptions.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void ViewSettings(const uint8_t* data, size_t size) {
  tPackedOptions stored;
  if (!stored.SetContents(data, int32_t(size))) return;
  tSonarViewSettings view;
  UnpackSonarViewSettings(stored, view);
  BoundSonarViewSettings(view);
  Check(view.ZoomLevel >= 0 && view.ZoomLevel < kSonarZoomLevels);
  for (int32_t level = 0; level < kSonarZoomLevels; ++level)
    Check(view.ZoomOffsets[level] >= 0 && view.ZoomOffsets[level] <= (471 << level) - 471);
  Check(view.CursorRow >= 0 && view.CursorColumn >= 0);
  tPackedOptions written;
  PackSonarViewSettings(written, view);
  Check(written.Size() == kSonarViewSettingsBytes);
  tPackedOptions again;
  Check(again.SetContents(written.Bytes(), written.Size()));
  tSonarViewSettings back;
  UnpackSonarViewSettings(again, back);
  Check(!again.ReadPastEnd && back.ZoomLevel == view.ZoomLevel && back.CursorMode == view.CursorMode &&
        back.CursorRow == view.CursorRow && back.CursorColumn == view.CursorColumn);
  for (int32_t level = 0; level < kSonarZoomLevels; ++level)
    Check(back.ZoomOffsets[level] == view.ZoomOffsets[level]);
}

void PageOptions(const uint8_t* data, size_t size) {
  tPackedOptions stored;
  if (!stored.SetContents(data, int32_t(size))) return;
  tSonarPageOptions options = DefaultSonarPageOptions(size % 2 == 0);
  UnpackSonarPageOptions(stored, options);
  Check(options.FirstValue >= -32768 && options.FirstValue <= 32767);
  tPackedOptions written;
  PackSonarPageOptions(written, options);
  Check(written.Size() == kSonarPageOptionsBytes);
  Check((written.Bytes()[3] & 0xF8) == 0);
  tPackedOptions again;
  Check(again.SetContents(written.Bytes(), written.Size()));
  tSonarPageOptions back;
  UnpackSonarPageOptions(again, back);
  Check(!again.ReadPastEnd && back.FirstValue == options.FirstValue);
  for (int32_t n = 0; n < tSonarPageOptions::kOptionCount; ++n) Check(back.Get(n) == options.Get(n));
}

}  // namespace

// The first byte chooses the record; the rest are its stored bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1)
    PageOptions(data + 1, size - 1);
  else
    ViewSettings(data + 1, size - 1);
  return 0;
}
