// Blit benchmarks: our blits (opaque copy, colour key, constant alpha 100
// and 128, per-pixel mask, through BlitImage as the engine draws) of a
// 640 x 480 picture and of 144 tiles of 40 x 50 at scattered positions (the
// opaque and constant-alpha tiles also at odd columns only), and
// our fills (FillRect, FillRectAlpha with alpha 100 over the frame), on
// 32-bit and RGB565 surfaces, beside SDL2 doing the same work
// (SDL_BlitSurface; SDL_FillRect; for the alpha fill, a blit of a one-colour
// surface with that alpha), and a plain memcpy of the frame as the
// memory-bandwidth limit. The keyed and per-pixel-alpha sprites also run
// through SDL's run-length path (SDL_SetSurfaceRLE), the path SDL programs
// use for sprites; those cases are held to the faster of SDL's two paths.
//
// The per-pixel-alpha pictures: "mask" is sprite art, tile shapes with soft
// edges and transparent corners laid side by side with transparent gaps
// (the shares of transparent, partly transparent and opaque pixels are
// printed at the end); "softmask" has every alpha between 1 and 254, so that
// every pixel is blended.
//
// The "game_" cases draw the game's own art as the game draws it, read from
// the run folder the build makes (build/release/run, or TILVARAN_DATA):
// the tile backs and the faces through their masks, the buttons through
// theirs, the same buttons keyed (and keyed with a surface alpha of 100),
// and the body-text font's glyphs in a colour through their coverage, as
// blit_bench_art.h describes; SDL draws the same pictures (per-pixel alpha
// from ARGB8888 sources, keyed ones in the destination's format), plain and
// run-length encoded. The shares of their pixels are printed at the end.
//
// Each case is one benchmark that draws ours, SDL's and SDL's run-length
// path in turn, in slices of about 0.2 ms each, and reports each one's
// Mpix/s (the thread's CPU time of its slices) and ours / SDL's faster path
// of that repetition, so that the ratio compares the three under the same
// conditions. At the end a table gives them per case (the medians of the
// repetitions) and names every case under 1.1 times SDL's faster path. Run
// on one core, the repetitions of the cases interleaved:
//   taskset -c 2 build/release/bench/blit_bench --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true --benchmark_min_time=0.2
//     --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/blit_bench_art.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "platform/DirectDrawDevice.h"

using namespace platform;

namespace {

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;
constexpr int kTileWidth = 40;
constexpr int kTileHeight = 50;
constexpr int kTiles = 144;
constexpr uint8_t kConstantAlpha = 100;  // not 128, which SDL treats specially

// Mask: a tile mask (soft edges, solid middle); SoftMask: every alpha
// between 1 and 254, so that every pixel is blended.
enum class Case { Opaque, ColorKey, ConstantAlpha, ConstantAlpha128, Mask, SoftMask, Fill, FillAlpha };
const char* const kCaseNames[] = {"opaque", "colorkey", "alpha100", "alpha128", "mask",
                                  "softmask", "fill", "fillalpha100"};
constexpr uint32_t kFillColor = 0x00336699u;

uint8_t CaseConstantAlpha(Case c) { return c == Case::ConstantAlpha128 ? 128 : kConstantAlpha; }
bool IsConstantAlpha(Case c) {
  return c == Case::ConstantAlpha || c == Case::ConstantAlpha128 || c == Case::FillAlpha;
}

struct Position {
  int x, y;
};

// The tiles' scattered positions; with oddX the same moved to odd columns.
const std::vector<Position>& TilePositions(bool oddX = false) {
  static const std::vector<Position> positions = [] {
    std::mt19937 random(2024);
    std::vector<Position> p;
    for (int i = 0; i < kTiles; ++i)
      p.push_back({static_cast<int>(random() % (kFrameWidth - kTileWidth + 1)),
                   static_cast<int>(random() % (kFrameHeight - kTileHeight + 1))});
    return p;
  }();
  static const std::vector<Position> odd = [] {
    std::vector<Position> p = positions;
    for (Position& at : p) at.x = std::min(at.x | 1, kFrameWidth - kTileWidth - 1);
    return p;
  }();
  return oddX ? odd : positions;
}

// The alpha of a source pixel: soft edges, a solid middle and some fully
// transparent corners, like a tile picture with its mask.
uint8_t AlphaAt(int x, int y, int width, int height) {
  int edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
  if (edge == 0 && (x < 3 || x >= width - 3)) return 0;
  if (edge < 4) return static_cast<uint8_t>(40 + edge * 50);
  return 255;
}

uint8_t SoftAlphaAt(int x, int y) { return static_cast<uint8_t>(1 + (x * 13 + y * 7) % 254); }

// Sprite art over a whole frame: tile shapes of 40 x 50 with 8 transparent
// columns and 6 transparent rows between them.
uint8_t SpriteAlphaAt(int x, int y) {
  const int cx = x % (kTileWidth + 8), cy = y % (kTileHeight + 6);
  if (cx >= kTileWidth || cy >= kTileHeight) return 0;
  return AlphaAt(cx, cy, kTileWidth, kTileHeight);
}

uint8_t CaseAlpha(Case c, int x, int y, int width, int height) {
  if (c == Case::SoftMask) return SoftAlphaAt(x, y);
  if (c == Case::Mask)
    return width > kTileWidth ? SpriteAlphaAt(x, y) : AlphaAt(x, y, width, height);
  return 255;
}

uint32_t ColorAt(int x, int y) {
  return (static_cast<uint32_t>(x * 7 + y) & 0xFF) << 16 | (static_cast<uint32_t>(y * 3) & 0xFF) << 8 |
         (static_cast<uint32_t>(x ^ y) & 0xFF);
}

constexpr uint32_t kKey = 0x00FF00FFu;

bool IsKeyed(int x, int y) { return ((x / 5) + (y / 7)) % 3 == 0; }

// --- ours -------------------------------------------------------------------

struct Ours {
  IDirectDraw7* dd = nullptr;
  Ours() {
    ddraw::ResetDevice();
    CreateDirectDraw7(&dd);
  }
  ~Ours() { dd->Release(); }
};

Ours& OurDisplay() {
  static Ours ours;
  return ours;
}

Graphic* MakeGraphic(int width, int height, const PixelFormat& format, Case c) {
  IDirectDraw7* dd = OurDisplay().dd;
  auto* g = new Graphic();
  g->AddRef();
  g->CreateSurface(dd, SurfaceDescription(static_cast<uint32_t>(width), static_cast<uint32_t>(height), format,
                                          kPlacementSystem));
  Bitmap& b = *g->GetSurface();
  b.Lock();
  auto* bits = static_cast<uint8_t*>(b.GetBits());
  const SurfaceDescription& d = b.GetDescription();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t color = (c == Case::ColorKey && IsKeyed(x, y)) ? kKey : ColorAt(x, y);
      uint32_t pixel = ColorToPixel(color, d.pixelFormat);
      std::memcpy(bits + y * d.pitch + x * (d.pixelFormat.bitsPerPixel / 8), &pixel,
                  static_cast<size_t>(d.pixelFormat.bitsPerPixel / 8));
    }
  b.Unlock();
  if (c == Case::ColorKey) b.SetColorKey(kKey);
  if (c == Case::ConstantAlpha || c == Case::ConstantAlpha128) {
    g->GetBlitOptions()->flags = kBlitConstantAlpha;
    g->GetBlitOptions()->alpha = CaseConstantAlpha(c);
  }
  if (c == Case::Mask || c == Case::SoftMask) {
    auto* mask = new Mask(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) mask->GetBytes()[y * width + x] = CaseAlpha(c, x, y, width, height);
    g->SetMask(mask);
    g->GetBlitOptions()->flags = kBlitMaskAlpha;
  }
  return g;
}

// One way of drawing a case, made once; Pass draws the case once.
class Side {
 public:
  virtual ~Side() = default;
  virtual void Pass() = 0;
};

class OurSide : public Side {
 public:
  OurSide(const PixelFormat& format, Case c, bool tiles, bool oddX) : c_(c), tiles_(tiles), oddX_(oddX) {
    mmxAvailable = (__builtin_cpu_supports("sse2") != 0);
    w_ = tiles ? kTileWidth : kFrameWidth;
    h_ = tiles ? kTileHeight : kFrameHeight;
    src_ = MakeGraphic(w_, h_, format, c);
    dst_ = MakeGraphic(kFrameWidth, kFrameHeight, format, Case::Opaque);
  }
  ~OurSide() override {
    src_->Release();
    dst_->Release();
  }
  void Pass() override {
    Bitmap& target = *dst_->GetSurface();
    if (c_ == Case::Fill) {
      FillRect(target, 0, 0, w_, h_, kFillColor);
    } else if (c_ == Case::FillAlpha) {
      FillRectAlpha(target, 0, 0, w_, h_, kFillColor, kConstantAlpha);
    } else if (tiles_) {
      for (const Position& p : TilePositions(oddX_)) BlitImageAt(*src_, target, p.x, p.y);
    } else {
      BlitImageAt(*src_, target, 0, 0);
    }
    benchmark::ClobberMemory();
  }

 private:
  Case c_;
  bool tiles_, oddX_;
  int w_, h_;
  Graphic* src_;
  Graphic* dst_;
};

// --- SDL --------------------------------------------------------------------

SDL_Surface* MakeSdlSurface(int width, int height, uint32_t format, Case c) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
  if (format == SDL_PIXELFORMAT_RGB565) {
    SDL_FreeSurface(s);
    s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, format);
  }
  SDL_LockSurface(s);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t color = (c == Case::ColorKey && IsKeyed(x, y)) ? kKey : ColorAt(x, y);
      if (c == Case::FillAlpha) color = kFillColor;
      uint8_t alpha = CaseAlpha(c, x, y, width, height);
      uint32_t pixel = SDL_MapRGBA(s->format, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, alpha);
      auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
      std::memcpy(row + x * s->format->BytesPerPixel, &pixel, s->format->BytesPerPixel);
    }
  SDL_UnlockSurface(s);
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  if (c == Case::ColorKey) SDL_SetColorKey(s, SDL_TRUE, SDL_MapRGB(s->format, 0xFF, 0x00, 0xFF));
  if (IsConstantAlpha(c)) {
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(s, CaseConstantAlpha(c));
  }
  if (c == Case::Mask || c == Case::SoftMask) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
  return s;
}

class SdlSide : public Side {
 public:
  SdlSide(uint32_t format, Case c, bool tiles, bool oddX, bool rle) : c_(c), tiles_(tiles), oddX_(oddX) {
    w_ = tiles ? kTileWidth : kFrameWidth;
    h_ = tiles ? kTileHeight : kFrameHeight;
    // Per-pixel alpha comes from an ARGB8888 source; the others share the
    // destination's format.
    uint32_t sourceFormat = format;
    if (c == Case::Mask || c == Case::SoftMask) sourceFormat = SDL_PIXELFORMAT_ARGB8888;
    src_ = MakeSdlSurface(w_, h_, sourceFormat, c);
    dst_ = MakeSdlSurface(kFrameWidth, kFrameHeight, format, Case::Opaque);
    fillPixel_ =
        SDL_MapRGB(dst_->format, (kFillColor >> 16) & 0xFF, (kFillColor >> 8) & 0xFF, kFillColor & 0xFF);
    if (rle) {
      // Encoded at the first blit, before the timing.
      SDL_SetSurfaceRLE(src_, 1);
      SDL_Rect r{0, 0, w_, h_};
      SDL_BlitSurface(src_, nullptr, dst_, &r);
    }
  }
  ~SdlSide() override {
    SDL_FreeSurface(src_);
    SDL_FreeSurface(dst_);
  }
  void Pass() override {
    if (c_ == Case::Fill) {
      SDL_FillRect(dst_, nullptr, fillPixel_);
    } else if (tiles_) {
      for (const Position& p : TilePositions(oddX_)) {
        SDL_Rect r{p.x, p.y, w_, h_};
        SDL_BlitSurface(src_, nullptr, dst_, &r);
      }
    } else {
      SDL_Rect r{0, 0, w_, h_};
      SDL_BlitSurface(src_, nullptr, dst_, &r);
    }
    benchmark::ClobberMemory();
  }

 private:
  Case c_;
  bool tiles_, oddX_;
  int w_, h_;
  SDL_Surface* src_;
  SDL_Surface* dst_;
  uint32_t fillPixel_;
};

// Keyed and per-pixel-alpha sources, which SDL can blit run-length encoded.
bool HasRunLengthPath(Case c) { return c == Case::ColorKey || c == Case::Mask || c == Case::SoftMask; }

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

constexpr double kSliceSeconds = 0.0002;

// Ours, SDL's and (where it has one) SDL's run-length path in turn, each in
// slices of as many passes as take about kSliceSeconds; a pass draws
// `pixels` pixels.
void RunSides(benchmark::State& state, std::unique_ptr<Side> (&sides)[3], double pixels) {
  int passes[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (!sides[i]) continue;
    sides[i]->Pass();  // a keyed source of ours makes its runs at its second copy
    sides[i]->Pass();
    const double start = ThreadSeconds();
    sides[i]->Pass();
    const double one = std::max(ThreadSeconds() - start, 1e-7);
    passes[i] = std::max(1, static_cast<int>(std::lround(kSliceSeconds / one)));
  }
  double seconds[3] = {0, 0, 0};
  int64_t done[3] = {0, 0, 0};
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      if (!sides[i]) continue;
      const double start = ThreadSeconds();
      for (int k = 0; k < passes[i]; ++k) sides[i]->Pass();
      seconds[i] += ThreadSeconds() - start;
      done[i] += passes[i];
    }
  }
  double rate[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    if (sides[i] && seconds[i] > 0) rate[i] = pixels * static_cast<double>(done[i]) / seconds[i] / 1e6;
  state.counters["ours"] = rate[0];
  state.counters["sdl"] = rate[1];
  if (sides[2]) state.counters["sdlrle"] = rate[2];
  state.counters["ratio"] = rate[0] / std::max(rate[1], rate[2]);
}

void CaseBench(benchmark::State& state, const PixelFormat& format, uint32_t sdlFormat, Case c, bool tiles,
               bool oddX) {
  std::unique_ptr<Side> sides[3];
  sides[0] = std::make_unique<OurSide>(format, c, tiles, oddX);
  sides[1] = std::make_unique<SdlSide>(sdlFormat, c, tiles, oddX, false);
  if (HasRunLengthPath(c)) sides[2] = std::make_unique<SdlSide>(sdlFormat, c, tiles, oddX, true);
  const double pixels = static_cast<double>(tiles ? kTileWidth : kFrameWidth) *
                        (tiles ? kTileHeight : kFrameHeight) * (tiles ? kTiles : 1);
  RunSides(state, sides, pixels);
}

// --- the game's own art -----------------------------------------------------

using blit_art::ArtSet;
using blit_art::Drawing;

class OurArtSide : public Side {
 public:
  OurArtSide(const PixelFormat& format, const ArtSet& art, Drawing drawing) : art_(art), drawing_(drawing) {
    mmxAvailable = (__builtin_cpu_supports("sse2") != 0);
    IDirectDraw7* dd = OurDisplay().dd;
    for (const blit_art::Picture& p : art.pictures) {
      auto* g = new Graphic();
      g->AddRef();
      g->CreateSurface(dd, SurfaceDescription(static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height),
                                              format, kPlacementSystem));
      Bitmap& b = *g->GetSurface();
      b.Lock();
      auto* bits = static_cast<uint8_t*>(b.GetBits());
      const SurfaceDescription& d = b.GetDescription();
      const int bytes = d.pixelFormat.bitsPerPixel / 8;
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
          const uint32_t pixel =
              ColorToPixel(p.argb[static_cast<size_t>(y * p.width + x)] & 0x00FFFFFFu, d.pixelFormat);
          std::memcpy(bits + y * d.pitch + x * bytes, &pixel, static_cast<size_t>(bytes));
        }
      b.Unlock();
      if (drawing == Drawing::Key || drawing == Drawing::KeyAlpha) {
        b.SetColorKey(blit_art::kArtKey);
        if (drawing == Drawing::KeyAlpha) {
          g->GetBlitOptions()->flags = kBlitConstantAlpha;
          g->GetBlitOptions()->alpha = blit_art::kArtSurfaceAlpha;
        }
      } else {
        auto* mask = new Mask(static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height));
        for (size_t i = 0; i < p.argb.size(); ++i) mask->GetBytes()[i] = static_cast<uint8_t>(p.argb[i] >> 24);
        g->SetMask(mask);
        g->GetBlitOptions()->flags = kBlitMaskAlpha;
      }
      pictures_.push_back(g);
    }
    dst_ = MakeGraphic(kFrameWidth, kFrameHeight, format, Case::Opaque);
    textPixel_ = ColorToPixel(blit_art::kTextColor, format);
  }
  ~OurArtSide() override {
    for (Graphic* g : pictures_) g->Release();
    dst_->Release();
  }
  void Pass() override {
    Bitmap& target = *dst_->GetSurface();
    for (const blit_art::Draw& d : art_.draws) {
      Graphic& g = *pictures_[static_cast<size_t>(d.picture)];
      if (drawing_ == Drawing::ColorThroughMask)
        FillColorThroughMask(target, *g.GetMask(), d.sx, d.sy, d.width, d.height, d.dx, d.dy, textPixel_, 255);
      else
        BlitImage(g, d.sx, d.sy, d.width, d.height, target, d.dx, d.dy);
    }
    benchmark::ClobberMemory();
  }

 private:
  const ArtSet& art_;
  Drawing drawing_;
  std::vector<Graphic*> pictures_;
  Graphic* dst_;
  uint32_t textPixel_;
};

// SDL's side: per-pixel alpha (the masks, the text's coverage in its colour)
// from ARGB8888 sources; keyed art in the destination's format.
class SdlArtSide : public Side {
 public:
  SdlArtSide(uint32_t format, const ArtSet& art, Drawing drawing, bool rle) : art_(art) {
    const bool keyed = drawing == Drawing::Key || drawing == Drawing::KeyAlpha;
    for (const blit_art::Picture& p : art.pictures) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, keyed ? SDL_BITSPERPIXEL(format) : 32,
                                                      keyed ? format : static_cast<uint32_t>(SDL_PIXELFORMAT_ARGB8888));
      SDL_LockSurface(s);
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
          uint32_t v = p.argb[static_cast<size_t>(y * p.width + x)];
          if (drawing == Drawing::ColorThroughMask) v = (v & 0xFF000000u) | blit_art::kTextColor;
          const uint32_t pixel = SDL_MapRGBA(s->format, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, v >> 24);
          auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
          std::memcpy(row + x * s->format->BytesPerPixel, &pixel, s->format->BytesPerPixel);
        }
      SDL_UnlockSurface(s);
      if (keyed) {
        SDL_SetColorKey(s, SDL_TRUE, SDL_MapRGB(s->format, 0xFF, 0x00, 0xFF));
        SDL_SetSurfaceBlendMode(s, drawing == Drawing::KeyAlpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        if (drawing == Drawing::KeyAlpha) SDL_SetSurfaceAlphaMod(s, blit_art::kArtSurfaceAlpha);
      } else {
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
      }
      pictures_.push_back(s);
    }
    dst_ = MakeSdlSurface(kFrameWidth, kFrameHeight, format, Case::Opaque);
    if (rle) {
      // Encoded at the first blit, before the timing.
      for (SDL_Surface* s : pictures_) {
        SDL_SetSurfaceRLE(s, 1);
        SDL_BlitSurface(s, nullptr, dst_, nullptr);
      }
    }
  }
  ~SdlArtSide() override {
    for (SDL_Surface* s : pictures_) SDL_FreeSurface(s);
    SDL_FreeSurface(dst_);
  }
  void Pass() override {
    for (const blit_art::Draw& d : art_.draws) {
      SDL_Rect from{d.sx, d.sy, d.width, d.height}, to{d.dx, d.dy, d.width, d.height};
      SDL_BlitSurface(pictures_[static_cast<size_t>(d.picture)], &from, dst_, &to);
    }
    benchmark::ClobberMemory();
  }

 private:
  const ArtSet& art_;
  std::vector<SDL_Surface*> pictures_;
  SDL_Surface* dst_;
};

void ArtBench(benchmark::State& state, const PixelFormat& format, uint32_t sdlFormat, blit_art::Art art) {
  const ArtSet& set = blit_art::Load(art, kFrameWidth, kFrameHeight);
  if (!set.error.empty() || set.draws.empty()) {
    state.SkipWithError(("the game's art did not load (build the content, or set TILVARAN_DATA): " + set.error).c_str());
    return;
  }
  const Drawing drawing = blit_art::DrawingOf(art);
  std::unique_ptr<Side> sides[3];
  sides[0] = std::make_unique<OurArtSide>(format, set, drawing);
  sides[1] = std::make_unique<SdlArtSide>(sdlFormat, set, drawing, false);
  sides[2] = std::make_unique<SdlArtSide>(sdlFormat, set, drawing, true);
  RunSides(state, sides, set.Pixels());
}

void Memcpy(benchmark::State& state) {
  std::vector<uint32_t> a(kFrameWidth * kFrameHeight, 1), b(kFrameWidth * kFrameHeight, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(a.size()) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

std::string Name(const char* depth, Case c, bool tiles, bool oddX) {
  return std::string(depth) + "/" + kCaseNames[static_cast<int>(c)] + "/" + (tiles ? "tiles" : "frame") +
         (oddX ? "_oddx" : "");
}

void RegisterAll() {
  const Case cases[] = {Case::Opaque,           Case::ColorKey, Case::ConstantAlpha,
                        Case::ConstantAlpha128, Case::Mask,     Case::SoftMask,
                        Case::Fill,             Case::FillAlpha};
  for (bool tiles : {false, true})
    for (Case c : cases) {
      if (tiles && (c == Case::Fill || c == Case::FillAlpha)) continue;
      for (int depth : {32, 16}) {
        PixelFormat format = depth == 32 ? PixelFormat::Xrgb8888() : PixelFormat::Rgb565Format();
        uint32_t sdlFormat = depth == 32 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
        const char* d = depth == 32 ? "xrgb8888" : "rgb565";
        // Opaque and constant-alpha tiles also at odd columns only: SDL's
        // copy takes its non-temporal path only for rows on 16-byte
        // boundaries, and our 16-bit blends pair pixels from a blit's first.
        for (bool oddX : {false, true}) {
          if (oddX && (!tiles || !(c == Case::Opaque || IsConstantAlpha(c)))) continue;
          benchmark::RegisterBenchmark(Name(d, c, tiles, oddX).c_str(), [=](benchmark::State& s) {
            CaseBench(s, format, sdlFormat, c, tiles, oddX);
          });
        }
      }
    }
  for (blit_art::Art art : blit_art::kArts)
    for (int depth : {32, 16}) {
      PixelFormat format = depth == 32 ? PixelFormat::Xrgb8888() : PixelFormat::Rgb565Format();
      uint32_t sdlFormat = depth == 32 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
      const std::string name = std::string(depth == 32 ? "xrgb8888" : "rgb565") + "/game_" + blit_art::ArtName(art);
      benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { ArtBench(s, format, sdlFormat, art); });
    }
  benchmark::RegisterBenchmark("memcpy/frame", Memcpy);
}

// Collects the counters per case (the medians when repeated) for the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) failed.insert(run.run_name.function_name);
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      for (const auto& [counter, value] : run.counters)
        values[run.run_name.function_name][counter] = value.value;
    }
  }
  std::map<std::string, std::map<std::string, double>> values;
  std::set<std::string> failed;  // cases that stopped with an error
};

// The lead over SDL's faster path every case is held to.
constexpr double kLead = 1.1;

}  // namespace

int main(int argc, char** argv) {
  SDL_SetMainReady();
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Ours against SDL's faster path: the run-length one where it has one.
  std::printf("\n%-30s %11s %11s %11s %9s\n", "case", "ours Mpix/s", "SDL Mpix/s", "SDL RLE", "ours/SDL");
  std::vector<std::string> behind;
  for (auto& [name, counters] : reporter.values) {
    if (counters.count("ratio") == 0) continue;
    const double ratio = counters["ratio"];
    char rleText[16] = "-";
    if (counters.count("sdlrle") != 0) std::snprintf(rleText, sizeof rleText, "%.0f", counters["sdlrle"]);
    if (ratio < kLead) behind.push_back(name);
    std::printf("%-30s %11.0f %11.0f %11s %9.2f%s\n", name.c_str(), counters["ours"], counters["sdl"], rleText,
                ratio, ratio < kLead ? "  under 1.1" : "");
  }
  if (!reporter.failed.empty()) {
    std::printf("%zu case(s) did not run:", reporter.failed.size());
    for (const std::string& name : reporter.failed) std::printf(" %s", name.c_str());
    std::printf("\n");
  }
  if (behind.empty() && reporter.failed.empty()) {
    std::printf("every case at least 1.1 times as fast as SDL's faster path\n");
  } else if (!behind.empty()) {
    std::printf("%zu case(s) under 1.1 times SDL's faster path:", behind.size());
    for (const std::string& name : behind) std::printf(" %s", name.c_str());
    std::printf("\n");
  }
  int shares[3] = {0, 0, 0};  // transparent, partly transparent, opaque
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
      const uint8_t a = SpriteAlphaAt(x, y);
      ++shares[a == 0 ? 0 : (a == 255 ? 2 : 1)];
    }
  const double all = static_cast<double>(kFrameWidth) * kFrameHeight;
  std::printf("mask/frame art: %.0f %% transparent, %.0f %% partly transparent, %.0f %% opaque\n",
              100.0 * shares[0] / all, 100.0 * shares[1] / all, 100.0 * shares[2] / all);
  for (blit_art::Art art : blit_art::kArts) {
    const ArtSet& set = blit_art::Load(art, kFrameWidth, kFrameHeight);
    if (!set.error.empty()) continue;
    double artShares[3];
    blit_art::Shares(set, artShares);
    std::printf("game_%s art: %zu blits of %.0f pixels, %.1f %% transparent, %.1f %% partly transparent, %.1f %% opaque\n",
                blit_art::ArtName(art), set.draws.size(), set.Pixels(), artShares[0], artShares[1], artShares[2]);
  }
  auto copy = reporter.values.find("memcpy/frame");
  if (copy != reporter.values.end())
    std::printf("%-34s %12.0f\n", "memcpy of the frame", copy->second["Mpix/s"]);
  benchmark::Shutdown();
  return reporter.failed.empty() ? 0 : 1;
}
