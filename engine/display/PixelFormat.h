// PixelFormat and the conversions between packed colours (0xAARRGGBB) and the
// pixel values of a format. Plain integer arithmetic on precomputed shifts and
// losses; the only contact with the display layer is reading its pixel-format
// record.
#pragma once

#include <cstdint>

namespace platform {
struct DDPIXELFORMAT;
}
class Surface;

// The coarse classification that the software blitters switch on.
enum PixelKind : int32_t {
  Rgb555 = 0,   // 16 bits: red 0x7C00, green 0x03E0, blue 0x001F
  Rgb565 = 1,   // 16 bits: red 0xF800, green 0x07E0, blue 0x001F
  Other16 = 2,  // any other 16-bit format
  Bits24 = 3,   // 24 bits (refused by the blitters)
  Bits32 = 4,   // 32 bits
  Other = 5,    // everything else (8-bit masks, unknown bit counts)
};

// Four channel masks and what is derived from them. A channel with mask 0 has
// shift 0 and loss 8, so it converts to and from nothing.
class PixelFormat {
 public:
  PixelFormat() = default;
  PixelFormat(const PixelFormat&) = default;
  PixelFormat& operator=(const PixelFormat&) = default;
  virtual ~PixelFormat() = default;

  void Set(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue, int32_t bits);
  // Masks and bit count of a display pixel-format record; bit counts other
  // than 8, 16, 24 and 32 become 0.
  void SetFromDirectDraw(const platform::DDPIXELFORMAT& format);
  void DeriveShiftsAndLosses();
  PixelKind Classify() const { return KindOfMasks(bitsPerPixel, redMask, greenMask, blueMask); }
  // The kind of a display pixel-format record (what SetFromDirectDraw and
  // Classify give), without the rest.
  static PixelKind KindOf(const platform::DDPIXELFORMAT& format);
  // The kind of a bit count and colour masks.
  static PixelKind KindOfMasks(int32_t bits, uint32_t red, uint32_t green, uint32_t blue) {
    if (bits == 32) return Bits32;
    if (bits == 24) return Bits24;
    if (bits != 16) return Other;
    if (red == 0xF800 && green == 0x07E0 && blue == 0x001F) return Rgb565;
    if (red == 0x7C00 && green == 0x03E0 && blue == 0x001F) return Rgb555;
    return Other16;
  }

  // The formats that recur: decoded images, masks, and the display formats.
  static PixelFormat Argb8888();
  static PixelFormat MaskFormat();
  static PixelFormat Xrgb8888();
  static PixelFormat Rgb565Format();
  static PixelFormat Rgb555Format();

  uint32_t alphaMask = 0;
  uint32_t redMask = 0;
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;
  int32_t alphaLoss = 8;
  int32_t redLoss = 8;
  int32_t greenLoss = 8;
  int32_t blueLoss = 8;
  int32_t alphaShift = 0;
  int32_t redShift = 0;
  int32_t greenShift = 0;
  int32_t blueShift = 0;
  PixelKind kind = Other;
  int32_t bitsPerPixel = 0;
};

// Truncating conversions (no rounding, no replication of high bits).
uint32_t ColorToPixel(uint32_t color, const PixelFormat& format);
uint32_t PackPixel(const PixelFormat& format, uint32_t alpha, uint32_t red, uint32_t green,
                   uint32_t blue);
void UnpackPixel(const PixelFormat& format, uint32_t pixel, uint32_t& alpha, uint32_t& red,
                 uint32_t& green, uint32_t& blue);
uint32_t PixelToColor(const PixelFormat& format, uint32_t pixel);
uint32_t SurfacePixelToColor(const Surface& surface, uint32_t pixel);

// Shift and loss of one channel mask (exposed for the vector blitters).
void ChannelShiftAndLoss(uint32_t mask, int32_t& shift, int32_t& loss);
