// ImageDecoder: BMP (our own reader), PNG (libpng) and JPEG (libjpeg) into
// one 32-bit picture, with sizes checked before anything is allocated.
#include "platform/ImageDecoder.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

// libjpeg's header needs the standard types declared first.
#include <jpeglib.h>

#include "platform/DiskPath.h"
#include "platform/MessageText.h"
#include "platform/RegularFile.h"

namespace platform {
namespace {

uint32_t Read16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Every message ends its log line: the loader writes it as it stands.
std::string Line(const std::string& text) { return text + "\n"; }

// Charges bytes for a picture of width x height to the content budget; when
// they do not fit, false with the budget's refusal of "<what> of W x H
// pixels".
bool HoldFor(ContentCharge& charge, const char* what, uint64_t width, uint64_t height, uint64_t bytes,
             std::string& error) {
  if (charge.Hold(bytes)) return true;
  error = ContentBudget::RefusalText(
      std::string(what) + " of " + std::to_string(width) + " x " + std::to_string(height) + " pixels", bytes);
  return false;
}

bool Allocate(DecodedImage& out, int32_t width, int32_t height, std::string& error) {
  const uint64_t bytes = uint64_t(width) * uint64_t(height) * sizeof(uint32_t);
  if (!HoldFor(out.charge, "The picture", uint64_t(width), uint64_t(height), bytes, error)) return false;
  try {
    out.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    error = Line("Out of memory decoding the picture");
    return false;
  }
  out.width = width;
  out.height = height;
  return true;
}

bool Reject(DecodedImage& out, std::string& error, const char* message) {
  out = DecodedImage();
  error = Line(message);
  return false;
}

// ---------------------------------------------------------------- BMP

// One channel from a bit-field mask, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    while (((m >> shift) & 1u) == 0) ++shift;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1u) != 0) ++bits;
  }
  uint32_t Extract(uint32_t value, uint32_t missing) const {
    if (bits == 0) return missing;
    uint32_t v = (value & mask) >> shift;
    if (bits >= 8) return v >> (bits - 8);
    // Replicate the high bits into the low ones: 5 bits 31 becomes 255.
    uint32_t max = (1u << bits) - 1;
    return (v * 255 + max / 2) / max;
  }
};

}  // namespace

bool ImageDecoder::CheckDimensions(int64_t width, int64_t height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = Line("The picture has no pixels");
    return false;
  }
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
    error = Line("The picture is too large");
    return false;
  }
  return true;
}

namespace {

const uint32_t kBmpRgb = 0, kBmpRle8 = 1, kBmpRle4 = 2, kBmpBitFields = 3, kBmpAlphaBitFields = 6;

// Expands run-length coded pixels (RLE8 for 8 bits, RLE4 for 4) into one
// palette index per pixel, top row first. The rows are coded bottom-up; a
// run or literal that passes the row's end, or a delta that leaves the
// picture, is clipped at the edge; pixels the data skips keep index 0. False
// when the data ends before the end-of-picture code and before the last row.
bool ExpandRle(const uint8_t* p, const uint8_t* end, int64_t width, int64_t height,
               uint32_t bitCount, std::vector<uint8_t>& indices) {
  int64_t x = 0;
  int64_t row = 0;  // from the bottom
  auto put = [&](uint32_t index) {
    if (x < width && row < height)
      indices[static_cast<size_t>((height - 1 - row) * width + x)] = static_cast<uint8_t>(index);
    ++x;
  };
  auto nibble = [](uint8_t byte, uint32_t i) { return (i & 1) ? byte & 0x0Fu : byte >> 4u; };
  while (row < height) {
    if (end - p < 2) return false;
    const uint32_t count = p[0];
    const uint8_t code = p[1];
    p += 2;
    if (count != 0) {  // a run of one index (RLE4: two alternating ones)
      for (uint32_t i = 0; i < count; ++i) put(bitCount == 8 ? code : nibble(code, i));
    } else if (code == 0) {  // end of line
      x = 0;
      ++row;
    } else if (code == 1) {  // end of picture
      return true;
    } else if (code == 2) {  // delta: right and up
      if (end - p < 2) return false;
      x += p[0];
      row += p[1];
      p += 2;
    } else {  // literal pixels, padded to an even number of bytes
      const size_t bytes = bitCount == 8 ? code : (code + 1u) / 2u;
      if (static_cast<size_t>(end - p) < bytes) return false;
      for (uint32_t i = 0; i < code; ++i) put(bitCount == 8 ? p[i] : nibble(p[i / 2], i));
      p += std::min(static_cast<size_t>(end - p), bytes + (bytes & 1));
    }
  }
  return true;
}

}  // namespace

bool ImageDecoder::DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out,
                             std::string& error) {
  out = DecodedImage();
  if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M')
    return Reject(out, error, "Not a BMP file");
  uint32_t pixelOffset = Read32(data + 10);
  uint32_t headerSize = Read32(data + 14);
  if (headerSize < 12 || headerSize > size - 14) return Reject(out, error, "Truncated BMP header");

  int64_t width, height;
  uint32_t bitCount, compression = kBmpRgb, colorsUsed = 0;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
  size_t paletteEntrySize = 4;
  const uint8_t* info = data + 14;
  if (headerSize == 12) {  // the old core header
    width = static_cast<int16_t>(Read16(info + 4));
    height = static_cast<int16_t>(Read16(info + 6));
    bitCount = Read16(info + 10);
    paletteEntrySize = 3;
  } else {
    // The OS/2 2.x header is 16 to 64 bytes: the 40-byte header's fields as
    // far as it goes (its first 16 bytes at least), then fields of its own.
    // A 64-byte header is OS/2's, whose compression 3 and 4 (Huffman, RLE24)
    // are not read; a 40-byte one reads as the Windows header.
    const bool os2 = headerSize < 40 || headerSize == 64;
    if (headerSize < 16) return Reject(out, error, "Unsupported BMP header");
    width = static_cast<int32_t>(Read32(info + 4));
    height = static_cast<int32_t>(Read32(info + 8));
    bitCount = Read16(info + 14);
    compression = headerSize >= 20 ? Read32(info + 16) : kBmpRgb;
    colorsUsed = headerSize >= 36 ? Read32(info + 32) : 0;
    if (os2 && compression != kBmpRgb && compression != kBmpRle8 && compression != kBmpRle4)
      return Reject(out, error, "Unsupported BMP compression");
    if (compression == kBmpBitFields || compression == kBmpAlphaBitFields) {
      // Bit fields follow the 40-byte header or are part of a longer one.
      if (headerSize >= 52) {
        redMask = Read32(info + 40);
        greenMask = Read32(info + 44);
        blueMask = Read32(info + 48);
        if (headerSize >= 56) alphaMask = Read32(info + 52);
      } else {
        size_t need = 14 + 40 + (compression == kBmpAlphaBitFields ? 16 : 12);
        if (size < need) return Reject(out, error, "Truncated BMP bit fields");
        redMask = Read32(info + 40);
        greenMask = Read32(info + 44);
        blueMask = Read32(info + 48);
        if (compression == kBmpAlphaBitFields) alphaMask = Read32(info + 52);
      }
    } else if (compression != kBmpRgb && compression != kBmpRle8 && compression != kBmpRle4) {
      return Reject(out, error, "Unsupported BMP compression");
    }
  }
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (!CheckDimensions(width, height, error)) return false;

  bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
  if (!paletted && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return Reject(out, error, "Unsupported BMP bit depth");
  if ((compression == kBmpBitFields || compression == kBmpAlphaBitFields) && bitCount != 16 &&
      bitCount != 32)
    return Reject(out, error, "Unsupported BMP bit fields");
  const bool rle = compression == kBmpRle8 || compression == kBmpRle4;
  // Run-length data is always stored bottom-up, RLE8 at 8 bits, RLE4 at 4.
  if (rle && (topDown || bitCount != (compression == kBmpRle8 ? 8u : 4u)))
    return Reject(out, error, "Unsupported BMP compression");

  uint32_t palette[256];
  uint32_t paletteSize = 0;
  if (paletted) {
    paletteSize = colorsUsed != 0 ? colorsUsed : (1u << bitCount);
    if (paletteSize > (1u << bitCount)) paletteSize = 1u << bitCount;
    size_t paletteStart = 14 + static_cast<size_t>(headerSize);
    if (paletteStart + paletteSize * paletteEntrySize > size)
      return Reject(out, error, "Truncated BMP palette");
    for (uint32_t i = 0; i < paletteSize; ++i) {
      const uint8_t* entry = data + paletteStart + i * paletteEntrySize;
      palette[i] = 0xFF000000u | (static_cast<uint32_t>(entry[2]) << 16) |
                   (static_cast<uint32_t>(entry[1]) << 8) | entry[0];
    }
  }
  auto color = [&](uint32_t index) { return index < paletteSize ? palette[index] : 0xFF000000u; };
  if (compression == kBmpRgb && bitCount == 16) {
    redMask = 0x7C00;
    greenMask = 0x03E0;
    blueMask = 0x001F;
  }

  if (pixelOffset > size) return Reject(out, error, "Truncated BMP pixel data");
  if (rle) {
    std::vector<uint8_t> indices;
    try {
      indices.assign(static_cast<size_t>(width * height), 0);
    } catch (const std::bad_alloc&) {
      return Reject(out, error, "Out of memory decoding the picture");
    }
    if (!ExpandRle(data + pixelOffset, data + size, width, height, bitCount, indices))
      return Reject(out, error, "Truncated BMP pixel data");
    if (!Allocate(out, static_cast<int32_t>(width), static_cast<int32_t>(height), error))
      return false;
    for (size_t i = 0; i < indices.size(); ++i) out.pixels[i] = color(indices[i]);
    return true;
  }

  uint64_t stride = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
  uint64_t needed = stride * static_cast<uint64_t>(height);
  if (needed > size - pixelOffset) return Reject(out, error, "Truncated BMP pixel data");
  if (!Allocate(out, static_cast<int32_t>(width), static_cast<int32_t>(height), error))
    return false;

  Channel red(redMask), green(greenMask), blue(blueMask), alpha(alphaMask);
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = data + pixelOffset + stride * static_cast<uint64_t>(row);
    int64_t y = topDown ? row : height - 1 - row;
    uint32_t* dst = out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int64_t x = 0; x < width; ++x) {
      uint32_t pixel;
      if (paletted) {
        uint32_t index;
        if (bitCount == 8) {
          index = src[x];
        } else if (bitCount == 4) {
          index = (src[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F;
        } else {
          index = (src[x / 8] >> (7 - (x & 7))) & 0x01;
        }
        pixel = color(index);
      } else if (bitCount == 24) {
        const uint8_t* p = src + x * 3;
        pixel = 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) |
                (static_cast<uint32_t>(p[1]) << 8) | p[0];
      } else if (bitCount == 32 && compression == kBmpRgb) {
        const uint8_t* p = src + x * 4;
        pixel = 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) |
                (static_cast<uint32_t>(p[1]) << 8) | p[0];
      } else {
        uint32_t value = bitCount == 16 ? Read16(src + x * 2) : Read32(src + x * 4);
        pixel = (alpha.Extract(value, 0xFF) << 24) | (red.Extract(value, 0) << 16) |
                (green.Extract(value, 0) << 8) | blue.Extract(value, 0);
      }
      dst[x] = pixel;
    }
  }
  return true;
}

// ---------------------------------------------------------------- PNG

namespace {

// The bytes libpng reads from, and the text of its error.
struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t position;
  char message[128];
};

void PngRead(png_structp png, png_bytep target, size_t length) {
  PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source->size - source->position) png_error(png, "the data is truncated");
  std::memcpy(target, source->data + source->position, length);
  source->position += length;
}

void PngFail(png_structp png, png_const_charp message) {
  PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message);
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

struct PngWork {
  std::vector<png_bytep> rows;
  ContentCharge charge;
};

}  // namespace

// Every colour type and depth comes out as 8-bit B, G, R, A bytes (the
// packed 0xAARRGGBB on this little-endian layout): palettes and grey
// expanded, transparency chunks turned into alpha, 16-bit samples scaled to
// 8 bits, interlaced passes put together. The stored values are kept unless
// the file names its gamma (gAMA, or sRGB which implies it): then they are
// corrected for an sRGB display, which changes nothing for the usual 1/2.2.
bool ImageDecoder::DecodePng(const uint8_t* data, size_t size, DecodedImage& out,
                             std::string& error) {
  out = DecodedImage();
  PngSource source = {data, size, 0, {0}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PngFail, PngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Reject(out, error, "Out of memory decoding the picture");
  }
  // The row table must survive the long jump: it lives on the heap, made
  // before setjmp, with libpng's working memory's share of the budget.
  PngWork* work = new PngWork();
  std::vector<png_bytep>* rows = &work->rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    delete work;
    out = DecodedImage();
    error = Line(std::string("PNG: ") + source.message);
    return false;
  }
  png_set_read_fn(png, &source, PngRead);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  bool ok = CheckDimensions(width, height, error);
  if (ok) {
    // libpng keeps two rows of the file's widest pixels (16-bit RGBA) and
    // its inflater; the row table is ours.
    const uint64_t working =
        uint64_t(width) * 8 * 3 + uint64_t(height) * sizeof(png_bytep) + (uint64_t(256) << 10);
    ok = HoldFor(work->charge, "Decoding the picture", width, height, working, error);
  }
  ok = ok && Allocate(out, static_cast<int32_t>(width), static_cast<int32_t>(height), error);
  if (ok) {
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    double gamma = 0.0;
    if (png_get_gAMA(png, info, &gamma)) png_set_gamma(png, PNG_DEFAULT_sRGB, gamma);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
      std::snprintf(source.message, sizeof source.message, "unexpected pixel layout");
      png_longjmp(png, 1);
    }
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
      (*rows)[y] = reinterpret_cast<png_bytep>(out.pixels.data() + static_cast<size_t>(y) * width);
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  delete work;
  if (!ok) out = DecodedImage();
  return ok;
}

// ---------------------------------------------------------------- JPEG

namespace {

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegFail(j_common_ptr info) {
  JpegError* err = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

// Ends the decode with the message.
[[noreturn]] void JpegStop(j_common_ptr info, const char* message) {
  JpegError* err = reinterpret_cast<JpegError*>(info->err);
  std::snprintf(err->message, sizeof err->message, "%s", message);
  std::longjmp(err->jump, 1);
}

void JpegMessage(j_common_ptr info, int level) {
  // A warning about corrupt data (level -1) means a damaged picture, which
  // is refused: the decode ends at once instead of running to the end.
  // Traces are dropped.
  if (level < 0) JpegStop(info, "the data is truncated or corrupt");
}

// Every scan costs a pass over the whole picture, and a file may hold
// thousands of tiny ones: more than the writers ever use is refused as soon
// as the decoder reaches it.
void JpegProgress(j_common_ptr info) {
  const j_decompress_ptr decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > ImageDecoder::kMaxJpegScans) {
    char message[JMSG_LENGTH_MAX];
    std::snprintf(message, sizeof message, "more than %d scans",
                  static_cast<int>(ImageDecoder::kMaxJpegScans));
    JpegStop(info, message);
  }
}

// How many scans the file holds, counted from its markers before anything is
// decoded (at most limit + 1: counting stops there). The entropy-coded data
// after each scan header runs to the next marker that is not a restart
// marker or a stuffed zero.
int32_t CountJpegScans(const uint8_t* data, size_t size, int32_t limit) {
  int32_t scans = 0;
  size_t at = 2;  // past the start of image
  while (at + 1 < size && scans <= limit) {
    if (data[at] != 0xFF) {
      ++at;  // damage between segments: the decoder reports it
      continue;
    }
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    at += 2;
    if (marker == 0xD9) break;  // end of image
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (at + 1 >= size) break;
    at += (static_cast<size_t>(data[at]) << 8) | data[at + 1];
    if (marker != 0xDA) continue;
    ++scans;
    // The scan's data, up to the next real marker.
    while (at + 1 < size) {
      const void* next = std::memchr(data + at, 0xFF, size - at - 1);
      if (next == nullptr) return scans;
      at = static_cast<size_t>(static_cast<const uint8_t*>(next) - data);
      const uint8_t follower = data[at + 1];
      if (follower == 0x00 || follower == 0xFF || (follower >= 0xD0 && follower <= 0xD7)) {
        at += follower == 0xFF ? 1 : 2;
        continue;
      }
      break;
    }
  }
  return scans;
}

// What libjpeg will allocate for a picture whose header it has read, with
// room for its tables: a file of several scans is read whole into one
// coefficient block per 8 x 8 pixels of every component before any row comes
// out; rows and the colour conversion take a few rows of every component.
uint64_t JpegWorkingMemory(const jpeg_decompress_struct& info) {
  uint64_t bytes = uint64_t(1) << 20;
  const bool wholeImage = info.progressive_mode || info.comps_in_scan < info.num_components;
  for (int i = 0; i < info.num_components; ++i) {
    const jpeg_component_info& c = info.comp_info[i];
    const uint64_t h = static_cast<uint64_t>(std::max(c.h_samp_factor, 1));
    const uint64_t v = static_cast<uint64_t>(std::max(c.v_samp_factor, 1));
    const uint64_t columns = (c.width_in_blocks + h - 1) / h * h;
    const uint64_t rows = (c.height_in_blocks + v - 1) / v * v;
    if (wholeImage) bytes += columns * rows * DCTSIZE2 * sizeof(JCOEF);
    // The sample rows of one row of blocks, kept twice, and their upsampling.
    bytes += columns * DCTSIZE * DCTSIZE * v * 4;
  }
  return bytes;
}

// What the JPEG decode holds through the long jump: its row and the working
// memory's share of the content budget.
struct JpegWork {
  std::vector<uint8_t> row;
  ContentCharge charge;
};

}  // namespace

bool ImageDecoder::DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out,
                              std::string& error) {
  out = DecodedImage();
  if (size == 0) return Reject(out, error, "JPEG: empty data");
  jpeg_decompress_struct info;
  JpegError err;
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&err.manager);
  err.manager.error_exit = JpegFail;
  err.manager.emit_message = JpegMessage;
  err.message[0] = '\0';
  jpeg_progress_mgr progress;
  std::memset(&progress, 0, sizeof progress);
  progress.progress_monitor = JpegProgress;
  // A file of more scans than the bound is refused before libjpeg reads it
  // whole (the progress monitor below stops any it miscounts).
  if (CountJpegScans(data, size, kMaxJpegScans) > kMaxJpegScans) {
    error = Line("JPEG: more than " + std::to_string(kMaxJpegScans) + " scans");
    return false;
  }
  // Everything that must survive the long jump lives outside this frame's
  // registers: the result vector and the work allocated before setjmp.
  JpegWork* work = new JpegWork();
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    delete work;
    out = DecodedImage();
    error = Line(std::string("JPEG: ") + err.message);
    return false;
  }
  jpeg_create_decompress(&info);
  info.progress = &progress;
  jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (!CheckDimensions(info.image_width, info.image_height, error)) {
    jpeg_destroy_decompress(&info);
    delete work;
    return false;
  }
  // libjpeg's memory is charged before it is spent, and libjpeg is held to
  // it: a picture that would need more fails as out of memory.
  const uint64_t working = JpegWorkingMemory(info);
  if (!HoldFor(work->charge, "Decoding the picture", info.image_width, info.image_height, working,
               error)) {
    jpeg_destroy_decompress(&info);
    delete work;
    return false;
  }
  info.mem->max_memory_to_use = static_cast<long>(working);
  // CMYK and YCCK files (YCCK is turned into CMYK by libjpeg) come out as
  // four inks, converted to RGB below; everything else as RGB.
  const bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  // Files with an Adobe marker store the inks inverted (255 is no ink), as
  // the common writers do.
  const bool inverted = info.saw_Adobe_marker != 0;
  info.out_color_space = inks ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  const int components = inks ? 4 : 3;
  if (info.output_components != components ||
      !Allocate(out, static_cast<int32_t>(info.output_width),
                static_cast<int32_t>(info.output_height), error)) {
    if (error.empty()) error = Line("JPEG: unexpected colour layout");
    jpeg_destroy_decompress(&info);
    delete work;
    out = DecodedImage();
    return false;
  }
  std::vector<uint8_t>* row = &work->row;
  row->resize(static_cast<size_t>(info.output_width) * static_cast<size_t>(components));
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row->data()};
    JDIMENSION y = info.output_scanline;
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    uint32_t* dst = out.pixels.data() + static_cast<size_t>(y) * info.output_width;
    const uint8_t* src = row->data();
    if (!inks) {
      for (JDIMENSION x = 0; x < info.output_width; ++x, src += 3)
        dst[x] = 0xFF000000u | (static_cast<uint32_t>(src[0]) << 16) |
                 (static_cast<uint32_t>(src[1]) << 8) | src[2];
      continue;
    }
    // Each colour is what its ink and the black leave of the paper.
    for (JDIMENSION x = 0; x < info.output_width; ++x, src += 4) {
      uint32_t paper[4];
      for (int i = 0; i < 4; ++i) paper[i] = inverted ? src[i] : 255u - src[i];
      uint32_t rgb = 0;
      for (int i = 0; i < 3; ++i) rgb = (rgb << 8) | (paper[i] * paper[3] + 127) / 255;
      dst[x] = 0xFF000000u | rgb;
    }
  }
  bool complete = info.output_scanline == info.output_height;
  if (complete) jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  delete work;
  if (!complete) {
    // A truncated or damaged file decodes to a partly grey picture: refused.
    out = DecodedImage();
    error = Line("JPEG: the data is truncated or corrupt");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- any

namespace {
std::atomic<uint64_t> decodedCount{0};
ImageDecoder::Lookaside g_lookaside = nullptr;
}  // namespace

void ImageDecoder::SetLookaside(Lookaside lookaside) { g_lookaside = lookaside; }

uint64_t ImageDecoder::DecodedCount() { return decodedCount.load(); }

bool ImageDecoder::Decode(const uint8_t* data, size_t size, DecodedImage& out,
                          std::string& error) {
  if (g_lookaside != nullptr && g_lookaside(data, size, out)) return true;
  return DecodeDirect(data, size, out, error);
}

bool ImageDecoder::DecodeDirect(const uint8_t* data, size_t size, DecodedImage& out,
                                std::string& error) {
  out = DecodedImage();
  if (data == nullptr || size < 4) return Reject(out, error, "Unknown file format");
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  bool ok;
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) {
    ok = DecodePng(data, size, out, error);
  } else if (data[0] == 0xFF && data[1] == 0xD8) {
    ok = DecodeJpeg(data, size, out, error);
  } else if (data[0] == 'B' && data[1] == 'M') {
    ok = DecodeBmp(data, size, out, error);
  } else {
    return Reject(out, error, "Unknown file format");
  }
  if (ok) ++decodedCount;
  return ok;
}

bool ImageDecoder::DecodeFile(const std::string& name, DecodedImage& out, std::string& error) {
  out = DecodedImage();
  std::string path;
  if (!ResolveDiskPath(name, path)) {
    error = Line("Invalid file name: " + QuoteInput(name));
    return false;
  }
  std::string bytes, why;
  switch (const FileRead read = ReadRegularFile(path, kMaxFileSize, &bytes, &why)) {
    case FileRead::Read:
      break;
    case FileRead::Missing:
      error = Line("File not found: " + QuoteInput(name));
      return false;
    case FileRead::TooLarge:
      error = Line("File too large: " + QuoteInput(name));
      return false;
    default:
      error =
          Line("File not readable: " + QuoteInput(name) + " (" + FileReadText(read, why) + ")");
      return false;
  }
  // The file's bytes are held while they decode, as an archive entry's are.
  ContentCharge held;
  if (!held.Hold(bytes.size())) {
    error = ContentBudget::RefusalText("The file " + QuoteInput(name), bytes.size());
    return false;
  }
  return Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, error);
}

bool WritePng(const std::string& path, const DecodedImage& image, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_BGRA;
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr)) {
    error = png.message;
    return false;
  }
  return true;
}

}  // namespace platform
