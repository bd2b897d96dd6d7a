// Presents of the parts of a frame that changed: only those parts are
// copied and handed to the window, which, putting them over its last
// picture, shows what drawing the frame from nothing gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/display/DisplayWindow.h"
#include "engine/display/Surface.h"
#include "platform/DirectDrawDevice.h"
#include "platform/FakeBackend.h"
#include "platform/Window.h"

using namespace platform;

namespace {

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

constexpr int kWidth = 640, kHeight = 480;

// What the window was handed at each present.
struct Handed {
  std::vector<uint8_t> pixels;  // rows back to back
  bool hasChanges = false;
  std::vector<uint8_t> shown;  // the last picture with this one's changes over it
  std::vector<PictureRowSpan> changed;
  int changedFirst = 0, changedEnd = 0;  // the rows that hold every span
};

class PresentedChangesTest : public ::testing::TestWithParam<ddraw::Format> {
 public:
  void SetUp() override {
    FakeBackend::Install();
    ddraw::ResetDevice();
    ddraw::SetDesktopFormat(GetParam());
    bytes = GetParam() == ddraw::Format::Xrgb8888 ? 4 : 2;
    ASSERT_EQ(display.Init(GetModuleHandleA(nullptr), Procedure, "Tilvaran test", kWidth, kHeight, 1), 0);
    ASSERT_TRUE(display.HasSeparateBackBuffer());
    back = display.GetBackBuffer()->GetSurface()->GetDirectDrawSurface();
    // Every picture is kept as the window gets it, then goes on to the window.
    ddraw::SetPresentSink([this](HWND window, const PictureView& view) {
      Handed h;
      const int bytes = PictureBytesPerPixel(view.format);
      const size_t row = static_cast<size_t>(view.width) * bytes;
      h.pixels.resize(row * view.height);
      for (int y = 0; y < view.height; ++y)
        std::memcpy(&h.pixels[row * y], static_cast<const uint8_t*>(view.pixels) + y * view.pitchBytes, row);
      h.hasChanges = view.changed != nullptr;
      if (view.changed != nullptr) h.changed.assign(view.changed, view.changed + view.height);
      h.changedFirst = view.changedFirst;
      h.changedEnd = view.changedEnd;
      h.shown = handed.empty() || !h.hasChanges ? h.pixels : handed.back().shown;
      for (int y = h.hasChanges ? std::max(0, h.changedFirst) : view.height;
           y < std::min(view.height, h.changedEnd); ++y) {
        const PictureRowSpan& span = h.changed[static_cast<size_t>(y)];
        if (span.first < span.end)
          std::memcpy(&h.shown[row * y + static_cast<size_t>(span.first) * bytes],
                      &h.pixels[row * y + static_cast<size_t>(span.first) * bytes],
                      static_cast<size_t>(span.end - span.first) * bytes);
      }
      handed.push_back(std::move(h));
      return PresentPicture(window, view);
    });
  }
  void TearDown() override {
    for (IDirectDrawSurface7* s : made) s->Release();
    ddraw::SetPresentSink([](HWND window, const PictureView& view) { return PresentPicture(window, view); });
    ddraw::ResetDevice();
  }

  // A system-memory surface of the display's format, its pixels drawn from
  // the seed (every pixel another value).
  IDirectDrawSurface7* Make(DWORD width, DWORD height, uint32_t seed) {
    DDSURFACEDESC2 request;
    request.dwSize = kDdSurfaceDescSize;
    request.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    request.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    request.dwWidth = width;
    request.dwHeight = height;
    IDirectDrawSurface7* s = nullptr;
    if (display.GetDirectDraw()->CreateSurface(&request, &s, nullptr) != DD_OK) return nullptr;
    made.push_back(s);
    Scribble(s, RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)}, seed);
    return s;
  }

  // Writes pixels from the seed into r through a lock.
  void Scribble(IDirectDrawSurface7* s, RECT r, uint32_t seed) {
    DDSURFACEDESC2 desc;
    ASSERT_EQ(s->Lock(&r, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    for (LONG y = 0; y < r.bottom - r.top; ++y) {
      auto* row = static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch;
      for (LONG x = 0; x < (r.right - r.left) * bytes; ++x) {
        seed = seed * 1103515245u + 12345u;
        row[x] = static_cast<uint8_t>(seed >> 16);
      }
    }
    s->Unlock(&r);
  }

  std::vector<uint8_t> Read(IDirectDrawSurface7* s) {
    DDSURFACEDESC2 desc;
    std::vector<uint8_t> out;
    if (s->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK) return out;
    const size_t row = static_cast<size_t>(kWidth) * (desc.ddpfPixelFormat.dwRGBBitCount / 8);
    out.resize(row * kHeight);
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(&out[row * y], static_cast<const uint8_t*>(desc.lpSurface) + y * desc.lPitch, row);
    s->Unlock(nullptr);
    return out;
  }

    DisplayWindow display{1};
  IDirectDrawSurface7* back = nullptr;
  int bytes = 4;
  std::vector<IDirectDrawSurface7*> made;
  std::vector<Handed> handed;
};

std::string FormatName(const ::testing::TestParamInfo<ddraw::Format>& info) {
  return info.param == ddraw::Format::Xrgb8888 ? "Xrgb8888" : "Rgb565";
}

Rect ToRect(const RECT& r) { return Rect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

// A present of parts copies those parts alone and names their rows and
// spans, and no other; a present of no part hands no row; a present without
// parts hands the whole picture.
TEST_P(PresentedChangesTest, APresentOfPartsCopiesAndHandsOnlyThose) {
  IDirectDrawSurface7* background = Make(kWidth, kHeight, 31);
  ASSERT_EQ(back->BltFast(0, 0, background, nullptr, DDBLTFAST_WAIT), DD_OK);
  ASSERT_EQ(display.Present(), DD_OK);
  EXPECT_FALSE(handed.back().hasChanges);
  const RECT a{8, 440, 52, 480}, b{30, 460, 200, 470};
  Scribble(back, a, 7);
  Scribble(back, b, 8);
  const int64_t copied = ddraw::CopiedPixelCount();
  const std::vector<Rect> parts = {ToRect(a), ToRect(b)};
  ASSERT_EQ(display.Present(&parts), DD_OK);
  EXPECT_EQ(ddraw::CopiedPixelCount() - copied, 44 * 40 + 170 * 10);
  const Handed& h = handed.back();
  ASSERT_TRUE(h.hasChanges);
  EXPECT_EQ(h.changedFirst, 440);
  EXPECT_EQ(h.changedEnd, 480);
  for (int y = 0; y < kHeight; ++y) {
    const PictureRowSpan& span = h.changed[static_cast<size_t>(y)];
    const bool inA = y >= a.top && y < a.bottom, inB = y >= b.top && y < b.bottom;
    const int first = inA ? 8 : inB ? 30 : 0, end = inB ? 200 : inA ? 52 : 0;
    EXPECT_EQ(span.first < span.end ? span.first : 0, first) << "row " << y;
    EXPECT_EQ(span.first < span.end ? span.end : 0, end) << "row " << y;
  }
  EXPECT_TRUE(h.pixels == Read(back));
  EXPECT_TRUE(h.shown == Read(back));
  const std::vector<Rect> none;
  ASSERT_EQ(display.Present(&none), DD_OK);
  EXPECT_TRUE(handed.back().hasChanges);
  EXPECT_EQ(handed.back().changedFirst, handed.back().changedEnd);
  EXPECT_TRUE(handed.back().shown == Read(back));
}

// Another primary presenting to the same window in between: the next
// picture of the first is handed whole, though it names its parts.
TEST_P(PresentedChangesTest, APictureAfterAnotherPrimarysIsHandedWhole) {
  IDirectDrawSurface7* background = Make(kWidth, kHeight, 21);
  const std::vector<Rect> none;
  ASSERT_EQ(back->BltFast(0, 0, background, nullptr, DDBLTFAST_WAIT), DD_OK);
  ASSERT_EQ(display.Present(), DD_OK);
  ASSERT_EQ(display.Present(&none), DD_OK);
  ASSERT_TRUE(handed.back().hasChanges);

  IDirectDraw7* other = nullptr;
  ASSERT_EQ(CreateDirectDraw7(&other), S_OK);
  ASSERT_EQ(other->SetCooperativeLevel(display.GetHwnd(), DDSCL_NORMAL), DD_OK);
  DDSURFACEDESC2 request;
  request.dwSize = kDdSurfaceDescSize;
  request.dwFlags = DDSD_CAPS;
  request.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface7* otherPrimary = nullptr;
  ASSERT_EQ(other->CreateSurface(&request, &otherPrimary, nullptr), DD_OK);
  IDirectDrawSurface7* otherPicture = Make(kWidth, kHeight, 22);
  ASSERT_EQ(otherPrimary->Blt(nullptr, otherPicture, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_FALSE(handed.back().hasChanges);

  ASSERT_EQ(display.Present(&none), DD_OK);
  EXPECT_FALSE(handed.back().hasChanges);
  EXPECT_TRUE(handed.back().shown == Read(back));
  ASSERT_EQ(display.Present(&none), DD_OK);
  EXPECT_TRUE(handed.back().hasChanges);
  otherPrimary->Release();
  other->Release();
}

// A window made again (a switch between window and full screen) has none of
// the pictures before: the first present after it hands the whole picture,
// though it names its parts.
TEST_P(PresentedChangesTest, AfterTheWindowIsMadeAgainThePictureIsHandedWhole) {
  const std::vector<Rect> none;
  for (int trip = 0; trip < 2; ++trip) {
    SCOPED_TRACE("trip " + std::to_string(trip));
    back = display.GetBackBuffer()->GetSurface()->GetDirectDrawSurface();
    ASSERT_EQ(display.Present(), DD_OK);
    ASSERT_EQ(display.Present(&none), DD_OK);
    ASSERT_TRUE(handed.back().hasChanges);
    ASSERT_EQ(display.ToggleFullscreen(), DD_OK);
    back = display.GetBackBuffer()->GetSurface()->GetDirectDrawSurface();
    bytes = static_cast<int>(display.GetBackBuffer()->GetSurface()->GetDescription().pixelFormat.bitsPerPixel / 8);
    IDirectDrawSurface7* picture = Make(kWidth, kHeight, 40 + static_cast<uint32_t>(trip));
    ASSERT_EQ(back->BltFast(0, 0, picture, nullptr, DDBLTFAST_WAIT), DD_OK);
    ASSERT_EQ(display.Present(&none), DD_OK);
    EXPECT_FALSE(handed.back().hasChanges);
    EXPECT_TRUE(handed.back().pixels == Read(back));
  }
}

// Random frames of plain, keyed, scaled and overlapping blits, fills and
// locks, each presented with the parts it drew: the window, putting each
// picture's named spans over its last one, shows the same drawing made in
// a surface of its own.
TEST_P(PresentedChangesTest, RandomFramesPresentWhatAPlainDrawingShows) {
  std::mt19937 random(20261219);
  std::vector<IDirectDrawSurface7*> sources = {Make(kWidth, kHeight, 11), Make(200, 150, 12),
                                               Make(64, 64, 13), Make(17, 300, 14)};
  DDCOLORKEY key{0, 0};
  sources[2]->SetColorKey(DDCKEY_SRCBLT, &key);
  IDirectDrawSurface7* plain = Make(kWidth, kHeight, 15);
  auto pick = [&](int n) { return static_cast<LONG>(random() % static_cast<uint32_t>(n)); };
  auto describe = [](IDirectDrawSurface7* s) {
    DDSURFACEDESC2 d;
    d.dwSize = kDdSurfaceDescSize;
    s->GetSurfaceDesc(&d);
    return d;
  };
  std::vector<Rect> parts;
  for (int frame = 0; frame < 160; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    // Now and then a frame is drawn and presented whole.
    parts.clear();
    const bool whole = frame == 0 || frame % 7 == 3;
    if (whole) {
      for (IDirectDrawSurface7* target : {back, plain})
        ASSERT_EQ(target->BltFast(0, 0, sources[0], nullptr, DDBLTFAST_WAIT), DD_OK);
    }
    // Now and then a source changes in part.
    if (random() % 4 == 0) {
      IDirectDrawSurface7* s = sources[static_cast<size_t>(pick(4))];
      const DDSURFACEDESC2 d = describe(s);
      const LONG x = pick(static_cast<int>(d.dwWidth)), y = pick(static_cast<int>(d.dwHeight));
      Scribble(s, RECT{x, y, x + 1, y + 1}, static_cast<uint32_t>(frame));
    }
    // Either repeated from a small set of moves (so that frames come back)
    // or drawn anew.
    const int ops = 1 + pick(7);
    std::mt19937 moves(random() % 3 == 0 ? random() : static_cast<uint32_t>(frame % 4));
    for (int op = 0; op < ops; ++op) {
      IDirectDrawSurface7* source = sources[moves() % 4];
      const DDSURFACEDESC2 d = describe(source);
      const LONG sw = 1 + static_cast<LONG>(moves() % d.dwWidth), sh = 1 + static_cast<LONG>(moves() % d.dwHeight);
      const LONG sx = static_cast<LONG>(moves() % (d.dwWidth - sw + 1));
      const LONG sy = static_cast<LONG>(moves() % (d.dwHeight - sh + 1));
      RECT from{sx, sy, sx + sw, sy + sh};
      const LONG dx = static_cast<LONG>(moves() % (kWidth - sw + 1));
      const LONG dy = static_cast<LONG>(moves() % (kHeight - sh + 1));
      const uint32_t kind = moves() % 6;
      parts.emplace_back(dx, dy, sw, sh);
      const uint32_t seed = moves();
      for (IDirectDrawSurface7* target : {back, plain}) {
        switch (kind) {
          case 0:
          case 1:
            ASSERT_EQ(target->BltFast(static_cast<DWORD>(dx), static_cast<DWORD>(dy), source, &from,
                                      DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY),
                      DD_OK);
            break;
          case 2: {  // scaled down to half
            RECT to{dx, dy, dx + (sw + 1) / 2, dy + (sh + 1) / 2};
            ASSERT_EQ(target->Blt(&to, source, &from, DDBLT_WAIT, nullptr), DD_OK);
            break;
          }
          case 3: {  // a fill
            DDBLTFX fx;
            fx.dwFillColor = seed & (bytes == 4 ? 0x00FFFFFFu : 0xFFFFu);
            RECT to{dx, dy, dx + sw, dy + sh};
            ASSERT_EQ(target->Blt(&to, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
            break;
          }
          case 4: {  // within the target, overlapping
            RECT part{0, 0, std::min<LONG>(sw, 100), std::min<LONG>(sh, 100)};
            const LONG x = std::min<LONG>(dx, kWidth - part.right), y = std::min<LONG>(dy, kHeight - part.bottom);
            parts.emplace_back(x, y, part.right, part.bottom);
            ASSERT_EQ(target->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), target, &part, DDBLTFAST_WAIT),
                      DD_OK);
            break;
          }
          default:
            Scribble(target, RECT{dx, dy, dx + std::min<LONG>(sw, 40), dy + std::min<LONG>(sh, 40)}, seed);
            break;
        }
      }
    }
    ASSERT_EQ(display.Present(whole ? nullptr : &parts), DD_OK);
    ASSERT_TRUE(handed.back().shown == Read(plain));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, PresentedChangesTest,
                         ::testing::Values(ddraw::Format::Xrgb8888, ddraw::Format::Rgb565), FormatName);
