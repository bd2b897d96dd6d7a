// Pictures, masks and fonts as resources: Surface, Mask and Font descriptors
// loading real files through the image loader, with their errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <new>

#include "ResourceTestSupport.h"
#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/base/DynamicArray.h"
#include "engine/display/BitmapFont.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Restorable.h"
#include "engine/display/Surface.h"
#include "engine/resources/Archive.h"
#include "engine/resources/ImageLoader.h"
#include "engine/resources/PictureReadAhead.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "platform/ContentBudget.h"
#include "platform/Debug.h"
#include "platform/DirectDrawDevice.h"

using namespace resource_test;

namespace {

platform::IDirectDraw7* g_dd = nullptr;

// The raw pixel at (x, y) of a Bitmap in its own format.
uint32_t RawPixel(Bitmap& surface, int x, int y) {
  EXPECT_EQ(surface.Lock(), 0);
  const auto* row = static_cast<const uint8_t*>(surface.GetBits()) + y * surface.GetDescription().pitch;
  uint32_t value = 0;
  std::memcpy(&value, row + x * (surface.GetDescription().pixelFormat.bitsPerPixel / 8),
              surface.GetDescription().pixelFormat.bitsPerPixel / 8);
  surface.Unlock();
  return value;
}

class ImageResources : public testing::Test {
 protected:
  void SetUp() override {
    platform::ddraw::ResetDevice();
    platform::ddraw::SetDesktopFormat(platform::ddraw::Format::Xrgb8888);
    ASSERT_EQ(CreateDirectDraw7(&g_dd), 0);
    SetActiveDirectDrawSource([] { return g_dd; });
  }
  void TearDown() override {
    SetActiveDirectDrawSource(nullptr);
    g_dd->Release();
    g_dd = nullptr;
    platform::ddraw::ResetDevice();
  }

  // A PNG of width x height whose pixel (x, y) is colour(x, y).
  static void Picture(const std::string& name, int width, int height,
                      uint32_t (*colour)(int, int)) {
    platform::DecodedImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image.pixels.push_back(colour(x, y));
    std::filesystem::path path(name);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::string error;
    ASSERT_TRUE(platform::WritePng(name, image, error)) << error;
  }

  static std::string Error(Resource& resource) {
    try {
      resource.Load(nullptr);
    } catch (const GameTextException& e) {
      return e.GetMessage();
    }
    return "";
  }

  class Manager : public ResourceManager {
   protected:
    void PostProgress(int32_t, int32_t) override {}
    void ShowWaitCursor() override {}
  };

  TempDir dir_;
};

uint32_t Gradient(int x, int y) { return 0xFF000000u | (x * 40) << 16 | (y * 60) << 8 | 7; }
uint32_t Opaque(int, int) { return 0xFFFFFFFFu; }

TEST_F(ImageResources, SurfaceWithMaskRegistersBoth) {
  Picture("images/tile.png", 4, 3, Gradient);
  Picture("images/tile_mask.png", 4, 3, Opaque);
  Manager manager;
  SurfaceResource named("IMAGE_TILE", 0, "TILE_IMG", "IMAGES\\Tile.png", "", "MASK_TILE",
                        "images/tile_mask.png");
  ASSERT_TRUE(named.Load(nullptr));
  Graphic* image = GetImage("IMAGE_TILE");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 4);
  EXPECT_EQ(image->GetHeight(), 3);
  EXPECT_EQ(image->GetSurface()->GetName(), "TILE_IMG");
  EXPECT_EQ(image->GetSurface()->GetDescription().pixelFormat.bitsPerPixel, 32);
  EXPECT_EQ(image->GetBlitOptions()->flags, 0x4u);
  ASSERT_EQ(GetMask("MASK_TILE"), image->GetMask());
  EXPECT_EQ(image->GetMask()->GetName(), "MASK_TILE");
  EXPECT_EQ(image->GetMask()->GetBytes()[5], 0xFF);
  // The picture arrives in the display's format (no alpha byte).
  Bitmap* surface = image->GetSurface();
  ASSERT_EQ(surface->Lock(), 0);
  const uint8_t* row = static_cast<const uint8_t*>(surface->GetBits()) +
                       2 * surface->GetDescription().pitch;
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(row)[3] & 0x00FFFFFFu, Gradient(3, 2) & 0x00FFFFFFu);
  surface->Unlock();

  // Without ids: the default names, and the mask under the empty name.
  SurfaceResource plain("S", 0, "", "images/tile.png", "system", "", "images/tile_mask.png");
  ASSERT_TRUE(plain.Load(nullptr));
  EXPECT_EQ(GetImage("S")->GetSurface()->GetName(), "S_IMAGE");
  ASSERT_NE(GetMask(""), nullptr);
  EXPECT_EQ(GetMask("")->GetName(), "S_MASK");

  // Without a Mask child only the image is registered.
  SurfaceResource bare("BARE", 0, "", "images/tile.png", "video", "", "");
  ASSERT_TRUE(bare.Load(nullptr));
  EXPECT_EQ(GetImage("BARE")->GetMask(), nullptr);
  EXPECT_EQ(GetImage("BARE")->GetBlitOptions()->flags, 0u);
}

TEST_F(ImageResources, SurfaceErrors) {
  Picture("a.png", 4, 3, Gradient);
  Picture("small_mask.png", 2, 2, Opaque);
  WriteFile("broken.png", "\x89PNG\r\n\x1a\n garbage");
  Manager manager;
  SurfaceResource capitals("A", 0, "", "a.png", "VIDEO", "", "");
  EXPECT_EQ(Error(capitals), "ERROR: Invalid memory type\n");
  SurfaceResource missing("B", 0, "", "none.png", "", "", "");
  size_t mark = GetLogger()->GetText().size();
  EXPECT_EQ(Error(missing), "ERROR - Could not load image: none.png.\n");
  EXPECT_EQ(GetLogger()->GetText().substr(mark), "File not found: none.png\n");
  SurfaceResource broken("C", 0, "", "broken.png", "", "", "");
  EXPECT_EQ(Error(broken), "ERROR - Could not load image: broken.png.\n");
  SurfaceResource wrongMask("D", 0, "", "a.png", "", "M", "small_mask.png");
  EXPECT_EQ(Error(wrongMask), "ERROR - Could not load image: small_mask.png.\n");
  SurfaceResource noMask("E", 0, "", "a.png", "", "M", "none_mask.png");
  EXPECT_EQ(Error(noMask), "ERROR - Could not load image: none_mask.png.\n");
  for (const char* id : {"A", "B", "C", "D", "E"}) EXPECT_EQ(GetImage(id), nullptr) << id;
  EXPECT_EQ(GetMask("M"), nullptr);
}

// A FIFO that no one writes and a link to an endless device in place of a
// picture are refused at once, before any read.
TEST_F(ImageResources, FifoAndDeviceAreRefusedAtOnce) {
  ASSERT_EQ(mkfifo("fifo.png", 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", "zero.png"), 0);
  Manager manager;
  for (const char* name : {"fifo.png", "zero.png"}) {
    SurfaceResource picture("F", 0, "", name, "", "", "");
    size_t mark = GetLogger()->GetText().size();
    EXPECT_EQ(Error(picture), std::string("ERROR - Could not load image: ") + name + ".\n");
    EXPECT_EQ(GetLogger()->GetText().substr(mark),
              std::string("File not readable: ") + name + " (not a regular file)\n");
  }
}

// An archive that holds only the mask and fails to read it with the thrower.
class FailingArchive : public Archive {
 public:
  FailingArchive(std::string mask, std::function<void()> thrower)
      : Archive("unused.zip"), mask_(std::move(mask)), thrower_(std::move(thrower)) {}
  bool LocateFile(const std::string& name) override { return name == mask_; }
  void OpenCurrentFile() override { thrower_(); }

 private:
  std::string mask_;
  std::function<void()> thrower_;
};

TEST_F(ImageResources, AnyFailureWhileLoadingTheMaskNamesTheMask) {
  Picture("a.png", 4, 3, Gradient);
  Manager manager;
  const std::function<void()> throwers[] = {
      [] { throw GameTextException(0, "Could not open current file inside archive x.\n"); },
      [] { throw std::bad_alloc(); },
      [] { throw DynamicArrayException("NoSuchElementException\n"); },
  };
  for (const auto& thrower : throwers) {
    FailingArchive* archive = new FailingArchive("a_mask.png", thrower);
    archive->AddRef();
    SurfaceResource resource("F", 0, "", "a.png", "", "M", "a_mask.png");
    try {
      resource.Load(archive);
      ADD_FAILURE() << "loaded";
    } catch (const GameTextException& e) {
      EXPECT_STREQ(e.GetMessage(), "ERROR - Could not load image: a_mask.png.\n");
    }
    archive->Release();
  }
  EXPECT_EQ(GetImage("F"), nullptr);
  EXPECT_EQ(GetMask("M"), nullptr);
}

TEST_F(ImageResources, LoadBitmapFillsTheDescriptionAndAppliesTheKey) {
  Picture("keyed.png", 5, 2, Gradient);
  SurfaceDescription description(0, 0, PixelFormat::Rgb565Format(), kPlacementSystem);
  description.SetColorKey(0x00FF00FFu);
  Bitmap* bitmap = LoadBitmap(nullptr, g_dd, "keyed.png", description);
  ASSERT_NE(bitmap, nullptr);
  bitmap->AddRef();
  EXPECT_EQ(description.width, 5u);
  EXPECT_EQ(description.height, 2u);
  ASSERT_TRUE(bitmap->GetDescription().HasColorKey());
  EXPECT_EQ(bitmap->GetDescription().colorKeyPixel, 0xF81Fu);  // magenta in RGB565
  // The picture arrives converted into the 16-bit format.
  ASSERT_EQ(bitmap->Lock(), 0);
  const uint16_t* row = static_cast<const uint16_t*>(bitmap->GetBits());
  EXPECT_EQ(row[4], ColorToPixel(Gradient(4, 0), PixelFormat::Rgb565Format()));
  bitmap->Unlock();
  bitmap->Release();
  EXPECT_EQ(LoadBitmap(nullptr, g_dd, "none.png", description), nullptr);
}

// A picture from the archive keeps no 32-bit source beside its display
// surface; after the display changes depth (16 to 32 bits and back) the
// surface is rebuilt from the archive entry with the same pixels.
TEST_F(ImageResources, ArchivePictureRebuildsFromItsEntryWithoutASource) {
  Picture("tile.png", 5, 3, Gradient);
  WriteZip("game.dat", {{"images/tile.png", ReadFile("tile.png"), true}});
  std::filesystem::remove("tile.png");
  InstallImageLoader();
  auto* archive = new Archive("game.dat");
  archive->AddRef();
  platform::ddraw::SetDesktopFormat(platform::ddraw::Format::Rgb565);
  auto* graphic = new Graphic();
  graphic->AddRef();
  ASSERT_EQ(graphic->LoadFromArchive(g_dd, archive, "IMAGES\\Tile.png",
                                     SurfaceDescription(0, 0, PixelFormat(), kPlacementVideo)),
            0);
  EXPECT_EQ(graphic->GetSource(), nullptr);
  auto pixelAt = [&](int x, int y) { return RawPixel(*graphic->GetSurface(), x, y); };
  const PixelFormat rgb565 = PixelFormat::Rgb565Format();
  EXPECT_EQ(pixelAt(4, 2), ColorToPixel(Gradient(4, 2), rgb565));
  for (auto format : {platform::ddraw::Format::Xrgb8888, platform::ddraw::Format::Rgb565}) {
    platform::ddraw::SetDesktopFormat(format);
    AdvanceFallbackFrame();
    graphic->CheckRestore();
    const bool wide = format == platform::ddraw::Format::Xrgb8888;
    ASSERT_EQ(graphic->GetSurface()->GetDescription().pixelFormat.bitsPerPixel, wide ? 32 : 16);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(pixelAt(x, y), wide ? Gradient(x, y) & 0x00FFFFFFu : ColorToPixel(Gradient(x, y), rgb565))
            << x << "," << y;
  }
  EXPECT_EQ(graphic->GetSource(), nullptr);
  graphic->Release();
  archive->Release();
}

TEST_F(ImageResources, MaskBytesAreTheBlueChannel) {
  Picture("mask.png", 2, 2, [](int x, int y) -> uint32_t {
    static const uint32_t blue[4] = {0, 128, 255, 7};
    return 0xFF204000u | blue[y * 2 + x];
  });
  WriteZip("game.dat", {{"mask.png", "not a picture", true}});
  Manager manager;
  MaskResource mask("MASK_M", 0, "mask.png");
  ASSERT_TRUE(mask.Load(nullptr));
  Mask* m = GetMask("MASK_M");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetBytes()[0], 0);
  EXPECT_EQ(m->GetBytes()[1], 128);
  EXPECT_EQ(m->GetBytes()[2], 255);
  EXPECT_EQ(m->GetBytes()[3], 7);
  // The archive's entry hides the disk file, even when it does not decode.
  Archive archive("game.dat");
  EXPECT_EQ(LoadMask(&archive, g_dd, "MASK.PNG"), nullptr);
}

TEST_F(ImageResources, FontsLoadLastAndFindTheirSurface) {
  // A bottom-row font image: glyphs of width 3 and 2.
  Picture("font.png", 5, 4, [](int x, int y) -> uint32_t {
    return (y == 3 && (x == 2 || x == 4)) ? 0xFFFFFFFFu : 0xFF000000u;
  });
  Manager manager;
  PropertyManager store(&manager);
  ASSERT_TRUE(store.ParseProperties(
      "<?xml ?><Properties xsi:noNamespaceSchemaLocation=\"http://www.tilvaran.example/xml/"
      "clientproperties.xsd\" version=\"1.0\" language=\"en\" country=\"US\" lookandfeel=\"N\">"
      "<Font id=\"FONT_EARLY\" linespace=\"9\"><Surface>IMAGE_FONT</Surface>"
      "<Characters>ab</Characters></Font>"
      "<Surface id=\"IMAGE_FONT\"><Image>font.png</Image></Surface></Properties>"));
  EXPECT_EQ(manager.GetTotal(), 1);
  manager.LoadStep();  // loads the image, then the fonts
  EXPECT_TRUE(manager.IsLoadingDone());
  BitmapFont* font = GetFont("FONT_EARLY");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetGlyphs().size(), 2u);
  EXPECT_EQ(font->GetCharWidth('a'), 3);
  EXPECT_EQ(font->GetCharWidth('b'), 2);
  EXPECT_EQ(font->GetLineSpace(), 9);    // given
  EXPECT_EQ(font->GetSpaceWidth(), 2);   // measured: 5 / 2
  EXPECT_EQ(font->GetCharSpace(), 0);    // always set, 0 when missing
  EXPECT_EQ(font->GetGraphic(), GetImage("IMAGE_FONT"));
}

TEST_F(ImageResources, FontWithoutSurfaceFails) {
  Manager manager;
  FontSettings orphan;
  orphan.surfaceId = "IMAGE_NONE";
  FontResource lost("FONT_LOST", orphan);
  EXPECT_EQ(Error(lost), "NO SURFACE AVAILABLE\n");
  // A font naming a font (here itself) as its surface does not recurse.
  FontSettings self;
  self.surfaceId = "FONT_SELF";
  FontResource* selfFont = new FontResource("FONT_SELF", self);
  manager.AddFontResource(selfFont);
  try {
    manager.LoadByName("FONT_SELF");
    FAIL();
  } catch (const GameTextException& e) {
    EXPECT_STREQ(e.GetMessage(), "NO SURFACE AVAILABLE\n");
  }
}

class ThrowingGraphic : public Graphic {
 public:
  explicit ThrowingGraphic(std::function<void()> thrower) : thrower_(std::move(thrower)) {}
  void Restore() override { thrower_(); }

 private:
  std::function<void()> thrower_;
};
class CountingGraphic : public Graphic {
 public:
  int restores = 0;
  void Restore() override { ++restores; }
};

// The colour of pixel (x, y) of picture number n.
uint32_t Numbered(int n, int x, int y) {
  return 0xFF000000u | static_cast<uint32_t>(n * 31 + 5) << 16 | static_cast<uint32_t>(x * 17) << 8 |
         static_cast<uint32_t>(y * 13);
}

// The picture's pixel (x, y) without the byte the display format lacks.
uint32_t PixelOf(Graphic* image, int x, int y) {
  Bitmap* surface = image->GetSurface();
  EXPECT_EQ(surface->Lock(), 0);
  const uint8_t* row = static_cast<const uint8_t*>(surface->GetBits()) +
                       static_cast<ptrdiff_t>(y) * surface->GetDescription().pitch;
  const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x] & 0x00FFFFFFu;
  surface->Unlock();
  return pixel;
}

// While a run loads, the pictures of the next descriptor are decoded ahead
// between the steps; each step still loads exactly one descriptor and
// registers only its own objects, and finds its pictures decoded.
TEST_F(ImageResources, LoadingStepsFindTheNextPicturesDecodedAhead) {
  std::vector<ZipEntry> entries;
  for (int n = 0; n < 5; ++n) {
    const std::string file = "images/p" + std::to_string(n) + ".png";
    Picture(file, 12 + n, 9, [](int, int) { return 0u; });
    platform::DecodedImage image;
    image.width = 12 + n;
    image.height = 9;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12 + n; ++x) image.pixels.push_back(Numbered(n, x, y));
    std::string error;
    ASSERT_TRUE(platform::WritePng(file, image, error)) << error;
    entries.push_back({file, ReadFile(file), n % 2 == 0});
    std::remove(file.c_str());
  }
  Picture("images/m1.png", 13, 9, Opaque);
  entries.push_back({"images/m1.png", ReadFile("images/m1.png"), true});
  std::remove("images/m1.png");
  WriteFile("scripts/a.lua", "return 1");
  WriteZip("game.dat", entries);

  Manager manager;
  Archive* archive = new Archive("game.dat");
  manager.SetArchive(archive);
  manager.AddResource(new SurfaceResource("P0", 0, "", "images/p0.png", "", "", ""));
  manager.AddResource(new SurfaceResource("P1", 0, "", "images/p1.png", "", "M1", "images/m1.png"));
  manager.AddResource(new ScriptResource("SCRIPT", 0, "scripts/a.lua"));
  manager.AddResource(new SurfaceResource("P2", 0, "", "images/p2.png", "", "", ""));
  manager.AddResource(new MaskResource("M3", 0, "images/p3.png"));
  manager.AddResource(new SurfaceResource("P4", 0, "", "images/p4.png", "", "", ""));
  const int32_t total = manager.GetTotal();
  ASSERT_EQ(total, 6);

  const size_t imagesAfter[] = {1, 2, 2, 3, 3, 4};
  const size_t masksAfter[] = {0, 1, 1, 1, 2, 2};
  for (int32_t step = 0; step < total; ++step) {
    manager.LoadStep();
    SCOPED_TRACE("step " + std::to_string(step + 1));
    EXPECT_EQ(manager.GetProgress(), static_cast<float>(100.0 / total * (step + 1)));
    EXPECT_EQ(manager.Images().Size(), imagesAfter[step]);
    EXPECT_EQ(manager.Masks().Size(), masksAfter[step]);
    const auto& pending = manager.GetPendingResources();
    for (uint32_t i = 0; i < pending.Size(); ++i)
      EXPECT_EQ(pending.ElementAt(i)->IsLoaded(), static_cast<int32_t>(i) <= step);
    manager.GetPictureReadAhead().WaitUntilIdle();
  }
  EXPECT_TRUE(manager.IsLoadingDone());
  // Every picture file but the first step's: p1 and m1, p2, p3, p4.
  EXPECT_EQ(manager.GetPictureReadAhead().GetTakenCount(), 5);
  for (int n : {0, 1, 2, 4}) {
    Graphic* image = GetImage("P" + std::to_string(n));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 12 + n);
    for (int y : {0, 8})
      for (int x : {0, 11})
        EXPECT_EQ(PixelOf(image, x, y), Numbered(n, x, y) & 0x00FFFFFFu) << "P" << n;
  }
  ASSERT_NE(GetMask("M3"), nullptr);
  EXPECT_EQ(GetMask("M3")->GetBytes()[15 * 2 + 1], Numbered(3, 1, 2) & 0xFF);
  EXPECT_EQ(GetMask("M1")->GetBytes()[0], 0xFF);
}

// A file of 32 MiB (a small picture padded with zeros), in the archive or on
// the disk, loading right after the step that asks for it to be decoded
// ahead: its bytes are held once at a time (the worker leaves files that
// large to the step).
TEST_F(ImageResources, ALargeFileIsHeldOnceWhileItsStepReadsIt) {
  Picture("images/a.png", 4, 3, Gradient);
  Picture("images/padded.png", 4, 3, Gradient);
  std::string padded = ReadFile("images/padded.png");
  const uint64_t size = uint64_t(32) << 20;
  padded.resize(size, '\0');
  WriteZip("game.dat", {{"images/a.png", ReadFile("images/a.png"), true},
                        {"images/padded.png", padded, true}});
  WriteFile("images/padded.png", padded);
  std::string().swap(padded);
  for (const bool fromArchive : {true, false}) {
    SCOPED_TRACE(fromArchive ? "archive" : "disk");
    Manager manager;
    if (fromArchive) manager.SetArchive(new Archive("game.dat"));
    manager.AddResource(new SurfaceResource("A", 0, "", "images/a.png", "", "", ""));
    manager.AddResource(new SurfaceResource("PADDED", 0, "", "images/padded.png", "", "", ""));
    const uint64_t base = platform::ContentBudget::InUse();
    platform::ContentBudget::ResetPeak();
    manager.LoadStep();
    manager.LoadStep();
    EXPECT_TRUE(manager.IsLoadingDone());
    ASSERT_NE(GetImage("PADDED"), nullptr);
    EXPECT_EQ(GetImage("PADDED")->GetWidth(), 4);
    EXPECT_GE(platform::ContentBudget::Peak() - base, size);
    EXPECT_LT(platform::ContentBudget::Peak() - base, size + (uint64_t(1) << 20));
  }
}

// A picture decoded ahead serves only the bytes it was decoded from: a file
// changed after the worker read it loads as it is now.
TEST_F(ImageResources, PictureChangedAfterItsReadAheadLoadsAsItIsNow) {
  Picture("images/a.png", 4, 3, Gradient);
  Picture("images/b.png", 4, 3, Gradient);
  Manager manager;
  manager.AddResource(new SurfaceResource("A", 0, "", "images/a.png", "", "", ""));
  manager.AddResource(new SurfaceResource("B", 0, "", "images/b.png", "", "", ""));
  manager.LoadStep();
  manager.GetPictureReadAhead().WaitUntilIdle();
  Picture("images/b.png", 5, 2, Opaque);
  manager.LoadStep();
  EXPECT_EQ(manager.GetPictureReadAhead().GetTakenCount(), 0);
  Graphic* b = GetImage("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetWidth(), 5);
  EXPECT_EQ(PixelOf(b, 4, 1), 0x00FFFFFFu);
}

TEST_F(ImageResources, RestoreAllBeepsAndGoesOnAfterAFailure) {
  Manager manager;
  // Every kind of exception, the game's own and any other, is caught.
  manager.Images().Insert("A_TEXT", new ThrowingGraphic([] { throw GameTextException(0, "lost\n"); }));
  manager.Images().Insert("B_ALLOC", new ThrowingGraphic([] { throw std::bad_alloc(); }));
  manager.Images().Insert("C_ARRAY", new ThrowingGraphic([] {
    throw DynamicArrayException("ArrayIndexOutOfBoundsException\n");
  }));
  manager.Images().Insert("D_OTHER", new ThrowingGraphic([] { throw 7; }));
  CountingGraphic* good = new CountingGraphic();
  manager.Images().Insert("E_GOOD", good);
  uint32_t beeps = platform::GetBeepCount();
  manager.RestoreAll();
  EXPECT_EQ(platform::GetBeepCount(), beeps + 4);
  EXPECT_EQ(good->restores, 1);
  manager.RestoreAll();  // once per frame
  EXPECT_EQ(good->restores, 1);
}

}  // namespace

namespace {

struct BudgetLimit {
  explicit BudgetLimit(uint64_t bytes) { platform::ContentBudget::SetLimit(bytes); }
  ~BudgetLimit() { platform::ContentBudget::SetLimit(0); }
};

}  // namespace

// Twelve Surfaces and a Mask naming one picture (in different letter cases
// and separators), from the archive and from the disk: the picture is
// decoded once per run. Each Graphic has a display surface of its own,
// which a fill of one does not change in the others; from the disk they
// share the one 32-bit source. Masks get their own bytes too.
TEST_F(ImageResources, APictureNamedByManyDescriptorsIsDecodedOnce) {
  Picture("pics/shared.png", 6, 4, Gradient);
  WriteZip("game.dat", {{"pics/shared.png", ReadFile("pics/shared.png"), true}});
  for (bool fromArchive : {true, false}) {
    Manager manager;
    auto* archive = new Archive("game.dat");
    archive->AddRef();
    if (fromArchive) manager.SetArchive(archive);
    archive->Release();
    for (int i = 0; i < 12; ++i) {
      manager.AddResource(new SurfaceResource("S" + std::to_string(i), 0, "",
                                              i % 2 ? "PICS\\Shared.PNG" : "pics/shared.png", "",
                                              "M" + std::to_string(i), i == 3 ? "pics/shared.png" : ""));
    }
    manager.AddResource(new MaskResource("MASK", 0, "Pics/Shared.png"));
    const uint64_t decoded = platform::ImageDecoder::DecodedCount();
    while (!manager.IsLoadingDone()) manager.LoadStep();
    EXPECT_EQ(platform::ImageDecoder::DecodedCount() - decoded, 1u) << fromArchive;

    Graphic* first = GetImage("S0");
    Graphic* other = GetImage("S7");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(first->GetSurface(), other->GetSurface());
    if (fromArchive) {
      EXPECT_EQ(first->GetSource(), nullptr);
    } else {
      ASSERT_NE(first->GetSource(), nullptr);
      EXPECT_EQ(first->GetSource(), other->GetSource());
    }
    first->GetSurface()->Fill(0);
    EXPECT_EQ(RawPixel(*other->GetSurface(), 5, 3), Gradient(5, 3) & 0x00FFFFFFu) << fromArchive;
    ASSERT_NE(GetMask("MASK"), nullptr);
    ASSERT_NE(GetMask("M3"), nullptr);
    EXPECT_NE(GetMask("MASK"), GetMask("M3"));
    EXPECT_EQ(GetMask("MASK")->GetBytes()[23], 7);
    EXPECT_EQ(GetMask("M3")->GetBytes()[23], 7);
  }
}

// A hundred Surfaces naming one picture of 1024 x 1024 (4 MiB at 32 bits):
// with the content budget at 40 MiB (made small for the test) the picture
// is decoded once, the display surfaces take what is left, and the Surface
// past the budget ends the run with the out-of-memory error after a log
// line that says why. The budget is never passed.
TEST_F(ImageResources, PicturesPastTheContentBudgetEndTheRunSayingSo) {
  Picture("big.png", 1024, 1024, Gradient);
  BudgetLimit limit(uint64_t(40) << 20);
  platform::ContentBudget::ResetPeak();
  Manager manager;
  for (int i = 0; i < 100; ++i)
    manager.AddResource(new SurfaceResource("S" + std::to_string(i), 0, "", "big.png", "", "", ""));
  const uint64_t decoded = platform::ImageDecoder::DecodedCount();
  const size_t mark = GetLogger()->GetText().size();
  std::string error;
  int steps = 0;
  try {
    while (!manager.IsLoadingDone()) {
      manager.LoadStep();
      ++steps;
    }
  } catch (const GameTextException& e) {
    error = e.GetMessage();
  }
  EXPECT_EQ(error, kOutOfMemoryText);
  EXPECT_GT(steps, 3);
  EXPECT_LT(steps, 10);
  EXPECT_EQ(platform::ImageDecoder::DecodedCount() - decoded, 1u);
  const std::string log = GetLogger()->GetText().substr(mark);
  EXPECT_NE(log.find("A surface of 1024 x 1024 pixels (4.0 MiB) does not fit in the 40.0 MiB that "
                     "the game's content may take"),
            std::string::npos)
      << log;
  EXPECT_LE(platform::ContentBudget::Peak(), uint64_t(40) << 20);
}
