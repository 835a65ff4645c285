/*
 * Loads the flasher's settings from storage and repairs an object that is absent or too short.
 * Packing and unpacking must keep the same field order.
 */
#include "sonarpages/FlasherOptions.h"

#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr int32_t kFlFlasherOptionsSlot = 0;

}  // namespace

tSerialize& PackFlasherOptions(tSerialize& stream, const tFlasherOptions& record) {
  return stream.WriteFloat(record.Spare).WriteInt16(record.RingLayout);
}

tSerialize& UnpackFlasherOptions(tSerialize& stream, tFlasherOptions& record) {
  return stream.ReadFloat(record.Spare).ReadInt16(record.RingLayout);
}

tFlasherOptions ReadFlasherOptions() {
  tFlasherOptions record;
  tInterfaceDataStorage storage;
  tPackedOptions stream;
  int32_t id = kFlasherOptionsObject;
  const bool found = storage.ReadObject(id, kFlFlasherOptionsSlot, stream) == 0;
  if (found) UnpackFlasherOptions(stream, record);
  if (!found || stream.ReadPastEnd != 0) {
    tPackedOptions out;
    PackFlasherOptions(out, record);
    // The id is passed as a variable and set again before each call, so no call depends on what
    // the previous one left in it.
    id = kFlasherOptionsObject;
    if (storage.WriteObject(id, kFlFlasherOptionsSlot, out) == 0) {
      id = kFlasherOptionsObject;
      storage.CommitObject(id, kFlFlasherOptionsSlot);
    }
  }
  // This comes after the write-back, so an unknown layout is corrected in memory but not in
  // storage.
  if (record.RingLayout != kFlasherSplitTurn) record.RingLayout = kFlasherWholeTurn;
  return record;
}
