// The software blitters: the common frame (clip, kind check, locks) and the
// row loops of the plain variants and of the vector variants' scalar forms.
// The vector variants use SSE2 on x86-64 (BlittersSse2.cpp) and keep a scalar
// form with the same arithmetic, which the tests hold to the same expected
// pixels.
#include "engine/display/Blitters.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/display/BlitDispatch.h"
#include "engine/display/BlittersInternal.h"
#include "engine/display/Sse2.h"

using namespace platform;

namespace blitters_detail {
bool g_vectorScalar = false;
bool g_wideLanes = true;
}  // namespace blitters_detail

using namespace blitters_detail;

namespace {

// Written in place: a blit's job is read soon after, and a copy of these
// small stores read in wider loads would wait for them.
void SetChannels(const DDPIXELFORMAT& f, Channels& c) {
  const uint32_t masks[3] = {f.dwRBitMask, f.dwGBitMask, f.dwBBitMask};
  for (int i = 0; i < 3; ++i) {
    c.mask[i] = masks[i];
    c.shift[i] = masks[i] == 0 ? 0 : __builtin_ctz(masks[i]);
  }
}

// ---------------------------------------------------------------------------
// Plain rows.

void PlainConstant32(const Job& j, bool keyed) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    for (int32_t x = 0; x < j.width; ++x) {
      uint32_t sp = Load32(s + x * 4);
      if (keyed && KeyMatch32(sp, j.key)) continue;
      Store32(d + x * 4, Blend32<BlendExact>(sp, Load32(d + x * 4), j.alpha));
    }
  }
}

void PlainConstant16Other(const Job& j, bool keyed) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    for (int32_t x = 0; x < j.width; ++x) {
      uint16_t sp = Load16(s + x * 2);
      if (keyed && KeyMatch16(sp, j.key)) continue;
      Store16(d + x * 2, Blend16<BlendExact>(sp, Load16(d + x * 2), j.alpha, j.sch, j.dch));
    }
  }
}

// RGB565 / RGB555: pairs with P, the odd last pixel with E.
void PlainConstant16Paired(const Job& j, bool keyed) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    int32_t x = 0;
    for (; x + 1 < j.width; x += 2) {
      for (int k = 0; k < 2; ++k) {
        uint16_t sp = Load16(s + (x + k) * 2);
        if (keyed && KeyMatch16(sp, j.key)) continue;
        Store16(d + (x + k) * 2,
                Blend16<BlendPaired>(sp, Load16(d + (x + k) * 2), j.alpha, j.sch, j.dch));
      }
    }
    if (x < j.width) {
      uint16_t sp = Load16(s + x * 2);
      if (!(keyed && KeyMatch16(sp, j.key)))
        Store16(d + x * 2, Blend16<BlendExact>(sp, Load16(d + x * 2), j.alpha, j.sch, j.dch));
    }
  }
}

// The alpha of one mask byte: the byte itself, or scaled by the constant.
inline uint32_t MaskAlpha(uint8_t m, bool scaled, uint32_t alpha) {
  return scaled ? (static_cast<uint32_t>(m) * alpha) >> 8 : m;
}

void PlainMask32(const Job& j, bool scaled) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    const uint8_t* m = j.mask + static_cast<std::ptrdiff_t>(y) * j.maskPitch;
    for (int32_t x = 0; x < j.width; ++x) {
      uint32_t a = MaskAlpha(m[x], scaled, j.alpha);
      if (a == 0) continue;
      uint32_t sp = Load32(s + x * 4);
      Store32(d + x * 4, a == 255 ? sp : Blend32<BlendExact>(sp, Load32(d + x * 4), a));
    }
  }
}

void PlainMask16Other(const Job& j, bool scaled) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    const uint8_t* m = j.mask + static_cast<std::ptrdiff_t>(y) * j.maskPitch;
    for (int32_t x = 0; x < j.width; ++x) {
      uint32_t a = MaskAlpha(m[x], scaled, j.alpha);
      if (a == 0) continue;
      uint16_t sp = Load16(s + x * 2);
      Store16(d + x * 2,
              a == 255 ? sp : Blend16<BlendExact>(sp, Load16(d + x * 2), a, j.sch, j.dch));
    }
  }
}

// RGB565 / RGB555 pairs: equal alphas skip (0), copy (255) or blend with P;
// different alphas blend each pixel with E and its own alpha (0 and 255
// too); the odd last pixel blends with E.
void PlainMask16Paired(const Job& j, bool scaled) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    const uint8_t* m = j.mask + static_cast<std::ptrdiff_t>(y) * j.maskPitch;
    int32_t x = 0;
    for (; x + 1 < j.width; x += 2) {
      uint32_t a0 = MaskAlpha(m[x], scaled, j.alpha);
      uint32_t a1 = MaskAlpha(m[x + 1], scaled, j.alpha);
      if (a0 == a1) {
        if (a0 == 0) continue;
        if (a0 == 255) {
          std::memcpy(d + x * 2, s + x * 2, 4);
          continue;
        }
        for (int k = 0; k < 2; ++k)
          Store16(d + (x + k) * 2, Blend16<BlendPaired>(Load16(s + (x + k) * 2),
                                                        Load16(d + (x + k) * 2), a0, j.sch, j.dch));
      } else {
        Store16(d + x * 2, Blend16<BlendExact>(Load16(s + x * 2), Load16(d + x * 2), a0, j.sch, j.dch));
        Store16(d + (x + 1) * 2, Blend16<BlendExact>(Load16(s + (x + 1) * 2),
                                                     Load16(d + (x + 1) * 2), a1, j.sch, j.dch));
      }
    }
    if (x < j.width) {
      uint32_t a = MaskAlpha(m[x], scaled, j.alpha);
      Store16(d + x * 2, Blend16<BlendExact>(Load16(s + x * 2), Load16(d + x * 2), a, j.sch, j.dch));
    }
  }
}

// ---------------------------------------------------------------------------
// Vector rows, scalar form.

// 32 bits: pairs with S, the odd last pixel with E; keyed pixels skipped.
void VectorConstant32Scalar(const Job& j, bool keyed) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    // Pixels 0 .. 2k-1 are pairs (S); an odd width leaves the last pixel (E).
    int32_t paired = j.width & ~1;
    for (int32_t x = 0; x < paired; ++x) {
      uint32_t sp = Load32(s + x * 4);
      if (!(keyed && KeyMatch32(sp, j.key)))
        Store32(d + x * 4, Blend32<BlendSplit>(sp, Load32(d + x * 4), j.alpha));
    }
    if (paired < j.width) {
      int32_t x = paired;
      uint32_t sp = Load32(s + x * 4);
      if (!(keyed && KeyMatch32(sp, j.key)))
        Store32(d + x * 4, Blend32<BlendExact>(sp, Load32(d + x * 4), j.alpha));
    }
  }
}

// 16 bits: every pixel with E, on the destination's channels.
void VectorConstant16Scalar(const Job& j, bool keyed) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    for (int32_t x = 0; x < j.width; ++x) {
      uint16_t sp = Load16(s + x * 2);
      if (keyed && KeyMatch16(sp, j.key)) continue;
      Store16(d + x * 2, Blend16<BlendExact>(sp, Load16(d + x * 2), j.alpha, j.dch, j.dch));
    }
  }
}

// 32 bits: pairs of mask bytes both 0 skip, both 255 copy, else each pixel E
// with its own byte; the odd last pixel: 0 skip, 255 copy, else E.
void VectorMask32Scalar(const Job& j) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    const uint8_t* m = j.mask + static_cast<std::ptrdiff_t>(y) * j.maskPitch;
    int32_t x = 0;
    for (; x + 1 < j.width; x += 2) {
      if (m[x] == 0 && m[x + 1] == 0) continue;
      if (m[x] == 255 && m[x + 1] == 255) {
        std::memcpy(d + x * 4, s + x * 4, 8);
        continue;
      }
      for (int k = 0; k < 2; ++k)
        Store32(d + (x + k) * 4,
                Blend32<BlendExact>(Load32(s + (x + k) * 4), Load32(d + (x + k) * 4), m[x + k]));
    }
    if (x < j.width) {
      if (m[x] == 0) continue;
      uint32_t sp = Load32(s + x * 4);
      Store32(d + x * 4, m[x] == 255 ? sp : Blend32<BlendExact>(sp, Load32(d + x * 4), m[x]));
    }
  }
}

// 16 bits: groups of four mask bytes all 0 skip, all 255 copy, else each
// pixel E with its own byte; the last width mod 4: 0 skip, 255 copy, else E.
void VectorMask16Scalar(const Job& j) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    const uint8_t* m = j.mask + static_cast<std::ptrdiff_t>(y) * j.maskPitch;
    int32_t x = 0;
    for (; x + 3 < j.width; x += 4) {
      uint32_t group = Load32(m + x);
      if (group == 0) continue;
      if (group == 0xFFFFFFFFu) {
        std::memcpy(d + x * 2, s + x * 2, 8);
        continue;
      }
      for (int k = 0; k < 4; ++k)
        Store16(d + (x + k) * 2, Blend16<BlendExact>(Load16(s + (x + k) * 2),
                                                     Load16(d + (x + k) * 2), m[x + k], j.dch, j.dch));
    }
    for (; x < j.width; ++x) {
      if (m[x] == 0) continue;
      uint16_t sp = Load16(s + x * 2);
      Store16(d + x * 2, m[x] == 255 ? sp
                                     : Blend16<BlendExact>(sp, Load16(d + x * 2), m[x], j.dch, j.dch));
    }
  }
}

}  // namespace

#if !TILVARAN_SSE2
namespace blitters_detail {
// Without SSE2 every row runs in its scalar form.
void VectorConstant32Sse(const Job& j, bool keyed) { VectorConstant32Scalar(j, keyed); }
void VectorConstant16Sse(const Job& j, bool keyed) { VectorConstant16Scalar(j, keyed); }
void VectorMask32Sse(const Job& j) { VectorMask32Scalar(j); }
void VectorMask16Sse(const Job& j) { VectorMask16Scalar(j); }
void PlainConstant32Sse(const Job& j, bool keyed) { PlainConstant32(j, keyed); }
}  // namespace blitters_detail
#endif

namespace {

// ---------------------------------------------------------------------------
// The common frame.

// The SSE2 rows need 16-bit channels of at most 8 bits.
bool UseSse(const Job& j) {
  return TILVARAN_SSE2 && !g_vectorScalar &&
         (j.kind == Bits32 || j.kind == Rgb565 || j.kind == Rgb555 || WidestChannel(j.dch) <= 8);
}

enum class Op { Constant, ConstantKeyed, Mask, MaskScaled };

// Runs the rows of one locked job with the rules of its operation and variant.
void RunRows(Op op, bool vector, const Job& j) {
  const bool wide = j.kind == Bits32;
  const bool paired = j.kind == Rgb565 || j.kind == Rgb555;
  const bool keyed = op == Op::ConstantKeyed;
  const bool sse = UseSse(j);
  switch (op) {
    case Op::Constant:
    case Op::ConstantKeyed:
      if (vector && wide) (sse ? VectorConstant32Sse : VectorConstant32Scalar)(j, keyed);
      else if (vector) (sse ? VectorConstant16Sse : VectorConstant16Scalar)(j, keyed);
      else if (wide) (sse ? PlainConstant32Sse : PlainConstant32)(j, keyed);
      else if (paired) PlainConstant16Paired(j, keyed);
      else PlainConstant16Other(j, keyed);
      return;
    case Op::Mask:
      if (vector) {
        if (wide) (sse ? VectorMask32Sse : VectorMask32Scalar)(j);
        else (sse ? VectorMask16Sse : VectorMask16Scalar)(j);
        return;
      }
      [[fallthrough]];
    case Op::MaskScaled: {
      const bool scaled = op == Op::MaskScaled;
#if TILVARAN_SSE2
      if (scaled && ScaledMaskSse<false>(j.kind, j.dst, j.dpitch, j.src, j.spitch, 0, j.mask,
                                         j.maskPitch, j.width, j.height, j.alpha))
        return;
#endif
      if (wide) PlainMask32(j, scaled);
      else if (paired) PlainMask16Paired(j, scaled);
      else PlainMask16Other(j, scaled);
      return;
    }
  }
}

HRESULT RunBlit(Op op, bool vector, Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                int32_t height, Bitmap& dest, int32_t dx, int32_t dy, const Mask* mask,
                uint8_t alpha) {
  IDirectDrawSurface7* dsurf = dest.GetDirectDrawSurface();
  IDirectDrawSurface7* ssurf = source.GetDirectDrawSurface();
  if (dsurf == nullptr || ssurf == nullptr) return E_FAIL;
  if (width <= 0 || height <= 0) return 0;
  const SurfaceDescription& dd = dest.GetDescription();
  const SurfaceDescription& sd = source.GetDescription();
  // Rows are cut to the surface as a drawing of the whole surface cuts them.
  // The blitters treat a pixel by its place in its row (in pairs, in groups
  // of four from its first pixel, the pixels after its last whole group by
  // themselves), so a row cut by the clip (Surface::SetClip) would blend
  // some pixels otherwise: only its groups of four that the clip reaches are
  // blitted, into a copy, as the whole row blits them, and only their part
  // inside the clip goes onto the surface.
  if (ClipBlit(dx, dy, width, height, sx, sy, static_cast<int32_t>(dd.width), static_cast<int32_t>(dd.height)))
    return 0;
  if (ClipBlitSource(sx, sy, width, height, dx, dy, static_cast<int32_t>(sd.width),
                     static_cast<int32_t>(sd.height)))
    return 0;
  const Rect bounds = dest.DrawBounds();
  const int32_t top = std::max(dy, bounds.y), bottom = std::min(dy + height, bounds.y + bounds.height);
  const int32_t left = std::max(dx, bounds.x), right = std::min(dx + width, bounds.x + bounds.width);
  if (top >= bottom || left >= right) return 0;
  sy += top - dy;
  dy = top;
  height = bottom - top;
  const bool cut = left != dx || right != dx + width;
  bool masked = op == Op::Mask || op == Op::MaskScaled;
  if (masked) {
    const SurfaceDescription& md = mask->GetDescription();
    if (mask->GetBytes() == nullptr || static_cast<int64_t>(sx) + width > md.width ||
        static_cast<int64_t>(sy) + height > md.height)
      return E_FAIL;
  }
  if (sd.pixelFormat.kind != dd.pixelFormat.kind) return DDERR_INVALIDPIXELFORMAT;
  if (cut) {
    const int32_t from = (left - dx) & ~3;
    const int32_t to = std::min(width, (right - dx + 3) & ~3);
    sx += from;
    dx += from;
    width = to - from;
  }

  RECT drect{dx, dy, dx + width, dy + height};
  RECT srect{sx, sy, sx + width, sy + height};
  // The lock records are kept from blit to blit (blits run on the main
  // thread only): made anew, each is cleared whole, which costs a small blit
  // a fifth of its time. Every lock fills them in.
  static DDSURFACEDESC2 dlock, slock;
  dlock.dwSize = slock.dwSize = kDdSurfaceDescSize;
  HRESULT hr = dsurf->Lock(&drect, &dlock, DDLOCK_WAIT, nullptr);
  if (hr != DD_OK) return hr;
  hr = ssurf->Lock(&srect, &slock, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
  if (hr != DD_OK) {
    dsurf->Unlock(&drect);
    return hr;
  }

  HRESULT result = 0;
  PixelKind kind = dd.pixelFormat.kind;
  if (kind == Bits24 || kind == Other) {
    result = -1;
  } else {
    Job j;
    j.dst = static_cast<uint8_t*>(dlock.lpSurface);
    j.src = static_cast<const uint8_t*>(slock.lpSurface);
    j.dpitch = dlock.lPitch;
    // A cut row: its groups the clip reaches are blitted into a copy of what
    // lies there.
    const std::ptrdiff_t bytes = dd.pixelFormat.bitsPerPixel / 8;
    const std::ptrdiff_t rowBytes = bytes * width;
    static std::vector<uint8_t> copy;
    if (cut) {
      copy.resize(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
      for (int32_t y = 0; y < height; ++y)
        std::memcpy(&copy[static_cast<size_t>(rowBytes * y)], j.dst + y * j.dpitch, static_cast<size_t>(rowBytes));
      j.dst = copy.data();
      j.dpitch = static_cast<int32_t>(rowBytes);
    }
    j.spitch = slock.lPitch;
    j.width = width;
    j.height = height;
    j.kind = kind;
    SetChannels(dlock.ddpfPixelFormat, j.dch);
    SetChannels(slock.ddpfPixelFormat, j.sch);
    j.key = sd.colorKeyPixel;
    j.alpha = alpha;
    if (masked) {
      j.maskPitch = static_cast<int32_t>(mask->GetDescription().width);
      j.mask = mask->GetBytes() + static_cast<std::ptrdiff_t>(sy) * j.maskPitch + sx;
      j.maskSurface = mask;
      j.sx = sx;
      j.sy = sy;
    }
    RunRows(op, vector, j);
    if (cut) {
      auto* onto = static_cast<uint8_t*>(dlock.lpSurface);
      for (int32_t y = 0; y < height; ++y)
        std::memcpy(onto + y * dlock.lPitch + (left - dx) * bytes, &copy[static_cast<size_t>(rowBytes * y + (left - dx) * bytes)],
                    static_cast<size_t>((right - left) * bytes));
    }
  }
  dsurf->Unlock(&drect);
  ssurf->Unlock(&srect);
  return result;
}

}  // namespace

bool FillColorThroughMaskRows(PixelKind kind, uint8_t* dst, int32_t dpitch, const uint8_t* mask,
                              int32_t maskPitch, int32_t width, int32_t height, uint32_t color,
                              uint8_t alpha, int32_t destRoom, int32_t maskRoom) {
#if TILVARAN_SSE2
  if (!g_vectorScalar &&
      NarrowColorMask16(kind, dst, dpitch, color, mask, maskPitch, width, height, alpha, destRoom, maskRoom))
    return true;
  return ScaledMaskSse<true>(kind, dst, dpitch, nullptr, 0, color, mask, maskPitch, width, height,
                             alpha);
#else
  (void)kind, (void)dst, (void)dpitch, (void)mask, (void)maskPitch, (void)width,
      (void)height, (void)color, (void)alpha, (void)destRoom, (void)maskRoom;
  return false;
#endif
}

void SetVectorBlittersUseScalar(bool scalar) { g_vectorScalar = scalar; }
bool GetVectorBlittersUseScalar() { return g_vectorScalar; }
void SetVectorBlittersUseWideLanes(bool wide) { g_wideLanes = wide; }

HRESULT BlitConstantAlpha(Bitmap& source, int32_t sx, int32_t sy, int32_t width, int32_t height,
                          Bitmap& dest, int32_t dx, int32_t dy, uint8_t alpha) {
  return RunBlit(Op::Constant, false, source, sx, sy, width, height, dest, dx, dy, nullptr, alpha);
}

HRESULT BlitConstantAlphaKeyed(Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                               int32_t height, Bitmap& dest, int32_t dx, int32_t dy,
                               uint8_t alpha) {
  return RunBlit(Op::ConstantKeyed, false, source, sx, sy, width, height, dest, dx, dy, nullptr,
                 alpha);
}

HRESULT BlitMaskAlpha(Bitmap& source, int32_t sx, int32_t sy, int32_t width, int32_t height,
                      Bitmap& dest, int32_t dx, int32_t dy, const Mask& mask) {
  return RunBlit(Op::Mask, false, source, sx, sy, width, height, dest, dx, dy, &mask, 0);
}

HRESULT BlitMaskConstantAlpha(Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                              int32_t height, Bitmap& dest, int32_t dx, int32_t dy,
                              const Mask& mask, uint8_t alpha) {
  return RunBlit(Op::MaskScaled, false, source, sx, sy, width, height, dest, dx, dy, &mask,
                 alpha);
}

HRESULT BlitConstantAlphaVector(Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                                int32_t height, Bitmap& dest, int32_t dx, int32_t dy,
                                uint8_t alpha) {
  return RunBlit(Op::Constant, true, source, sx, sy, width, height, dest, dx, dy, nullptr, alpha);
}

HRESULT BlitConstantAlphaKeyedVector(Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                                     int32_t height, Bitmap& dest, int32_t dx, int32_t dy,
                                     uint8_t alpha) {
  return RunBlit(Op::ConstantKeyed, true, source, sx, sy, width, height, dest, dx, dy, nullptr,
                 alpha);
}

HRESULT BlitMaskAlphaVector(Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                            int32_t height, Bitmap& dest, int32_t dx, int32_t dy,
                            const Mask& mask) {
  return RunBlit(Op::Mask, true, source, sx, sy, width, height, dest, dx, dy, &mask, 0);
}
