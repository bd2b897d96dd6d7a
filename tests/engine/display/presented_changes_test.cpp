// Frames drawn again into the window's back buffer: a copy onto pixels that
// hold what it copies already writes nothing, each present tells the window
// where its picture may differ from the last, and every presented picture is
// still what drawing the frame from nothing gives.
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
      const size_t row = static_cast<size_t>(view.width) * bytes;
      h.pixels.resize(row * view.height);
      for (int y = 0; y < view.height; ++y)
        std::memcpy(&h.pixels[row * y], static_cast<const uint8_t*>(view.pixels) + y * view.pitchBytes, row);
      h.hasChanges = view.changed != nullptr;
      if (view.changed != nullptr) h.changed.assign(view.changed, view.changed + view.height);
      h.changedFirst = view.changedFirst;
      h.changedEnd = view.changedEnd;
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
    const size_t row = static_cast<size_t>(kWidth) * bytes;
    out.resize(row * kHeight);
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(&out[row * y], static_cast<const uint8_t*>(desc.lpSurface) + y * desc.lPitch, row);
    s->Unlock(nullptr);
    return out;
  }

  // Where two pictures differ: for each row, the span from the first to the
  // last differing pixel.
  std::vector<PictureRowSpan> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::vector<PictureRowSpan> out(kHeight);
    for (int y = 0; y < kHeight; ++y) {
      int first = kWidth, end = 0;
      for (int x = 0; x < kWidth; ++x) {
        const size_t at = (static_cast<size_t>(y) * kWidth + x) * bytes;
        if (std::memcmp(&a[at], &b[at], bytes) == 0) continue;
        first = std::min(first, x);
        end = x + 1;
      }
      if (first < end) out[y] = PictureRowSpan{first, end};
    }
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

// The play screen's frame: the back buffer discarded, the background in
// bands around the board, the board's picture, then two small parts drawn
// through locks (a button, a counter) and a keyed icon over the board.
struct Scene {
  IDirectDrawSurface7* background;
  IDirectDrawSurface7* board;
  IDirectDrawSurface7* icon;
  LONG boardX = 37, boardY = 21;  // odd, so no span starts on a vector step
  RECT button{8, 440, 52, 480};
  RECT counter{578, 99, 628, 133};
  DWORD iconX = 101, iconY = 60;
};

void DrawScene(IDirectDrawSurface7* target, const Scene& s, bool discard, uint32_t lockSeed,
               PresentedChangesTest& t) {
  if (discard) {
    ASSERT_EQ(target->Discard(), DD_OK);
  }
  DDSURFACEDESC2 desc;
  desc.dwSize = kDdSurfaceDescSize;
  s.board->GetSurfaceDesc(&desc);
  const LONG right = s.boardX + static_cast<LONG>(desc.dwWidth);
  const LONG bottom = s.boardY + static_cast<LONG>(desc.dwHeight);
  const RECT bands[4] = {{0, 0, kWidth, s.boardY},
                         {0, bottom, kWidth, kHeight},
                         {0, s.boardY, s.boardX, bottom},
                         {right, s.boardY, kWidth, bottom}};
  for (RECT band : bands)
    ASSERT_EQ(target->BltFast(static_cast<DWORD>(band.left), static_cast<DWORD>(band.top), s.background,
                              &band, DDBLTFAST_WAIT),
              DD_OK);
  ASSERT_EQ(target->BltFast(static_cast<DWORD>(s.boardX), static_cast<DWORD>(s.boardY), s.board, nullptr,
                            DDBLTFAST_WAIT),
            DD_OK);
  t.Scribble(target, s.button, lockSeed);
  t.Scribble(target, s.counter, lockSeed + 1);
  ASSERT_EQ(target->BltFast(s.iconX, s.iconY, s.icon, nullptr, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY), DD_OK);
}

int64_t Area(const RECT& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

}  // namespace

TEST_P(PresentedChangesTest, AFrameDrawnAgainCopiesAndPresentsOnlyWhatIsDrawnAnew) {
  Scene scene{Make(kWidth, kHeight, 1), Make(501, 377, 2), Make(24, 18, 3)};
  DDCOLORKEY key{0, 0};
  ASSERT_EQ(scene.icon->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  // What the frame gives drawn into a surface whose old pixels are unknown.
  IDirectDrawSurface7* plain = Make(kWidth, kHeight, 4);

  // Three frames: the first two fill both memories the present alternates.
  for (int frame = 0; frame < 3; ++frame) {
    DrawScene(back, scene, true, 100, *this);
    ASSERT_EQ(display.Present(), DD_OK);
  }
  DrawScene(plain, scene, false, 100, *this);
  const std::vector<uint8_t> expected = Read(plain);
  EXPECT_TRUE(handed.back().pixels == expected);

  // The same frame once more: only what lies under the two locked parts and
  // the keyed icon is copied again (the icon's own copy is keyed, a plain
  // copy of none), and the window is told to look only at the locked parts.
  const int64_t copied = ddraw::CopiedPixelCount();
  DrawScene(back, scene, true, 100, *this);
  ASSERT_EQ(display.Present(), DD_OK);
  const RECT icon{static_cast<LONG>(scene.iconX), static_cast<LONG>(scene.iconY),
                  static_cast<LONG>(scene.iconX) + 24, static_cast<LONG>(scene.iconY) + 18};
  EXPECT_EQ(ddraw::CopiedPixelCount() - copied, Area(scene.button) + Area(scene.counter) + 2 * Area(icon));
  const Handed& again = handed.back();
  EXPECT_TRUE(again.pixels == expected);
  ASSERT_TRUE(again.hasChanges);
  for (int y = 0; y < kHeight; ++y) {
    SCOPED_TRACE("row " + std::to_string(y));
    PictureRowSpan want;
    for (const RECT& r : {scene.button, scene.counter, icon}) {
      if (y < r.top || y >= r.bottom) continue;
      want.first = want.first < want.end ? std::min<int>(want.first, r.left) : r.left;
      want.end = std::max<int>(want.end, r.right);
    }
    EXPECT_EQ(again.changed[y].first, want.first);
    EXPECT_EQ(again.changed[y].end, want.end);
  }

  // A pixel of the board changes: its copy is made whole again, and the
  // window is told of the board's rows.
  Scribble(scene.board, RECT{250, 150, 251, 151}, 77);
  DrawScene(back, scene, true, 100, *this);
  ASSERT_EQ(display.Present(), DD_OK);
  DrawScene(plain, scene, false, 100, *this);
  EXPECT_TRUE(handed.back().pixels == Read(plain));
  ASSERT_TRUE(handed.back().hasChanges);
  EXPECT_EQ(handed.back().changed[scene.boardY + 150].first, scene.boardX);
  EXPECT_EQ(handed.back().changed[scene.boardY + 150].end, scene.boardX + 501);

  // The board moves one pixel: the picture is still the plain drawing's.
  scene.boardX += 1;
  for (int frame = 0; frame < 2; ++frame) {
    DrawScene(back, scene, true, 100, *this);
    ASSERT_EQ(display.Present(), DD_OK);
  }
  DrawScene(plain, scene, false, 100, *this);
  EXPECT_TRUE(handed.back().pixels == Read(plain));
}

// Another primary presenting to the same window in between: the next
// picture of the first is not told against its own last one, which the
// window no longer shows.
TEST_P(PresentedChangesTest, APictureAfterAnotherPrimarysIsLookedAtWhole) {
  IDirectDrawSurface7* background = Make(kWidth, kHeight, 21);
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(back->Discard(), DD_OK);
    ASSERT_EQ(back->BltFast(0, 0, background, nullptr, DDBLTFAST_WAIT), DD_OK);
    ASSERT_EQ(display.Present(), DD_OK);
  }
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

  ASSERT_EQ(back->Discard(), DD_OK);
  ASSERT_EQ(back->BltFast(0, 0, background, nullptr, DDBLTFAST_WAIT), DD_OK);
  ASSERT_EQ(display.Present(), DD_OK);
  EXPECT_FALSE(handed.back().hasChanges);
  ASSERT_EQ(display.Present(), DD_OK);
  EXPECT_TRUE(handed.back().hasChanges);
  otherPrimary->Release();
  other->Release();
}

// Random frames of plain, keyed, scaled and overlapping blits, fills, locks
// and discards, some drawing every pixel and some only a part: every picture
// handed to the window is the one the same drawing gives in a surface whose
// origins are not kept, and it differs from the one before only inside the
// spans the present names.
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
  for (int frame = 0; frame < 160; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    // A frame that writes every pixel may discard what the back buffer held.
    if (frame % 3 != 2) {
      const bool discard = random() % 2 == 0;
      if (discard) {
        ASSERT_EQ(back->Discard(), DD_OK);
      }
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
            ASSERT_EQ(target->BltFast(static_cast<DWORD>(std::min<LONG>(dx, kWidth - part.right)),
                                      static_cast<DWORD>(std::min<LONG>(dy, kHeight - part.bottom)), target,
                                      &part, DDBLTFAST_WAIT),
                      DD_OK);
            break;
          }
          default:
            Scribble(target, RECT{dx, dy, dx + std::min<LONG>(sw, 40), dy + std::min<LONG>(sh, 40)}, seed);
            break;
        }
      }
    }
    ASSERT_EQ(display.Present(), DD_OK);
    const std::vector<uint8_t> expected = Read(plain);
    ASSERT_TRUE(handed.back().pixels == expected);
    if (handed.size() < 2 || !handed.back().hasChanges) continue;
    const std::vector<PictureRowSpan> real = Differences(handed[handed.size() - 2].pixels, expected);
    for (int y = 0; y < kHeight; ++y) {
      if (real[y].first >= real[y].end) continue;
      const PictureRowSpan& told = handed.back().changed[y];
      ASSERT_LE(told.first, real[y].first) << "row " << y;
      ASSERT_GE(told.end, real[y].end) << "row " << y;
      ASSERT_LE(handed.back().changedFirst, y);
      ASSERT_GT(handed.back().changedEnd, y);
    }
  }
}

// A frame drawn again as the frames before it, in both buffers, hands the
// window no row; a source that changes under it, and pixels written through
// a lock (whose origin is not known), are handed where the window's picture
// needs them, within the rows the picture names.
TEST_P(PresentedChangesTest, AnUnchangedFrameHandsNoRowAndEveryChangeIsHanded) {
  IDirectDrawSurface7* background = Make(kWidth, kHeight, 31);
  IDirectDrawSurface7* board = Make(300, 200, 32);
  auto frame = [&](bool locked) {
    ASSERT_EQ(back->BltFast(0, 0, background, nullptr, DDBLTFAST_WAIT), DD_OK);
    ASSERT_EQ(back->BltFast(37, 21, board, nullptr, DDBLTFAST_WAIT), DD_OK);
    if (locked) Scribble(back, RECT{8, 440, 52, 480}, 7);
    ASSERT_EQ(display.Present(), DD_OK);
    ASSERT_TRUE(handed.size() == 1 || handed.back().hasChanges);
  };
  // The rows from `first` to `end` are named, each with a span, and no other.
  auto handedRows = [&](int first, int end) {
    const Handed& h = handed.back();
    if (h.changedFirst != first || h.changedEnd != end) return false;
    for (int y = 0; y < kHeight; ++y) {
      const PictureRowSpan& span = h.changed[static_cast<size_t>(y)];
      if ((span.first < span.end) != (y >= first && y < end)) return false;
    }
    return true;
  };
  for (int i = 0; i < 5; ++i) frame(false);
  EXPECT_TRUE(handedRows(0, 0));
  // A pixel of the board changes (and so the whole board's origin): the first
  // frame after it hands the board's rows; the other buffer then holds what
  // the window shows already.
  Scribble(board, RECT{10, 5, 11, 6}, 99);
  frame(false);
  EXPECT_TRUE(handedRows(21, 221));
  frame(false);
  EXPECT_TRUE(handedRows(0, 0));
  // Pixels written through a lock are handed in every frame that writes them.
  for (int i = 0; i < 4; ++i) {
    frame(true);
    EXPECT_TRUE(handedRows(440, 480)) << "locked, frame " << i;
  }
  frame(false);
  EXPECT_TRUE(handedRows(440, 480));
  for (int i = 0; i < 3; ++i) frame(false);
  EXPECT_TRUE(handedRows(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Formats, PresentedChangesTest,
                         ::testing::Values(ddraw::Format::Xrgb8888, ddraw::Format::Rgb565), FormatName);
