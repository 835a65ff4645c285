/*
 * Builds a data box from its defaults, manages the growable block that holds a view's boxes, and
 * converts both to and from their packed record form. Growth funnels through Reserve, which Append
 * and GrowToReach call once the block is full. Reading adds to the array through Append, so boxes
 * already held stay in front and a caller wanting only the record's boxes empties it first.
 */
#include "plotter/overlays/DataBoxOptions.h"

#include <algorithm>

#include "kernel/Serialize.h"

void tDataBoxOptions::SetDefaults(const tDeviceDataIdent& ident, int32_t size, int32_t style,
                                  bool onlyWhenValid, bool background, bool anySource) {
  *this = tDataBoxOptions();
  Size = size;
  Style = style;
  if (onlyWhenValid) Flags |= kBoxOnlyWhenValid;
  if (background) Flags |= kBoxBackground;
  FontOverride = 0;
  Ident = ident;
  if (anySource)
    Ident.Data.Flags |= kDataAnySource;
  else
    Ident.Data.Flags &= uint8_t(~kDataAnySource);
}

bool tDataBoxOptionsArray::Reserve(int32_t n) {
  tRef<tDataBoxOptions> block;
  if (!block.Create(n)) return false;
  // An n below Count drops the boxes past it. The copies go into a new block, so arrays that
  // shared the old one no longer see this array's changes.
  const int32_t kept = std::min(Count, std::max(n, 1));
  for (int32_t i = 0; i < kept; ++i) block[i] = Boxes[i];
  Boxes = std::move(block);
  Capacity = std::max(n, 1);
  Count = kept;
  return true;
}

bool tDataBoxOptionsArray::Append(const tDataBoxOptions& box) {
  // Successive growth from empty gives capacities of 1, 2, 4 and 7.
  if (Count >= Capacity && !Reserve(Count + Count / 2 + 1)) return false;
  Boxes[Count] = box;
  ++Count;
  return true;
}

void tDataBoxOptionsArray::RemoveAt(int32_t i) {
  if (i < 0 || i >= Count) return;
  --Count;
  // Count is already lowered, so k + 1 stops at the old last box: removing 1 of 4 copies 2 to 1,
  // then 3 to 2.
  for (int32_t k = i; k < Count; ++k) Boxes[k] = Boxes[k + 1];
}

void tDataBoxOptionsArray::Clear() {
  Boxes.Clear();
  Count = 0;
  Capacity = 0;
}

bool tDataBoxOptionsArray::GrowToReach(int32_t i) {
  if (i < 0) return false;
  if (i < Count) return true;
  if (i >= Capacity && !Reserve(i + i / 2 + 2)) return false;
  // Slots skipped between the old count and i become held boxes too.
  Count = i + 1;
  return true;
}

void tDataBoxOptionsArray::Reset() {
  Clear();
  Area = kWholeScreenArea;
  // Zero makes the next drawing pass lay the boxes out again.
  DrawCount = 0;
  LastField = 1;
}

void WriteDataBoxOptions(tSerialize& stream, const tDataBoxOptions& box) {
  WriteDeviceDataIdent(stream, box.Ident);
  stream.WriteInt16(int16_t(box.Size))
      .WriteInt16(int16_t(box.Style))
      .WriteInt16(int16_t(box.Flags))
      .WriteInt16(box.X)
      .WriteInt16(box.Y)
      .WriteInt16(box.Width)
      .WriteInt16(box.Height);
}

void WriteDataBoxOptionsArray(tSerialize& stream, const tDataBoxOptionsArray& array) {
  const int32_t count = std::clamp(array.Count, 0, kMaxDataBoxes);
  stream.WriteInt16(int16_t(count));
  for (int32_t i = 0; i < count; ++i) WriteDataBoxOptions(stream, array[i]);
}

bool ReadDataBoxOptions(tSerialize& stream, tDataBoxOptions& box) {
  // Checked before anything is read, so a short record leaves the box untouched.
  if (stream.Capacity - stream.ReadPos < kDataBoxRecordSize) return false;
  ReadDeviceDataIdent(stream, box.Ident);
  int16_t size = 0, style = 0, flags = 0;
  stream.ReadInt16(size).ReadInt16(style).ReadInt16(flags);
  stream.ReadInt16(box.X).ReadInt16(box.Y).ReadInt16(box.Width).ReadInt16(box.Height);
  box.Size = size;
  box.Style = style;
  // The cast back restores bit 15, which the signed field reads as negative.
  box.Flags = uint16_t(flags);
  return true;
}

eDataBoxRead ReadDataBoxOptionsArray(tSerialize& stream, tDataBoxOptionsArray& array) {
  if (stream.Capacity - stream.ReadPos < 2) return kDataBoxesNoCount;
  int16_t count = 0;
  stream.ReadInt16(count);
  if (count < 1) return kDataBoxesNone;
  // A count past the limit keeps the boxes up to it rather than losing
  // every one of them.
  const int32_t wanted = std::min<int32_t>(count, kMaxDataBoxes);
  for (int32_t i = 0; i < wanted; ++i) {
    tDataBoxOptions box;
    if (!ReadDataBoxOptions(stream, box)) return kDataBoxesShort;
    if (!array.Append(box)) return kDataBoxesNoMemory;
  }
  return count > kMaxDataBoxes ? kDataBoxesCapped : kDataBoxesRead;
}
