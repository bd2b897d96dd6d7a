// SimpleLabel: the text component of the GUI. It breaks its text into lines
// (none, truncate, word wrap), aligns them, and draws them in a bitmap font,
// by default through an off-screen buffer that is rendered again only when
// the label has changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/gui/TextLayout.h"
#include "engine/gui/Widget.h"

class BitmapFont;
class Graphic;

// How a label draws its glyphs: the glyph images, or the font colour through
// the glyph masks.
enum FontBlitStyle : int32_t { FONTBLITSTYLE_BITMAP = 0, FONTBLITSTYLE_COLOR = 1 };

// How a label renders.
class LabelBufferOptions {
 public:
  LabelBufferOptions() = default;
  LabelBufferOptions(int32_t isBuffered, int32_t grab, int32_t placement)
      : buffered(isBuffered), grabDestination(grab), memoryPlacement(placement) {}
  LabelBufferOptions(const LabelBufferOptions&) = default;
  LabelBufferOptions& operator=(const LabelBufferOptions&) = default;
  virtual ~LabelBufferOptions() = default;

  // Render into the buffer once and blit it every frame.
  int32_t buffered = 1;
  // Fill the buffer with what lies under the label and draw onto that.
  int32_t grabDestination = 0;
  // The buffer surface's placement: 1 system memory, 2 video memory.
  int32_t memoryPlacement = 1;
};

// The drop shadow; scripts write the fields directly.
struct LabelShadow {
  uint32_t color = 0;
  uint8_t alpha = 255;
  Point offset = Point(2, 2);
};

// A label without a font lays out no lines, measures 0 and draws nothing.
class SimpleLabel : public Widget {
 public:
  SimpleLabel(BitmapFont* font, int32_t wrapStyle, const LabelBufferOptions* options);
  ~SimpleLabel() override;

  virtual int32_t GetAlignV() const { return alignV_; }
  virtual int32_t GetAlignH() const { return alignH_; }
  virtual void SetAlignV(int32_t align);
  virtual void SetAlignH(int32_t align);
  virtual void SetLineHeightModifier(float modifier);
  virtual Graphic* GetBufferGraphic() const { return buffer_; }
  virtual void SetText(const std::string& text);
  virtual std::string GetText() const { return text_; }
  virtual void SetFont(BitmapFont* font);
  virtual BitmapFont* GetFont() const { return font_; }
  // Breaks and places the lines; creates a new buffer after a size change.
  virtual void UpdateLabel();
  virtual void RenderBuffer(Graphic* target, const FrameInfo& frameInfo);
  virtual int32_t IsBufferTextImage() const { return bufferOptions_.buffered; }
  virtual void SetBufferTextImage(int32_t buffered);
  virtual void SetWrapStyle(int32_t style);
  virtual int32_t GetWrapStyle() const { return wrapStyle_; }
  virtual void SetEllipsis(const std::string& ellipsis);
  // An empty delimiter is refused (it could never separate words).
  virtual void SetWordDelimiters(const std::string& delimiters);
  virtual Rect& GetTextBounds() { return textBounds_; }
  virtual void SetGrabDestination(int32_t grab);
  virtual int32_t IsGrabDestinationBuffer() const { return bufferOptions_.grabDestination; }
  virtual LabelBufferOptions& GetBufferOptions() { return bufferOptions_; }
  virtual void SetFontColor(uint32_t color);
  virtual uint32_t GetFontColor() const { return fontColor_; }
  virtual void SetFontBlitStyle(int32_t style);
  virtual int32_t GetFontBlitStyle() const { return fontBlitStyle_; }
  virtual void SetAlpha(uint8_t alpha);
  virtual uint8_t GetAlpha() const { return alpha_; }
  virtual int32_t IsShadowActive() const { return shadowActive_; }
  virtual void SetShadowActive(int32_t active);
  virtual LabelShadow& GetShadow() { return shadow_; }
  virtual void FitToText();
  virtual void FitWidthToText();
  virtual void FitHeightToText();
  virtual void SetAutoFit(int32_t autoFit);
  virtual int32_t IsAutoFit() const { return autoFit_; }
  virtual void BreakLines();
  virtual void PositionLines();
  virtual void CreateLabelBuffer();
  virtual void SplitLines();
  virtual void TruncateLines();
  virtual void SplitLinesAtLineBreaks();
  virtual void WordWrapLines();

  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  // Known only for a label with nothing to lay out or render anew.
  bool GetAppearance(Appearance& out) const override;
  void SetWidth(int32_t width) override;
  void SetHeight(int32_t height) override;
  void SetSize(int32_t width, int32_t height) override;

  const std::vector<std::string>& GetLines() const { return lines_; }
  const std::vector<Point>& GetLineOrigins() const { return lineOrigins_; }
  float GetLineHeightModifier() const { return lineHeightModifier_; }
  const std::string& GetEllipsis() const { return ellipsis_; }
  const std::string& GetWordDelimiters() const { return wordDelimiters_; }

 protected:
  void RestoreSelf() override;
  // The shadow, drawn straight onto the target at the label's position.
  void DrawShadowOnto(Graphic* target, int32_t sx, int32_t sy);
  // The appearance of what SimpleLabel::DrawSelf draws.
  bool AddLabelAppearance(Appearance& out) const;
  // That of a label drawn without its buffer.
  bool AddUnbufferedAppearance(Appearance& out) const;

  std::vector<Point> lineOrigins_;
  std::vector<std::string> lines_;
  std::string text_;
  int32_t alignV_ = ALIGNV_TOP;
  int32_t alignH_ = ALIGNH_LEFT;
  BitmapFont* font_ = nullptr;
  char lineBreak_ = '\n';
  float lineHeightModifier_ = 1.0f;
  Graphic* buffer_ = nullptr;
  int32_t sizeChanged_ = 0;
  Rect textBounds_;
  int32_t wrapStyle_;
  std::string ellipsis_ = "...";
  std::string wordDelimiters_ = " ";
  int32_t fontBlitStyle_ = FONTBLITSTYLE_BITMAP;
  uint32_t fontColor_ = 0xFFFFFF;
  uint8_t alpha_ = 255;
  LabelBufferOptions bufferOptions_;
  LabelShadow shadow_;
  int32_t shadowActive_ = 0;
  int32_t autoFit_ = 0;
};
