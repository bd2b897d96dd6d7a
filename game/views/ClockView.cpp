// ClockView: following the timer, rendering the hands and the quarter turns.
#include "game/views/ClockView.h"

#include <cstring>
#include <typeinfo>

#include "engine/app/FrameInfo.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Graphic.h"
#include "engine/gui/ScreenChanges.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "game/play/Timer.h"

void blitQuarterTurn(Surface* source, int32_t sx, int32_t sy, int32_t w, int32_t h,
                     Surface* destination, int32_t dx, int32_t dy, int32_t quarter) {
  if (source == nullptr || destination == nullptr || w <= 0 || h <= 0) return;
  if (quarter < 0 || quarter > 3) return;
  if ((quarter == 1 || quarter == 3) && w != h) return;
  if (sx < 0 || sy < 0 || dx < 0 || dy < 0) return;
  if (static_cast<int64_t>(sx) + w > source->GetWidth() ||
      static_cast<int64_t>(sy) + h > source->GetHeight() ||
      static_cast<int64_t>(dx) + w > destination->GetWidth() ||
      static_cast<int64_t>(dy) + h > destination->GetHeight()) {
    return;
  }
  const uint32_t bits = destination->GetDescription().pixelFormat.bitsPerPixel;
  const bool mask = dynamic_cast<Mask*>(destination) != nullptr;
  const int32_t bytes = mask ? 1 : (bits == 16 ? 2 : (bits == 32 ? 4 : 0));
  if (bytes == 0) return;
  const bool sourceMask = dynamic_cast<Mask*>(source) != nullptr;
  const uint32_t sourceBits = source->GetDescription().pixelFormat.bitsPerPixel;
  const int32_t sourceBytes = sourceMask ? 1 : (sourceBits == 16 ? 2 : (sourceBits == 32 ? 4 : 0));
  if (sourceBytes != bytes) return;
  if (source->Lock() < 0) return;
  if (destination->Lock() < 0) {
    source->Unlock();
    return;
  }
  const auto* in = static_cast<const uint8_t*>(source->GetBits());
  auto* out = static_cast<uint8_t*>(destination->GetBits());
  const int32_t inPitch = source->GetDescription().pitch;
  const int32_t outPitch = destination->GetDescription().pitch;
  if (in != nullptr && out != nullptr) {
    // Source pixel (c, r) goes to (tx, ty) = origin + c x step along a
    // destination row or column; quarter 0 is a plain row copy.
    const std::ptrdiff_t px = bytes, row = outPitch;
    for (int32_t r = 0; r < h; ++r) {
      const uint8_t* from = in + static_cast<std::ptrdiff_t>(sy + r) * inPitch +
                            static_cast<std::ptrdiff_t>(sx) * bytes;
      if (quarter == 0) {
        std::memcpy(out + static_cast<std::ptrdiff_t>(dy + r) * row + dx * px, from,
                    static_cast<size_t>(w) * bytes);
        continue;
      }
      uint8_t* to = nullptr;
      std::ptrdiff_t step = 0;
      switch (quarter) {
        case 1:  // (dx + w - 1 - r, dy + c)
          to = out + static_cast<std::ptrdiff_t>(dy) * row + (dx + w - 1 - r) * px;
          step = row;
          break;
        case 2:  // (dx + w - 1 - c, dy + h - 1 - r)
          to = out + static_cast<std::ptrdiff_t>(dy + h - 1 - r) * row + (dx + w - 1) * px;
          step = -px;
          break;
        default:  // 3: (dx + r, dy + h - 1 - c)
          to = out + static_cast<std::ptrdiff_t>(dy + h - 1) * row + (dx + r) * px;
          step = -row;
          break;
      }
      for (int32_t c = 0; c < w; ++c, to += step) std::memcpy(to, from + c * px, static_cast<size_t>(bytes));
    }
  }
  destination->Unlock();
  source->Unlock();
}

namespace {

Graphic* MakeWorkGraphic(int32_t w, int32_t h, const char* name) {
  auto* g = new Graphic();
  g->AddRef();
  if (w > 0 && h > 0) {
    g->CreateSurface(GetActiveDirectDraw(),
                     SurfaceDescription(static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                                        PixelFormat(), kPlacementSystem));
    if (g->GetSurface() != nullptr) g->GetSurface()->SetName(name);
  }
  return g;
}

}  // namespace

ClockView::ClockView(Timer* timer, Graphic* minuteHand, Graphic* secondHand, int32_t x, int32_t y,
                     uint32_t columns, uint32_t rows)
    : Container(static_cast<float>(x), static_cast<float>(y), 0, 0),
      timer_(timer),
      minuteHand_(minuteHand),
      secondHand_(secondHand),
      columns_(columns),
      rows_(rows) {
  if (timer_ != nullptr) timer_->AddRef();
  if (minuteHand_ != nullptr) minuteHand_->AddRef();
  if (secondHand_ != nullptr) secondHand_->AddRef();
  if (minuteHand_ != nullptr && minuteHand_->GetSurface() != nullptr && columns_ > 0 && rows_ > 0) {
    frameWidth_ = minuteHand_->GetWidth() / static_cast<int32_t>(columns_);
    frameHeight_ = minuteHand_->GetHeight() / static_cast<int32_t>(rows_);
  }
  SetSize(frameWidth_, frameHeight_);
  work_ = MakeWorkGraphic(frameWidth_, frameHeight_, "Clock image temp");
  work_->CreateCheckerMask();
  if (work_->GetMask() != nullptr) work_->GetMask()->Fill(0);
  work_->GetBlitOptions()->flags = kBlitMaskAlpha;
  result_ = MakeWorkGraphic(frameWidth_, frameHeight_, "Clock Image final");
  SetChanged(1);
}

ClockView::~ClockView() {
  if (timer_ != nullptr) timer_->Release();
  if (minuteHand_ != nullptr) minuteHand_->Release();
  if (secondHand_ != nullptr) secondHand_->Release();
  if (work_ != nullptr) work_->Release();
  if (result_ != nullptr) result_->Release();
}

void ClockView::RecomputeShown() {
  shownMinutes_ = (shownTime_ % 3600000) / 60000;
  shownSeconds_ = (shownTime_ % 60000) / 1000;
}

void ClockView::SyncToTimer() {
  shownTime_ = timer_ != nullptr ? timer_->GetMilliseconds() : 0;
  if (shownTime_ < 0) shownTime_ = 0;
  RecomputeShown();
}

void ClockView::UpdateSelf(Graphic* /*target*/, const FrameInfo& frameInfo) {
  if (stepCountdown_ < 0) return;
  stepCountdown_ -= static_cast<int32_t>(frameInfo.elapsedMilliseconds);
  if (stepCountdown_ >= 0) return;
  const int32_t target = timer_ != nullptr ? timer_->GetMilliseconds() : 0;
  if (shownTime_ < target) {
    shownTime_ = shownTime_ + 1000 < target ? shownTime_ + 1000 : target;
  } else if (shownTime_ > target) {
    shownTime_ = shownTime_ - 1000 > target ? shownTime_ - 1000 : target;
    if (shownTime_ < 0) shownTime_ = 0;
  }
  RecomputeShown();
  stepCountdown_ = stepInterval_;
}

void ClockView::DrawHand(Graphic* hand, int32_t value) {
  if (hand == nullptr || hand->GetSurface() == nullptr || work_->GetSurface() == nullptr ||
      result_->GetSurface() == nullptr || columns_ == 0) {
    return;
  }
  const int32_t quarter = value / 15;
  const int32_t k = value % 15;
  const int32_t sx = (k % static_cast<int32_t>(columns_)) * frameWidth_;
  const int32_t sy = (k / static_cast<int32_t>(columns_)) * frameHeight_;
  if (hand->GetMask() != nullptr && work_->GetMask() != nullptr) {
    blitQuarterTurn(hand->GetMask(), sx, sy, frameWidth_, frameHeight_, work_->GetMask(), 0, 0,
                    quarter);
  }
  blitQuarterTurn(hand->GetSurface(), sx, sy, frameWidth_, frameHeight_, work_->GetSurface(), 0, 0,
                  quarter);
  Bitmap* dest = result_->GetSurface();
  if (work_->GetMask() != nullptr) {
    const uint32_t pixel = ColorToPixel(shadowColor_, work_->GetSurface()->GetDescription().pixelFormat);
    work_->GetMask()->FillColorThroughMaskWhole(*dest, shadowOffsetX_, shadowOffsetY_, pixel,
                                                shadowAlpha_);
  }
  BlitImageAt(*work_, *dest, 0, 0);
}

void ClockView::RenderClock(Graphic* target) {
  SetChanged(0);
  renderedMinutes_ = shownMinutes_;
  renderedSeconds_ = shownSeconds_;
  if (target == nullptr || target->GetSurface() == nullptr || result_->GetSurface() == nullptr) {
    return;
  }
  int32_t sx = GetScreenX(), sy = GetScreenY(), w = frameWidth_, h = frameHeight_, dx = 0, dy = 0;
  if (!ClipBlitSource(sx, sy, w, h, dx, dy, target->GetWidth(), target->GetHeight())) {
    HardwareBlit(*target->GetSurface(), Rect(sx, sy, w, h), *result_->GetSurface(), dx, dy);
  }
  DrawHand(minuteHand_, shownMinutes_);
  DrawHand(secondHand_, shownSeconds_);
}

void ClockView::DrawSelf(Graphic* target, const FrameInfo& /*frameInfo*/) {
  if (IsChanged() || shownSeconds_ != renderedSeconds_ || shownMinutes_ != renderedMinutes_) {
    RenderClock(target);
  }
  if (target != nullptr && target->GetSurface() != nullptr && result_->GetSurface() != nullptr) {
    BlitImageAt(*result_, *target->GetSurface(), GetScreenX(), GetScreenY());
  }
}

bool ClockView::GetAppearance(Appearance& out) const {
  const int32_t sx = GetScreenX(), sy = GetScreenY();
  out.area = RectUnion(Rect(sx, sy, frameWidth_, frameHeight_), Rect(sx, sy, result_->GetWidth(), result_->GetHeight()));
  if (typeid(*this) != typeid(ClockView) || IsChanged() || shownSeconds_ != renderedSeconds_ ||
      shownMinutes_ != renderedMinutes_) {
    return false;
  }
  out.Add(result_);
  out.Add(out.area);
  return true;
}

std::string ClockView::GetTooltipText() {
  if (timer_ == nullptr) return std::string();
  return timer_->Format(timer_->GetMilliseconds() >= 3600000 ? "h:mm:ss" : "m:ss");
}

void ClockView::RestoreSelf() {
  if (work_ != nullptr) work_->CheckRestore();
  if (result_ != nullptr) result_->CheckRestore();
  if (secondHand_ != nullptr) secondHand_->CheckRestore();
  if (minuteHand_ != nullptr) minuteHand_->CheckRestore();
  SetChanged(1);
}
