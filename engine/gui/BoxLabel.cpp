// BoxLabel, PulseLabel, IntegerLabel and the safe integer formatter.
#include "engine/gui/BoxLabel.h"

#include <cmath>
#include <cstdio>
#include <typeinfo>

#include "engine/display/Surface.h"
#include "engine/gui/GuiDisplay.h"
#include "engine/gui/ScreenChanges.h"

// ---------------------------------------------------------------- BoxLabel

BoxLabel::BoxLabel(BitmapFont* font, int32_t wrapStyle, const LabelBufferOptions* options)
    : SimpleLabel(font, wrapStyle, options) {}

BoxLabel::~BoxLabel() { gui_display::DeleteBox(box_); }

void BoxLabel::SetBorderColor(uint32_t color) {
  borderColor_ = color & 0xFFFFFFu;
  SetChanged(1);
}

void BoxLabel::SetBoxColor(uint32_t color) {
  boxColor_ = color & 0xFFFFFFu;
  SetChanged(1);
}

void BoxLabel::SetPadding(int32_t padding) {
  padding_ = padding;
  SetChanged(1);
}

void BoxLabel::SetFitBoxToText(int32_t flag) {
  fitBoxToText_ = flag;
  SetChanged(1);
}

void BoxLabel::SetBoxVisible(int32_t flag) {
  boxVisible_ = flag;
  SetChanged(1);
}

void BoxLabel::SetBorderVisible(int32_t flag) {
  borderVisible_ = flag;
  SetChanged(1);
}

void BoxLabel::RenderBuffer(Graphic* target, const FrameInfo& frameInfo) {
  SimpleLabel::RenderBuffer(target, frameInfo);
  if (box_ != nullptr && gui_display::BoxWidth(box_) == GetWidth() &&
      gui_display::BoxHeight(box_) == GetHeight()) {
    return;
  }
  gui_display::DeleteBox(box_);
  box_ = nullptr;
  const int64_t w =
      static_cast<int64_t>(fitBoxToText_ ? textBounds_.width : GetWidth()) + 2 * int64_t{padding_};
  const int64_t h =
      static_cast<int64_t>(fitBoxToText_ ? textBounds_.height : GetHeight()) + 2 * int64_t{padding_};
  if (w <= 0 || h <= 0 || w > (1 << 15) || h > (1 << 15)) return;
  box_ = gui_display::CreateBox(static_cast<int32_t>(w), static_cast<int32_t>(h), boxColor_,
                                borderColor_, borderVisible_ != 0);
}

namespace {

int32_t Saturate(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

int32_t BoxLabel::GetBoxScreenX() const {
  return Saturate(int64_t{GetScreenX()} + (fitBoxToText_ ? textBounds_.x : 0) - padding_);
}

int32_t BoxLabel::GetBoxScreenY() const {
  return Saturate(int64_t{GetScreenY()} + (fitBoxToText_ ? textBounds_.y : 0) - padding_);
}

bool BoxLabel::GetAppearance(Appearance& out) const {
  if (typeid(*this) != typeid(BoxLabel) || IsChanged() || !AddLabelAppearance(out)) return false;
  if (box_ != nullptr && boxVisible_) {
    const Rect box(GetBoxScreenX(), GetBoxScreenY(), gui_display::BoxWidth(box_), gui_display::BoxHeight(box_));
    out.area = RectUnion(out.area, box);
    out.Add(reinterpret_cast<uintptr_t>(box_));
    out.Add(box_->ContentNumber());
    out.Add(box);
    out.Add(boxAlpha_);
  }
  return true;
}

void BoxLabel::DrawSelf(Graphic* target, const FrameInfo& frameInfo) {
  if (IsChanged()) {
    UpdateLabel();
    RenderBuffer(target, frameInfo);
  }
  if (box_ != nullptr && boxVisible_) {
    gui_display::BlendBox(box_, target, GetBoxScreenX(), GetBoxScreenY(), boxAlpha_);
  }
  SimpleLabel::DrawSelf(target, frameInfo);
}

void BoxLabel::RestoreSelf() {
  SimpleLabel::RestoreSelf();
  gui_display::DeleteBox(box_);
  box_ = nullptr;
  SetChanged(1);
}

// -------------------------------------------------------------- PulseLabel

PulseLabel::PulseLabel(BitmapFont* font, int32_t applicationValue, int32_t wrapStyle,
                       const LabelBufferOptions* options)
    : SimpleLabel(font, wrapStyle, options), applicationValue_(applicationValue) {
  SetRange(0.0f, 1.0f);
}

void PulseLabel::SetValue(float value) {
  value_ = value;
  SetDirty(1);
}

void PulseLabel::SetPhase(float phase) {
  phase_ = phase;
  SetDirty(1);
}

void PulseLabel::SetSpeed(float speed) {
  speed_ = speed;
  SetDirty(1);
}

void PulseLabel::SetRange(float minimum, float maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  range_ = maximum - minimum;
  SetDirty(1);
}

void PulseLabel::UpdateSelf(Graphic* /*target*/, const FrameInfo& frameInfo) {
  if (speed_ > 0.0f) {
    phase_ = phase_ + frameInfo.timeStep * speed_ * 3.14f;
    value_ = (std::cos(phase_) + 1.0f) * 0.5f;
  }
  float alpha = (range_ * value_ + minimum_) * 255.0f;
  // Bounds outside 0..1 from a script must not wrap the byte around.
  if (!(alpha > 0.0f)) alpha = 0.0f;
  if (alpha > 255.0f) alpha = 255.0f;
  SetAlpha(static_cast<uint8_t>(static_cast<int32_t>(alpha)));
}

// ------------------------------------------------------------ IntegerLabel

IntegerLabel::IntegerLabel(BitmapFont* font, int32_t value, int32_t steps, int32_t animate,
                           const LabelBufferOptions* options)
    : SimpleLabel(font, WRAPSTYLE_NONE, options), animate_(animate), steps_(steps) {
  SetFormat("%d");
  SetValue(value, 0);
}

void IntegerLabel::ShowValue() { SetText(FormatInteger(format_, shownValue_)); }

void IntegerLabel::SetValue(int32_t value, int32_t animated) {
  targetValue_ = value;
  // Without steps there is nothing to count through: the value shows at once.
  if (animated && animate_ && steps_ != 0) {
    const int64_t difference = static_cast<int64_t>(targetValue_) - shownValue_;
    int64_t step = difference / steps_;
    if (difference > 0 && step < 1) step = 1;
    if (difference < 0 && step > -1) step = -1;
    step_ = static_cast<int32_t>(step);
  } else {
    shownValue_ = value;
    ShowValue();
  }
  SetChanged(1);
}

void IntegerLabel::SetFormat(const std::string& format) {
  format_ = format;
  SetChanged(1);
}

void IntegerLabel::UpdateSelf(Graphic* /*target*/, const FrameInfo& /*frameInfo*/) {
  if (shownValue_ < targetValue_) {
    const int64_t next = static_cast<int64_t>(shownValue_) + (step_ > 0 ? step_ : 1);
    shownValue_ = next > targetValue_ ? targetValue_ : static_cast<int32_t>(next);
    ShowValue();
  } else if (shownValue_ > targetValue_) {
    const int64_t next = static_cast<int64_t>(shownValue_) + (step_ < 0 ? step_ : -1);
    shownValue_ = next < targetValue_ ? targetValue_ : static_cast<int32_t>(next);
    ShowValue();
  } else if (IsChanged()) {
    ShowValue();
  }
}

// ---------------------------------------------------------- FormatInteger

std::string FormatInteger(const std::string& format, int32_t value) {
  std::string out;
  bool used = false;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // A conversion: flags, width, precision, length, then the letter.
    std::size_t j = i + 1;
    while (j < format.size() && std::string("-+ #0").find(format[j]) != std::string::npos) ++j;
    // Width and precision of up to two digits each keep the output short.
    auto digits = [&format, &j]() {
      std::size_t n = 0;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
        ++j;
        ++n;
      }
      return n;
    };
    bool sane = digits() <= 2;
    if (j < format.size() && format[j] == '.') {
      ++j;
      sane = digits() <= 2 && sane;
    }
    while (j < format.size() && (format[j] == 'l' || format[j] == 'h')) ++j;
    if (j >= format.size()) {
      out.append(format, i, std::string::npos);
      break;
    }
    const char conversion = format[j];
    const bool integer = std::string("diuxXoc").find(conversion) != std::string::npos;
    if (!integer || used || !sane) {
      out.append(format, i, j - i + 1);
      i = j + 1;
      continue;
    }
    // Rebuild the conversion without length modifiers for an int argument.
    std::string spec;
    for (std::size_t k = i; k < j; ++k) {
      if (format[k] != 'l' && format[k] != 'h') spec += format[k];
    }
    spec += conversion;
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    if (n > 0) out.append(buffer, static_cast<std::size_t>(n < 64 ? n : 63));
    used = true;
    i = j + 1;
  }
  return out;
}
