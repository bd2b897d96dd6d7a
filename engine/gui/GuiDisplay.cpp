// GuiDisplay: the widgets' drawing seam over the display's Graphics, blits
// and fills and the bitmap font.
#include "engine/gui/GuiDisplay.h"

#include "engine/display/BitmapFont.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"

namespace gui_display {

namespace {

// The glyph masks are combined into a label's text mask by maximum.
constexpr int32_t kMaskMaximum = 3;

Bitmap* ImageOf(Graphic* graphic) { return graphic != nullptr ? graphic->GetSurface() : nullptr; }

uint32_t PixelIn(Graphic* formatOf, uint32_t color) {
  Bitmap* image = ImageOf(formatOf);
  if (image == nullptr) return 0;
  return ColorToPixel(color, image->GetDescription().pixelFormat);
}

}  // namespace

void Hold(Graphic* graphic) {
  if (graphic != nullptr) graphic->AddRef();
}
void Drop(Graphic* graphic) {
  if (graphic != nullptr) graphic->Release();
}
void CheckRestore(Graphic* graphic) {
  if (graphic != nullptr) graphic->CheckRestore();
}
void Hold(BitmapFont* font) {
  if (font != nullptr) font->AddRef();
}
void Drop(BitmapFont* font) {
  if (font != nullptr) font->Release();
}
void CheckRestore(BitmapFont* font) {
  if (font != nullptr) font->CheckRestore();
}
int32_t Width(const Graphic* graphic) { return graphic != nullptr ? graphic->GetWidth() : 0; }
int32_t Height(const Graphic* graphic) { return graphic != nullptr ? graphic->GetHeight() : 0; }

int32_t TextWidth(BitmapFont* font, const std::string& text) {
  return font != nullptr ? font->GetTextWidth(text) : 0;
}
int32_t SubstringWidth(BitmapFont* font, const std::string& text, int32_t from, int32_t to) {
  return font != nullptr ? font->GetSubstringWidth(text, from, to) : 0;
}
int32_t TextHeight(BitmapFont* font, const std::string& text) {
  return font != nullptr ? font->GetTextHeight(text) : 0;
}
int32_t CharHeight(BitmapFont* font) { return font != nullptr ? font->GetCharHeight() : 0; }

void DrawFrame(Graphic* source, int32_t sx, int32_t sy, int32_t width, int32_t height,
               Graphic* target, int32_t x, int32_t y, const Rect* clip) {
  if (source == nullptr || target == nullptr || source->GetSurface() == nullptr) return;
  if (clip != nullptr) {
    BlitImageClipped(*source, sx, sy, *target, x, y, width, height, *clip);
  } else if (Bitmap* image = ImageOf(target)) {
    BlitImage(*source, sx, sy, width, height, *image, x, y);
  }
}

void DrawOutline(Graphic* target, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t color) {
  if (Bitmap* image = ImageOf(target)) DrawRectOutline(*image, x, y, width, height, color);
}

Graphic* CreateBuffer(int32_t width, int32_t height, int32_t memoryPlacement, bool withMask,
                      BitmapFont* font) {
  if (width <= 0 || height <= 0) return nullptr;
  auto* buffer = new Graphic();
  SurfaceDescription description(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                 PixelFormat(), memoryPlacement);
  buffer->CreateSurface(GetActiveDirectDraw(), description);
  // A buffer the display could not make (too large for it) has nothing to
  // draw into; no mask of its size is made for it either.
  if (buffer->GetSurface() == nullptr || !buffer->GetSurface()->HasSurface()) {
    delete buffer;
    return nullptr;
  }
  std::string imageName = "???";
  Graphic* fontImage = font != nullptr ? font->GetGraphic() : nullptr;
  if (fontImage != nullptr && fontImage->GetSurface() != nullptr) {
    imageName = fontImage->GetSurface()->GetName();
  } else if (fontImage != nullptr && fontImage->GetMask() != nullptr) {
    imageName = fontImage->GetMask()->GetName();
  }
  buffer->GetSurface()->SetName("LabelBuffer[" + imageName + "]");
  if (withMask) {
    buffer->GetBlitOptions()->flags = kBlitMaskAlpha;
    buffer->CreateCheckerMask();
    if (Mask* mask = buffer->GetMask()) mask->Fill(0);
  }
  return buffer;
}

void GrabInto(Graphic* buffer, Graphic* target, int32_t x, int32_t y) {
  Bitmap* image = ImageOf(buffer);
  if (image == nullptr || target == nullptr || target->GetSurface() == nullptr) return;
  BlitImage(*target, x, y, static_cast<int32_t>(image->GetWidth()),
            static_cast<int32_t>(image->GetHeight()), *image, 0, 0);
}

void ClearBuffer(Graphic* buffer) {
  if (Bitmap* image = ImageOf(buffer)) {
    FillRect(*image, 0, 0, static_cast<int32_t>(image->GetWidth()),
             static_cast<int32_t>(image->GetHeight()), 0);
  }
  if (buffer != nullptr && buffer->GetMask() != nullptr) buffer->GetMask()->Fill(0);
}

void FillBuffer(Graphic* buffer, uint32_t color) {
  if (Bitmap* image = ImageOf(buffer)) {
    FillRect(*image, 0, 0, static_cast<int32_t>(image->GetWidth()),
             static_cast<int32_t>(image->GetHeight()), color);
  }
}

void DrawText(BitmapFont* font, Graphic* dst, int32_t x, int32_t y, const std::string& text,
              uint8_t alpha) {
  Bitmap* image = ImageOf(dst);
  if (font != nullptr && image != nullptr) font->DrawText(image, x, y, text, alpha);
}

void DrawTextColor(BitmapFont* font, Graphic* dst, Graphic* formatOf, int32_t x, int32_t y,
                   const std::string& text, uint32_t color, uint8_t alpha) {
  Bitmap* image = ImageOf(dst);
  if (font != nullptr && image != nullptr) {
    font->DrawTextColor(image, x, y, text, PixelIn(formatOf, color), alpha);
  }
}

void DrawTextOpaque(BitmapFont* font, Graphic* dst, int32_t x, int32_t y, const std::string& text) {
  Bitmap* image = ImageOf(dst);
  if (font != nullptr && image != nullptr) font->DrawTextOpaque(image, x, y, text);
}

void DrawTextToMask(BitmapFont* font, Graphic* dst, int32_t x, int32_t y, const std::string& text) {
  Mask* mask = dst != nullptr ? dst->GetMask() : nullptr;
  if (font != nullptr && mask != nullptr) font->DrawTextToMask(mask, x, y, text, kMaskMaximum);
}

void BlitBuffer(Graphic* buffer, Graphic* target, int32_t x, int32_t y) {
  Bitmap* image = ImageOf(target);
  if (buffer != nullptr && buffer->GetSurface() != nullptr && image != nullptr) {
    BlitImageAt(*buffer, *image, x, y);
  }
}

void BlendBuffer(Graphic* buffer, Graphic* target, int32_t x, int32_t y, uint8_t alpha) {
  Bitmap* source = ImageOf(buffer);
  Bitmap* image = ImageOf(target);
  if (source == nullptr || image == nullptr) return;
  const Rect whole(0, 0, static_cast<int32_t>(source->GetWidth()),
                   static_cast<int32_t>(source->GetHeight()));
  BlitSurfaceAlpha(*source, whole, *image, x, y, alpha, buffer->GetMask(), buffer);
}

void InvertRect(Graphic* target, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (Bitmap* image = ImageOf(target)) ::InvertRect(*image, x, y, width, height);
}

Bitmap* CreateBox(int32_t width, int32_t height, uint32_t color, uint32_t borderColor,
                  bool outlined) {
  if (width <= 0 || height <= 0) return nullptr;
  Bitmap* box = CreateBitmap(GetActiveDirectDraw(), static_cast<uint32_t>(width),
                             static_cast<uint32_t>(height));
  if (box == nullptr) return nullptr;
  box->AddRef();
  if (!box->HasSurface()) {
    box->Release();
    return nullptr;
  }
  FillRect(*box, 0, 0, width, height, color);
  if (outlined) DrawRectOutline(*box, 0, 0, width, height, borderColor);
  return box;
}

void DeleteBox(Bitmap* box) {
  if (box != nullptr) box->Release();
}

int32_t BoxWidth(const Bitmap* box) {
  return box != nullptr ? static_cast<int32_t>(box->GetWidth()) : 0;
}

int32_t BoxHeight(const Bitmap* box) {
  return box != nullptr ? static_cast<int32_t>(box->GetHeight()) : 0;
}

void BlendBox(Bitmap* box, Graphic* target, int32_t x, int32_t y, uint8_t alpha) {
  Bitmap* image = ImageOf(target);
  if (box != nullptr && image != nullptr) AlphaBlitWhole(*box, *image, x, y, alpha);
}

Graphic* CreateScreenImage(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto* image = new Graphic();
  image->CreateSurface(GetActiveDirectDraw(),
                       SurfaceDescription(static_cast<uint32_t>(width),
                                          static_cast<uint32_t>(height)));
  return image;
}

void CopyWhole(Graphic* source, Graphic* target) {
  Bitmap* image = ImageOf(target);
  if (source != nullptr && source->GetSurface() != nullptr && image != nullptr) {
    BlitImageAt(*source, *image, 0, 0);
  }
}

void BlendWhole(Graphic* source, Graphic* target, int32_t alpha) {
  Bitmap* from = ImageOf(source);
  Bitmap* image = ImageOf(target);
  if (from == nullptr || image == nullptr) return;
  const Rect whole(0, 0, static_cast<int32_t>(from->GetWidth()),
                   static_cast<int32_t>(from->GetHeight()));
  BlitSurfaceConstantAlpha(*from, whole, *image, 0, 0,
                           static_cast<uint8_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha)));
}

bool DisplayErrorRecorded() { return GetDirectDrawError(); }

}  // namespace gui_display
