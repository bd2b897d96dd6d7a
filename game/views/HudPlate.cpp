// HudPlate: finding what a layer draws, drawing it over the background into
// the work picture, and handing the screen a picture that stays the same
// while the layer's pixels do.
#include "game/views/HudPlate.h"

#include <cstring>
#include <typeinfo>

#include "engine/app/GameException.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "engine/gui/Container.h"
#include "engine/gui/GuiDisplay.h"

namespace {

// Pixels around what the layer draws that the part takes in as well: a
// component drawing past its rectangle shows there.
constexpr int32_t kMargin = 4;

bool Overlap(const Rect& a, const Rect& b) {
  return int64_t{a.x} < int64_t{b.x} + b.width && int64_t{b.x} < int64_t{a.x} + a.width &&
         int64_t{a.y} < int64_t{b.y} + b.height && int64_t{b.y} < int64_t{a.y} + a.height;
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         int64_t{inner.x} + inner.width <= int64_t{outer.x} + outer.width &&
         int64_t{inner.y} + inner.height <= int64_t{outer.y} + outer.height;
}

Rect Clip(const Rect& r, const Rect& to) {
  const int64_t left = std::max<int64_t>(r.x, to.x);
  const int64_t top = std::max<int64_t>(r.y, to.y);
  const int64_t right = std::min<int64_t>(int64_t{r.x} + r.width, int64_t{to.x} + to.width);
  const int64_t bottom = std::min<int64_t>(int64_t{r.y} + r.height, int64_t{to.y} + to.height);
  if (right <= left || bottom <= top) return Rect();
  return Rect(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
              static_cast<int32_t>(bottom - top));
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

int32_t BytesPerPixel(const Surface& s) {
  return static_cast<int32_t>((s.GetDescription().pixelFormat.bitsPerPixel + 7) / 8);
}

// Whether two surfaces of one size and format hold the same pixels.
bool SamePixels(Bitmap& a, Bitmap& b) {
  if (a.LockForReading() != 0) return false;
  if (b.LockForReading() != 0) {
    a.Unlock();
    return false;
  }
  bool same = false;
  const auto* pa = static_cast<const uint8_t*>(a.GetBits());
  const auto* pb = static_cast<const uint8_t*>(b.GetBits());
  const int32_t bytes = BytesPerPixel(a);
  if (pa != nullptr && pb != nullptr && bytes == BytesPerPixel(b) && a.GetWidth() == b.GetWidth() &&
      a.GetHeight() == b.GetHeight()) {
    const size_t row = static_cast<size_t>(a.GetWidth()) * static_cast<size_t>(bytes);
    const std::ptrdiff_t pitchA = a.GetDescription().pitch, pitchB = b.GetDescription().pitch;
    same = true;
    for (uint32_t y = 0; same && y < a.GetHeight(); ++y)
      same = std::memcmp(pa + pitchA * y, pb + pitchB * y, row) == 0;
  }
  b.Unlock();
  a.Unlock();
  return same;
}

void Release(Graphic*& g) {
  if (g != nullptr) g->Release();
  g = nullptr;
}

// A picture of the display's format for the plate, or null.
Graphic* MakePicture(int32_t width, int32_t height, const char* name) {
  auto* g = new Graphic();
  g->AddRef();
  try {
    g->CreateSurface(GetActiveDirectDraw(),
                     SurfaceDescription(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                        PixelFormat(), kPlacementSystem));
  } catch (const GameException&) {
    // Past the memory the game may take: the layer is drawn as it is.
  }
  if (g->GetSurface() == nullptr) {
    g->Release();
    return nullptr;
  }
  g->GetSurface()->SetName(name);
  return g;
}

}  // namespace

HudPlate::~HudPlate() { Drop(); }

void HudPlate::Drop() {
  Release(work_);
  Release(plate_);
  plateValid_ = false;
  plateLookKnown_ = false;
  promised_ = nullptr;
}

bool HudPlate::DrawnRect(Component* layer, Rect& drawn) {
  drawnComponents_.clear();
  drawnAt_.clear();
  look_.clear();
  lookKnown_ = true;
  int64_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  // Components that are not drawn, and what they hold, draw nothing.
  struct Walk {
    HudPlate& plate;
    int64_t& left;
    int64_t& top;
    int64_t& right;
    int64_t& bottom;
    bool Visit(Component* c) {
      if (!c->IsEnabled() || !c->IsVisible()) return true;
      std::vector<uint64_t>& look = plate.look_;
      look.push_back(reinterpret_cast<uintptr_t>(c));
      if (Container* container = c->AsContainer()) {
        if (container->IsClipRectActive()) return false;
        const int32_t x = container->GetScreenX(), y = container->GetScreenY();
        plate.drawnComponents_.push_back(container);
        plate.drawnAt_.emplace_back(x, y);
        look.push_back(uint64_t{static_cast<uint32_t>(x)} << 32 | static_cast<uint32_t>(y));
        look.push_back(uint64_t{static_cast<uint32_t>(container->GetWidth())} << 32 |
                       static_cast<uint32_t>(container->GetHeight()));
        if (!container->AddLook(look)) plate.lookKnown_ = false;
        if (container->GetWidth() > 0 && container->GetHeight() > 0) {
          left = std::min<int64_t>(left, x);
          top = std::min<int64_t>(top, y);
          right = std::max<int64_t>(right, int64_t{x} + container->GetWidth());
          bottom = std::max<int64_t>(bottom, int64_t{y} + container->GetHeight());
        } else if (c->GetChildCount() == 0) {
          return false;  // what it draws has no rectangle to go by
        }
      } else if (typeid(*c) != typeid(Component)) {
        plate.lookKnown_ = false;  // not a plain component: it may draw
      }
      look.push_back(c->GetChildCount());
      CountedDynamicArray<Component*>* children = c->GetChildren();
      for (uint32_t i = 0; children != nullptr && i < children->Size(); ++i) {
        if (!Visit(children->ElementAt(i))) return false;
      }
      return true;
    }
  } walk{*this, left, top, right, bottom};
  if (!walk.Visit(layer) || right <= left || bottom <= top) return false;
  if (left < INT32_MIN / 2 || top < INT32_MIN / 2 || right > INT32_MAX / 2 || bottom > INT32_MAX / 2) return false;
  drawn = Rect(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
               static_cast<int32_t>(bottom - top));
  return true;
}

bool HudPlate::MakePictures(Graphic* target, int32_t width, int32_t height) {
  const PixelFormat& format = target->GetSurface()->GetDescription().pixelFormat;
  auto fits = [&](Graphic* g) {
    if (g == nullptr || g->GetSurface() == nullptr || !g->GetSurface()->HasSurface()) return false;
    const PixelFormat& f = g->GetSurface()->GetDescription().pixelFormat;
    return g->GetSurface()->GetWidth() == static_cast<uint32_t>(width) &&
           g->GetSurface()->GetHeight() == static_cast<uint32_t>(height) &&
           f.bitsPerPixel == format.bitsPerPixel && f.redMask == format.redMask &&
           f.greenMask == format.greenMask && f.blueMask == format.blueMask && f.alphaMask == format.alphaMask;
  };
  if (fits(work_) && fits(plate_)) return true;
  Drop();
  work_ = MakePicture(width, height, "Plate work");
  plate_ = MakePicture(width, height, "Plate");
  if (fits(work_) && fits(plate_)) return true;
  Drop();
  return false;
}

bool HudPlate::Promise(Component* layer, Graphic* target, const PlateBackground& background,
                       const Rect& covered, const std::vector<Rect>& taken, Rect& part) {
  promised_ = nullptr;
  if (refused_ || layer == nullptr || target == nullptr || target->GetSurface() == nullptr ||
      background.picture == nullptr || !layer->IsEnabled() || !layer->IsVisible()) {
    return false;
  }
  Rect drawn;
  if (!DrawnRect(layer, drawn)) return false;
  const Rect screen(0, 0, static_cast<int32_t>(target->GetSurface()->GetWidth()),
                    static_cast<int32_t>(target->GetSurface()->GetHeight()));
  const Rect backdrop(background.x, background.y, background.width, background.height);
  if (!Inside(drawn, screen) || !Inside(drawn, backdrop)) return false;
  auto clear = [&](const Rect& r) {
    if (Overlap(r, covered)) return false;
    for (const Rect& t : taken)
      if (Overlap(r, t)) return false;
    return true;
  };
  Rect withMargin = Clip(Clip(Rect(drawn.x - kMargin, drawn.y - kMargin, drawn.width + 2 * kMargin,
                                   drawn.height + 2 * kMargin),
                              screen),
                         backdrop);
  if (!clear(withMargin)) withMargin = drawn;
  if (!clear(withMargin)) return false;
  // Drawn into the work picture, each component stands where it stands on
  // the screen less the part's corner. Positions are truncated toward zero
  // at each level of a relative chain: where every chain starts within the
  // layer and every position lies at or past the corner, the shift moves no
  // value past zero and they come out so; else each is checked.
  const Container* asContainer = layer->AsContainer();
  bool pastCorner = asContainer == nullptr || !asContainer->IsRelative() || layer->GetParent() == nullptr ||
                    layer->GetParent()->AsContainer() == nullptr;
  for (const Point& at : drawnAt_) pastCorner &= at.x >= withMargin.x && at.y >= withMargin.y;
  if (!pastCorner) {
    Container::ScreenShift shift(-withMargin.x, -withMargin.y);
    for (size_t i = 0; i < drawnComponents_.size(); ++i) {
      if (drawnComponents_[i]->GetScreenX() != drawnAt_[i].x - withMargin.x ||
          drawnComponents_[i]->GetScreenY() != drawnAt_[i].y - withMargin.y) {
        return false;
      }
    }
  }
  if (!MakePictures(target, withMargin.width, withMargin.height)) return false;
  // What the work picture takes from the background.
  const Bitmap* backdropSurface = background.picture->GetSurface();
  look_.push_back(backdropSurface != nullptr ? backdropSurface->ContentNumber() : 0);
  look_.push_back(uint64_t{static_cast<uint32_t>(withMargin.x)} << 32 | static_cast<uint32_t>(withMargin.y));
  promised_ = layer;
  promisedTarget_ = target;
  background_ = background;
  part_ = withMargin;
  drawn_ = drawn;
  part = withMargin;
  return true;
}

void HudPlate::ReadMargin(Graphic* picture, std::vector<uint8_t>& out) {
  out.clear();
  Bitmap* s = picture->GetSurface();
  if (s->LockForReading() != 0) return;
  const auto* bits = static_cast<const uint8_t*>(s->GetBits());
  if (bits != nullptr) {
    const int32_t bytes = BytesPerPixel(*s);
    const std::ptrdiff_t pitch = s->GetDescription().pitch;
    const int32_t left = drawn_.x - part_.x, top = drawn_.y - part_.y;
    const int32_t right = left + drawn_.width, bottom = top + drawn_.height;
    auto take = [&](int32_t y, int32_t from, int32_t to) {
      const uint8_t* p = bits + pitch * y + std::ptrdiff_t{from} * bytes;
      out.insert(out.end(), p, p + std::ptrdiff_t{to - from} * bytes);
    };
    for (int32_t y = 0; y < part_.height; ++y) {
      if (y < top || y >= bottom) {
        take(y, 0, part_.width);
      } else {
        take(y, 0, left);
        take(y, right, part_.width);
      }
    }
  }
  s->Unlock();
}

void HudPlate::Draw(Component* layer, Graphic* target, const FrameInfo& frameInfo) {
  if (layer == nullptr) return;
  if (promised_ != layer || promisedTarget_ != target) {
    promised_ = nullptr;
    layer->Draw(target, frameInfo);
    return;
  }
  promised_ = nullptr;
  const Rect whole(0, 0, part_.width, part_.height);
  const PlateBackground& b = background_;
  Bitmap* onto = target->GetSurface();
  // A layer that looks as it looked when the plate was last drawn from it,
  // over the same background, would draw the plate's pixels again.
  const bool sameBackground = plateValid_ && b.picture == plateBackground_.picture &&
                              b.sx == plateBackground_.sx && b.sy == plateBackground_.sy &&
                              b.x - part_.x == plateBackground_.x && b.y - part_.y == plateBackground_.y;
  if (sameBackground && lookKnown_ && plateLookKnown_ && look_ == plateLook_) {
    if (onto != nullptr) HardwareBlit(*plate_->GetSurface(), whole, *onto, part_.x, part_.y);
    return;
  }
  plateLookKnown_ = false;
  auto drawBackground = [&](Graphic* onto) {
    gui_display::DrawFrame(b.picture, b.sx, b.sy, b.width, b.height, onto, b.x - part_.x, b.y - part_.y,
                           &whole);
  };
  drawBackground(work_);
  {
    Container::ScreenShift shift(-part_.x, -part_.y);
    layer->Draw(work_, frameInfo);
  }
  // A plate that holds what the layer drew is shown again as it is; it was
  // checked when it was written, over the same background.
  if (!sameBackground || !SamePixels(*work_->GetSurface(), *plate_->GetSurface())) {
    plateValid_ = false;
    if (!SameRect(part_, drawn_)) {
      // The margin around what the layer's components cover must still show
      // the background: the plate is drawn over with it to compare.
      drawBackground(plate_);
      ReadMargin(plate_, marginBackground_);
      ReadMargin(work_, marginDrawn_);
      if (marginDrawn_ != marginBackground_) {
        // The layer draws past its components: from now on it is drawn as
        // it is, this time over the background the screen was not given.
        refused_ = true;
        Drop();
        gui_display::DrawFrame(b.picture, b.sx, b.sy, b.width, b.height, target, b.x, b.y, &part_);
        layer->Draw(target, frameInfo);
        return;
      }
    }
    if (HardwareBlit(*work_->GetSurface(), whole, *plate_->GetSurface(), 0, 0) != 0) {
      if (onto != nullptr) HardwareBlit(*work_->GetSurface(), whole, *onto, part_.x, part_.y);
      return;
    }
    plateValid_ = true;
    plateBackground_ = b;
    plateBackground_.x = b.x - part_.x;
    plateBackground_.y = b.y - part_.y;
  }
  // The plate holds what the layer draws while it keeps this look.
  plateLook_ = look_;
  plateLookKnown_ = lookKnown_;
  if (onto != nullptr) HardwareBlit(*plate_->GetSurface(), whole, *onto, part_.x, part_.y);
}
