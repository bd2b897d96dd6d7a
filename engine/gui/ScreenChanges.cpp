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

void ScreenChanges::NoteChange(const Component* component) {
  ++changeNotes_;
  for (size_t i = 0; i < notedCount_; ++i)
    if (notedNow_[i] == component) return;
  if (notedCount_ == kMaxNoted) {
    ++notesOfNone_;
    return;
  }
  notedNow_[notedCount_++] = component;
}

ScreenChanges::Entry ScreenChanges::EntryOf(Component* c, const Rect& screen, bool byParent) {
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
  return Entry{c, a.area, a.key, known, anywhere, byParent};
}

void ScreenChanges::Walk(Component* c, const Rect& screen, bool byParent) {
  if (!c->IsEnabled() || !c->IsVisible()) return;
  const Entry& e = now_.emplace_back(EntryOf(c, screen, byParent));
  c->SetDrawArea(e.anywhere ? nullptr : &e.area);
  walked_.push_back(c);
  for (uint32_t i = 0; Component* drawn = c->GetDrawnComponent(i); ++i) Walk(drawn, screen, true);
  CountedDynamicArray<Component*>* children = c->GetChildren();
  for (uint32_t i = 0; children != nullptr && i < children->Size(); ++i)
    Walk(children->ElementAt(i), screen, byParent);
}

void ScreenChanges::Mark(const Rect& r) {
  if (!IsEmptyRect(r)) parts_.push_back(r);
}

void ScreenChanges::MarkIfChanged(const Entry& then, const Entry& now) {
  if (SameDrawing(then, now)) return;
  Mark(then.area);
  Mark(now.area);
}

void ScreenChanges::FindChanges() {
  // Up to the first entry of another component the tree is drawn in the same
  // order: an entry there changed alone. From there on, everything drawn
  // then and now may lie in another order.
  size_t same = 0;
  while (same < last_.size() && same < now_.size() && last_[same].component == now_[same].component) ++same;
  for (size_t i = 0; i < same; ++i) MarkIfChanged(last_[i], now_[i]);
  for (size_t i = same; i < last_.size(); ++i) Mark(last_[i].area);
  for (size_t i = same; i < now_.size(); ++i) Mark(now_[i].area);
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

bool ScreenChanges::DrawEntries(Bitmap* surface, Graphic* target, const FrameInfo& frameInfo) {
  // In the tree's order, as Component::Draw would run them; what another
  // draws goes by its area from the last walk, as then. Once a component
  // left or went, the rest of the entries may be gone: a part left half
  // drawn makes the next frame paint everything, and the next frame walks.
  const uint64_t removals = removals_;
  for (const Entry& e : last_)
    if (e.byParent) e.component->SetDrawArea(e.anywhere ? nullptr : &e.area);
  auto drawPart = [&](const Rect& part) {
    surface->SetClip(&part);
    for (size_t i = 0; i < last_.size() && removals_ == removals; ++i) {
      const Entry& e = last_[i];
      if (!e.byParent && (e.anywhere || RectsOverlap(e.area, part))) e.component->DrawSelf(target, frameInfo);
    }
  };
  if (parts_.empty()) drawPart(kNothing);
  for (const Rect& part : parts_) drawPart(part);
  surface->SetClip(nullptr);
  if (removals_ != removals) {
    if (!parts_.empty()) RepaintAll();
    return false;
  }
  for (const Entry& e : last_)
    if (e.byParent) e.component->SetDrawArea(nullptr);
  return true;
}

bool ScreenChanges::ReportStillChanges(const std::vector<Entry>& expected) const {
  // The first entry whose change nobody noted names its class and area.
  for (size_t i = 0; i < now_.size(); ++i) {
    const Entry& now = now_[i];
    if (i < expected.size() && expected[i].component == now.component && SameDrawing(expected[i], now)) continue;
    std::fprintf(stderr, "a frame taken as unchanged changed: %s at (%d, %d) %d x %d\n",
                 typeid(*now.component).name(), now.area.x, now.area.y, now.area.width, now.area.height);
    return true;
  }
  if (now_.size() == expected.size()) return false;
  std::fprintf(stderr, "a frame taken as unchanged changed: a component went\n");
  return true;
}

bool ScreenChanges::WalkAgrees(Component* scene, const Rect& screen) {
  now_.clear();
  walked_.clear();
  Walk(scene, screen, false);
  for (Component* c : walked_) c->SetDrawArea(nullptr);
  walked_.clear();
  std::vector<Entry> expected = last_;
  for (const auto& [i, e] : restated_) expected[i] = e;
  return !ReportStillChanges(expected);
}

bool ScreenChanges::DrawNotedAlone(Component* scene, Bitmap* surface, Graphic* target,
                                   const FrameInfo& frameInfo, const Rect& screen) {
  if (lastUnknown_) return false;
  restated_.clear();
  for (const Component* noted : noted_) {
    size_t i = 0;
    while (i < last_.size() && last_[i].component != noted) ++i;
    if (i == last_.size()) return false;
    const Entry& then = last_[i];
    Component* c = then.component;
    if (then.byParent || then.anywhere || !then.known || c->GetChildCount() != 0 || !c->IsEnabled() ||
        !c->IsVisible())
      return false;
    Entry now = EntryOf(c, screen, false);
    if (!now.known || now.anywhere) return false;
    restated_.emplace_back(i, now);
  }
  if (checkStill_ && !WalkAgrees(scene, screen)) return false;
  for (const auto& [i, now] : restated_) {
    MarkIfChanged(last_[i], now);
    last_[i] = now;
  }
  JoinParts();
  if (!DrawEntries(surface, target, frameInfo)) return true;
  for (const auto& [i, now] : restated_) now.component->SetDirty(0);
  unpresented_.insert(unpresented_.end(), parts_.begin(), parts_.end());
  return true;
}

void ScreenChanges::Draw(Component* scene, Graphic* target, const FrameInfo& frameInfo) {
  Bitmap* surface = target != nullptr ? target->GetSurface() : nullptr;
  parts_.clear();
  lastStill_ = lastAlone_ = false;
  const bool wasOwn = ownValid_;
  ownValid_ = false;
  // Who noted since the last frame, and whether any note came from none;
  // what this frame's drawing notes is the next frame's.
  noted_.assign(notedNow_, notedNow_ + notedCount_);
  notedCount_ = 0;
  const bool notedByComponents = notesOfNone_ == lastNotesOfNone_;
  lastNotesOfNone_ = notesOfNone_;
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
  // itself makes the next frame walk once more, unless it wrote the target
  // alone (below).
  const uint64_t notes = changeNotes_;
  const uint64_t clock = platform::LastContentNumber();
  const uint64_t targetWrites = surface->ContentWrites();
  const bool still = !all && notes == lastNotes_ && clock == lastClock_;
  lastNotes_ = notes;
  lastClock_ = clock;
  // Whether this frame's entries are the last walk's, or those the
  // components that noted state again.
  bool kept = false;
  if (still && !checkStill_) {
    DrawEntries(surface, target, frameInfo);
    lastStill_ = kept = true;
  } else if (!all && !still && notedByComponents && wasOwn && clock == ownClock_) {
    kept = lastAlone_ = DrawNotedAlone(scene, surface, target, frameInfo, screen);
  }
  if (!kept) {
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
      if (!parts_.empty()) ReportStillChanges(last_);
    }
    // With nothing changed the scene is still drawn, clipped to nothing:
    // what draws nothing keeps its time.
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
    lastUnknown_ = false;
    for (const Entry& e : last_) lastUnknown_ = lastUnknown_ || !e.known;
    if (all) presentAll_ = true;
    else unpresented_.insert(unpresented_.end(), parts_.begin(), parts_.end());
    repaintAll_ = false;
    lastScene_ = scene;
    lastSurface_ = surface;
    lastFormat_ = format;
  }
  lastPaintedAll_ = all;
  lastContent_ = surface->ContentNumber();
  // The entries hold as long as nothing but the target is written; a
  // drawing that wrote anything else (a label's buffer, a tint's picture)
  // may have changed what an entry drawn before it shows.
  ownClock_ = platform::LastContentNumber();
  ownValid_ = ownClock_ - clock == surface->ContentWrites() - targetWrites;
}

const std::vector<Rect>* ScreenChanges::TakePresentParts() {
  presentClock_ = platform::LastContentNumber();
  presented_.swap(unpresented_);
  unpresented_.clear();
  if (presentAll_) {
    presentAll_ = false;
    return nullptr;
  }
  return &presented_;
}

void ScreenChanges::Presented() {
  // The present writes the window's picture alone.
  ownValid_ = ownValid_ && presentClock_ == ownClock_;
  ownClock_ = platform::LastContentNumber();
}
