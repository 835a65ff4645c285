/*
 * Reads one attribute object, choosing by its read bit between two stream layouts.
 */
#include "database/da5/FeatureAttributes.h"

#include "kernel/Serialize.h"

tSerialize& ReadFeatureAttributes(tSerialize& stream, tFeatureAttributes& object) {
  if (object.IsRead()) {
    object.Read(stream, object.Flags);
    return stream;
  }
  int32_t flagsWord = 0;
  int32_t readFlags = 0;
  stream.ReadInt32(flagsWord).ReadInt32(readFlags);
  object.Flags = flagsWord;
  object.Read(stream, readFlags);
  // Set after Read, because the Read overrides test IsRead to recognise a definition's read.
  object.Flags |= tFeatureAttributes::kReadBit;
  return stream;
}
