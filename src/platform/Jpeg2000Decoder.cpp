/*
 * Decodes a JPEG 2000 picture through OpenJPEG while input, output and the decoder's own state go
 * through the caller's functions. A handle is created, given at least an output function as a
 * parameter, run, and destroyed. A run measures the input, picks the format from its first bytes,
 * lets OpenJPEG pull data through the three stream callbacks, and passes the finished picture to
 * EmitSamples. The callbacks share Length and Position in the decoder, which each run sets afresh.
 */
#include "platform/Jpeg2000Decoder.h"

#include <openjpeg.h>

#include <cstring>
#include <new>

struct tJp2Decoder {
  tJp2AllocateFunction Allocate;
  // Also handed to Release, so both functions must work with the same context.
  void* AllocateContext;
  tJp2ReleaseFunction Release;
  tJp2ReadFunction Read;
  void* ReadContext;
  tJp2OutputFunction Output = nullptr;
  void* OutputContext = nullptr;
  bool Strict = false;
  int64_t Length = 0;    // bytes the reader holds
  int64_t Position = 0;  // the stream's read position
};

namespace {

enum : int32_t { kDone = 0, kBadArgument = 1, kNoMemory = 2, kBadData = 3 };

// Takes OpenJPEG's messages and drops them; the caller learns of a failure from the result code
// alone.
void Silent(const char*, void*) {}

// The reader tells no length, so find the first offset it cannot serve.
int64_t ProbeLength(tJp2Decoder& decoder) {
  uint8_t byte;
  // good counts bytes known to be readable, and bad is a length not yet proven. With 5 bytes,
  // lengths 1, 2 and 4 succeed and 8 fails; halving then tries 6 (fails) and 5 (succeeds), and the
  // answer is 5. An empty reader fails at once and gives 0.
  int64_t good = 0, bad = 1;
  while (decoder.Read(&byte, bad - 1, 1, decoder.ReadContext) == 1) {
    good = bad;
    // Ends the doubling for a reader that never refuses an offset.
    if (bad > (int64_t(1) << 40)) return good;
    bad *= 2;
  }
  // Bytes [0, good) are known readable and offset bad - 1 is not.
  while (bad - good > 1) {
    const int64_t middle = good + (bad - good) / 2;
    if (decoder.Read(&byte, middle - 1, 1, decoder.ReadContext) == 1)
      good = middle;
    else
      bad = middle;
  }
  return good;
}

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user) {
  tJp2Decoder& decoder = *static_cast<tJp2Decoder*>(user);
  // OpenJPEG takes a size of -1 as the end of the stream; a read of 0 bytes or a reader failure is
  // reported the same way below.
  if (decoder.Position >= decoder.Length) return OPJ_SIZE_T(-1);
  int64_t want = int64_t(count);
  if (want > decoder.Length - decoder.Position) want = decoder.Length - decoder.Position;
  // The reader's count is 32 bits wide. A shorter read is allowed, as OpenJPEG asks again for the
  // rest.
  if (want > INT32_MAX) want = INT32_MAX;
  const int32_t got =
      decoder.Read(static_cast<uint8_t*>(buffer), decoder.Position, int32_t(want), decoder.ReadContext);
  if (got <= 0) return OPJ_SIZE_T(-1);
  decoder.Position += got;
  return OPJ_SIZE_T(got);
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user) {
  tJp2Decoder& decoder = *static_cast<tJp2Decoder*>(user);
  if (count < 0 || count > decoder.Length - decoder.Position) return -1;
  decoder.Position += count;
  return count;
}

OPJ_BOOL StreamSeek(OPJ_OFF_T offset, void* user) {
  tJp2Decoder& decoder = *static_cast<tJp2Decoder*>(user);
  if (offset < 0 || offset > decoder.Length) return OPJ_FALSE;
  decoder.Position = offset;
  return OPJ_TRUE;
}

// Runs on the header alone, before opj_decode, so a picture over the area limit is refused before
// its samples are decoded. Exactly 2048 x 2048 still passes.
bool ComponentsUsable(const opj_image_t& image) {
  if (image.x1 <= image.x0 || image.y1 <= image.y0) return false;
  const int64_t width = int64_t(image.x1) - image.x0, height = int64_t(image.y1) - image.y0;
  if (width * height > kJp2LargestArea || image.numcomps < 1) return false;
  return true;
}

// Hands the decoded picture to the output, component by component, one
// row at a time, scaled to 8 bits a sample.
bool EmitSamples(tJp2Decoder& decoder, const opj_image_t& image) {
  const int32_t width = int32_t(image.x1 - image.x0), height = int32_t(image.y1 - image.y0);
  uint8_t* row = static_cast<uint8_t*>(decoder.Allocate(size_t(width), decoder.AllocateContext));
  if (!row) return false;
  for (uint32_t c = 0; c < image.numcomps; ++c) {
    const opj_image_comp_t& component = image.comps[c];
    if (!component.data || component.dx < 1 || component.dy < 1 || component.prec < 1 || component.prec > 31)
      continue;
    const int32_t precision = int32_t(component.prec);
    // Signed samples are moved up to start at 0: with 8 bits, -128 becomes 0 and 127 becomes 255.
    const int64_t offset = component.sgnd ? (int64_t(1) << (precision - 1)) : 0;
    for (int32_t y = 0; y < height; ++y) {
      // dx and dy are the component's subsampling steps. With dy 2, picture rows 0 and 1 both read
      // component row 0, so each sample is repeated to fill the full size.
      const uint32_t sourceRow = uint32_t(y) / component.dy;
      if (sourceRow >= component.h) break;
      const OPJ_INT32* in = component.data + size_t(sourceRow) * component.w;
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t sourceColumn = uint32_t(x) / component.dx;
        int64_t value = sourceColumn < component.w ? int64_t(in[sourceColumn]) + offset : 0;
        // Shifts to 8 bits: a 12-bit 4095 becomes 255, and a 4-bit 15 becomes 240. The clamp below
        // catches decoded values that lie outside the nominal range.
        if (precision > 8)
          value >>= precision - 8;
        else if (precision < 8)
          value <<= 8 - precision;
        row[x] = uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
      }
      decoder.Output(row, int32_t(c), y, 0, width, decoder.OutputContext);
    }
  }
  return true;
}

}  // namespace

int32_t Jp2CreateDecoder(tJp2Decoder** handle, tJp2AllocateFunction allocate, void* allocateContext,
                         tJp2ReleaseFunction release, void* reserved, tJp2ReadFunction read,
                         void* readContext) {
  if (!handle || !allocate || !read) return kBadArgument;
  *handle = nullptr;
  // The handle lives in the caller's memory, so it is built there with placement new and must be
  // ended by Jp2DestroyDecoder, not by delete.
  void* block = allocate(sizeof(tJp2Decoder), allocateContext);
  if (!block) return kNoMemory;
  *handle = ::new (block) tJp2Decoder{allocate, allocateContext, release, read, readContext};
  return kDone;
}

int32_t Jp2SetDecoderParameter(tJp2Decoder* handle, int32_t number, uintptr_t value) {
  if (!handle) return kBadArgument;
  switch (number) {
    case kJp2StrictParameter: handle->Strict = value != 0; return kDone;
    case kJp2OutputParameter: handle->Output = reinterpret_cast<tJp2OutputFunction>(value); return kDone;
    case kJp2OutputContextParameter: handle->OutputContext = reinterpret_cast<void*>(value); return kDone;
    default: return kBadArgument;
  }
}

int32_t Jp2RunDecoder(tJp2Decoder* handle) {
  if (!handle || !handle->Output) return kBadArgument;
  tJp2Decoder& decoder = *handle;
  decoder.Length = ProbeLength(decoder);
  // The format check below calls Read directly and leaves Position alone, so OpenJPEG still starts
  // at byte 0.
  decoder.Position = 0;
  uint8_t magic[12] = {};
  if (decoder.Length < 12 || decoder.Read(magic, 0, 12, decoder.ReadContext) != 12) return kBadData;
  static const uint8_t kCodestream[4] = {0xFF, 0x4F, 0xFF, 0x51};
  static const uint8_t kBoxes[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  OPJ_CODEC_FORMAT format;
  if (std::memcmp(magic, kCodestream, 4) == 0)
    format = OPJ_CODEC_J2K;
  else if (std::memcmp(magic, kBoxes, 12) == 0)
    format = OPJ_CODEC_JP2;
  else
    return kBadData;

  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  opj_codec_t* codec = opj_create_decompress(format);
  if (!stream || !codec) {
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
    return kNoMemory;
  }
  // No free function is given, so destroying the stream leaves the decoder to its owner.
  opj_stream_set_user_data(stream, &decoder, nullptr);
  opj_stream_set_user_data_length(stream, OPJ_UINT64(decoder.Length));
  opj_stream_set_read_function(stream, StreamRead);
  opj_stream_set_skip_function(stream, StreamSkip);
  opj_stream_set_seek_function(stream, StreamSeek);
  opj_set_info_handler(codec, Silent, nullptr);
  opj_set_warning_handler(codec, Silent, nullptr);
  opj_set_error_handler(codec, Silent, nullptr);

  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  opj_image_t* image = nullptr;
  // The chain stops at the first failure, and the order matters: the header fills image,
  // ComponentsUsable judges it, and only then are samples decoded. The cleanup below runs either
  // way; image may still be null there.
  bool ok = opj_setup_decoder(codec, &parameters) &&
            opj_decoder_set_strict_mode(codec, decoder.Strict ? 1 : 0) &&
            opj_read_header(stream, codec, &image) && image && ComponentsUsable(*image) &&
            opj_decode(codec, stream, image) && opj_end_decompress(codec, stream);
  if (ok) ok = EmitSamples(decoder, *image);
  if (image) opj_image_destroy(image);
  opj_destroy_codec(codec);
  opj_stream_destroy(stream);
  return ok ? kDone : kBadData;
}

int32_t Jp2DestroyDecoder(tJp2Decoder* handle) {
  if (!handle) return kBadArgument;
  // Copied out first, because the handle's fields must not be read once its destructor has run.
  tJp2ReleaseFunction release = handle->Release;
  void* context = handle->AllocateContext;
  handle->~tJp2Decoder();
  if (release) release(handle, context);
  return kDone;
}
