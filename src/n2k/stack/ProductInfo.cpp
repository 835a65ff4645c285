// The product information (PGN 126996) of a source, out and in: four texts
// of 32 bytes each, padded with blanks on the bus.

#include <algorithm>
#include <cstring>

#include "n2k/stack/N2kApi.h"
#include "n2k/stack/Payload.h"

namespace {

constexpr size_t kTextSize = 32;
constexpr size_t kProductInfoLength = 134;
// Where the texts and the two levels begin in the message.
constexpr size_t kTextsAt = 4;
constexpr size_t kLevelsAt = kTextsAt + 4 * kTextSize;

char* TextOf(N2kProductInfo& info, int index) {
  char* texts[] = {info.ModelId, info.SoftwareVersion, info.ModelVersion, info.SerialCode};
  return texts[index];
}

const char* TextOf(const N2kProductInfo& info, int index) {
  const char* texts[] = {info.ModelId, info.SoftwareVersion, info.ModelVersion, info.SerialCode};
  return texts[index];
}

}  // namespace

size_t N2kCopyText(char* out, const char* in, size_t size) {
  if (size == 0) return 0;
  size_t copied = 0;
  if (in != nullptr)
    while (copied + 1 < size && in[copied] != '\0') {
      out[copied] = in[copied];
      ++copied;
    }
  out[copied] = '\0';
  return copied;
}

void N2kFillProductInfo(N2kTransmitRegistration* registration, N2kMsg* message) {
  const auto* info = static_cast<const N2kProductInfo*>(registration->Data);
  message->Priority = 6;
  message->Pgn = kPgnProductInformation;
  message->Length = 0;
  if (N2kCapacity(*message) < kProductInfoLength) return;  // only a fast packet holds it
  message->Length = kProductInfoLength;
  uint8_t* out = message->Data;
  N2kPutValue(out, info->Version, 2);
  N2kPutValue(out + 2, info->ProductCode, 2);
  for (int i = 0; i < 4; ++i) {
    char* text = reinterpret_cast<char*>(out + kTextsAt + i * kTextSize);
    // The NUL is not sent: the rest of the field is blanks.
    const size_t copied = N2kCopyText(text, TextOf(*info, i), kTextSize);
    std::memset(text + copied, ' ', kTextSize - copied);
  }
  out[kLevelsAt] = info->CertificationLevel;
  out[kLevelsAt + 1] = info->LoadEquivalency;
}

void N2kParseProductInfo(const N2kMsg* message, N2kProductInfo* info) {
  if (message == nullptr || info == nullptr) return;
  const tN2kPayload data(*message);
  // A field the message is too short for stays blank: not available for
  // the numbers, empty for the texts.
  info->Version = data.Has(0, 2) ? data.U16(0) : 0xFFFF;
  info->ProductCode = data.Has(2, 2) ? data.U16(2) : 0xFFFF;
  for (int i = 0; i < 4; ++i) {
    char* text = TextOf(*info, i);
    std::memset(text, ' ', kTextSize);
    const size_t at = kTextsAt + i * kTextSize;
    const size_t received = data.Length() > at ? std::min(kTextSize, data.Length() - at) : 0;
    char field[kTextSize + 1] = {};
    if (received > 0) std::memcpy(field, data.Data() + at, received);
    N2kCopyText(text, field, kTextSize);
  }
  info->CertificationLevel = data.Byte(kLevelsAt);
  info->LoadEquivalency = data.Byte(kLevelsAt + 1);
}
