// The pictures of the SDL2 backend. Each window has a renderer and one
// streaming texture of the presented picture's size and pixel format, or,
// where a renderer would draw in software anyway (decided before one is made,
// RendererProbe.h), no renderer: the picture is copied straight into the
// window's surface, with no clearing of the whole window every frame;
// unscaled, only the parts of rows that differ from the last picture are
// written and updated. The picture is drawn scaled by the largest whole
// factor that fits the window, centred on black, or, when even factor 1 does
// not fit, scaled down with its aspect kept.
#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/SdlBackendInternal.h"
#include "platform/Window.h"

namespace platform {
namespace sdl_detail {

namespace {

// One row of RGB565 (green of 6 bits) or RGB555 pixels as XRGB8888, each
// channel's high bits repeated into its low ones (PicturePixelToRgb).
template <int kGreenBits>
void RowTo32(const uint16_t* from, uint32_t* to, int count) {
  constexpr int kRedShift = 5 + kGreenBits;
  int x = 0;
#if defined(__SSE2__)
  const __m128i five = _mm_set1_epi16(31), green = _mm_set1_epi16((1 << kGreenBits) - 1);
  for (; x + 7 < count; x += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
    __m128i r = _mm_and_si128(_mm_srli_epi16(v, kRedShift), five);
    __m128i g = _mm_and_si128(_mm_srli_epi16(v, 5), green);
    __m128i b = _mm_and_si128(v, five);
    r = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
    g = _mm_or_si128(_mm_slli_epi16(g, 8 - kGreenBits), _mm_srli_epi16(g, 2 * kGreenBits - 8));
    b = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
    const __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_unpacklo_epi16(gb, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x + 4), _mm_unpackhi_epi16(gb, r));
  }
#endif
  const PictureFormat format = kGreenBits == 6 ? PictureFormat::Rgb565 : PictureFormat::Rgb555;
  for (; x < count; ++x) to[x] = PicturePixelToRgb(format, from[x]);
}

// A row of a 16-bit picture of the format (RGB565, else RGB555) as XRGB8888.
void Row16To32(Uint32 format, const uint16_t* from, uint32_t* to, int count) {
  if (format == SDL_PIXELFORMAT_RGB565) RowTo32<6>(from, to, count);
  else RowTo32<5>(from, to, count);
}

}  // namespace

SDL_Rect SdlBackend::Fit(int width, int height, int outW, int outH) {
  const int factor = std::min(outW / width, outH / height);
  int w = width, h = height;
  if (factor >= 1) {
    w = width * factor;
    h = height * factor;
  } else if (outW * height < outH * width) {
    w = outW;
    h = std::max(1, outW * height / width);
  } else {
    h = outH;
    w = std::max(1, outH * width / height);
  }
  return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
}

bool SdlBackend::PresentPicture(int id, const PictureView& picture) {
  SdlWindow* w = Get(id);
  if (!w) return false;
  const int width = picture.width, height = picture.height;
  // The texture takes the picture's own format: SDL converts nothing of
  // ours on the way, and a renderer that draws it converts on its side.
  Uint32 format = SDL_PIXELFORMAT_RGB888;
  if (picture.format == PictureFormat::Rgb565) format = SDL_PIXELFORMAT_RGB565;
  if (picture.format == PictureFormat::Rgb555) format = SDL_PIXELFORMAT_RGB555;
  if (!w->renderer) return PresentToSurface(*w, picture, format);
  if (!w->texture || w->textureWidth != width || w->textureHeight != height ||
      w->textureFormat != format) {
    if (w->texture) SDL_DestroyTexture(w->texture);
    w->texture = SDL_CreateTexture(w->renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!w->texture) return false;
    w->textureWidth = width;
    w->textureHeight = height;
    w->textureFormat = format;
  }
  if (SDL_UpdateTexture(w->texture, nullptr, picture.pixels, picture.pitchBytes) != 0) return false;
  int outW = 0, outH = 0;
  SDL_GetWindowSize(w->window, &outW, &outH);
  int drawW = 0, drawH = 0;
  if (SDL_GetRendererOutputSize(w->renderer, &drawW, &drawH) != 0 || outW <= 0 || outH <= 0)
    return false;
  const SDL_Rect target = Fit(width, height, drawW, drawH);
  // Mouse events come in window coordinates; keep the rectangle in those.
  w->dest = SDL_Rect{target.x * outW / drawW, target.y * outH / drawH, target.w * outW / drawW,
                     target.h * outH / drawH};
  SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
  SDL_RenderClear(w->renderer);
  SDL_RenderCopy(w->renderer, w->texture, nullptr, &target);
  SDL_RenderPresent(w->renderer);
  return true;
}

bool SdlBackend::ReadShownPicture(int id, int* width, int* height, std::vector<uint32_t>* pixels) {
  SdlWindow* w = Get(id);
  if (!w || w->renderer || !w->picture || w->dest.w != w->picture->w || w->dest.h != w->picture->h)
    return false;
  SDL_Surface* screen = SDL_GetWindowSurface(w->window);
  if (!screen || SDL_MUSTLOCK(screen) || w->dest.x < 0 || w->dest.y < 0 ||
      w->dest.x + w->dest.w > screen->w || w->dest.y + w->dest.h > screen->h)
    return false;
  *width = w->dest.w;
  *height = w->dest.h;
  pixels->resize(static_cast<size_t>(w->dest.w) * w->dest.h);
  const int bytes = screen->format->BytesPerPixel;
  for (int y = 0; y < w->dest.h; ++y) {
    const auto* row = static_cast<const uint8_t*>(screen->pixels) +
                      static_cast<ptrdiff_t>(w->dest.y + y) * screen->pitch +
                      static_cast<ptrdiff_t>(w->dest.x) * bytes;
    for (int x = 0; x < w->dest.w; ++x) {
      Uint32 value = 0;
      std::memcpy(&value, row + static_cast<ptrdiff_t>(x) * bytes, static_cast<size_t>(bytes));
      Uint8 r = 0, g = 0, b = 0;
      SDL_GetRGB(value, screen->format, &r, &g, &b);
      (*pixels)[static_cast<size_t>(y) * w->dest.w + x] = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    }
  }
  return true;
}

bool SdlBackend::PresentToSurface(SdlWindow& w, const PictureView& picture, Uint32 format) {
  SDL_Surface* screen = SDL_GetWindowSurface(w.window);
  if (!screen || screen->w <= 0 || screen->h <= 0) return false;
  const int width = picture.width, height = picture.height;
  if (!w.picture || w.picture->w != width || w.picture->h != height ||
      w.picture->format->format != format || w.picture->pitch != picture.pitchBytes) {
    if (w.picture) SDL_FreeSurface(w.picture);
    w.clear = true;  // the window's surface holds a picture of another format or size
    w.picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(picture.pixels), width, height,
                                                   SDL_BITSPERPIXEL(format), picture.pitchBytes,
                                                   format);
    if (!w.picture) return false;
  }
  w.picture->pixels = const_cast<void*>(picture.pixels);
  SDL_Rect target = Fit(width, height, screen->w, screen->h);
  if (target.x != w.dest.x || target.y != w.dest.y || target.w != w.dest.w || target.h != w.dest.h)
    w.clear = true;
  w.dest = target;
  if (screen->pixels != w.screenPixels || RepaintsEverything()) w.clear = true;
  w.screenPixels = screen->pixels;
  const bool whole = w.clear;
  if (w.clear) {
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    w.clear = false;
  }
  const bool scaled = target.w != width || target.h != height;
  const int bytes = SDL_BYTESPERPIXEL(format);
  const Uint32 screenFormat = screen->format->format;
  const bool convert = format != SDL_PIXELFORMAT_RGB888 && screenFormat == SDL_PIXELFORMAT_RGB888;
  // Unscaled into a surface that holds the last picture: only the parts of
  // rows that differ from what it shows are written and updated (the
  // surface is memory the X server copies from, and every updated rectangle
  // costs it that copy), and only where the picture says it may differ from
  // the last.
  if (!scaled && (convert || format == screenFormat) && !SDL_MUSTLOCK(screen)) {
    const size_t rowBytes = static_cast<size_t>(width) * bytes;
    if (!convert) w.last = std::vector<uint8_t>();
    else if (w.last.size() != rowBytes * static_cast<size_t>(height)) w.holdsLast = false;
    const bool fresh = whole || !w.holdsLast;
    if (convert && fresh) {
      w.last.assign(rowBytes * static_cast<size_t>(height), 0);
      w.last.shrink_to_fit();
    }
    const PictureRowSpan* spans = fresh ? nullptr : picture.changed;
    const int screenBytes = SDL_BYTESPERPIXEL(screenFormat);
    int firstRow = height, endRow = 0, firstX = width, endX = 0;
    const int rowsFrom = spans != nullptr ? std::max(0, picture.changedFirst) : 0;
    const int rowsEnd = spans != nullptr ? std::min(height, picture.changedEnd) : height;
    for (int y = rowsFrom; y < rowsEnd; ++y) {
      int x0 = 0, x1 = width;
      if (spans != nullptr) {
        x0 = std::max(0, spans[y].first);
        x1 = std::min(width, spans[y].end);
        if (x0 >= x1) continue;
      }
      const size_t from = static_cast<size_t>(x0) * bytes, count = static_cast<size_t>(x1 - x0) * bytes;
      const auto* row = static_cast<const uint8_t*>(picture.pixels) +
                        static_cast<ptrdiff_t>(y) * picture.pitchBytes + from;
      uint8_t* out = static_cast<uint8_t*>(screen->pixels) +
                     static_cast<ptrdiff_t>(target.y + y) * screen->pitch +
                     static_cast<ptrdiff_t>(target.x + x0) * screenBytes;
      if (convert) {
        uint8_t* kept = w.last.data() + rowBytes * static_cast<size_t>(y) + from;
        if (!fresh && std::memcmp(kept, row, count) == 0) continue;
        std::memcpy(kept, row, count);
        Row16To32(format, reinterpret_cast<const uint16_t*>(row), reinterpret_cast<uint32_t*>(out), x1 - x0);
      } else {
        if (!fresh && std::memcmp(out, row, count) == 0) continue;
        std::memcpy(out, row, count);
      }
      firstRow = std::min(firstRow, y);
      endRow = y + 1;
      firstX = std::min(firstX, x0);
      endX = std::max(endX, x1);
    }
    // A picture that did not reach the X server leaves the surface ahead of
    // the window: the next present writes the whole picture.
    bool sent = true;
    if (whole) sent = SDL_UpdateWindowSurface(w.window) == 0;
    else if (firstRow < endRow) {  // else the window shows this picture already
      SDL_Rect changed{target.x + firstX, target.y + firstRow, endX - firstX, endRow - firstRow};
      sent = SDL_UpdateWindowSurfaceRects(w.window, &changed, 1) == 0;
    }
    if (!sent) w.clear = true;
    w.holdsLast = sent;
    return sent;
  }
  w.holdsLast = false;
  w.last = std::vector<uint8_t>();
  SDL_Surface* from = w.picture;
  // 16-bit pictures on a 32-bit screen, scaled: converted first, every
  // channel's high bits repeated into its low ones, as the picture's own
  // colours.
  if (convert) {
    if (!w.converted || w.converted->w != width || w.converted->h != height) {
      if (w.converted) SDL_FreeSurface(w.converted);
      w.converted = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
      if (!w.converted) return false;
    }
    SDL_Surface* into = w.converted;
    if (SDL_MUSTLOCK(into) && SDL_LockSurface(into) != 0) return false;
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(picture.pixels) +
                                                          static_cast<ptrdiff_t>(y) * picture.pitchBytes);
      auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(into->pixels) +
                                              static_cast<ptrdiff_t>(y) * into->pitch);
      Row16To32(format, row, out, width);
    }
    if (SDL_MUSTLOCK(into)) SDL_UnlockSurface(into);
    from = w.converted;
  }
  SDL_Rect to = target;
  if ((scaled ? SDL_BlitScaled(from, nullptr, screen, &to)
              : SDL_BlitSurface(from, nullptr, screen, &to)) != 0)
    return false;
  return (whole ? SDL_UpdateWindowSurface(w.window)
                : SDL_UpdateWindowSurfaceRects(w.window, &target, 1)) == 0;
}

}  // namespace sdl_detail
}  // namespace platform
