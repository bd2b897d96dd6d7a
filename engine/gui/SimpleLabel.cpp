// SimpleLabel: setters, layout, the label buffer, rendering and drawing.
#include "engine/gui/SimpleLabel.h"

#include <functional>
#include <typeinfo>

#include "engine/display/BitmapFont.h"
#include "engine/display/Graphic.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/GuiDisplay.h"
#include "engine/gui/ScreenChanges.h"

namespace {

class FontMeasure : public TextMeasure {
 public:
  explicit FontMeasure(BitmapFont* font) : font_(font) {}
  int32_t TextWidth(const std::string& text) const override { return gui_display::TextWidth(font_, text); }
  int32_t CharHeight() const override { return gui_display::CharHeight(font_); }

 private:
  BitmapFont* font_;
};

// A pen position from a sum of screen position, line origin and shadow
// offset, kept far off the screen instead of overflowing (scripts set the
// offsets and sizes freely).
int32_t Pen(int64_t a, int64_t b, int64_t c = 0) {
  constexpr int64_t kFar = int64_t{1} << 24;
  const int64_t value = a + b + c;
  return static_cast<int32_t>(value > kFar ? kFar : (value < -kFar ? -kFar : value));
}

}  // namespace

SimpleLabel::SimpleLabel(BitmapFont* font, int32_t wrapStyle, const LabelBufferOptions* options)
    : Widget(0.0f, 0.0f, 0, 0), wrapStyle_(wrapStyle) {
  SetType(COMPONENT_TYPE_SIMPLELABEL);
  SetFont(font);
  if (options != nullptr) {
    bufferOptions_.buffered = options->buffered;
    bufferOptions_.grabDestination = options->grabDestination;
    bufferOptions_.memoryPlacement = options->memoryPlacement;
  }
  SetChanged(1);
}

SimpleLabel::~SimpleLabel() {
  gui_display::Drop(font_);
  gui_display::Drop(buffer_);
}

void SimpleLabel::SetAlignV(int32_t align) {
  alignV_ = align;
  SetChanged(1);
}

void SimpleLabel::SetAlignH(int32_t align) {
  alignH_ = align;
  SetChanged(1);
}

void SimpleLabel::SetLineHeightModifier(float modifier) {
  lineHeightModifier_ = modifier;
  SetChanged(1);
}

void SimpleLabel::SetText(const std::string& text) {
  if (text != text_) {
    text_ = text;
    SetDirty(1);
    SetChanged(1);
  }
  if (autoFit_) FitToText();
}

void SimpleLabel::SetFont(BitmapFont* font) {
  gui_display::Hold(font);
  gui_display::Drop(font_);
  font_ = font;
  SetDirty(1);
  SetChanged(1);
}

void SimpleLabel::UpdateLabel() {
  BreakLines();
  PositionLines();
  if (sizeChanged_) {
    CreateLabelBuffer();
    sizeChanged_ = 0;
  }
}

void SimpleLabel::SetBufferTextImage(int32_t buffered) {
  bufferOptions_.buffered = buffered;
  SetChanged(1);
}

void SimpleLabel::SetWrapStyle(int32_t style) {
  wrapStyle_ = style;
  SetChanged(1);
}

void SimpleLabel::SetEllipsis(const std::string& ellipsis) {
  ellipsis_ = ellipsis;
  SetChanged(1);
}

void SimpleLabel::SetWordDelimiters(const std::string& delimiters) {
  if (delimiters.empty()) return;
  wordDelimiters_ = delimiters;
  SetChanged(1);
}

void SimpleLabel::SetGrabDestination(int32_t grab) {
  bufferOptions_.grabDestination = grab;
  SetChanged(1);
}

void SimpleLabel::SetFontColor(uint32_t color) {
  fontColor_ = color & 0xFFFFFFu;
  if (bufferOptions_.buffered) SetChanged(1);
  SetDirty(1);
}

void SimpleLabel::SetFontBlitStyle(int32_t style) {
  fontBlitStyle_ = style;
  SetChanged(1);
}

void SimpleLabel::SetAlpha(uint8_t alpha) {
  if (alpha != alpha_) {
    if (bufferOptions_.buffered) SetChanged(1);
    SetDirty(1);
  }
  alpha_ = alpha;
}

void SimpleLabel::SetShadowActive(int32_t active) {
  shadowActive_ = active;
  SetDirty(1);
}

void SimpleLabel::FitToText() {
  if (font_ == nullptr) {
    SetSize(0, 0);
    return;
  }
  if (wrapStyle_ != WRAPSTYLE_NONE) {
    SetSize(gui_display::TextWidth(font_, text_) + 1, gui_display::TextHeight(font_, text_));
  }
  if (IsChanged()) UpdateLabel();
  SetSize(textBounds_.width + 1, textBounds_.height);
}

void SimpleLabel::FitWidthToText() {
  if (font_ == nullptr) {
    SetSize(0, GetHeight());
    return;
  }
  if (wrapStyle_ != WRAPSTYLE_NONE) SetWidth(gui_display::TextWidth(font_, text_) + 1);
  if (IsChanged()) UpdateLabel();
  SetSize(textBounds_.width + 1, GetHeight());
}

void SimpleLabel::FitHeightToText() {
  if (IsChanged()) UpdateLabel();
  SetSize(GetWidth(), textBounds_.height);
}

void SimpleLabel::SetAutoFit(int32_t autoFit) {
  autoFit_ = autoFit;
  if (autoFit) FitToText();
}

void SimpleLabel::BreakLines() {
  lines_.clear();
  if (font_ == nullptr) return;
  switch (wrapStyle_) {
    case WRAPSTYLE_NONE:
      SplitLines();
      break;
    case WRAPSTYLE_TRUNCATE:
      TruncateLines();
      break;
    case WRAPSTYLE_WORDWRAP:
      WordWrapLines();
      break;
    default:
      break;
  }
}

void SimpleLabel::PositionLines() {
  if (font_ == nullptr) {
    lineOrigins_.clear();
    textBounds_ = Rect(0, 0, 0, 0);
    return;
  }
  ::PositionLines(FontMeasure(font_), lines_, alignV_, alignH_, lineHeightModifier_, GetWidth(),
                  GetHeight(), lineOrigins_, textBounds_);
}

void SimpleLabel::SplitLines() { ::SplitLines(text_, lineBreak_, lines_); }

void SimpleLabel::SplitLinesAtLineBreaks() { ::SplitLines(text_, lineBreak_, lines_); }

void SimpleLabel::TruncateLines() {
  if (font_ == nullptr) {
    lines_.clear();
    return;
  }
  ::TruncateLines(FontMeasure(font_), text_, lineBreak_, ellipsis_, GetWidth(), GetHeight(),
                  lines_);
}

void SimpleLabel::WordWrapLines() {
  if (font_ == nullptr) {
    lines_.clear();
    return;
  }
  ::WordWrapLines(FontMeasure(font_), text_, lineBreak_, wordDelimiters_, GetWidth(), GetHeight(),
                  lines_);
}

void SimpleLabel::SetWidth(int32_t width) {
  Widget::SetWidth(width);
  sizeChanged_ = 1;
  SetDirty(1);
  SetChanged(1);
}

void SimpleLabel::SetHeight(int32_t height) {
  Widget::SetHeight(height);
  sizeChanged_ = 1;
  SetDirty(1);
  SetChanged(1);
}

void SimpleLabel::SetSize(int32_t width, int32_t height) {
  Widget::SetSize(width, height);
  sizeChanged_ = 1;
  SetDirty(1);
  SetChanged(1);
}

void SimpleLabel::RestoreSelf() {
  gui_display::CheckRestore(font_);
  gui_display::CheckRestore(buffer_);
  SetChanged(1);
}

void SimpleLabel::CreateLabelBuffer() {
  gui_display::Drop(buffer_);
  buffer_ = nullptr;
  int64_t w = GetWidth();
  int64_t h = GetHeight();
  if (shadowActive_) {
    w += shadow_.offset.x;
    h += shadow_.offset.y;
  }
  // Scripts set the shadow offset freely; no buffer beyond the display's
  // limits is asked for (the display refuses it anyway).
  constexpr int64_t kLargest = 1 << 15;
  if (w > kLargest) w = kLargest;
  if (h > kLargest) h = kLargest;
  buffer_ = gui_display::CreateBuffer(static_cast<int32_t>(w), static_cast<int32_t>(h),
                                      bufferOptions_.memoryPlacement,
                                        bufferOptions_.grabDestination == 0, font_);
  gui_display::Hold(buffer_);
}

void SimpleLabel::RenderBuffer(Graphic* target, const FrameInfo& /*frameInfo*/) {
  const bool existed = buffer_ != nullptr;
  if (!existed) CreateLabelBuffer();
  if (buffer_ == nullptr || font_ == nullptr) {
    SetChanged(gui_display::DisplayErrorRecorded() ? 1 : 0);
    return;
  }
  const int32_t sx = GetScreenX();
  const int32_t sy = GetScreenY();
  const bool grab = bufferOptions_.grabDestination != 0;
  if (grab) {
    gui_display::GrabInto(buffer_, target, sx, sy);
  } else if (existed) {
    gui_display::ClearBuffer(buffer_);
  }
  if (grab && shadowActive_) {
    const auto shadowAlpha = static_cast<uint8_t>((shadow_.alpha * alpha_) >> 8);
    for (std::size_t i = 0; i < lines_.size() && i < lineOrigins_.size(); ++i) {
      gui_display::DrawTextColor(font_, buffer_, target,
                                   Pen(lineOrigins_[i].x, shadow_.offset.x),
                                   Pen(lineOrigins_[i].y, shadow_.offset.y), lines_[i], shadow_.color,
                                   shadowAlpha);
    }
  }
  for (std::size_t i = 0; i < lines_.size() && i < lineOrigins_.size(); ++i) {
    const Point& o = lineOrigins_[i];
    if (grab) {
      if (fontBlitStyle_ == FONTBLITSTYLE_BITMAP) {
        gui_display::DrawText(font_, buffer_, o.x, o.y, lines_[i], alpha_);
      } else if (fontBlitStyle_ == FONTBLITSTYLE_COLOR) {
        gui_display::DrawTextColor(font_, buffer_, buffer_, o.x, o.y, lines_[i], fontColor_,
                                     alpha_);
      }
    } else {
      if (fontBlitStyle_ == FONTBLITSTYLE_BITMAP) {
        gui_display::DrawTextOpaque(font_, buffer_, o.x, o.y, lines_[i]);
      } else if (fontBlitStyle_ == FONTBLITSTYLE_COLOR) {
        gui_display::FillBuffer(buffer_, fontColor_);
      }
      gui_display::DrawTextToMask(font_, buffer_, o.x, o.y, lines_[i]);
    }
  }
  SetChanged(gui_display::DisplayErrorRecorded() ? 1 : 0);
}

void SimpleLabel::DrawShadowOnto(Graphic* target, int32_t sx, int32_t sy) {
  const auto shadowAlpha = static_cast<uint8_t>((shadow_.alpha * alpha_) >> 8);
  for (std::size_t i = 0; i < lines_.size() && i < lineOrigins_.size(); ++i) {
    gui_display::DrawTextColor(font_, target, target, Pen(sx, lineOrigins_[i].x, shadow_.offset.x),
                                 Pen(sy, lineOrigins_[i].y, shadow_.offset.y), lines_[i],
                                 shadow_.color, shadowAlpha);
  }
}

bool SimpleLabel::GetAppearance(Appearance& out) const {
  const std::type_info& type = typeid(*this);
  return (type == typeid(SimpleLabel) || type == typeid(PulseLabel) || type == typeid(IntegerLabel)) &&
         AddLabelAppearance(out);
}

bool SimpleLabel::AddLabelAppearance(Appearance& out) const {
  if (font_ == nullptr) return true;
  if (IsChanged()) return false;
  if (!bufferOptions_.buffered) return AddUnbufferedAppearance(out);
  int32_t sx = 0, sy = 0;
  GetScreenPosition(sx, sy);
  out.area = Rect(sx, sy, GetWidth(), GetHeight());
  if (buffer_ != nullptr)
    out.area = RectUnion(out.area, Rect(sx, sy, gui_display::Width(buffer_), gui_display::Height(buffer_)));
  out.Add(buffer_);
  out.Add(alpha_);
  if (shadowActive_ && bufferOptions_.grabDestination == 0) {
    // The shadow is the text drawn again at its offset.
    const Point& o = shadow_.offset;
    out.area = RectUnion(out.area, Rect(out.area.x + o.x, out.area.y + o.y, out.area.width, out.area.height));
    out.Add(reinterpret_cast<uintptr_t>(font_));
    out.Add(uint64_t{shadow_.color} << 8 | shadow_.alpha);
    out.Add(Rect(o.x, o.y, 0, 0));
  }
  out.Add(out.area);
  return true;
}

bool SimpleLabel::AddUnbufferedAppearance(Appearance& out) const {
  // The glyphs straight onto the target: where they fall and everything
  // their pixels take, the alpha as the blitter receives it included.
  if (fontBlitStyle_ != FONTBLITSTYLE_BITMAP && fontBlitStyle_ != FONTBLITSTYLE_COLOR) return true;
  int32_t sx = 0, sy = 0;
  GetScreenPosition(sx, sy);
  out.Add(reinterpret_cast<uintptr_t>(font_));
  out.Add(font_->GetGraphic());
  out.Add(uint64_t{static_cast<uint32_t>(font_->GetCharSpace())} << 32 | static_cast<uint32_t>(font_->GetSpaceWidth()));
  out.Add(static_cast<uint64_t>(static_cast<uint32_t>(font_->GetLineSpace())));
  out.Add(uint64_t{static_cast<uint32_t>(fontBlitStyle_)} << 40 | uint64_t{fontColor_} << 8 | alpha_);
  out.Add(uint64_t{shadowActive_ != 0} << 40 | uint64_t{shadow_.color} << 8 | shadow_.alpha);
  for (std::size_t i = 0; i < lines_.size() && i < lineOrigins_.size(); ++i) {
    const int32_t x = Pen(sx, lineOrigins_[i].x), y = Pen(sy, lineOrigins_[i].y);
    out.Add(std::hash<std::string>{}(lines_[i]));
    out.Add(Rect(x, y, 0, 0));
    out.area = RectUnion(out.area, font_->GetTextInk(x, y, lines_[i]));
    if (shadowActive_) {
      const Rect shadow = font_->GetTextInk(Pen(sx, lineOrigins_[i].x, shadow_.offset.x),
                                            Pen(sy, lineOrigins_[i].y, shadow_.offset.y), lines_[i]);
      out.Add(shadow);
      out.area = RectUnion(out.area, shadow);
    }
  }
  out.Add(out.area);
  return true;
}

void SimpleLabel::DrawSelf(Graphic* target, const FrameInfo& frameInfo) {
  if (font_ == nullptr || target == nullptr) return;
  const int32_t sx = GetScreenX();
  const int32_t sy = GetScreenY();
  if (IsChanged()) {
    UpdateLabel();
    RenderBuffer(target, frameInfo);
  }
  const bool grab = bufferOptions_.grabDestination != 0;
  if (bufferOptions_.buffered) {
    if (shadowActive_ && !grab) DrawShadowOnto(target, sx, sy);
    if (buffer_ != nullptr) {
      if (!grab && alpha_ != 255) {
        gui_display::BlendBuffer(buffer_, target, sx, sy, alpha_);
      } else {
        gui_display::BlitBuffer(buffer_, target, sx, sy);
      }
    }
  } else {
    if (shadowActive_) DrawShadowOnto(target, sx, sy);
    for (std::size_t i = 0; i < lines_.size() && i < lineOrigins_.size(); ++i) {
      const int32_t x = Pen(sx, lineOrigins_[i].x);
      const int32_t y = Pen(sy, lineOrigins_[i].y);
      if (fontBlitStyle_ == FONTBLITSTYLE_BITMAP) {
        gui_display::DrawText(font_, target, x, y, lines_[i], alpha_);
      } else if (fontBlitStyle_ == FONTBLITSTYLE_COLOR) {
        gui_display::DrawTextColor(font_, target, target, x, y, lines_[i], fontColor_, alpha_);
      }
    }
  }
  if (g_debugFrames) DrawDebugFrame(target);
}
