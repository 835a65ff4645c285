// Card file names as the file window handles them: the stored name split at
// its last dot, the edited text joined to the kept extension, and the card
// device's judgement of the new name. The input is the stored name and the
// edited text, split at the first NUL byte.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "settings/CardFiles.h"
#include "storage/flash/PosixDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512) return 0;
  const auto* text = reinterpret_cast<const char*>(data);
  const void* nul = std::memchr(data, 0, size);
  const size_t nameLength = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
  const tString name(text, int32_t(nameLength));
  const tString edited = nul ? tString(text + nameLength + 1, int32_t(size - nameLength - 1)) : tString();

  const tCardFileName split = SplitCardFileName(name);
  // Nothing is lost: the base, a dot when there was one, and the extension
  // give the name back.
  if (split.Base.Length() > name.Length()) __builtin_trap();
  if (split.Extension.Find(MakeUnit('.')) >= 0) __builtin_trap();
  if (split.Base.Length() < name.Length()) {
    const tString back = split.Base + tString(".") + split.Extension;
    if (!back.Equals(name)) __builtin_trap();
  }

  const tString renamed = CardFileNewName(edited, split.Extension);
  if (renamed.Length() != edited.Length() + 1 + split.Extension.Length()) __builtin_trap();

  static tPosixDevice device(0, 3, 3);
  const bool refused = device.IsNameRejected(renamed) != 0;
  // A name that could leave the card's folder is always refused.
  for (int32_t i = 0; i < renamed.Length(); ++i) {
    const uint16_t code = renamed.CodeAt(i);
    if ((code == '/' || code == '\\' || code == 0) && !refused) __builtin_trap();
  }
  return 0;
}
