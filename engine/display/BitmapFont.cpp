// BitmapFont: glyph discovery, trims, the text loop with its colour codes,
// and measuring.
#include "engine/display/BitmapFont.h"

#include <algorithm>

#include "engine/base/StringUtils.h"
#include "engine/base/Truncate.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"

namespace {

// Reads raw pixel values of the display surface, locked for the life of the
// reader. A surface that cannot be locked records the failure and reads 0.
class SurfaceReader {
 public:
  explicit SurfaceReader(Bitmap* surface) : surface_(surface) {
    if (surface_ == nullptr) return;
    HRESULT hr = surface_->Lock();
    if (hr < 0) {
      RecordDirectDrawError(hr);
      return;
    }
    locked_ = true;
    bits_ = static_cast<const uint8_t*>(surface_->GetBits());
    pitch_ = surface_->GetDescription().pitch;
    bytes_ = surface_->GetDescription().pixelFormat.bitsPerPixel / 8;
    width_ = static_cast<int32_t>(surface_->GetWidth());
    height_ = static_cast<int32_t>(surface_->GetHeight());
    if (bits_ == nullptr || bytes_ <= 0) bits_ = nullptr;
  }
  ~SurfaceReader() {
    if (locked_) surface_->Unlock();
  }
  SurfaceReader(const SurfaceReader&) = delete;
  SurfaceReader& operator=(const SurfaceReader&) = delete;

  uint32_t Pixel(int32_t x, int32_t y) const {
    if (bits_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = bits_ + static_cast<intptr_t>(y) * pitch_ + x * bytes_;
    switch (bytes_) {
      case 4: return *reinterpret_cast<const uint32_t*>(p);
      case 2: return *reinterpret_cast<const uint16_t*>(p);
      case 3: return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
      default: return p[0];
    }
  }

 private:
  Bitmap* surface_;
  bool locked_ = false;
  const uint8_t* bits_ = nullptr;
  int32_t pitch_ = 0;
  int32_t bytes_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// Mask values; outside the mask they read 0.
uint8_t MaskValue(const Mask* mask, int32_t x, int32_t y) {
  if (mask == nullptr || x < 0 || y < 0) return 0;
  int32_t width = static_cast<int32_t>(mask->GetWidth());
  int32_t height = static_cast<int32_t>(mask->GetHeight());
  if (x >= width || y >= height || mask->GetBytes() == nullptr) return 0;
  return mask->GetBytes()[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
}

bool UsesMaskAlpha(const Graphic* image) {
  return image != nullptr && image->GetBlitOptions() != nullptr &&
         (image->GetBlitOptions()->flags & 0x4) != 0;
}

}  // namespace

BitmapFont::BitmapFont(Graphic* image, const std::string& characters)
    : image_(image), characters_(characters) {
  if (image_ != nullptr) image_->AddRef();
  DiscoverGlyphs();
}

BitmapFont::~BitmapFont() {
  if (image_ != nullptr) image_->Release();
}

void BitmapFont::Restore() {
  if (image_ != nullptr) image_->CheckRestore();
}

// ---------------------------------------------------------------- discovery

void BitmapFont::DiscoverGlyphs() {
  glyphs_.clear();
  lineSpace_ = 0;
  spaceWidth_ = 0;
  Bitmap* surface = image_ != nullptr ? image_->GetSurface() : nullptr;
  int32_t width = surface != nullptr ? static_cast<int32_t>(surface->GetWidth()) : 0;
  int32_t height = surface != nullptr ? static_cast<int32_t>(surface->GetHeight()) : 0;
  if (width > 0 && height > 0) {
    const Mask* mask = image_->GetMask();
    bool byGaps = false;
    if (UsesMaskAlpha(image_) && mask != nullptr && MaskValue(mask, width - 1, height - 1) == 0) {
      for (int32_t x = 0; x < width && !byGaps; ++x) byGaps = MaskValue(mask, x, height - 1) != 0;
    }
    if (byGaps)
      DiscoverByGaps(width, height);
    else
      DiscoverByBottomRow(width, height);
  }
  leftTrims_.assign(glyphs_.size(), 0);
  rightTrims_.assign(glyphs_.size(), 0);
  // Each byte's glyph is the one of its first place in the character list.
  indices_.fill(-1);
  const size_t count = characters_.size() < glyphs_.size() ? characters_.size() : glyphs_.size();
  for (size_t i = count; i-- > 0;) indices_[static_cast<uint8_t>(characters_[i])] = static_cast<int32_t>(i);
}

void BitmapFont::DiscoverByBottomRow(int32_t width, int32_t height) {
  SurfaceReader reader(image_->GetSurface());
  int32_t x = 0;
  for (size_t i = 0; i < characters_.size(); ++i) {
    int32_t start = x;
    bool ended = false;
    while (x < width) {
      uint32_t pixel = reader.Pixel(x, height - 1);
      ++x;
      if (pixel != 0) {
        ended = true;
        break;
      }
    }
    // Without an end pixel before the edge, this and the remaining
    // characters have no glyph.
    if (!ended) break;
    glyphs_.push_back(Rect(start, 0, x - start, height - 1));
  }
  lineSpace_ = height;
  spaceWidth_ = characters_.empty() ? 0 : width / static_cast<int32_t>(characters_.size());
}

void BitmapFont::DiscoverByGaps(int32_t width, int32_t height) {
  const Mask* mask = image_->GetMask();
  int32_t rowTop = 0;
  int64_t total = 0;
  for (int32_t y = 0; y < height; ++y) {
    if (MaskValue(mask, 0, y) == 0) continue;
    int32_t start = -1;
    for (int32_t x = 2; x < width; ++x) {
      bool empty = true;
      for (int32_t row = rowTop; row < y && empty; ++row) empty = MaskValue(mask, x, row) == 0;
      if (start < 0 && !empty) {
        start = x;
      } else if (start >= 0 && empty) {
        glyphs_.push_back(Rect(start, rowTop, x - start, y - rowTop));
        total += x - start;
        start = -1;
      }
    }
    // A glyph still open at the right edge is not recorded.
    rowTop = y + 1;
  }
  lineSpace_ = glyphs_.empty() ? 0 : glyphs_[0].height;
  spaceWidth_ = glyphs_.empty() ? 0 : static_cast<int32_t>(total / static_cast<int64_t>(glyphs_.size()));
}

void BitmapFont::ComputeTrims(int32_t baseline, int32_t charHeight) {
  const Mask* mask = image_ != nullptr ? image_->GetMask() : nullptr;
  size_t count = characters_.size() < glyphs_.size() ? characters_.size() : glyphs_.size();
  for (size_t i = 0; i < count; ++i) {
    const Rect& glyph = glyphs_[i];
    int32_t bandTop = glyph.y + baseline - charHeight - 1;
    int32_t left = 0, right = 0;
    bool ink = false;
    for (int32_t x = glyph.x; x < glyph.x + glyph.width; ++x) {
      bool empty = true;
      for (int32_t row = bandTop; row < bandTop + charHeight && empty; ++row)
        empty = MaskValue(mask, x, row) == 0;
      if (!empty) {
        ink = true;
      } else if (!ink) {
        ++left;
      } else {
        ++right;
      }
    }
    if (!ink) left = right = 0;
    leftTrims_[i] += left;
    rightTrims_[i] += right;
  }
}

// ---------------------------------------------------------------- metrics

int32_t BitmapFont::IndexOf(uint8_t c) const { return indices_[c]; }

int32_t BitmapFont::GetCharHeight() const { return glyphs_.empty() ? 0 : glyphs_[0].height; }

int32_t BitmapFont::GetCharWidth(uint8_t c) const {
  int32_t index = IndexOf(c);
  return index < 0 ? 0 : glyphs_[index].width;
}

int32_t BitmapFont::GetLeftTrim(uint8_t c) const {
  int32_t index = IndexOf(c);
  return index < 0 ? 0 : leftTrims_[index];
}

int32_t BitmapFont::GetRightTrim(uint8_t c) const {
  int32_t index = IndexOf(c);
  return index < 0 ? 0 : rightTrims_[index];
}

int32_t BitmapFont::Advance(uint8_t c) const {
  if (c == ' ') return spaceWidth_ + charSpace_;
  return GetCharWidth(c) - GetLeftTrim(c) - GetRightTrim(c) + charSpace_;
}

int32_t BitmapFont::GetSubstringWidth(const std::string& text, int32_t from, int32_t to) const {
  if (from < 0) from = 0;
  if (to > static_cast<int32_t>(text.size())) to = static_cast<int32_t>(text.size());
  int64_t width = 0;
  for (int32_t i = from; i < to; ++i) width += Advance(static_cast<uint8_t>(text[i]));
  return ClampToInt(width);
}

int32_t BitmapFont::GetTextWidth(const std::string& text) const {
  return GetSubstringWidth(text, 0, static_cast<int32_t>(text.size()));
}

int32_t BitmapFont::GetTextWidthStripCodes(const std::string& text) const {
  int64_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '^') {
      size_t close = text.find('^', i + 1);
      if (close != std::string::npos) {
        width += charSpace_;
        i = close;
        continue;
      }
    }
    width += Advance(static_cast<uint8_t>(text[i]));
  }
  return ClampToInt(width);
}

int32_t BitmapFont::GetTextHeight(const std::string& text) const {
  int64_t lines = 1;
  for (char c : text) lines += c == '\n';
  return ClampToInt(lineSpace_ * lines);
}

// ---------------------------------------------------------------- drawing

void BitmapFont::DrawOne(Variant variant, Bitmap* dst, Mask* dstMask, int32_t x, int32_t y,
                         uint8_t c, uint32_t colour, uint8_t alpha, int32_t op) {
  int32_t index = IndexOf(c);
  if (index < 0 || image_ == nullptr) return;
  const Rect& glyph = glyphs_[index];
  Bitmap* source = image_->GetSurface();
  Mask* mask = image_->GetMask();
  switch (variant) {
    case Variant::Alpha:
      if (dst == nullptr || source == nullptr) return;
      if (alpha == 255)
        BlitSurface(*source, glyph.x, glyph.y, glyph.width, glyph.height, *dst, x, y, mask);
      else
        BlitSurfaceAlpha(*source, glyph, *dst, x, y, alpha, mask);
      return;
    case Variant::Color:
      if (dst == nullptr || mask == nullptr) return;
      FillColorThroughMask(*dst, *mask, glyph.x, glyph.y, glyph.width, glyph.height, x, y, colour,
                           alpha);
      return;
    case Variant::Opaque:
      if (dst == nullptr || source == nullptr) return;
      BlitSurface(*source, glyph.x, glyph.y, glyph.width, glyph.height, *dst, x, y);
      return;
    case Variant::ToMask:
      if (dstMask == nullptr || mask == nullptr || !UsesMaskAlpha(image_)) return;
      CombineMask(op, *mask, glyph.x, glyph.y, glyph.width, glyph.height, *dstMask, x, y);
      return;
  }
}

template <typename OnCode, typename OnGlyph>
void BitmapFont::WalkPen(int32_t x, int32_t y, const std::string& text, bool codes, OnCode onCode,
                         OnGlyph onGlyph) const {
  int64_t penX = x;
  int64_t penY = y;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (codes && c == '^') {
      const size_t close = text.find('^', i + 1);
      onCode(text, i + 1, close);
      if (close == std::string::npos) return;
      i = close;
      continue;
    }
    if (c == ' ') {
      penX += spaceWidth_ + charSpace_;
    } else if (c == '\n') {
      penX = x;
      penY += lineSpace_;
    } else {
      // Far past any surface the pen draws nothing; the blits' own sums
      // stay within range.
      const int64_t far = int64_t(1) << 30;
      onGlyph(c, static_cast<int32_t>(std::clamp(penX - GetLeftTrim(c), -far, far)),
              static_cast<int32_t>(std::clamp(penY, -far, far)));
      penX += Advance(c);
    }
  }
}

void BitmapFont::DrawLoop(Variant variant, Bitmap* dst, Mask* dstMask, int32_t x, int32_t y,
                          const std::string& text, uint32_t colour, uint8_t alpha, int32_t op,
                          bool codes, bool stripCodes) {
  WalkPen(
      x, y, text, codes || stripCodes,
      [&](const std::string& t, size_t from, size_t close) {
        if (!codes) return;
        const uint32_t value = HexToInt(t.substr(from, close == std::string::npos ? std::string::npos : close - from));
        if (dst != nullptr) colour = ColorToPixel(value, dst->GetDescription().pixelFormat);
        if ((value >> 24) != 0) alpha = static_cast<uint8_t>(value >> 24);
      },
      [&](uint8_t c, int32_t left, int32_t top) { DrawOne(variant, dst, dstMask, left, top, c, colour, alpha, op); });
}

Rect BitmapFont::GetTextInk(int32_t x, int32_t y, const std::string& text) const {
  Rect ink;
  if (image_ == nullptr) return ink;
  WalkPen(
      x, y, text, false, [](const std::string&, size_t, size_t) {},
      [&](uint8_t c, int32_t left, int32_t top) {
        const int32_t index = IndexOf(c);
        if (index < 0) return;
        const Rect& glyph = glyphs_[static_cast<size_t>(index)];
        ink = RectUnion(ink, Rect(left, top, glyph.width, glyph.height));
      });
  return ink;
}

void BitmapFont::DrawChar(Bitmap* dst, int32_t x, int32_t y, uint8_t c, uint8_t alpha) {
  DrawOne(Variant::Alpha, dst, nullptr, x, y, c, 0, alpha, 0);
}

void BitmapFont::DrawCharColor(Bitmap* dst, int32_t x, int32_t y, uint8_t c, uint32_t colour,
                               uint8_t alpha) {
  DrawOne(Variant::Color, dst, nullptr, x, y, c, colour, alpha, 0);
}

void BitmapFont::DrawCharOpaque(Bitmap* dst, int32_t x, int32_t y, uint8_t c) {
  DrawOne(Variant::Opaque, dst, nullptr, x, y, c, 0, 255, 0);
}

void BitmapFont::DrawCharToMask(Mask* dstMask, int32_t x, int32_t y, uint8_t c, int32_t op) {
  DrawOne(Variant::ToMask, nullptr, dstMask, x, y, c, 0, 255, op);
}

void BitmapFont::DrawText(Bitmap* dst, int32_t x, int32_t y, const std::string& text,
                          uint8_t alpha) {
  DrawLoop(Variant::Alpha, dst, nullptr, x, y, text, 0, alpha, 0, false, false);
}

void BitmapFont::DrawTextColor(Bitmap* dst, int32_t x, int32_t y, const std::string& text,
                               uint32_t colour, uint8_t alpha) {
  DrawLoop(Variant::Color, dst, nullptr, x, y, text, colour, alpha, 0, false, false);
}

void BitmapFont::DrawTextColorCodes(Bitmap* dst, int32_t x, int32_t y, const std::string& text,
                                    uint32_t colour, uint8_t alpha) {
  DrawLoop(Variant::Color, dst, nullptr, x, y, text, colour, alpha, 0, true, false);
}

void BitmapFont::DrawTextColorApplyCodes(Bitmap* dst, int32_t x, int32_t y,
                                         const std::string& text, uint32_t colour,
                                         uint8_t alpha) {
  DrawTextColorCodes(dst, x, y, text, colour, alpha);
}

void BitmapFont::DrawTextColorStripCodes(Bitmap* dst, int32_t x, int32_t y,
                                         const std::string& text, uint32_t colour,
                                         uint8_t alpha) {
  DrawLoop(Variant::Color, dst, nullptr, x, y, text, colour, alpha, 0, false, true);
}

void BitmapFont::DrawTextOpaque(Bitmap* dst, int32_t x, int32_t y, const std::string& text) {
  DrawLoop(Variant::Opaque, dst, nullptr, x, y, text, 0, 255, 0, false, false);
}

void BitmapFont::DrawTextToMask(Mask* dstMask, int32_t x, int32_t y, const std::string& text,
                                int32_t op) {
  DrawLoop(Variant::ToMask, nullptr, dstMask, x, y, text, 0, 255, op, false, false);
}
