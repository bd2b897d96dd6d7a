// TextListItem: a list-box row showing one line of text, with a selection
// picture (or a translucent fill) behind the selected row and a hover colour
// for the text.
#pragma once

#include <cstdint>

#include "engine/gui/ListBox.h"

class BitmapFont;
class Graphic;
class SimpleLabel;

class TextListItem : public ListBoxItem {
 public:
  // The label (word wrap, coloured glyphs, normal colour) sits labelOffset
  // pixels below the item's top.
  TextListItem(BitmapFont* font, int32_t labelOffset);
  ~TextListItem() override;

  // Nothing unless selected: the highlight image at the item's offsets, or
  // the item's rectangle filled with the highlight colour at alpha 128.
  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  bool GetAppearance(Appearance& out) const override;
  // The label takes the item's size.
  void SetSize(int32_t width, int32_t height) override;
  void HoverOn() override;
  void HoverOff() override;

  virtual SimpleLabel* GetLabel() const { return label_; }
  virtual void SetNormalColor(uint32_t color);
  virtual uint32_t GetNormalColor() const { return normalColor_; }
  virtual void SetHighlightColor(uint32_t color) { highlightColor_ = color; }
  // The item holds a reference on the image.
  virtual void SetHighlightImage(Graphic* image);
  virtual uint32_t GetHighlightColor() const { return highlightColor_; }
  virtual void SetHoverColor(uint32_t color);
  virtual uint32_t GetHoverColor() const { return hoverColor_; }

 private:
  SimpleLabel* label_;
  uint32_t normalColor_ = 0xFFFFFF;
  uint32_t highlightColor_ = 0x0000FF;
  Graphic* highlightImage_ = nullptr;
  uint32_t hoverColor_ = 0xFFFF00;
  int32_t labelOffset_;
};
