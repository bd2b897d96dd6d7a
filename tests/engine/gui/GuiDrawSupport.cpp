// Drawing fixtures for the widget tests.
#include "GuiDrawSupport.h"

#include <gtest/gtest.h>

#include "engine/display/BitmapFont.h"
#include "engine/display/Fills.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "platform/DirectDrawDevice.h"

namespace gui_test {

namespace {

platform::IDirectDraw7* g_active = nullptr;
platform::IDirectDraw7* ActiveSource() { return g_active; }

}  // namespace

DrawFixture::DrawFixture() {
  platform::ddraw::ResetDevice();
  platform::ddraw::SetDesktopFormat(platform::ddraw::Format::Xrgb8888);
  EXPECT_EQ(CreateDirectDraw7(&dd), platform::S_OK);
  g_active = dd;
  SetActiveDirectDrawSource(&ActiveSource);
}

DrawFixture::~DrawFixture() {
  SetActiveDirectDrawSource(nullptr);
  g_active = nullptr;
  if (dd != nullptr) dd->Release();
  platform::ddraw::ResetDevice();
}

Graphic* DrawFixture::MakeGraphic(int32_t width, int32_t height, uint32_t color) {
  auto* graphic = new Graphic();
  graphic->AddRef();
  graphic->CreateSurface(dd, SurfaceDescription(static_cast<uint32_t>(width),
                                                static_cast<uint32_t>(height)));
  EXPECT_NE(graphic->GetSurface(), nullptr);
  Fill(graphic, 0, 0, width, height, color);
  return graphic;
}

void Fill(Graphic* graphic, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) {
  FillRect(*graphic->GetSurface(), x, y, width, height, color);
}

uint32_t PixelAt(Graphic* graphic, int32_t x, int32_t y) {
  Bitmap* bitmap = graphic->GetSurface();
  EXPECT_EQ(bitmap->LockForReading(), 0);
  const SurfaceDescription& d = bitmap->GetDescription();
  const auto* row = static_cast<const uint8_t*>(bitmap->GetBits()) + y * d.pitch;
  uint32_t value = 0;
  if (d.pixelFormat.bitsPerPixel == 32) {
    value = reinterpret_cast<const uint32_t*>(row)[x];
  } else {
    value = reinterpret_cast<const uint16_t*>(row)[x];
  }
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

BitmapFont* MakeTenPixelFont(DrawFixture& display, const std::string& characters) {
  const auto count = static_cast<int32_t>(characters.size());
  Graphic* image = display.MakeGraphic(9 * count, 11, 0x000000);
  auto* mask = new Mask(static_cast<uint32_t>(9 * count), 11);
  mask->Fill(0);
  for (int32_t i = 0; i < count; ++i) {
    gui_test::Fill(image, 9 * i + 1, 1, 7, 8, 0xFFFFFF);
    gui_test::Fill(image, 9 * i + 8, 10, 1, 1, 0xFFFFFF);
    for (int32_t y = 1; y < 9; ++y) {
      for (int32_t x = 1; x < 8; ++x) mask->GetBytes()[y * 9 * count + 9 * i + x] = 255;
    }
  }
  image->SetMask(mask);
  image->GetBlitOptions()->flags = 0x4;
  auto* font = new BitmapFont(image, characters);
  font->AddRef();
  font->SetSpaceWidth(9);
  image->Release();
  return font;
}

}  // namespace gui_test
