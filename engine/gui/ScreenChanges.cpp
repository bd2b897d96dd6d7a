// ScreenChanges: finding the parts of the screen that changed and drawing
// the scene there alone.
#include "engine/gui/ScreenChanges.h"

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "engine/gui/Container.h"
#include "platform/DirectDraw.h"
#include "platform/Window.h"

void Appearance::Add(const Rect& r) {
  Add(uint64_t{static_cast<uint32_t>(r.x)} << 32 | static_cast<uint32_t>(r.y));
  Add(uint64_t{static_cast<uint32_t>(r.width)} << 32 | static_cast<uint32_t>(r.height));
}

void Appearance::Add(const Graphic* picture) {
  Add(reinterpret_cast<uintptr_t>(picture));
  if (picture == nullptr) return;
  const Bitmap* surface = picture->GetSurface();
  Add(reinterpret_cast<uintptr_t>(surface));
  if (surface != nullptr) {
    Add(surface->ContentNumber());
    const SurfaceDescription& d = surface->GetDescription();
    Add(d.HasColorKey() ? d.colorKeyPixel : ~uint64_t{0});
  }
  Add(reinterpret_cast<uintptr_t>(picture->GetMask()));
  const BlitOptions* options = picture->GetBlitOptions();
  Add(options != nullptr ? (uint64_t{options->flags} << 8 | options->alpha) : ~uint64_t{0});
}

namespace {

bool SameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Whether a component's entries of two frames draw the same.
template <typename Entry>
bool SameDrawing(const Entry& then, const Entry& now) {
  return then.known && now.known && then.key == now.key && SameRect(then.area, now.area);
}

// What makes a target's pixels unlike another's: its surface, size and format.
uint64_t FormatOf(const Bitmap& s) {
  const SurfaceDescription& d = s.GetDescription();
  Appearance a;
  a.Add(uint64_t{d.width} << 32 | d.height);
  a.Add(uint64_t{static_cast<uint32_t>(d.pixelFormat.bitsPerPixel)} << 32 | d.pixelFormat.redMask);
  a.Add(uint64_t{d.pixelFormat.greenMask} << 32 | d.pixelFormat.blueMask);
  a.Add(static_cast<uint64_t>(g_debugFrames));
  return a.key;
}

}  // namespace

void ScreenChanges::Walk(Component* c, const Rect& screen, bool byParent) {
  if (!c->IsEnabled() || !c->IsVisible()) return;
  Appearance a;
  // Two classes at one address never share a key.
  a.Add(reinterpret_cast<uintptr_t>(&typeid(*c)));
  const bool known = c->GetAppearance(a);
  if (!known && IsEmptyRect(a.area)) {
    // Redrawn every frame: its rectangle, or the whole screen for a
    // component without one.
    const Container* container = c->AsContainer();
    if (container != nullptr) {
      int32_t x = 0, y = 0;
      container->GetScreenPosition(x, y);
      a.area = Rect(x, y, container->GetWidth(), container->GetHeight());
    }
    if (IsEmptyRect(a.area)) a.area = screen;
  }
  a.area = RectIntersection(a.area, screen);
  // A component that draws nothing or draws others in its own drawing is
  // drawn wherever asked (the others go by their own areas); its DrawSelf
  // may keep time (a tooltip's delay) in every frame.
  const bool anywhere = IsEmptyRect(a.area) || c->GetDrawnComponent(0) != nullptr;
  now_.push_back(Entry{c, a.area, a.key, known, anywhere, byParent});
  c->SetDrawArea(anywhere ? nullptr : &a.area);
  walked_.push_back(c);
  for (uint32_t i = 0; Component* drawn = c->GetDrawnComponent(i); ++i) Walk(drawn, screen, true);
  CountedDynamicArray<Component*>* children = c->GetChildren();
  for (uint32_t i = 0; children != nullptr && i < children->Size(); ++i)
    Walk(children->ElementAt(i), screen, byParent);
}

void ScreenChanges::FindChanges() {
  auto mark = [this](const Rect& r) {
    if (!IsEmptyRect(r)) parts_.push_back(r);
  };
  // Up to the first entry of another component the tree is drawn in the same
  // order: an entry there changed alone. From there on, everything drawn
  // then and now may lie in another order.
  size_t same = 0;
  while (same < last_.size() && same < now_.size() && last_[same].component == now_[same].component) ++same;
  for (size_t i = 0; i < same; ++i) {
    const Entry& then = last_[i];
    const Entry& now = now_[i];
    if (SameDrawing(then, now)) continue;
    mark(then.area);
    mark(now.area);
  }
  for (size_t i = same; i < last_.size(); ++i) mark(last_[i].area);
  for (size_t i = same; i < now_.size(); ++i) mark(now_[i].area);
}

void ScreenChanges::JoinParts() {
  auto joinAll = [this] {
    Rect all;
    for (const Rect& r : parts_) all = RectUnion(all, r);
    parts_.assign(1, all);
  };
  if (parts_.size() > 8 * kMaxParts) joinAll();
  // Rectangles that share pixels become one, until none do.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < parts_.size() && !joined; ++i) {
      for (size_t j = i + 1; j < parts_.size(); ++j) {
        if (!RectsOverlap(parts_[i], parts_[j])) continue;
        parts_[i] = RectUnion(parts_[i], parts_[j]);
        parts_.erase(parts_.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
        break;
      }
    }
  }
  if (parts_.size() > kMaxParts) joinAll();
}

namespace {
const Rect kNothing;
}  // namespace

ScreenChanges::ScreenChanges() {
  const char* check = std::getenv("TILVARAN_CHECK_STILL_FRAMES");
  checkStill_ = check != nullptr && *check != '\0';
}

void ScreenChanges::DrawStill(Bitmap* surface, Graphic* target, const FrameInfo& frameInfo) {
  // In the tree's order, as Component::Draw would run them; what another
  // draws goes by its area from the last walk, as then. Once a component
  // left or went, the rest of the entries may be gone: the next frame walks.
  const uint64_t removals = removals_;
  for (const Entry& e : last_)
    if (e.byParent) e.component->SetDrawArea(e.anywhere ? nullptr : &e.area);
  surface->SetClip(&kNothing);
  for (size_t i = 0; i < last_.size() && removals_ == removals; ++i)
    if (last_[i].anywhere && !last_[i].byParent) last_[i].component->DrawSelf(target, frameInfo);
  surface->SetClip(nullptr);
  if (removals_ != removals) return;
  for (const Entry& e : last_)
    if (e.byParent) e.component->SetDrawArea(nullptr);
}

void ScreenChanges::ReportStillChanges() const {
  // The first entry whose change nobody noted names its class and area.
  for (size_t i = 0; i < now_.size(); ++i) {
    const Entry& now = now_[i];
    if (i < last_.size() && last_[i].component == now.component && SameDrawing(last_[i], now)) continue;
    std::fprintf(stderr, "a frame taken as unchanged changed: %s at (%d, %d) %d x %d\n",
                 typeid(*now.component).name(), now.area.x, now.area.y, now.area.width, now.area.height);
    return;
  }
  std::fprintf(stderr, "a frame taken as unchanged changed: a component went\n");
}

void ScreenChanges::Draw(Component* scene, Graphic* target, const FrameInfo& frameInfo) {
  Bitmap* surface = target != nullptr ? target->GetSurface() : nullptr;
  parts_.clear();
  lastStill_ = false;
  if (scene == nullptr) return;
  if (surface == nullptr) {
    // Nothing to keep: drawn as it is.
    repaintAll_ = true;
    scene->Draw(target, frameInfo);
    return;
  }
  const Rect screen(0, 0, static_cast<int32_t>(surface->GetWidth()), static_cast<int32_t>(surface->GetHeight()));
  // Pixels written since the last draw by anything else than this drawing
  // (a restore, a re-creation, another drawing) are not what it left there.
  const uint64_t format = FormatOf(*surface);
  const bool all = repaintAll_ || platform::RepaintsEverything() || scene != lastScene_ ||
                   surface != lastSurface_ || format != lastFormat_ || surface->ContentNumber() != lastContent_;
  // The notes and content numbers before this frame draws: what it draws
  // itself makes the next frame walk once more.
  const uint64_t notes = changeNotes_;
  const uint64_t clock = platform::LastContentNumber();
  const bool still = !all && notes == lastNotes_ && clock == lastClock_;
  lastNotes_ = notes;
  lastClock_ = clock;
  if (still && !checkStill_) {
    DrawStill(surface, target, frameInfo);
    lastStill_ = true;
    return;
  }
  now_.clear();
  walked_.clear();
  Walk(scene, screen, false);
  if (all) {
    parts_.push_back(screen);
  } else {
    FindChanges();
    JoinParts();
  }
  if (still) {
    lastStill_ = true;
    if (!parts_.empty()) ReportStillChanges();
  }
  // With nothing changed the scene is still drawn, clipped to nothing: what
  // draws nothing keeps its time.
  if (parts_.empty()) {
    surface->SetClip(&kNothing);
    scene->Draw(target, frameInfo);
  }
  for (const Rect& part : parts_) {
    if (!all) surface->SetClip(&part);
    scene->Draw(target, frameInfo);
  }
  surface->SetClip(nullptr);
  for (Component* c : walked_) c->SetDrawArea(nullptr);
  walked_.clear();
  std::swap(last_, now_);
  repaintAll_ = false;
  lastPaintedAll_ = all;
  lastScene_ = scene;
  lastSurface_ = surface;
  lastFormat_ = format;
  lastContent_ = surface->ContentNumber();
  if (all) presentAll_ = true;
  else unpresented_.insert(unpresented_.end(), parts_.begin(), parts_.end());
}

const std::vector<Rect>* ScreenChanges::TakePresentParts() {
  presented_.swap(unpresented_);
  unpresented_.clear();
  if (presentAll_) {
    presentAll_ = false;
    return nullptr;
  }
  return &presented_;
}
