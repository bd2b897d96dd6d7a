// ScreenChanges: the screen is redrawn and handed to the window only where
// its picture changed (dirty rectangles).
//
// Every frame, before the scene is drawn, its tree is walked as Draw walks
// it, and each drawn component states its appearance: the screen area its
// own drawing covers and a key, a number that changes whenever the pixels it
// draws there may change (its picture and that picture's content number,
// frame, text buffer, position, size, blit options...). The areas of the
// components whose key changed, that appeared, went or moved are the parts
// of the screen that changed, in their old and in their new place; a
// component that cannot state its key has its area changed every frame.
//
// When no part changed, nothing is drawn. Otherwise the parts are joined
// into a few rectangles that share no pixel, and for each of them the tree
// is drawn with the target clipped to it (Surface::SetClip): every
// component whose area meets it draws, in the tree's order, the background
// first. A component whose key changed lies within one rectangle, so that
// it draws once in the frame. The rectangles drawn since the last present
// are all the present hands the window.
//
// A frame in which nothing may have changed skips the walk: no input or
// window message came, no event was handled, no surface or mask was
// written (their content numbers come from one count: platform::
// LastContentNumber) and nothing noted a change (NoteChange) since the last
// walk. Whatever changes what a component draws in any other way notes it:
// an update that moves, fades, counts or animates, a tooltip coming or
// going. (A component that cannot tell its key is drawn in every walked
// frame, and it keeps every frame walked.)
// Such a still frame only lets the components that draw nothing or
// draw others (see Walk) keep their time, as a walk that found no change
// would.
//
// The same holds when nothing but this drawing and its present wrote since
// the last walk (the target and the window's picture; no other surface or
// mask) and no note came but from a few components that draw nothing else
// (no children, none drawn for them) through SetDirty: the walk is left out,
// those components alone state their appearance again, and the parts drawn
// are their old and new areas, with the last walk's components that meet
// them (a pulsing label's frame walks nothing). TILVARAN_CHECK_STILL_FRAMES
// walks these frames and the still ones all the same and prints every
// change found there that they would have missed, for the tests.
//
// Anything that makes the picture on the target or in the window unknown
// (a display restore, a switch between window and full screen, a pixel
// format or surface of another kind, another scene, TILVARAN_REPAINT_ALL)
// asks for RepaintAll: the next frame is drawn and handed whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/app/FrameInfo.h"
#include "engine/base/Geometry.h"

class Bitmap;
class Component;
class Graphic;

// What a component's own drawing (its DrawSelf, not its children's) covers
// and depends on (Component::GetAppearance).
struct Appearance {
  Rect area;  // on the screen; empty: it draws nothing
  uint64_t key = 0;

  void Add(uint64_t value) {
    key ^= value + 0x9E3779B97F4A7C15ull + (key << 6) + (key >> 2);
  }
  void Add(const Rect& r);
  // Everything a blit of the picture takes from it: the picture, its display
  // surface and that surface's content number (new at every write, lock for
  // writing and restore), colour key, mask and blit options.
  void Add(const Graphic* picture);
};

class ScreenChanges {
 public:
  // Past this many rectangles a frame's changes are drawn as one.
  static constexpr size_t kMaxParts = 8;

  // With TILVARAN_CHECK_STILL_FRAMES set and not empty, still frames are
  // walked all the same and a change found there is printed.
  ScreenChanges();

  // Draws the scene onto the target where its picture changed since the
  // last draw (everywhere after RepaintAll); nothing when nothing did.
  void Draw(Component* scene, Graphic* target, const FrameInfo& frameInfo);
  // The next draw paints the whole target and the next present hands the
  // whole picture.
  void RepaintAll() { repaintAll_ = presentAll_ = true; }
  // What the scene shows may have changed in a way that no input, event or
  // surface write tells: the next frame walks the tree.
  static void NoteChange() {
    ++changeNotes_;
    ++notesOfNone_;
  }
  // The same for what one component draws itself (Component::SetDirty):
  // the next frame may state that component's appearance alone.
  static void NoteChange(const Component* component);
  // A component leaves a tree or goes: a change, and the last walk's
  // entries may no longer be there.
  static void NoteRemoval() {
    ++changeNotes_;
    ++notesOfNone_;
    ++removals_;
  }
  // The parts drawn since the last present, for the present to hand the
  // window, then forgotten; null: the whole picture.
  const std::vector<Rect>* TakePresentParts();
  // The present of those parts is done: what it wrote is this drawing's.
  void Presented();

  // What the last draw drew (tests and tools): the rectangles, and whether
  // it painted everything, skipped the walk as a still frame, or stated only
  // the appearance of the components that noted a change.
  const std::vector<Rect>& LastParts() const { return parts_; }
  bool LastPaintedAll() const { return lastPaintedAll_; }
  bool LastWasStill() const { return lastStill_; }
  bool LastWasAlone() const { return lastAlone_; }

 private:
  struct Entry {
    Component* component;
    Rect area;
    uint64_t key;
    bool known;
    bool anywhere;  // drawn wherever asked (no draw area)
    bool byParent;  // drawn by another's DrawSelf (Component::GetDrawnComponent)
  };

  // The component's entry, as a walk makes it.
  static Entry EntryOf(Component* c, const Rect& screen, bool byParent);
  void Walk(Component* c, const Rect& screen, bool byParent);
  // A frame in which the components that noted a change alone state their
  // appearance, when they may (see the top); false: the tree is walked.
  bool DrawNotedAlone(Component* scene, Bitmap* surface, Graphic* target, const FrameInfo& frameInfo,
                      const Rect& screen);
  // Whether a walk of the scene finds what the last walk's entries with the
  // restated ones in their places say; prints the first difference.
  bool WalkAgrees(Component* scene, const Rect& screen);
  // Marks a part of the screen as changed (nothing for an empty one), and
  // an entry's old and new areas when its drawing changed.
  void Mark(const Rect& r);
  void MarkIfChanged(const Entry& then, const Entry& now);
  // Compares this frame's entries with the last frame's.
  void FindChanges();
  // Joins the marked parts into kMaxParts rectangles at most that share no
  // pixel.
  void JoinParts();
  // Draws the parts (none: a still frame) from the last walk's entries, as
  // the tree's Draw would: the DrawSelf of each component that meets a part
  // or is drawn wherever asked. False when a component went meanwhile.
  bool DrawEntries(Bitmap* surface, Graphic* target, const FrameInfo& frameInfo);
  // Prints the first entry of this walk that differs from what a frame
  // taken as unchanged (but for its restated components) expected; false
  // when none does.
  bool ReportStillChanges(const std::vector<Entry>& expected) const;

  std::vector<Entry> last_;
  std::vector<Entry> now_;
  // A frame's restated entries: their index in last_ and the new entry.
  std::vector<std::pair<size_t, Entry>> restated_;
  std::vector<const Component*> noted_;  // the frame's (see notedNow_)
  std::vector<Component*> walked_;
  std::vector<Rect> parts_;
  std::vector<Rect> unpresented_;
  std::vector<Rect> presented_;
  bool repaintAll_ = true;
  bool presentAll_ = true;
  bool lastPaintedAll_ = false;
  bool lastStill_ = false;
  bool lastAlone_ = false;
  bool checkStill_ = false;
  // Whether the last walk found a component that cannot tell its key.
  bool lastUnknown_ = false;
  // The change notes and the newest content number when the last frame
  // began to draw.
  static inline uint64_t changeNotes_ = 0;
  static inline uint64_t removals_ = 0;
  uint64_t lastNotes_ = 0;
  uint64_t lastClock_ = 0;
  // The notes not made through NoteChange(component), and the components
  // that made the others since the last frame began to draw (past
  // kMaxNoted of them count as notes of none).
  static constexpr size_t kMaxNoted = 4;
  static inline uint64_t notesOfNone_ = 0;
  static inline const Component* notedNow_[kMaxNoted] = {};
  static inline size_t notedCount_ = 0;
  uint64_t lastNotesOfNone_ = 0;
  // The newest content number while nothing but this drawing and its
  // present wrote since the last walk (ownValid_), and the newest when the
  // present began.
  bool ownValid_ = false;
  uint64_t ownClock_ = 0;
  uint64_t presentClock_ = 0;
  // What the last draw drew: a scene or target of another kind repaints.
  const Component* lastScene_ = nullptr;
  const void* lastSurface_ = nullptr;
  uint64_t lastFormat_ = 0;
  uint64_t lastContent_ = 0;
};
