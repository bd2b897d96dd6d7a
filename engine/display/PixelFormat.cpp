// PixelFormat: shifts, losses, classification and the colour conversions.
#include "engine/display/PixelFormat.h"

#include "engine/display/Surface.h"
#include "platform/DirectDraw.h"

void ChannelShiftAndLoss(uint32_t mask, int32_t& shift, int32_t& loss) {
  shift = 0;
  loss = 8;
  if (mask == 0) return;
  shift = __builtin_ctz(mask);
  int32_t length = 32 - __builtin_clz(mask >> shift);
  loss = 8 - length;
}

void PixelFormat::Set(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue, int32_t bits) {
  alphaMask = alpha;
  redMask = red;
  greenMask = green;
  blueMask = blue;
  bitsPerPixel = bits;
  DeriveShiftsAndLosses();
}

void PixelFormat::SetFromDirectDraw(const platform::DDPIXELFORMAT& format) {
  uint32_t bits = format.dwRGBBitCount;
  alphaMask = format.dwRGBAlphaBitMask;
  redMask = format.dwRBitMask;
  greenMask = format.dwGBitMask;
  blueMask = format.dwBBitMask;
  bitsPerPixel = (bits == 8 || bits == 16 || bits == 24 || bits == 32) ? static_cast<int32_t>(bits) : 0;
  DeriveShiftsAndLosses();
}

void PixelFormat::DeriveShiftsAndLosses() {
  ChannelShiftAndLoss(alphaMask, alphaShift, alphaLoss);
  ChannelShiftAndLoss(redMask, redShift, redLoss);
  ChannelShiftAndLoss(greenMask, greenShift, greenLoss);
  ChannelShiftAndLoss(blueMask, blueShift, blueLoss);
  kind = Classify();
}

PixelKind PixelFormat::KindOf(const platform::DDPIXELFORMAT& format) {
  return KindOfMasks(static_cast<int32_t>(format.dwRGBBitCount), format.dwRBitMask, format.dwGBitMask,
                     format.dwBBitMask);
}

PixelFormat PixelFormat::Argb8888() {
  PixelFormat f;
  f.Set(0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 32);
  return f;
}

PixelFormat PixelFormat::MaskFormat() {
  PixelFormat f;
  f.Set(0xFF, 0xFF, 0xFF, 0xFF, 8);
  return f;
}

PixelFormat PixelFormat::Xrgb8888() {
  PixelFormat f;
  f.Set(0, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 32);
  return f;
}

PixelFormat PixelFormat::Rgb565Format() {
  PixelFormat f;
  f.Set(0, 0xF800, 0x07E0, 0x001F, 16);
  return f;
}

PixelFormat PixelFormat::Rgb555Format() {
  PixelFormat f;
  f.Set(0, 0x7C00, 0x03E0, 0x001F, 16);
  return f;
}

namespace {
// (value >> loss) << shift, with loss 8 and more (or a negative loss) handled
// without undefined shifts; the mask keeps what fits.
inline uint32_t Place(uint32_t value, int32_t loss, int32_t shift, uint32_t mask) {
  uint32_t v = loss >= 32 ? 0 : (loss >= 0 ? value >> loss : value << -loss);
  return shift >= 32 ? 0 : (v << shift) & mask;
}
inline uint32_t Take(uint32_t pixel, int32_t shift, int32_t loss) {
  uint32_t v = shift >= 32 ? 0 : pixel >> shift;
  v = loss >= 32 ? 0 : (loss >= 0 ? v << loss : v >> -loss);
  return v & 0xFF;
}
}  // namespace

uint32_t ColorToPixel(uint32_t color, const PixelFormat& f) {
  return PackPixel(f, color >> 24, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

uint32_t PackPixel(const PixelFormat& f, uint32_t alpha, uint32_t red, uint32_t green,
                   uint32_t blue) {
  return Place(alpha, f.alphaLoss, f.alphaShift, f.alphaMask) |
         Place(red, f.redLoss, f.redShift, f.redMask) |
         Place(green, f.greenLoss, f.greenShift, f.greenMask) |
         Place(blue, f.blueLoss, f.blueShift, f.blueMask);
}

void UnpackPixel(const PixelFormat& f, uint32_t pixel, uint32_t& alpha, uint32_t& red,
                 uint32_t& green, uint32_t& blue) {
  // A channel without a mask comes out 0 (its loss of 8 moves the byte out).
  alpha = f.alphaMask == 0 ? 0 : Take(pixel, f.alphaShift, f.alphaLoss);
  red = f.redMask == 0 ? 0 : Take(pixel, f.redShift, f.redLoss);
  green = f.greenMask == 0 ? 0 : Take(pixel, f.greenShift, f.greenLoss);
  blue = f.blueMask == 0 ? 0 : Take(pixel, f.blueShift, f.blueLoss);
}

uint32_t PixelToColor(const PixelFormat& f, uint32_t pixel) {
  uint32_t a, r, g, b;
  UnpackPixel(f, pixel, a, r, g, b);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

uint32_t SurfacePixelToColor(const Surface& surface, uint32_t pixel) {
  return PixelToColor(surface.GetDescription().pixelFormat, pixel);
}
