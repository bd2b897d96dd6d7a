// Fixtures of the play-screen tests.
#include "ViewFixtures.h"

#include <gtest/gtest.h>

#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/PixelFormat.h"
#include "engine/resources/PropertyManager.h"
#include "game/board/TileSet.h"
#include "platform/DirectDrawDevice.h"

namespace view_test {

namespace {
platform::IDirectDraw7* g_active = nullptr;
platform::IDirectDraw7* ActiveSource() { return g_active; }
}  // namespace

DrawFixture::DrawFixture() : savedMmx_(mmxAvailable) {
  platform::ddraw::ResetDevice();
  platform::ddraw::SetDesktopFormat(platform::ddraw::Format::Xrgb8888);
  EXPECT_EQ(CreateDirectDraw7(&dd), platform::S_OK);
  g_active = dd;
  SetActiveDirectDrawSource(&ActiveSource);
  mmxAvailable = false;
}

DrawFixture::~DrawFixture() {
  mmxAvailable = savedMmx_;
  SetActiveDirectDrawSource(nullptr);
  g_active = nullptr;
  if (dd != nullptr) dd->Release();
  platform::ddraw::ResetDevice();
}

Graphic* MakeGraphic(int32_t width, int32_t height, uint32_t color, bool withMask) {
  auto* graphic = new Graphic();
  graphic->AddRef();
  graphic->CreateSurface(GetActiveDirectDraw(),
                         SurfaceDescription(static_cast<uint32_t>(width),
                                            static_cast<uint32_t>(height), PixelFormat(),
                                            kPlacementSystem));
  EXPECT_NE(graphic->GetSurface(), nullptr);
  Fill(graphic, 0, 0, width, height, color);
  if (withMask) {
    Mask* mask = MakeMask(width, height, 255);
    graphic->SetMask(mask);
    mask->Release();
    graphic->GetBlitOptions()->flags = kBlitMaskAlpha;
  }
  return graphic;
}

Mask* MakeMask(int32_t width, int32_t height, uint8_t value) {
  auto* mask = new Mask(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  mask->AddRef();
  mask->Fill(value);
  return mask;
}

void Fill(Graphic* graphic, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) {
  FillRect(*graphic->GetSurface(), x, y, width, height, color);
}

uint32_t PixelAt(Graphic* graphic, int32_t x, int32_t y) {
  Bitmap* bitmap = graphic->GetSurface();
  EXPECT_EQ(bitmap->LockForReading(), 0);
  const SurfaceDescription& d = bitmap->GetDescription();
  const auto* row = static_cast<const uint8_t*>(bitmap->GetBits()) + y * d.pitch;
  uint32_t value = d.pixelFormat.bitsPerPixel == 32 ? reinterpret_cast<const uint32_t*>(row)[x]
                                                    : reinterpret_cast<const uint16_t*>(row)[x];
  bitmap->Unlock();
  return PixelToColor(d.pixelFormat, value) & 0xFFFFFFu;
}

std::vector<std::string> Picture(Graphic* graphic, int32_t x, int32_t y, int32_t width,
                                 int32_t height,
                                 const std::vector<std::pair<uint32_t, char>>& legend) {
  std::vector<std::string> rows;
  for (int32_t j = 0; j < height; ++j) {
    std::string row;
    for (int32_t i = 0; i < width; ++i) {
      const uint32_t c = PixelAt(graphic, x + i, y + j);
      char ch = '?';
      for (const auto& entry : legend) {
        if (entry.first == c) ch = entry.second;
      }
      row += ch;
    }
    rows.push_back(row);
  }
  return rows;
}

uint32_t FaceColor(int32_t face) {
  return 0x100000u * static_cast<uint32_t>(1 + face % 15) + 0x20u * static_cast<uint32_t>(face);
}

TileSet* MakeTestTileSet(float shadowOffset, float layerOffset) {
  return MakeTestTileSet(4.0f, 4.0f, shadowOffset, shadowOffset, layerOffset, layerOffset, 0.0f);
}

TileSet* MakeTestTileSet(float tileWidth, float tileHeight, float shadowX, float shadowY,
                         float layerX, float layerY, float mixStrength) {
  Graphic* back = MakeGraphic(6, 6, kBackColor, true);
  Graphic* faces = MakeGraphic(36, 20, 0, true);
  for (int32_t f = 0; f < 45; ++f) Fill(faces, (f % 9) * 4, (f / 9) * 4, 4, 4, FaceColor(f));
  Graphic* valid = MakeGraphic(4, 4, 0x00FF00, true);
  Graphic* invalid = MakeGraphic(4, 4, 0xFF0000, true);
  Graphic* classic = MakeGraphic(8, 8, 0x203040, false);
  Mask* shadow = MakeMask(6, 6, 255);
  Mask* cutout = MakeMask(6, 6, 255);
  auto* set = new TileSet();
  set->AddRef();
  set->Init("TILESET_TEST", "Test tiles", back, faces, valid, invalid, classic, nullptr, shadow,
            cutout, tileWidth, tileHeight, shadowX, shadowY, layerX, layerY, 0.0f, mixStrength,
            static_cast<float>(0xFFFFFF));
  back->Release();
  faces->Release();
  valid->Release();
  invalid->Release();
  classic->Release();
  shadow->Release();
  cutout->Release();
  return set;
}

PropertyManager* MakeProperties(const std::string& elements) {
  auto* properties = new PropertyManager(nullptr);
  properties->AddRef();
  properties->ParseProperties(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<Properties xsi:noNamespaceSchemaLocation=\"" +
      std::string(kPropertySchemaLocation) +
      "\" version=\"1.0\" language=\"en\" country=\"US\" lookandfeel=\"NORMAL\">\n" + elements +
      "</Properties>\n");
  return properties;
}

}  // namespace view_test
