// ImageDecoder: turns the bytes of a BMP, PNG or JPEG file into one 32-bit
// picture, the any-format decoder the image loading is written against, for
// the files other programs write:
// - BMP through our own reader: 1, 4 and 8 bits with a palette (8 and 4 also
//   run-length coded, RLE8 and RLE4), 16, 24 and 32 bits, plain or with bit
//   fields, the core header and the 40-, 108- and 124-byte ones, bottom-up
//   and top-down;
// - PNG through libpng: every colour type and depth, interlaced or not, as
//   the stored values scaled to 8 bits (gamma-corrected only when the file
//   gives its gamma), alpha and transparency kept;
// - JPEG through libjpeg: baseline, progressive and arithmetic-coded, grey,
//   YCbCr, and CMYK or YCCK converted to RGB.
//
// Every decoder checks the dimensions before it allocates (at most
// kMaxSide per side and kMaxPixels in all, products checked for overflow,
// and the pixels within what is left of the content budget),
// and a decode that yields no complete picture is a failure with a message,
// never an empty success. Truncated and corrupt files are failures; a JPEG
// decode ends at the first sign of damage and at its scan kMaxJpegScans + 1,
// so no file costs more than that many passes over its pixels. DecodeFile
// reads only regular files of at most kMaxFileSize bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ContentBudget.h"

namespace platform {

// A decoded picture: width x height pixels, top row first, each a packed
// 0xAARRGGBB value. Formats without alpha give alpha 0xFF.
// The decoder's pixels count in the content budget while the picture lives
// (pixels filled in by others do not).
struct DecodedImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  ContentCharge charge;
};

class ImageDecoder {
 public:
  static const int32_t kMaxSide = 16384;
  static const int64_t kMaxPixels = int64_t(1) << 25;
  // A larger picture file is not read; nor is anything but a regular file.
  static const uint64_t kMaxFileSize = uint64_t(256) << 20;
  // A JPEG file with more scans is refused (the common writers use at most
  // ten; each scan is a pass over the whole picture).
  static const int32_t kMaxJpegScans = 32;

  // Decodes bytes of any of the three formats, chosen by their signature.
  // False with a one-line message, ending in a line feed, when they do not
  // decode.
  static bool Decode(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);
  // Decode without the lookaside.
  static bool DecodeDirect(const uint8_t* data, size_t size, DecodedImage& out,
                           std::string& error);
  // Where Decode looks first: a function that gives the picture of exactly
  // these bytes when it holds one (true), decoded the way DecodeDirect does.
  // Null: none. The resource loading sets it while pictures are decoded
  // ahead.
  using Lookaside = bool (*)(const uint8_t* data, size_t size, DecodedImage& out);
  static void SetLookaside(Lookaside lookaside);
  // The same for a file on disk (names as content writes them: '\\' or '/',
  // any letter case).
  static bool DecodeFile(const std::string& name, DecodedImage& out, std::string& error);

  static bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);
  static bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);
  static bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);

  // How many pictures have been decoded so far (tests count with it).
  static uint64_t DecodedCount();

  // Whether a picture of that size may be allocated.
  static bool CheckDimensions(int64_t width, int64_t height, std::string& error);
};

// Writes a picture as PNG (used by tools and captures of test pictures).
bool WritePng(const std::string& path, const DecodedImage& image, std::string& error);

}  // namespace platform
