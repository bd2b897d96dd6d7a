// One frame of the Classic and of the Arcade play screen with the content
// set: a full 144-tile board of 5 layers, hint highlights, a cursor and tile
// fades running, on a 32-bit and on an RGB565 display. The frame is the
// screen background, the view's update and its draw (present excluded);
// "tile effect" frames start a tile's fade in every frame (the board is
// repainted around that tile, as after a removal); "repaint" frames repaint
// the whole board every frame (as after a shuffle or an undo of many tiles).
// Peak resident memory is reported as a counter.
//
// Run from build/release/bench (or with TILVARAN_DATA naming the run
// folder). With TILVARAN_CAPTURE_DIR set, the first frame of each screen is
// written there as a PNG.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/FrameInfo.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "engine/resources/Archive.h"
#include "engine/resources/PropertyManager.h"
#include "game/board/BoardView.h"
#include "game/board/Layout.h"
#include "game/board/Tile.h"
#include "game/persist/GameInfo.h"
#include "game/play/Timer.h"
#include "game/views/ArcadeGameView.h"
#include "game/views/ClassicGameView.h"
#include "game/views/GameResources.h"
#include "game/views/ViewSupport.h"
#include "platform/DirectDrawDevice.h"
#include "platform/ImageDecoder.h"
#include "platform/Paths.h"

namespace {

platform::IDirectDraw7* g_dd = nullptr;

std::string RunFolder() {
  if (const char* data = std::getenv("TILVARAN_DATA")) return data;
  return platform::ExecutableDir() + "/../run";
}

// The content loaded once per display format.
struct Content {
  GameResources* resources = nullptr;
  PropertyManager* properties = nullptr;
  bool ok = false;
};

Content& LoadContent(platform::ddraw::Format format) {
  static Content content;
  static int loadedFormat = -1;
  if (loadedFormat == static_cast<int>(format)) return content;
  if (content.resources != nullptr) {
    SetViewProperties(nullptr);
    content.properties->Release();
    delete content.resources;
    SetActiveDirectDrawSource(nullptr);
    g_dd->Release();
  }
  platform::ddraw::ResetDevice();
  platform::ddraw::SetDesktopFormat(format);
  CreateDirectDraw7(&g_dd);
  SetActiveDirectDrawSource([] { return g_dd; });
  content = Content();
  if (chdir(RunFolder().c_str()) != 0) return content;
  content.resources = new GameResources();
  auto* archive = new Archive("tilvaran.dat");
  content.resources->SetArchive(archive);
  content.properties = new PropertyManager(content.resources);
  content.properties->AddRef();
  SetViewProperties(content.properties);
  if (!content.properties->LoadPropertyFile(archive, "properties/default.uprop", false)) return content;
  for (int i = 0; i < 10000 && !content.resources->IsLoadingDone(); ++i) content.resources->LoadStep();
  content.ok = content.resources->IsLoadingDone();
  loadedFormat = static_cast<int>(format);
  return content;
}

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Capture(Graphic* screen, const std::string& name) {
  const char* dir = std::getenv("TILVARAN_CAPTURE_DIR");
  if (dir == nullptr) return;
  Bitmap* bitmap = screen->GetSurface();
  platform::DecodedImage image;
  image.width = screen->GetWidth();
  image.height = screen->GetHeight();
  bitmap->Lock();
  const SurfaceDescription& d = bitmap->GetDescription();
  for (int y = 0; y < image.height; ++y) {
    const auto* row = static_cast<const uint8_t*>(bitmap->GetBits()) + y * d.pitch;
    for (int x = 0; x < image.width; ++x) {
      const uint32_t value = d.pixelFormat.bitsPerPixel == 32
                                 ? reinterpret_cast<const uint32_t*>(row)[x]
                                 : reinterpret_cast<const uint16_t*>(row)[x];
      image.pixels.push_back(0xFF000000u | PixelToColor(d.pixelFormat, value));
    }
  }
  bitmap->Unlock();
  std::string error;
  platform::WritePng(std::string(dir) + "/" + name + ".png", image, error);
}

// Ordinary frames; a tile effect (a removal's repaint around the tile) in
// every frame; a whole board repaint in every frame.
enum class Frames { kOrdinary, kTileEffect, kRepaint };

void RunScreen(benchmark::State& state, bool arcade, platform::ddraw::Format format, Frames frames) {
  Content& content = LoadContent(format);
  if (!content.ok) {
    state.SkipWithError("the content set did not load (run from build/release/bench)");
    return;
  }
  PropertyManager& p = *content.properties;
  const std::string designKey = arcade ? "TILESET_EURO" : "TILESET_CLASSIC";
  TileSet* set = content.resources->GetTileSet(designKey);
  Layout* board = CreateLevel("TRADITIONAL", nullptr);
  board->AddRef();

  auto* screen = new Graphic();
  screen->AddRef();
  screen->CreateSurface(g_dd, SurfaceDescription(640, 480, PixelFormat(), kPlacementSystem));
  Graphic* background = arcade ? set->GetArcadeBackground() : set->GetClassicBackground();

  auto* boardView = new BoardView();
  boardView->AddRef();
  auto* style = new ShadowStyle();
  style->shadowAlpha = static_cast<uint8_t>(p.GetInteger("INT_SHADOW_ALPHA") & 0xFF);
  style->shadowColor = p.GetInteger("INT_SHADOW_COLOR");
  boardView->SetShadowStyle(style);
  boardView->SetLayout(board);
  boardView->SetTileSet(set);
  boardView->SetBounds(p.GetRectangle(arcade ? "RECT_ARCADE_LAYOUT" : "RECT_CLASSIC_LAYOUT"));

  Timer* clock = arcade ? new CountdownTimer() : new Timer();
  clock->AddRef();
  clock->SetMilliseconds(arcade ? 90000 : 754000);
  std::unique_ptr<GameInfo> info(arcade ? static_cast<GameInfo*>(new ArcadeGameInfo())
                                        : static_cast<GameInfo*>(new ClassicGameInfo()));
  info->difficulty = 1;
  info->possiblePairs = 7;
  info->tilesLeft = board->GetTileCount();
  info->freeTiles = 20;
  info->moves = 3;
  GameView* view = arcade ? static_cast<GameView*>(new ArcadeGameView(*static_cast<CountdownTimer*>(clock)))
                          : static_cast<GameView*>(new ClassicGameView(*clock));
  view->AddRef();
  view->BuildGui(*info);
  view->SetBoardView(boardView);
  view->ShowBoardStatus(*info);
  view->SetControlsVisible(1);
  if (arcade) static_cast<ArcadeGameView*>(view)->ShowScore(1234);

  // Effects: two hints, a cursor, and a tile fade started every 20 frames.
  DynamicArray<Tile*> free(144);
  board->CollectFreeTiles(free);
  if (free.Size() >= 3) {
    view->AddHintTile(free.ElementAt(0));
    view->AddHintTile(free.ElementAt(1));
    view->ShowTileCursor(free.ElementAt(2), 1);
  }
  FrameInfo frame;
  frame.elapsedMilliseconds = 16;
  frame.timeStep = 0.016f;
  auto oneFrame = [&](int64_t n) {
    if (background != nullptr) BlitImageAt(*background, *screen->GetSurface(), 0, 0);
    const int64_t every = frames == Frames::kTileEffect ? 1 : 20;
    if (n % every == 0 && free.Size() > 3) {
      view->ShowTileEffect(free.ElementAt(3 + static_cast<uint32_t>(n / every) % (free.Size() - 3)), 6.0f, 1);
    }
    if (frames == Frames::kRepaint) boardView->SetChanged(1);
    view->Update(screen, frame);
    view->Draw(screen, frame);
  };
  for (int i = 0; i < 30; ++i) oneFrame(i + 1);
  Capture(screen, std::string(arcade ? "arcade" : "classic") +
                      (format == platform::ddraw::Format::Rgb565 ? "_565" : "_32"));
  int64_t n = 0;
  for (auto _ : state) {
    oneFrame(++n);
    benchmark::ClobberMemory();
  }
  state.counters["tiles"] = board->GetTileCount();
  state.counters["layers"] = board->GetDepth();
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
  view->Release();
  clock->Release();
  boardView->Release();
  screen->Release();
  board->Release();
}

using platform::ddraw::Format;
void BM_ClassicFrame32(benchmark::State& s) { RunScreen(s, false, Format::Xrgb8888, Frames::kOrdinary); }
void BM_ArcadeFrame32(benchmark::State& s) { RunScreen(s, true, Format::Xrgb8888, Frames::kOrdinary); }
void BM_ClassicTileEffectFrame32(benchmark::State& s) { RunScreen(s, false, Format::Xrgb8888, Frames::kTileEffect); }
void BM_ClassicRepaintFrame32(benchmark::State& s) { RunScreen(s, false, Format::Xrgb8888, Frames::kRepaint); }
void BM_ArcadeRepaintFrame32(benchmark::State& s) { RunScreen(s, true, Format::Xrgb8888, Frames::kRepaint); }
void BM_ClassicFrame565(benchmark::State& s) { RunScreen(s, false, Format::Rgb565, Frames::kOrdinary); }
void BM_ArcadeFrame565(benchmark::State& s) { RunScreen(s, true, Format::Rgb565, Frames::kOrdinary); }
void BM_ClassicTileEffectFrame565(benchmark::State& s) { RunScreen(s, false, Format::Rgb565, Frames::kTileEffect); }
void BM_ClassicRepaintFrame565(benchmark::State& s) { RunScreen(s, false, Format::Rgb565, Frames::kRepaint); }
void BM_ArcadeRepaintFrame565(benchmark::State& s) { RunScreen(s, true, Format::Rgb565, Frames::kRepaint); }

}  // namespace

BENCHMARK(BM_ClassicFrame32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArcadeFrame32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassicTileEffectFrame32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassicRepaintFrame32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArcadeRepaintFrame32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassicFrame565)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArcadeFrame565)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassicTileEffectFrame565)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassicRepaintFrame565)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArcadeRepaintFrame565)->Unit(benchmark::kMicrosecond);
