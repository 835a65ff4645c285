#include "kernel/MailAddress.h"

#include "kernel/Serialize.h"

void WriteMailAddress(tSerialize& stream, const tMailAddress& address) {
  stream.WriteInt16(address.slot).WriteInt16(address.generation);
}

void ReadMailAddress(tSerialize& stream, tMailAddress& address) {
  // A read that finds no bytes leaves its field as it was.
  stream.ReadInt16(address.slot);
  stream.ReadInt16(address.generation);
}
