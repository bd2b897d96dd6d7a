// Tooltip and TooltipManager.
#include "engine/gui/Tooltip.h"

#include <algorithm>
#include <typeinfo>

#include "engine/display/BitmapFont.h"
#include "engine/display/Surface.h"
#include "engine/gui/Button.h"
#include "engine/gui/GuiDisplay.h"
#include "engine/gui/ListBox.h"
#include "engine/gui/ScreenChanges.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/gui/Slider.h"
#include "engine/gui/WidgetHost.h"

namespace {

// Every live manager, so that a destroyed region can be dropped from all of
// them.
std::vector<TooltipManager*>& Managers() {
  static std::vector<TooltipManager*> managers;
  return managers;
}

void DropDestroyedContainer(Container* container) {
  TooltipManager::RemoveRegionEverywhere(container);
}

}  // namespace

// ------------------------------------------------------------------ Tooltip

Tooltip::Tooltip(BitmapFont* font) {
  label_ = new SimpleLabel(nullptr, WRAPSTYLE_WORDWRAP, nullptr);
  label_->AddRef();
  label_->SetBufferTextImage(0);
  label_->SetFont(font);
  label_->SetWrapStyle(WRAPSTYLE_NONE);
  label_->SetAnchor(ALIGNH_LEFT, ALIGNV_TOP);
  label_->SetAlignH(ALIGNH_LEFT);
  label_->SetAlignV(ALIGNV_TOP);
  label_->SetFontColor(0);
  label_->SetFontBlitStyle(FONTBLITSTYLE_COLOR);
  label_->SetEnabled(0);
  AddChild(label_);
}

Tooltip::~Tooltip() {
  gui_display::DeleteBox(background_);
  label_->Release();
}

void Tooltip::SetSource(TooltipSource* source) {
  if (source != source_) SetChanged(1);
  source_ = source;
}

void Tooltip::SetMousePosition(int32_t x, int32_t y) {
  mouseX_ = x;
  mouseY_ = y;
}

void Tooltip::SetBoxPosition(int32_t x, int32_t y) {
  boxX_ = x;
  boxY_ = y;
}

void Tooltip::SetBoxSize(int32_t width, int32_t height) {
  boxWidth_ = width;
  boxHeight_ = height;
}

void Tooltip::SetMouseOffset(int32_t x, int32_t y) {
  mouseOffsetX_ = x;
  mouseOffsetY_ = y;
}

void Tooltip::SetFont(BitmapFont* font) { label_->SetFont(font); }

BitmapFont* Tooltip::GetFont() const { return label_->GetFont(); }

void Tooltip::SetFontColor(uint32_t color) { label_->SetFontColor(color); }

uint32_t Tooltip::GetFontColor() const { return label_->GetFontColor(); }

void Tooltip::SetMaxWidth(int32_t width) {
  maxWidth_ = width;
  SetChanged(1);
}

bool Tooltip::IsShowing() const { return source_ != nullptr && label_->IsEnabled(); }

void Tooltip::Layout() {
  boxX_ = mouseX_ + mouseOffsetX_;
  boxY_ = mouseY_ + mouseOffsetY_;
  const int32_t screenWidth = widget_host::ScreenWidth();
  const int32_t screenHeight = widget_host::ScreenHeight();
  const int32_t m = screenMargin_;
  if (boxX_ < m) {
    boxX_ = m;
  } else if (boxX_ + boxWidth_ > screenWidth - m) {
    boxX_ = screenWidth - m - boxWidth_;
  }
  if (boxY_ < m) {
    boxY_ = m;
  } else if (boxY_ + boxHeight_ > screenHeight - m) {
    boxY_ = mouseY_ - boxHeight_;
    if (boxY_ > screenHeight - m) boxY_ = screenHeight - m;
  }
  KeepClearOfOtherControls();
}

namespace {

// What a control shows: a label only the width of its text (on one line),
// placed as the label aligns it.
Rect ShownRect(Container* control) {
  Rect r(control->GetScreenX(), control->GetScreenY(), control->GetWidth(), control->GetHeight());
  auto* label = dynamic_cast<SimpleLabel*>(control);
  if (label == nullptr || label->GetFont() == nullptr) return r;
  const int32_t text = label->GetFont()->GetTextWidth(label->GetText());
  if (text >= r.width) return r;
  if (label->GetAlignH() == ALIGNH_CENTER) r.x += (r.width - text) / 2;
  if (label->GetAlignH() == ALIGNH_RIGHT) r.x += r.width - text;
  r.width = text;
  return r;
}

int64_t OverlapArea(const Rect& a, const Rect& b) {
  const int64_t w = std::min<int64_t>(int64_t{a.x} + a.width, int64_t{b.x} + b.width) - std::max(a.x, b.x);
  const int64_t h = std::min<int64_t>(int64_t{a.y} + a.height, int64_t{b.y} + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

std::vector<Rect> Tooltip::OtherControls() const {
  std::vector<Rect> controls;
  // The tooltip is drawn by its manager, which lies on the page whose
  // controls it explains.
  Component* manager = GetParent();
  Component* page = manager != nullptr ? manager->GetParent() : nullptr;
  auto* explained = dynamic_cast<Component*>(source_);
  if (page == nullptr) return controls;
  ComponentIterator it(page);
  while (it.HasNext()) {
    Component* c = it.Next();
    auto* control = dynamic_cast<Container*>(c);
    if (control == nullptr || IsWithin(c, manager) || (explained != nullptr && IsWithin(c, explained))) continue;
    const auto* label = dynamic_cast<SimpleLabel*>(c);
    const bool counts = dynamic_cast<Button*>(c) != nullptr || dynamic_cast<ToggleButton*>(c) != nullptr ||
                        dynamic_cast<Slider*>(c) != nullptr || dynamic_cast<ListBox*>(c) != nullptr ||
                        (label != nullptr && !label->GetText().empty());
    if (!counts || !IsShownWithin(c, page)) continue;
    const Rect r = ShownRect(control);
    if (r.width > 0 && r.height > 0) controls.push_back(r);
  }
  // The pictures the page draws itself, but those under the explained
  // control (its own track or frame).
  std::vector<Rect> pictures;
  if (const auto* drawer = dynamic_cast<const Container*>(page)) drawer->CollectDrawnPictures(pictures);
  Rect at(0, 0, 0, 0);
  if (source_ != nullptr) source_->GetScreenRect(at);
  for (const Rect& picture : pictures)
    if (OverlapArea(picture, at) == 0 && picture.width > 0 && picture.height > 0) controls.push_back(picture);
  return controls;
}

void Tooltip::KeepClearOfOtherControls() {
  if (source_ == nullptr) return;
  const std::vector<Rect> controls = OtherControls();
  if (controls.empty()) return;
  Rect at;
  source_->GetScreenRect(at);
  const int32_t screenWidth = widget_host::ScreenWidth();
  const int32_t screenHeight = widget_host::ScreenHeight();
  const int32_t m = screenMargin_;
  const int32_t gap = 4;
  // Where the box may go: at the mouse first, then above, below, right and
  // left of the control it explains; the first that covers no other control
  // wins, then the nearest clear place further above or below, else the
  // one of the first places that covers the least.
  const int32_t leftX = at.x, centreX = at.x + (at.width - boxWidth_) / 2, rightX = at.x + at.width - boxWidth_;
  const int32_t aboveY = at.y - gap - boxHeight_, belowY = at.y + at.height + gap;
  const int32_t middleY = at.y + (at.height - boxHeight_) / 2;
  const int32_t places[][2] = {{boxX_, boxY_},
                               {leftX, aboveY},
                               {centreX, aboveY},
                               {rightX, aboveY},
                               {leftX, belowY},
                               {centreX, belowY},
                               {rightX, belowY},
                               {at.x + at.width + gap, middleY},
                               {at.x - gap - boxWidth_, middleY}};
  auto placed = [&](int32_t x, int32_t y) {
    return Rect(std::clamp(x, m, std::max(m, screenWidth - m - boxWidth_)),
                std::clamp(y, m, std::max(m, screenHeight - m - boxHeight_)), boxWidth_, boxHeight_);
  };
  auto coverage = [&](const Rect& box) {
    int64_t covered = 0;
    for (const Rect& control : controls) covered += OverlapArea(box, control);
    return covered;
  };
  int64_t best = -1;
  for (const auto& place : places) {
    const Rect box = placed(place[0], place[1]);
    const int64_t covered = coverage(box);
    if (best < 0 || covered < best) {
      best = covered;
      boxX_ = box.x;
      boxY_ = box.y;
    }
    if (covered == 0) return;
  }
  // Controls packed close around it: the nearest clear place further above
  // or below the control, when the screen has one.
  const int32_t xs[] = {leftX, centreX, rightX};
  for (int32_t step = 2; step < screenHeight; step += 2) {
    for (const int32_t y : {aboveY - step, belowY + step}) {
      if (y < m || y + boxHeight_ > screenHeight - m) continue;
      for (const int32_t x : xs) {
        const Rect box = placed(x, y);
        if (coverage(box) != 0) continue;
        boxX_ = box.x;
        boxY_ = box.y;
        return;
      }
    }
  }
}

bool Tooltip::GetAppearance(Appearance& out) const {
  if (typeid(*this) != typeid(Tooltip)) return false;
  if (source_ == nullptr) return true;
  if (IsChanged() || source_->IsTooltipChanged()) return false;
  if (background_ != nullptr && label_->IsEnabled()) {
    out.area = Rect(boxX_, boxY_, gui_display::BoxWidth(background_), gui_display::BoxHeight(background_));
    out.Add(reinterpret_cast<uintptr_t>(background_));
    out.Add(background_->ContentNumber());
    out.Add(out.area);
    out.Add(alpha_);
  }
  return true;
}

void Tooltip::DrawSelf(Graphic* target, const FrameInfo& /*frameInfo*/) {
  if (source_ == nullptr) {
    // Set only when it changes: a setting tells the screen of a change.
    if (label_->IsEnabled()) label_->SetEnabled(0);
    return;
  }
  if (IsChanged() || source_->IsTooltipChanged()) {
    const std::string text = source_->GetTooltipText();
    if (text.empty()) {
      label_->SetEnabled(0);
    } else {
      label_->SetEnabled(1);
      label_->SetWrapStyle(WRAPSTYLE_NONE);
      label_->SetText(text);
      label_->FitToText();
      boxWidth_ = label_->GetWidth() + 2 * innerMarginX_;
      boxHeight_ = label_->GetHeight() + 2 * innerMarginY_;
      Layout();
      label_->SetPosition(static_cast<float>(boxX_ + innerMarginX_),
                          static_cast<float>(boxY_ + innerMarginY_));
      if (background_ == nullptr || gui_display::BoxWidth(background_) != boxWidth_ ||
          gui_display::BoxHeight(background_) != boxHeight_) {
        gui_display::DeleteBox(background_);
        background_ = gui_display::CreateBox(boxWidth_, boxHeight_, backgroundColor_,
                                               borderColor_, true);
      }
    }
    SetChanged(0);
  }
  if (background_ != nullptr && label_->IsEnabled()) {
    gui_display::BlendBox(background_, target, boxX_, boxY_, alpha_);
  }
}

void Tooltip::RestoreSelf() {
  gui_display::DeleteBox(background_);
  background_ = nullptr;
  SetChanged(1);
}

// ----------------------------------------------------------- TooltipManager

TooltipManager::TooltipManager(TooltipBase* tooltip) {
  Managers().push_back(this);
  SetContainerDestroyHook(&DropDestroyedContainer);
  SetTooltip(tooltip);
}

TooltipManager::~TooltipManager() {
  auto& managers = Managers();
  managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
  if (tooltip_ != nullptr) tooltip_->Release();
}

void TooltipManager::AddRegion(TooltipSource* source) {
  if (source == nullptr) return;
  if (std::find(regions_.begin(), regions_.end(), source) == regions_.end()) {
    regions_.push_back(source);
  }
}

void TooltipManager::RemoveRegion(TooltipSource* source) {
  auto it = std::find(regions_.begin(), regions_.end(), source);
  if (it != regions_.end()) regions_.erase(it);
  if (shown_ == source || candidate_ == source) {
    if (shown_ == source) shown_ = nullptr;
    if (candidate_ == source) candidate_ = nullptr;
    if (tooltip_ != nullptr) tooltip_->SetSource(shown_);
  }
}

void TooltipManager::RemoveAllRegions() {
  regions_.clear();
  shown_ = nullptr;
  candidate_ = nullptr;
  if (tooltip_ != nullptr) tooltip_->SetSource(nullptr);
}

void TooltipManager::RemoveRegionEverywhere(TooltipSource* source) {
  for (TooltipManager* manager : Managers()) manager->RemoveRegion(source);
}

void TooltipManager::SetTooltip(TooltipBase* tooltip) {
  if (tooltip == tooltip_) return;
  if (tooltip_ != nullptr) {
    TooltipBase* old = tooltip_;
    tooltip_ = nullptr;
    RemoveChild(old);
    old->Release();
  }
  tooltip_ = tooltip;
  if (tooltip_ != nullptr) {
    tooltip_->AddRef();
    AddChild(tooltip_);
  }
}

TooltipSource* TooltipManager::Candidate(int32_t mx, int32_t my) const {
  if (widget_host::IsLeftButtonDown() || widget_host::IsRightButtonDown()) return nullptr;
  for (TooltipSource* region : regions_) {
    if (!region->IsTooltipActive()) continue;
    Rect rect;
    region->GetScreenRect(rect);
    if (rect.Contains(mx, my)) return region;
  }
  return nullptr;
}

bool TooltipManager::GetAppearance(Appearance&) const {
  if (typeid(*this) != typeid(TooltipManager)) return false;
  // It draws nothing, but its DrawSelf hands the tooltip its source and
  // place while the scene is drawn: known only where that draw hands over
  // nothing, the pointer on the region it was on and that region's tooltip
  // (or none) shown. Otherwise (a wait under way, the pointer moved on) the
  // whole screen is drawn.
  return tooltip_ == nullptr ||
         (candidate_ == shown_ && Candidate(widget_host::MouseX(), widget_host::MouseY()) == candidate_);
}

void TooltipManager::DrawSelf(Graphic* /*target*/, const FrameInfo& frameInfo) {
  const int32_t mx = widget_host::MouseX();
  const int32_t my = widget_host::MouseY();
  TooltipSource* candidate = Candidate(mx, my);
  if (candidate != candidate_) {
    ResetDelay();
    candidate_ = candidate;
    if (candidate != nullptr && candidate == shown_) return;
    shown_ = nullptr;
  } else {
    if (candidate == shown_) return;
    countdown_ -= static_cast<int32_t>(frameInfo.elapsedMilliseconds);
    if (countdown_ > 0) return;
    countdown_ = 0;
    shown_ = candidate;
  }
  if (tooltip_ != nullptr) {
    tooltip_->SetSource(shown_);
    tooltip_->SetMousePosition(mx, my);
  }
}
