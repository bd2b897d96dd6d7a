// The display layer's copies (BltFast, Blt) held to a pixel-by-pixel
// reference: plain copies of rows of every width from 1 to 48 at every
// offset, and keyed copies, which go by the source's runs once a source is
// blitted twice with the same pixels (none where 64-byte lanes take them,
// only art of long runs where 32-byte ones do; other art goes in the lanes),
// with keys at every place in a row and keys that are ranges; the runs
// follow every change of the source's pixels and key. At 32 bits and RGB565 (the keyed
// copies also RGB555), on padded pitches whose padding must stay as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "DisplayTestSupport.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/PixelFormat.h"
#include "platform/DirectDrawDC.h"

using namespace platform;

namespace {

struct Raw {
  std::vector<uint8_t> bytes;
  LONG pitch = 0;
};

// Every byte of the surface, padding included, read without writing.
Raw ReadRaw(Bitmap& b) {
  DDSURFACEDESC2 desc;
  desc.dwSize = kDdSurfaceDescSize;
  IDirectDrawSurface7* s = b.GetDirectDrawSurface();
  EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
  Raw raw;
  raw.pitch = desc.lPitch;
  const auto* p = static_cast<const uint8_t*>(desc.lpSurface);
  raw.bytes.assign(p, p + static_cast<size_t>(desc.lPitch) * desc.dwHeight);
  s->Unlock(nullptr);
  return raw;
}

// Writes every pixel (row by row, `bytes` each) through one lock.
void WritePixels(Bitmap& b, const std::vector<uint32_t>& pixels, int bytes) {
  DDSURFACEDESC2 desc;
  desc.dwSize = kDdSurfaceDescSize;
  IDirectDrawSurface7* s = b.GetDirectDrawSurface();
  ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  for (DWORD y = 0; y < desc.dwHeight; ++y)
    for (DWORD x = 0; x < desc.dwWidth; ++x)
      std::memcpy(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes,
                  &pixels[y * desc.dwWidth + x], static_cast<size_t>(bytes));
  ASSERT_EQ(s->Unlock(nullptr), DD_OK);
}

// The copy done pixel by pixel on the raw bytes: the source rectangle at
// (sx, sy) onto (dx, dy), skipping pixels whose colour bits equal the key.
// With keyHigh, the key is the range from key to keyHigh.
void ReferenceCopy(Raw& dst, const Raw& src, int bytes, int sx, int sy, int width, int height,
                   int dx, int dy, bool keyed, uint32_t key, uint32_t keyMask, uint32_t keyHigh = 0) {
  keyHigh = std::max(key, keyHigh);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* from = &src.bytes[static_cast<size_t>((sy + y) * src.pitch + (sx + x) * bytes)];
      uint32_t v = 0;
      std::memcpy(&v, from, static_cast<size_t>(bytes));
      if (keyed && (v & keyMask) >= key && (v & keyMask) <= keyHigh) continue;
      std::memcpy(&dst.bytes[static_cast<size_t>((dy + y) * dst.pitch + (dx + x) * bytes)], from,
                  static_cast<size_t>(bytes));
    }
}

struct Form {
  const char* name;
  PixelFormat format;
  int bytes;
  uint32_t pixelMask;
  uint32_t keyMask;  // the colour bits a key is compared on
};

const Form kForms[] = {
    {"xrgb8888", PixelFormat::Xrgb8888(), 4, 0xFFFFFFFFu, 0x00FFFFFFu},
    {"rgb565", PixelFormat::Rgb565Format(), 2, 0xFFFFu, 0xFFFFu},
};

constexpr uint32_t kKey = 0x00123456u;

uint32_t KeyOf(const Form& f) { return f.bytes == 4 ? kKey : (kKey & 0xFFFFu); }

// A random pixel that is not the key, or with `key` a key pixel (at 32 bits
// with a random top byte, which the key does not compare).
uint32_t RandomPixel(std::mt19937& random, const Form& f, bool key) {
  if (key) return KeyOf(f) | (f.bytes == 4 ? (random() & 0xFF000000u) : 0u);
  for (;;) {
    const uint32_t v = random() & f.pixelMask;
    if ((v & f.keyMask) != KeyOf(f)) return v;
  }
}

// Rows with keys at every place in a row of `width`: none, all, then for
// each place p a run of 1 to 3 key pixels from p, and a single pixel to
// copy at p among keys; at most two runs to copy a row.
std::vector<uint32_t> KeyedArt(std::mt19937& random, const Form& f, int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      bool key;
      if (y == 0) {
        key = false;
      } else if (y == 1) {
        key = true;
      } else {
        const int p = ((y - 2) / 2) % width;
        key = (y % 2 == 0) ? (x >= p && x < p + 1 + p % 3) : x != p;
      }
      pixels[static_cast<size_t>(y) * width + x] = RandomPixel(random, f, key);
    }
  return pixels;
}

// The run-length forms are looked at with the keyed copies in 16-byte
// lanes, which use them.
class Copies : public ::testing::Test {
 protected:
  void SetUp() override { ddraw::SetWidestKeyedLane(0); }
  void TearDown() override { ddraw::SetWidestKeyedLane(64); }
  DisplayFixture display{12};
};

}  // namespace

// Plain copies of every width from 1 to 48, from every column of the source
// onto every column of the destination modulo 4 (the row copies move 16
// bytes at a time), from a source of another pitch.
TEST_F(Copies, PlainRowsOfEveryWidthAndOffset) {
  std::mt19937 random(7);
  for (const Form& f : kForms) {
    for (int width = 1; width <= 48; ++width) {
      const int height = 3;
      Bitmap* src = MakeBitmap(display.dd, static_cast<uint32_t>(width + 3), height + 1, f.format);
      Bitmap* dst = MakeBitmap(display.dd, static_cast<uint32_t>(width + 5), height + 2, f.format);
      std::vector<uint32_t> art(static_cast<size_t>(width + 3) * (height + 1));
      for (uint32_t& v : art) v = random() & f.pixelMask;
      WritePixels(*src, art, f.bytes);
      for (int sx = 0; sx <= 3; ++sx)
        for (int dx = 0; dx <= 4; ++dx) {
          std::vector<uint32_t> under(static_cast<size_t>(width + 5) * (height + 2));
          for (uint32_t& v : under) v = random() & f.pixelMask;
          WritePixels(*dst, under, f.bytes);
          Raw expected = ReadRaw(*dst);
          const Raw from = ReadRaw(*src);
          ReferenceCopy(expected, from, f.bytes, sx, 1, width, height, dx, 1, false, 0, 0);
          RECT r{sx, 1, sx + width, 1 + height};
          ASSERT_EQ(dst->GetDirectDrawSurface()->BltFast(static_cast<DWORD>(dx), 1,
                                                         src->GetDirectDrawSurface(), &r,
                                                         DDBLTFAST_WAIT),
                    DD_OK);
          ASSERT_EQ(ReadRaw(*dst).bytes, expected.bytes)
              << f.name << " width " << width << " from " << sx << " to " << dx;
        }
      src->Release();
      dst->Release();
    }
  }
}

// Whole surfaces whose rows lie back to back (no padding) are copied as one
// block, by string moves from 64 KiB where the processor's are fast: a
// frame, blocks just under and over 64 KiB, and a block of odd size, by
// BltFast and Blt, onto surfaces of the same size and into a wider one
// (rows apart).
TEST_F(Copies, WholeSurfacesOfRowsBackToBack) {
  std::mt19937 random(17);
  ddraw::SetPitchPadding(0);
  struct Size {
    int width, height;
  };
  for (const Form& f : kForms)
    for (const Size size : {Size{640, 480}, Size{64, 1024 / f.bytes - 1}, Size{64, 1024 / f.bytes + 1},
                            Size{333, 251}}) {
      const auto w = static_cast<uint32_t>(size.width), h = static_cast<uint32_t>(size.height);
      Bitmap* src = MakeBitmap(display.dd, w, h, f.format);
      Bitmap* dst = MakeBitmap(display.dd, w, h, f.format);
      Bitmap* wide = MakeBitmap(display.dd, w + 1, h, f.format);
      std::vector<uint32_t> art(static_cast<size_t>(size.width) * size.height);
      for (uint32_t& v : art) v = random() & f.pixelMask;
      WritePixels(*src, art, f.bytes);
      const Raw from = ReadRaw(*src);
      for (int way = 0; way < 3; ++way) {
        Bitmap* to = way == 2 ? wide : dst;
        std::vector<uint32_t> under(static_cast<size_t>(to->GetWidth()) * size.height);
        for (uint32_t& v : under) v = random() & f.pixelMask;
        WritePixels(*to, under, f.bytes);
        Raw expected = ReadRaw(*to);
        ReferenceCopy(expected, from, f.bytes, 0, 0, size.width, size.height, 0, 0, false, 0, 0);
        IDirectDrawSurface7* d = to->GetDirectDrawSurface();
        ASSERT_EQ(way == 1 ? d->Blt(nullptr, src->GetDirectDrawSurface(), nullptr, DDBLT_WAIT, nullptr)
                           : d->BltFast(0, 0, src->GetDirectDrawSurface(), nullptr, DDBLTFAST_WAIT),
                  DD_OK);
        ASSERT_EQ(ReadRaw(*to).bytes, expected.bytes) << f.name << " " << size.width << " x " << size.height
                                                      << " way " << way;
      }
      src->Release();
      dst->Release();
      wide->Release();
    }
}

// Keyed copies of every width from 1 to 48 with keys at every place in the
// rows, of the whole source (whole rows of runs) and of parts of it from
// every column modulo 4 (runs cut at both ends), each twice: the first from
// the pixels, the second and later by the runs, which the source then holds;
// and the same in 32- and 64-byte lanes where the processor has them for
// the pixels' size (rows shorter than a step, of whole steps and of a last
// step that is shorter or overlaps the one before), with runs only for art
// of long runs in the 32-byte lanes.
TEST_F(Copies, KeyedByRunsOfEveryWidthAndOffset) {
  std::mt19937 random(11);
  for (const int lane : {0, 32, 64})
    for (const Form& f : kForms) {
      ddraw::SetWidestKeyedLane(lane);
      for (int width = 1; width <= 48; ++width) {
        const int sw = width + 3, sh = 2 + 2 * sw;
        Bitmap* src = MakeBitmap(display.dd, static_cast<uint32_t>(sw), static_cast<uint32_t>(sh), f.format);
        Bitmap* dst =
            MakeBitmap(display.dd, static_cast<uint32_t>(sw + 4), static_cast<uint32_t>(sh + 1), f.format);
        WritePixels(*src, KeyedArt(random, f, sw, sh), f.bytes);
        IDirectDrawSurface7* s = src->GetDirectDrawSurface();
        DDCOLORKEY key;
        key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = KeyOf(f);
        ASSERT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        const Raw from = ReadRaw(*src);
        struct Part {
          int sx, width, dx;
        };
        std::vector<Part> parts{{0, sw, 0}, {0, sw, 3}};
        for (int sx = 0; sx <= 3; ++sx) parts.push_back({sx, width, (sx * 3 + 1) % 4});
        for (const Part& part : parts)
          for (int time = 0; time < 2; ++time) {
            std::vector<uint32_t> under(static_cast<size_t>(sw + 4) * (sh + 1));
            for (uint32_t& v : under) v = random() & f.pixelMask;
            WritePixels(*dst, under, f.bytes);
            Raw expected = ReadRaw(*dst);
            ReferenceCopy(expected, from, f.bytes, part.sx, 0, part.width, sh, part.dx, 1, true, KeyOf(f),
                          f.keyMask);
            RECT r{part.sx, 0, part.sx + part.width, sh};
            ASSERT_EQ(dst->GetDirectDrawSurface()->BltFast(static_cast<DWORD>(part.dx), 1, s, &r,
                                                           DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY),
                      DD_OK);
            ASSERT_EQ(ReadRaw(*dst).bytes, expected.bytes) << f.name << " width " << part.width << " from "
                                                           << part.sx << " to " << part.dx << " time " << time
                                                           << " lane " << ddraw::KeyedLaneInUse(f.bytes);
            if (time == 1 && ddraw::KeyedLaneInUse(f.bytes) == 0) {
              ASSERT_TRUE(ddraw::HasKeyRuns(s)) << f.name << " width " << width;
            }
          }
        src->Release();
        dst->Release();
      }
    }
}

// A key that is a range of colours, in every lane: every pixel whose colour
// bits lie in it is left out, those on either side of it are copied.
TEST_F(Copies, KeyRangesLeaveOutEveryColourInThem) {
  std::mt19937 random(13);
  for (const int lane : {0, 32, 64})
    for (const Form& f : kForms) {
      ddraw::SetWidestKeyedLane(lane);
      const uint32_t low = KeyOf(f) - 40, high = KeyOf(f) + 40;
      for (const int width : {1, 7, 15, 16, 17, 31, 32, 33, 47, 70}) {
        const int height = 4;
        Bitmap* src = MakeBitmap(display.dd, static_cast<uint32_t>(width), height, f.format);
        Bitmap* dst = MakeBitmap(display.dd, static_cast<uint32_t>(width + 3), height + 1, f.format);
        std::vector<uint32_t> art(static_cast<size_t>(width) * height);
        for (uint32_t& v : art) {
          const int kind = static_cast<int>(random() % 4);
          v = kind == 0 ? low + random() % (high - low + 1)
              : kind == 1 ? (random() % 2 == 0 ? low - 1 : high + 1)
                          : RandomPixel(random, f, false);
          if (f.bytes == 4) v |= random() & 0xFF000000u;
        }
        WritePixels(*src, art, f.bytes);
        IDirectDrawSurface7* s = src->GetDirectDrawSurface();
        DDCOLORKEY key;
        key.dwColorSpaceLowValue = low;
        key.dwColorSpaceHighValue = high;
        ASSERT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        for (int time = 0; time < 2; ++time) {
          std::vector<uint32_t> under(static_cast<size_t>(width + 3) * (height + 1));
          for (uint32_t& v : under) v = random() & f.pixelMask;
          WritePixels(*dst, under, f.bytes);
          Raw expected = ReadRaw(*dst);
          ReferenceCopy(expected, ReadRaw(*src), f.bytes, 0, 0, width, height, 2, 1, true, low, f.keyMask,
                        high);
          ASSERT_EQ(dst->GetDirectDrawSurface()->BltFast(2, 1, s, nullptr,
                                                         DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY),
                    DD_OK);
          ASSERT_EQ(ReadRaw(*dst).bytes, expected.bytes)
              << f.name << " width " << width << " time " << time << " lane " << ddraw::KeyedLaneInUse(f.bytes);
        }
        src->Release();
        dst->Release();
      }
    }
}

// Every change of a keyed source's pixels drops its runs, and the next
// copies show the new pixels: a write through a lock, a copy onto the
// source, a colour fill of part of it, a drawing context; a new key gives
// runs of its own.
TEST_F(Copies, KeyRunsFollowTheSource) {
  std::mt19937 random(3);
  for (const Form& f : kForms) {
    const int sw = 37, sh = 2 + 2 * sw;
    Bitmap* src = MakeBitmap(display.dd, sw, sh, f.format);
    Bitmap* other = MakeBitmap(display.dd, sw, sh, f.format);
    Bitmap* dst = MakeBitmap(display.dd, sw + 2, sh + 2, f.format);
    IDirectDrawSurface7* s = src->GetDirectDrawSurface();
    IDirectDrawSurface7* d = dst->GetDirectDrawSurface();
    WritePixels(*src, KeyedArt(random, f, sw, sh), f.bytes);
    WritePixels(*other, KeyedArt(random, f, sw, sh), f.bytes);
    uint32_t keyValue = KeyOf(f);
    DDCOLORKEY key;
    key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = keyValue;
    ASSERT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    // Two keyed copies, each held to the reference; after them the source
    // holds runs.
    auto copyTwice = [&](const char* after) {
      const int made = ddraw::KeyRunsMadeCount();
      for (int time = 0; time < 2; ++time) {
        std::vector<uint32_t> under(static_cast<size_t>(sw + 2) * (sh + 2));
        for (uint32_t& v : under) v = random() & f.pixelMask;
        WritePixels(*dst, under, f.bytes);
        Raw expected = ReadRaw(*dst);
        ReferenceCopy(expected, ReadRaw(*src), f.bytes, 0, 0, sw, sh, 1, 1, true, keyValue, f.keyMask);
        ASSERT_EQ(d->BltFast(1, 1, s, nullptr, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY), DD_OK);
        ASSERT_EQ(ReadRaw(*dst).bytes, expected.bytes) << f.name << " after " << after << " time " << time;
      }
      EXPECT_TRUE(ddraw::HasKeyRuns(s)) << f.name << " after " << after;
      EXPECT_EQ(ddraw::KeyRunsMadeCount(), made + 1) << f.name << " after " << after;
    };
    copyTwice("the first write");
    // A write through a lock.
    WritePixels(*src, KeyedArt(random, f, sw, sh), f.bytes);
    EXPECT_FALSE(ddraw::HasKeyRuns(s));
    copyTwice("a lock");
    // A copy onto the source, plain and keyed.
    RECT part{3, 5, 30, 40};
    ASSERT_EQ(s->BltFast(2, 7, other->GetDirectDrawSurface(), &part, DDBLTFAST_WAIT), DD_OK);
    EXPECT_FALSE(ddraw::HasKeyRuns(s));
    copyTwice("a copy onto it");
    ASSERT_EQ(s->Blt(nullptr, other->GetDirectDrawSurface(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_FALSE(ddraw::HasKeyRuns(s));
    copyTwice("a whole copy onto it");
    // A colour fill of part of the source, with the key and without.
    DDBLTFX fx;
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = keyValue;
    RECT band{0, 10, sw, 14};
    ASSERT_EQ(s->Blt(&band, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    EXPECT_FALSE(ddraw::HasKeyRuns(s));
    copyTwice("a fill with the key");
    fx.dwFillColor = RandomPixel(random, f, false);
    RECT column{20, 0, 22, sh};
    ASSERT_EQ(s->Blt(&column, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    copyTwice("a fill");
    // A drawing context.
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_FALSE(ddraw::HasKeyRuns(s));
    for (int y = 0; y < sh; y += 3) {
      const uint32_t v = (y % 2 == 0) ? keyValue : RandomPixel(random, f, false);
      std::memcpy(dc->pixels + y * dc->pitch + (y % sw) * f.bytes, &v, static_cast<size_t>(f.bytes));
    }
    ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
    copyTwice("a drawing context");
    // Another key: the same pixels, other runs.
    keyValue = RandomPixel(random, f, false);
    key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = keyValue;
    ASSERT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    copyTwice("a new key");
    src->Release();
    other->Release();
    dst->Release();
  }
}

// Dithered art (every other pixel the key) keeps the pixel-by-pixel copy.
TEST_F(Copies, DitheredSourceKeepsThePixelCopy) {
  std::mt19937 random(5);
  for (const Form& f : kForms) {
    const int sw = 40, sh = 6;
    Bitmap* src = MakeBitmap(display.dd, sw, sh, f.format);
    Bitmap* dst = MakeBitmap(display.dd, sw, sh, f.format);
    std::vector<uint32_t> art(static_cast<size_t>(sw) * sh);
    for (int i = 0; i < sw * sh; ++i) art[static_cast<size_t>(i)] = RandomPixel(random, f, (i + i / sw) % 2 == 0);
    WritePixels(*src, art, f.bytes);
    IDirectDrawSurface7* s = src->GetDirectDrawSurface();
    DDCOLORKEY key;
    key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = KeyOf(f);
    ASSERT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    const Raw from = ReadRaw(*src);
    const int made = ddraw::KeyRunsMadeCount();
    for (int time = 0; time < 3; ++time) {
      Raw expected = ReadRaw(*dst);
      ReferenceCopy(expected, from, f.bytes, 0, 0, sw, sh, 0, 0, true, KeyOf(f), f.keyMask);
      ASSERT_EQ(dst->GetDirectDrawSurface()->BltFast(0, 0, s, nullptr, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY),
                DD_OK);
      ASSERT_EQ(ReadRaw(*dst).bytes, expected.bytes) << f.name << " time " << time;
    }
    // Looked at once, at the second copy, and not again.
    EXPECT_FALSE(ddraw::HasKeyRuns(s));
    EXPECT_EQ(ddraw::KeyRunsMadeCount(), made + 1);
    src->Release();
    dst->Release();
  }
}

namespace {

// Art for the keyed copies in every lane width: `game` is button-like art,
// rounded corners and a notch of key pixels at a row's end, most rows
// without a key pixel, the notch at a row that `variant` moves, in slanted
// bands of four colours; else noise of those colours, a third of the pixels
// the key. A key taken from the colours leaves out pixels all over the
// picture.
std::vector<uint32_t> LaneArt(std::mt19937& random, const PixelFormat& format, int width, int height,
                              bool game, int variant, uint32_t key) {
  const uint32_t colours[] = {0x00F8F8F8u, 0x00102030u, 0x00C08040u, 0x0040C080u};
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      bool isKey;
      if (game) {
        const int edge = std::min(y, height - 1 - y);
        const int corner = edge < 3 ? 3 - edge : 0;
        const int notch = 4 + variant % (height - 8);
        isKey = x < corner || x >= width - corner || (y == notch && x >= width - 12);
      } else {
        isKey = random() % 3 == 0;
      }
      const uint32_t colour = isKey ? key : colours[game ? (x / 16 + y / 4) % 4 : random() % 4];
      pixels[static_cast<size_t>(y) * width + x] = ColorToPixel(colour, format);
    }
  return pixels;
}

}  // namespace

// Keyed copies in each width of lanes (none, 32 and 64 bytes, as far as the
// processor has them) and by the runs that a source blitted again with the
// same pixels and key keeps, held to the pixel-by-pixel rule: game art and
// noise at 32, 16 and 15 bits, whole pictures and parts of them, clipped at
// the destination's edges, three times each; again after the source is
// rewritten through a lock and after its key changes to another colour of
// the art. Short of the 64-byte lanes, game art keeps runs, and noise only
// without lanes.
TEST_F(Copies, RunsAndLanesMatchThePixelRule) {
  struct Depth {
    const char* name;
    PixelFormat format;
    int bytes;
    uint32_t keyMask;
  };
  const Depth depths[] = {{"xrgb8888", PixelFormat::Xrgb8888(), 4, 0x00FFFFFFu},
                          {"rgb565", PixelFormat::Rgb565Format(), 2, 0xFFFFu},
                          {"rgb555", PixelFormat::Rgb555Format(), 2, 0x7FFFu}};
  struct Part {
    int sx, sy, width, height, dx, dy;
  };
  std::mt19937 random(17);
  for (const int widest : {0, 32, 64})
    for (const Depth& f : depths)
      for (const bool game : {true, false}) {
        ddraw::SetWidestKeyedLane(widest);
        const int lane = ddraw::KeyedLaneInUse(f.bytes);
        const int sw = 150, sh = 40, dw = 200, dh = 60;
        Bitmap* src = MakeBitmap(display.dd, sw, sh, f.format);
        Bitmap* dst = MakeBitmap(display.dd, dw, dh, f.format);
        uint32_t key = 0x00FF00FFu;
        src->SetColorKey(key);
        WritePixels(*src, LaneArt(random, f.format, sw, sh, game, 0, key), f.bytes);
        const Part parts[] = {
            {0, 0, sw, sh, 10, 5},               // the whole picture
            {0, 10, sw, 10, 30, 0},              // a frame of it: whole rows
            {7, 2, 61, 30, 1, 20},               // a part: runs cut at both ends
            {0, 0, sw, sh, -9, -3},              // clipped at the left and top
            {40, 5, 100, 30, dw - 60, dh - 12},  // clipped at the right and bottom
        };
        auto copyAll = [&](const char* after) {
          const uint32_t keyPixel = ColorToPixel(key, f.format);
          for (const Part& part : parts)
            for (int time = 0; time < 3; ++time) {
              std::vector<uint32_t> under(static_cast<size_t>(dw) * dh);
              for (uint32_t& v : under) v = random() & (f.bytes == 4 ? 0xFFFFFFFFu : 0xFFFFu);
              WritePixels(*dst, under, f.bytes);
              Raw expected = ReadRaw(*dst);
              const Raw pixels = ReadRaw(*src);
              for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < part.width; ++x) {
                  const int tx = part.dx + x, ty = part.dy + y;
                  if (tx < 0 || ty < 0 || tx >= dw || ty >= dh) continue;
                  ReferenceCopy(expected, pixels, f.bytes, part.sx + x, part.sy + y, 1, 1, tx, ty, true,
                                keyPixel, f.keyMask);
                }
              const Rect from(part.sx, part.sy, part.width, part.height);
              ASSERT_EQ(HardwareBlit(*src, from, *dst, part.dx, part.dy), DD_OK);
              ASSERT_EQ(ReadRaw(*dst).bytes, expected.bytes)
                  << f.name << (game ? " game art" : " noise") << " lane " << lane << " after " << after
                  << " part from " << part.sx << "," << part.sy << " to " << part.dx << "," << part.dy
                  << " time " << time;
            }
          EXPECT_EQ(ddraw::HasKeyRuns(src->GetDirectDrawSurface()), lane < 64 && (game || lane == 0))
              << f.name << (game ? " game art" : " noise") << " after " << after << " lane " << lane;
        };
        copyAll("the first write");
        WritePixels(*src, LaneArt(random, f.format, sw, sh, game, 7, key), f.bytes);
        copyAll("a rewrite");
        key = 0x00C08040u;
        src->SetColorKey(key);
        copyAll("a new key");
        src->Release();
        dst->Release();
      }
}
