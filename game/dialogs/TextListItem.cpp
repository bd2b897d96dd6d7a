// TextListItem: a text row of a list box.
#include "game/dialogs/TextListItem.h"

#include <typeinfo>

#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "engine/gui/ScreenChanges.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/gui/TextLayout.h"

TextListItem::TextListItem(BitmapFont* font, int32_t labelOffset) : labelOffset_(labelOffset) {
  label_ = new SimpleLabel(font, WRAPSTYLE_WORDWRAP, nullptr);
  label_->SetY(static_cast<float>(labelOffset));
  label_->SetRelative(1);
  label_->SetFontBlitStyle(FONTBLITSTYLE_COLOR);
  label_->SetFontColor(normalColor_);
  AddChild(label_);
}

TextListItem::~TextListItem() {
  RemoveAllChildren();
  if (highlightImage_ != nullptr) highlightImage_->Release();
}

void TextListItem::SetSize(int32_t width, int32_t height) {
  ListBoxItem::SetSize(width, height);
  if (label_ != nullptr) label_->SetSize(width, height > labelOffset_ ? height - labelOffset_ : 0);
}

void TextListItem::HoverOn() {
  if (label_ != nullptr) label_->SetFontColor(hoverColor_);
}

void TextListItem::HoverOff() {
  if (label_ != nullptr) label_->SetFontColor(normalColor_);
}

void TextListItem::SetNormalColor(uint32_t color) {
  normalColor_ = color;
  if (hover == 0 && label_ != nullptr) label_->SetFontColor(color);
}

void TextListItem::SetHoverColor(uint32_t color) {
  hoverColor_ = color;
  if (hover != 0 && label_ != nullptr) label_->SetFontColor(color);
}

void TextListItem::SetHighlightImage(Graphic* image) {
  if (image == highlightImage_) return;
  if (image != nullptr) image->AddRef();
  if (highlightImage_ != nullptr) highlightImage_->Release();
  highlightImage_ = image;
}

bool TextListItem::GetAppearance(Appearance& out) const {
  if (typeid(*this) != typeid(TextListItem) || selected == 0) return true;
  if (highlightImage_ != nullptr && highlightImage_->GetSurface() != nullptr) {
    out.area = Rect(GetScreenX() + offsetX_, GetScreenY() + offsetY_, highlightImage_->GetWidth(),
                    highlightImage_->GetHeight());
    out.Add(highlightImage_);
  } else {
    out.area = Rect(GetScreenX(), GetScreenY(), GetWidth(), GetHeight());
    out.Add(highlightColor_);
  }
  out.Add(out.area);
  return true;
}

void TextListItem::DrawSelf(Graphic* target, const FrameInfo& /*frameInfo*/) {
  if (selected == 0 || target == nullptr || target->GetSurface() == nullptr) return;
  if (highlightImage_ != nullptr && highlightImage_->GetSurface() != nullptr) {
    BlitImageAt(*highlightImage_, *target->GetSurface(), GetScreenX() + offsetX_,
                GetScreenY() + offsetY_);
  } else {
    FillRectAlpha(*target->GetSurface(), GetScreenX(), GetScreenY(), GetWidth(), GetHeight(),
                  highlightColor_, 128);
  }
}
