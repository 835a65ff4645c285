/*
 * Turns JPEG data into RGB555 or 24-bit pixel arrays, and RGB555 pixels into JPEG data, through
 * libjpeg. A decode fills a tDecodeJob, Decode checks it, and RunDecode drives the library from a
 * memory or file source and packs each row with WriteRow. An encode fills a tEncodeJob, and
 * RunEncode unpacks rows for the library, whose output goes to a file or to one growing block. The
 * library calls back into the source, destination and error functions here, which find their
 * record through the library object. The memory encoder's block is the state shared between calls,
 * and its lock is held for the whole encode.
 */
#include "images/JpegImage.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

#include "kernel/CriticalSection.h"
#include "kernel/HostFile.h"

// libjpeg reports errors by calling error_exit, which must not return: it
// jumps back to the routine that started the library. The routines that
// hold a setjmp keep every value that must survive the jump in a job record
// outside their own frame and own no object with a destructor.

namespace {

// One library object uses this as its read size or its write size, and FlushToFile and FinishFile
// count from it, so the buffer allocated by FileBuffer must have exactly this length.
constexpr int32_t kFileBufferSize = 4096;
constexpr int32_t kJpegImageLargestSide = 32767;  // a pixel buffer keeps 16-bit sizes
constexpr int32_t kLargestScanCount = 500;        // progressive files beyond this are hostile
constexpr long kLibraryMemoryLimit = 256L << 20;
// The ceiling for ReplaceBlock, 33554432 bytes. Blocks double from 200000, so the largest one
// reached is 200000 x 128 = 25600000; the next doubling, 51200000, is refused.
constexpr int32_t kLargestEncodeBlock = 32 << 20;

// Manager must stay the first member: the library only knows a jpeg_error_mgr pointer, and
// ExitOnError casts it back to the whole record to reach Jump and Message.
struct tJpegError {
  jpeg_error_mgr Manager;
  jmp_buf Jump;
  char Message[200];
};

void ExitOnError(j_common_ptr cinfo) {
  tJpegError* error = reinterpret_cast<tJpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, error->Message);  // kept for a debugger, never shown
  // Control returns to the setjmp in RunDecode or RunEncode with the value 1. That frame must
  // still be active, so no library call may be made on the object outside those two routines.
  longjmp(error->Jump, 1);
}
void SilentMessage(j_common_ptr) {}

// jpeg_std_error fills in the whole table, so the two replacements have to come after it. It must
// run before the library object is created, since creation can already report an error.
void InstallErrorHandler(tJpegError& error) {
  jpeg_std_error(&error.Manager);
  error.Manager.error_exit = ExitOnError;
  error.Manager.output_message = SilentMessage;
  error.Message[0] = 0;
}

// ---- Sources ----------------------------------------------------------

struct tFileSource {
  // First member for the same reason as in tJpegError: the callbacks cast cinfo->src back to
  // tFileSource.
  jpeg_source_mgr Manager;
  int32_t Handle;
  JOCTET* Buffer;
  // Tells an empty file, which is an error at once, from one that stops part way, which is
  // finished with a made-up end marker.
  bool AnyRead;
  bool PrematureEnd;
};

// Fed to the library when a file runs out, so that it sees a regular end of image instead of
// asking for more bytes for ever.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void NoSourceInit(j_decompress_ptr) {}
void NoSourceTerm(j_decompress_ptr) {}

// Called by the library when its buffer is used up, and by SkipInFile. It must leave at least one
// byte available or raise an error, because returning TRUE promises new data.
boolean FillFromFile(j_decompress_ptr cinfo) {
  tFileSource* source = reinterpret_cast<tFileSource*>(cinfo->src);
  const int32_t got = PosixRead(source->Handle, source->Buffer, kFileBufferSize);
  // A failed read counts as the end of the file. After earlier data the library is allowed to
  // finish, but PrematureEnd is remembered and RunDecode then reports failure.
  if (got <= 0) {
    if (!source->AnyRead) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->PrematureEnd = true;
    source->Manager.next_input_byte = kEndOfImage;
    source->Manager.bytes_in_buffer = 2;
    return TRUE;
  }
  source->AnyRead = true;
  source->Manager.next_input_byte = source->Buffer;
  source->Manager.bytes_in_buffer = size_t(got);
  return TRUE;
}

void SkipInFile(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* manager = cinfo->src;
  if (count <= 0) return;
  // Drops whole buffers until the rest lies inside the current one. With 1000 bytes buffered and
  // count 5000, 4000 remain after the first pass; a refill of 4096 then leaves 96 bytes unread. At
  // the end of the file each refill still supplies two bytes, so the loop ends.
  while (count > long(manager->bytes_in_buffer)) {
    count -= long(manager->bytes_in_buffer);
    FillFromFile(cinfo);
  }
  manager->next_input_byte += count;
  manager->bytes_in_buffer -= size_t(count);
}

struct tMemorySource {
  jpeg_source_mgr Manager;
};

// The whole input is in the buffer from the start, so a request for more means that the data is
// cut short. ERREXIT jumps away; the return only satisfies the signature.
boolean FillFromMemory(j_decompress_ptr cinfo) {
  ERREXIT(cinfo, JERR_INPUT_EMPTY);
  return FALSE;
}

void SkipInMemory(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* manager = cinfo->src;
  if (count <= 0) return;
  // A skip past the end is refused before the pointer moves, so bytes_in_buffer cannot wrap below
  // zero.
  if (size_t(count) > manager->bytes_in_buffer) ERREXIT(cinfo, JERR_INPUT_EMPTY);
  manager->next_input_byte += count;
  manager->bytes_in_buffer -= size_t(count);
}

// Hostile progressive files can hold thousands of scans that each cost a
// pass over the picture.
void LimitScans(j_common_ptr cinfo) {
  j_decompress_ptr decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number > kLargestScanCount) ERREXIT(cinfo, JERR_NOT_COMPILED);
}

// A file source's or destination's buffer, kept until the library object goes.
JOCTET* FileBuffer(j_common_ptr cinfo) {
  return static_cast<JOCTET*>((*cinfo->mem->alloc_small)(cinfo, JPOOL_PERMANENT, kFileBufferSize));
}

// ---- Decoding ---------------------------------------------------------

struct tDecodeJob {
  // Inputs.
  const uint8_t* Data = nullptr;
  // Length counts for the memory source alone. RunDecode chooses that source whenever Data is not
  // null, and otherwise reads FileSource.Handle.
  size_t Length = 0;
  int32_t Handle = -1;
  int32_t Bits = 16;
  bool ColourKey = false;
  uint32_t KeyColour = 0;
  uint16_t Replacement = 255;
  bool Scale = false;
  // In and out.
  int32_t Width = 0;
  int32_t Height = 0;
  // The picture's own size from its header, whereas Width and Height enter as the requested size
  // and leave as the size of the pixel array.
  int32_t SourceWidth = 0;
  int32_t SourceHeight = 0;
  tRef<uint16_t>* Pixels = nullptr;
  // Library state.
  jpeg_decompress_struct Info;
  tJpegError Error;
  tFileSource FileSource;
  tMemorySource MemorySource;
  jpeg_progress_mgr Progress;
};

// The array holds 16-bit elements whatever the depth, so an odd byte count is rounded up: a 3 x 1
// picture at 24 bits needs 9 bytes and gets 5 elements. An empty or oversized request is refused
// before the cast to int32_t.
bool AllocateOutput(tDecodeJob& job, int64_t bytes) {
  const int64_t words = (bytes + 1) / 2;
  if (words < 1 || words > INT32_MAX) return false;
  return job.Pixels->Create(int32_t(words));
}

// Both ends are included. A key of 100 accepts 82 to 118; a key near 0 or 255 simply has a
// narrower range, as the int32_t arithmetic does not wrap.
bool WithinKey(int32_t component, int32_t key) { return component >= key - 18 && component <= key + 18; }

// Writes source row `row` (already decoded into `samples`) into the output.
void WriteRow(tDecodeJob& job, const JSAMPLE* samples, int32_t components, int32_t targetRow,
              int32_t targetColumn, int32_t columns, int32_t sourceColumns) {
  uint8_t* base = reinterpret_cast<uint8_t*>(job.Pixels->Get());
  const int32_t bytesPerPixel = job.Bits / 8;
  // job.Width is the pitch of the output, so it must already hold the final buffer width. The
  // product is taken in 64 bits before it is scaled to bytes.
  uint8_t* out = base + (int64_t(targetRow) * job.Width + targetColumn) * bytesPerPixel;
  const int32_t keyRed = int32_t(job.KeyColour >> 16 & 0xFF), keyGreen = int32_t(job.KeyColour >> 8 & 0xFF),
                keyBlue = int32_t(job.KeyColour & 0xFF);
  // A row at its own width, the common case, needs no source column per
  // pixel: the division below costs as much as the rest of the decode.
  if (columns == sourceColumns && components == 3 && job.Bits == 16) {
    uint16_t* target = reinterpret_cast<uint16_t*>(out);
    const JSAMPLE* in = samples;
    if (!job.ColourKey) {
      for (int32_t i = 0; i < columns; ++i, in += 3)
        target[i] = uint16_t((in[0] >> 3) << 10 | (in[1] >> 3) << 5 | in[2] >> 3);
      return;
    }
    // The key is compared with the full 8-bit components, before packing drops their low three
    // bits. Red 255, green 128, blue 0 without a match packs to 31 << 10 | 16 << 5 | 0 = 0x7E00.
    for (int32_t i = 0; i < columns; ++i, in += 3) {
      const uint8_t r = in[0], g = in[1], b = in[2];
      const bool keyed = WithinKey(r, keyRed) && WithinKey(g, keyGreen) && WithinKey(b, keyBlue);
      target[i] = keyed ? job.Replacement : uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    }
    return;
  }
  // The general path: any width ratio, either depth, and one or three components.
  for (int32_t i = 0; i < columns; ++i) {
    // Nearest neighbour that maps the first column to the first and the last to the last: 10
    // source columns into 4 give 0, 3, 6 and 9. The test for a single column avoids a division by
    // zero.
    const int64_t source =
        (columns == 1 || sourceColumns == 1) ? 0 : int64_t(i) * (sourceColumns - 1) / (columns - 1);
    const JSAMPLE* in = samples + source * components;
    if (components == 3) {
      const uint8_t r = in[0], g = in[1], b = in[2];
      if (job.Bits == 24) {
        out[0] = r, out[1] = g, out[2] = b;
      } else {
        uint16_t value = uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        if (job.ColourKey && WithinKey(r, keyRed) && WithinKey(g, keyGreen) && WithinKey(b, keyBlue))
          value = job.Replacement;
        std::memcpy(out, &value, 2);
      }
    } else if (components == 1) {
      if (job.Bits == 24) {
        out[0] = out[1] = out[2] = in[0];
      } else {
        // 0x421 has the lowest bit of each 5-bit field set, so the product copies the grey level
        // into red, green and blue. Grey 200 becomes 25, and 25 x 0x421 = 0x6739.
        const uint16_t value = uint16_t((in[0] >> 3) * 0x421);
        std::memcpy(out, &value, 2);
      }
    }
    out += bytesPerPixel;
  }
}

// The library part of a decode. Returns true when the picture was decoded
// to its end.
bool RunDecode(tDecodeJob& job) {
  j_decompress_ptr cinfo = &job.Info;
  cinfo->err = &job.Error.Manager;
  InstallErrorHandler(job.Error);
  // Each error raised below, by the library or by ERREXIT here, arrives at this point. Destroying
  // the object releases all library memory with it, including the file buffer and the row; the
  // pixel array is left for Decode to clear.
  if (setjmp(job.Error.Jump)) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  jpeg_create_decompress(cinfo);
  // The memory manager exists only after jpeg_create_decompress. That call also clears the
  // structure, so the progress hook has to be set after it too.
  cinfo->mem->max_memory_to_use = kLibraryMemoryLimit;
  job.Progress.progress_monitor = LimitScans;
  cinfo->progress = &job.Progress;

  if (job.Data) {
    jpeg_source_mgr& source = job.MemorySource.Manager;
    source.init_source = NoSourceInit;
    source.fill_input_buffer = FillFromMemory;
    source.skip_input_data = SkipInMemory;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = NoSourceTerm;
    source.next_input_byte = job.Data;
    // All bytes are offered at once, which is why FillFromMemory can treat a refill as an error.
    source.bytes_in_buffer = job.Length;
    cinfo->src = &source;
  } else {
    tFileSource& source = job.FileSource;
    source.Manager.init_source = NoSourceInit;
    source.Manager.fill_input_buffer = FillFromFile;
    source.Manager.skip_input_data = SkipInFile;
    source.Manager.resync_to_restart = jpeg_resync_to_restart;
    source.Manager.term_source = NoSourceTerm;
    // An empty buffer makes the library's first access call FillFromFile, so nothing is read from
    // the file until the header is wanted.
    source.Manager.next_input_byte = nullptr;
    source.Manager.bytes_in_buffer = 0;
    // The buffer comes from the library's permanent pool, so it needs the created object and no
    // release of its own.
    source.Buffer = FileBuffer(reinterpret_cast<j_common_ptr>(cinfo));
    source.AnyRead = false;
    source.PrematureEnd = false;
    cinfo->src = &source.Manager;
  }

  // TRUE demands a picture: a stream holding nothing but tables is an error and not a success
  // without pixels.
  jpeg_read_header(cinfo, TRUE);
  const int32_t sourceWidth = int32_t(cinfo->image_width), sourceHeight = int32_t(cinfo->image_height);
  // Checked before jpeg_start_decompress, where the library sets up its large working memory. The
  // product is taken in 64 bits, as two 16-bit sides can exceed int32_t.
  if (sourceWidth < 1 || sourceHeight < 1 || int64_t(sourceWidth) * sourceHeight > kJpegLargestSourceArea)
    ERREXIT(cinfo, JERR_IMAGE_TOO_BIG);
  job.SourceWidth = sourceWidth;
  job.SourceHeight = sourceHeight;

  int32_t scaledWidth = sourceWidth, scaledHeight = sourceHeight, left = 0, top = 0;
  // A request with a zero side cannot be fitted, so the picture is then decoded at its own size.
  const bool scaling = job.Scale && job.Width != 0 && job.Height != 0;
  if (scaling) {
    // The smaller ratio keeps the proportions, and the cap at 1 keeps small pictures from being
    // enlarged. 4000 x 3000 into 800 x 800 gives s = 0.2, so 800 x 600 with left 0 and top 100.
    float s = std::fmin(float(job.Width) / float(sourceWidth), float(job.Height) / float(sourceHeight));
    if (s > 1.0f) s = 1.0f;
    scaledWidth = int32_t(std::lround(float(sourceWidth) * s));
    scaledHeight = int32_t(std::lround(float(sourceHeight) * s));
    if (scaledWidth < 1) scaledWidth = 1;
    if (scaledHeight < 1) scaledHeight = 1;
    // Negative requests end here as well: they give a negative s, the scaled sides are raised to
    // 1, and the requested side is less than that.
    if (job.Width < scaledWidth || job.Height < scaledHeight) ERREXIT(cinfo, JERR_IMAGE_TOO_BIG);
    left = (job.Width - scaledWidth) / 2;
    top = (job.Height - scaledHeight) / 2;
    // The library decodes at 1/2, 1/4 or 1/8 of the size for a fraction of
    // the work and memory: the smallest of those still at least as large as
    // the picture asked for is decoded, and sampled down from there.
    for (const unsigned denominator : {8u, 4u, 2u}) {
      const int64_t width = (int64_t(sourceWidth) + denominator - 1) / denominator;
      const int64_t height = (int64_t(sourceHeight) + denominator - 1) / denominator;
      if (width >= scaledWidth && height >= scaledHeight) {
        cinfo->scale_num = 1;
        cinfo->scale_denom = denominator;
        break;
      }
    }
  }
  // The scale must be set before this call, and output_width, output_height and output_components
  // are read after it, since it settles them.
  jpeg_start_decompress(cinfo);
  // The rows the library gives: the picture's own, or fewer when it scales.
  const int32_t decodedHeight = int32_t(cinfo->output_height);
  if (!scaling) {
    job.Width = sourceWidth;
    job.Height = sourceHeight;
  }
  if (job.Width > kJpegImageLargestSide || job.Height > kJpegImageLargestSide)
    ERREXIT(cinfo, JERR_IMAGE_TOO_BIG);
  const int64_t bytes = int64_t(job.Bits) * job.Width / 8 * job.Height;
  if (!AllocateOutput(job, bytes)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  uint8_t* base = reinterpret_cast<uint8_t*>(job.Pixels->Get());
  // The margins around the centred picture keep this fill.
  if (scaling) std::memset(base, 0xFF, size_t(bytes));

  const int32_t components = cinfo->output_components;
  const int32_t outputWidth = int32_t(cinfo->output_width);
  JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                               JDIMENSION(outputWidth * components), 1);
  const int32_t bytesPerPixel = job.Bits / 8;
  while (cinfo->output_scanline < cinfo->output_height) {
    // Read before jpeg_read_scanlines, which advances output_scanline; that advance also moves the
    // loop on when a row is skipped by continue.
    const int32_t r = int32_t(cinfo->output_scanline);
    if (jpeg_read_scanlines(cinfo, row, 1) != 1) break;
    if (components != 1 && components != 3) continue;
    if (!scaling) {
      WriteRow(job, row[0], components, r, 0, outputWidth, outputWidth);
      continue;
    }
    // Decoded rows map to target rows end to end: with 750 decoded rows for 600, rows 0 and 1 both
    // give 0, row 2 gives 1 and row 749 gives 599.
    const int32_t target = (decodedHeight == 1 || scaledHeight == 1)
                               ? 0
                               : int32_t(int64_t(r) * (scaledHeight - 1) / (decodedHeight - 1));
    // The first source row that reaches a target row wins.
    const uint8_t first = base[(int64_t(top + target) * job.Width + left) * bytesPerPixel];
    if (first != 0xFF) continue;
    WriteRow(job, row[0], components, top + target, left, scaledWidth, outputWidth);
  }
  // The library raises an error here if rows are still unread, so leaving the loop by break ends
  // as a failed decode.
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  // A memory source that runs short has already failed through ERREXIT; a file that did so reached
  // this point on the made-up end marker and is refused now.
  return !(job.Data == nullptr && job.FileSource.PrematureEnd);
}

// What a decode makes: the pixel depth, the array, the colour key and scaling.
void SetDecodeOutput(tDecodeJob& job, int32_t bitsPerPixel, tRef<uint16_t>& pixels, bool colourKey,
                     uint32_t keyColour, uint16_t replacement, bool scale) {
  job.Bits = bitsPerPixel;
  job.ColourKey = colourKey;
  job.KeyColour = keyColour;
  job.Replacement = replacement;
  job.Scale = scale;
  job.Pixels = &pixels;
}

bool Decode(tDecodeJob& job, int32_t& width, int32_t& height, int32_t& sourceWidth, int32_t& sourceHeight) {
  // Without scaling the caller's sizes are outputs only, so whatever they held on entry is
  // dropped.
  if (!job.Scale) width = height = 0;
  job.Width = width;
  job.Height = height;
  // The depth is checked first because the byte arithmetic in RunDecode and WriteRow only handles
  // 2 or 3 bytes a pixel.
  bool ok = (job.Bits == 16 || job.Bits == 24) && RunDecode(job);
  if (!ok) {
    // The array may have been created and partly filled before the error, so it is dropped
    // together with the sizes.
    job.Pixels->Clear();
    width = height = sourceWidth = sourceHeight = 0;
    return false;
  }
  width = job.Width;
  height = job.Height;
  sourceWidth = job.SourceWidth;
  sourceHeight = job.SourceHeight;
  return true;
}

// ---- Encoding ---------------------------------------------------------

struct tEncodeJob {
  // A borrowed pointer: the caller's reference must outlive RunEncode. A non-null Block selects
  // the memory destination, otherwise Handle is written.
  const uint16_t* Pixels = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Quality = 75;
  // File destination.
  int32_t Handle = -1;
  JOCTET* Buffer = nullptr;
  // Memory destination.
  tRef<uint8_t>* Block = nullptr;
  // BlockSize is the capacity and changes as the block grows. Used is set only when the library
  // finishes, by FinishBlock.
  int32_t BlockSize = 0;
  int32_t Used = 0;
  jpeg_compress_struct Info;
  tJpegError Error;
  jpeg_destination_mgr Destination;
};

// The destination callbacks receive nothing but the library object, so RunEncode stores the job in
// client_data before any of them can run.
tEncodeJob* JobOf(j_compress_ptr cinfo) { return static_cast<tEncodeJob*>(cinfo->client_data); }

void NoDestinationInit(j_compress_ptr) {}

boolean FlushToFile(j_compress_ptr cinfo) {
  tEncodeJob* job = JobOf(cinfo);
  // The library calls this when the buffer is full, and its contract is to write the whole buffer
  // whatever free_in_buffer says. A short write counts as a failure.
  if (PosixWrite(job->Handle, job->Buffer, kFileBufferSize) != kFileBufferSize)
    ERREXIT(cinfo, JERR_FILE_WRITE);
  cinfo->dest->next_output_byte = job->Buffer;
  cinfo->dest->free_in_buffer = kFileBufferSize;
  return TRUE;
}

void FinishFile(j_compress_ptr cinfo) {
  tEncodeJob* job = JobOf(cinfo);
  // Only the used part of the last buffer is written: with 1096 bytes free, 4096 - 1096 = 3000.
  // The commit comes after it, so that its failure also fails the encode.
  const int32_t rest = kFileBufferSize - int32_t(cinfo->dest->free_in_buffer);
  if (rest > 0 && PosixWrite(job->Handle, job->Buffer, rest) != rest) ERREXIT(cinfo, JERR_FILE_WRITE);
  if (PosixCommit(job->Handle) != 0) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Replaces the job's block by one of size bytes holding the old contents.
bool ReplaceBlock(tEncodeJob& job, int32_t size) {
  if (size > kLargestEncodeBlock) return false;
  tRef<uint8_t> grown;
  if (!grown.Create(size)) return false;
  // BlockSize is still the old capacity here; GrowBlock updates it only after it has placed the
  // write pointer by it.
  std::memcpy(grown.Get(), job.Block->Get(), size_t(job.BlockSize));
  *job.Block = grown;
  return true;
}

// The block is full: move to one twice the size, keeping what was written.
boolean GrowBlock(j_compress_ptr cinfo) {
  tEncodeJob* job = JobOf(cinfo);
  const int32_t size = job->BlockSize * 2;
  // ReplaceBlock reports failure by its result and does not raise the error itself, so its local
  // reference is destroyed normally before the jump.
  if (!ReplaceBlock(*job, size)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
  // Writing goes on just behind the old contents. From 200000 to 400000 bytes, the next byte goes
  // to offset 200000 with 200000 free.
  cinfo->dest->next_output_byte = job->Block->Get() + job->BlockSize;
  cinfo->dest->free_in_buffer = size_t(size - job->BlockSize);
  job->BlockSize = size;
  return TRUE;
}

void FinishBlock(j_compress_ptr cinfo) {
  tEncodeJob* job = JobOf(cinfo);
  // With 150000 bytes free in a block of 400000, the picture takes 250000.
  job->Used = job->BlockSize - int32_t(cinfo->dest->free_in_buffer);
}

bool RunEncode(tEncodeJob& job) {
  // Set up as RunDecode is; the setjmp stays here, as the frame the library
  // jumps back to must still be live.
  j_compress_ptr cinfo = &job.Info;
  cinfo->err = &job.Error.Manager;
  InstallErrorHandler(job.Error);
  if (setjmp(job.Error.Jump)) {
    jpeg_destroy_compress(cinfo);
    return false;
  }
  jpeg_create_compress(cinfo);
  cinfo->client_data = &job;
  jpeg_destination_mgr& destination = job.Destination;
  destination.init_destination = NoDestinationInit;
  if (job.Block) {
    destination.empty_output_buffer = GrowBlock;
    destination.term_destination = FinishBlock;
    destination.next_output_byte = job.Block->Get();
    destination.free_in_buffer = size_t(job.BlockSize);
  } else {
    job.Buffer = FileBuffer(reinterpret_cast<j_common_ptr>(cinfo));
    destination.empty_output_buffer = FlushToFile;
    destination.term_destination = FinishFile;
    destination.next_output_byte = job.Buffer;
    destination.free_in_buffer = kFileBufferSize;
  }
  cinfo->dest = &destination;
  cinfo->image_width = JDIMENSION(job.Width);
  cinfo->image_height = JDIMENSION(job.Height);
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. They also choose a quality of
  // their own, so jpeg_set_quality has to follow them.
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, job.Quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                               JDIMENSION(job.Width * 3), 1);
  while (cinfo->next_scanline < cinfo->image_height) {
    const uint16_t* in = job.Pixels + int64_t(cinfo->next_scanline) * job.Width;
    JSAMPLE* out = row[0];
    for (int32_t x = 0; x < job.Width; ++x, out += 3) {
      // The reverse of the RGB555 packing, with each 5-bit field moved to the top of a byte and
      // zeros below: 0x7E00 gives 248, 128 and 0. Full intensity therefore comes out as 248, not
      // 255.
      out[0] = JSAMPLE((in[x] >> 7) & 0xF8);
      out[1] = JSAMPLE((in[x] >> 2) & 0xF8);
      out[2] = JSAMPLE((in[x] << 3) & 0xF8);
    }
    jpeg_write_scanlines(cinfo, row, 1);
  }
  // Flushes what the library still holds and calls FinishBlock or FinishFile, so Used is valid, or
  // the file committed, only after this line.
  jpeg_finish_compress(cinfo);
  jpeg_destroy_compress(cinfo);
  return true;
}

// The upper limits are the library's own; checking them here refuses such a picture before a
// library object is made.
bool EncodeArgumentsValid(const tRef<uint16_t>& pixels, int32_t width, int32_t height) {
  return pixels && width >= 1 && height >= 1 && width <= JPEG_MAX_DIMENSION && height <= JPEG_MAX_DIMENSION;
}

// Created on first use. It guards JpegEncodeBuffer and JpegEncodeBufferSize, which must be changed
// together.
tCriticalSection& JpegEncodeLock() {
  static tCriticalSection lock(30101, "JpegEncode");
  return lock;
}
tRef<uint8_t> JpegEncodeBuffer;
int32_t JpegEncodeBufferSize = 0;

}  // namespace

bool DecodeJpegToPixels(const uint8_t* data, size_t length, int32_t bitsPerPixel, tRef<uint16_t>& pixels,
                        int32_t& width, int32_t& height, int32_t& sourceWidth, int32_t& sourceHeight,
                        bool colourKey, uint32_t keyColour, uint16_t replacement, bool scale) {
  tDecodeJob job;
  // RunDecode takes a null Data to mean a file source, so missing data is passed as a non-null
  // pointer with length 0 and fails on the first refill.
  job.Data = data ? data : reinterpret_cast<const uint8_t*>("");
  job.Length = data ? length : 0;
  SetDecodeOutput(job, bitsPerPixel, pixels, colourKey, keyColour, replacement, scale);
  return Decode(job, width, height, sourceWidth, sourceHeight);
}

bool LoadJpegFromFile(int32_t handle, int32_t bitsPerPixel, tRef<uint16_t>& pixels, int32_t& width,
                      int32_t& height, int32_t& sourceWidth, int32_t& sourceHeight, bool colourKey,
                      uint32_t keyColour, uint16_t replacement, bool scale) {
  int16_t error = 0;
  const int64_t size = PosixSeek(handle, 0, kSeekEnd, &error);
  PosixSeek(handle, 0, kSeekStart, &error);
  // An empty file, a failed seek or a file above the limit goes to the streaming decode below. So
  // does a failed allocation, which is possible because nothing has been read yet and the position
  // is still the start.
  if (size >= 1 && size <= kJpegWholeFileLimit) {
    tRef<uint8_t> whole;
    if (whole.Create(int32_t(size))) {
      const int32_t got = PosixRead(handle, whole.Get(), int32_t(size));
      // A short read is decoded with the bytes that arrived, and a failed one as length 0, so
      // missing data shows up as a decoding error.
      return DecodeJpegToPixels(whole.Get(), size_t(got > 0 ? got : 0), bitsPerPixel, pixels, width, height,
                                sourceWidth, sourceHeight, colourKey, keyColour, replacement, scale);
    }
  }
  tDecodeJob job;
  job.Handle = handle;
  job.FileSource.Handle = handle;
  SetDecodeOutput(job, bitsPerPixel, pixels, colourKey, keyColour, replacement, scale);
  return Decode(job, width, height, sourceWidth, sourceHeight);
}

// The reference is taken by value and held to the end of the call, which keeps the raw pointer in
// the job valid.
bool WriteJpegFile(tRef<uint16_t> pixels, int32_t width, int32_t height, int32_t quality, int32_t handle) {
  if (!EncodeArgumentsValid(pixels, width, height) || handle < 0) return false;
  tEncodeJob job;
  job.Pixels = pixels.Get();
  job.Width = width;
  job.Height = height;
  job.Quality = quality;
  job.Handle = handle;
  return RunEncode(job);
}

bool EncodeJpegToMemory(tRef<uint16_t> pixels, int32_t width, int32_t height, int32_t quality,
                        tRef<uint8_t>& out, int32_t& length) {
  out.Clear();
  length = 0;
  if (!EncodeArgumentsValid(pixels, width, height)) return false;
  // Errors in the library end inside RunEncode and come back as a result, so the Leave below is
  // reached on every path.
  JpegEncodeLock().Enter();
  if (!JpegEncodeBuffer && JpegEncodeBuffer.Create(kJpegEncodeBlockSize))
    JpegEncodeBufferSize = kJpegEncodeBlockSize;
  bool ok = bool(JpegEncodeBuffer);
  if (ok) {
    tEncodeJob job;
    job.Pixels = pixels.Get();
    job.Width = width;
    job.Height = height;
    job.Quality = quality;
    job.Block = &JpegEncodeBuffer;
    job.BlockSize = JpegEncodeBufferSize;  // it may have grown in an earlier encode
    ok = RunEncode(job);
    // Stored after a failed encode too: the block may have grown before the error, and its size
    // must match it for the next one.
    JpegEncodeBufferSize = job.BlockSize;
    if (ok) {
      out = JpegEncodeBuffer;
      length = job.Used;
    }
  }
  JpegEncodeLock().Leave();
  return ok;
}
