// HudPlate: a part of the play screen's controls (the status display, the
// button bar) drawn into a picture of its own over the background beneath
// it. The picture is copied onto the screen as it is, so that in a frame
// where it comes out as in the last one nothing of that part is written or
// handed to the window: the play background leaves the part out, and the
// copy finds its pixels in place. While every component of the layer looks
// as it looked when the plate was drawn (Container::AddLook), the layer is
// not drawn at all.
//
// A part is drawn this way only where nothing else is drawn between the
// background and it; the screen then shows exactly what drawing the
// background and the part onto it shows.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/app/FrameInfo.h"
#include "engine/base/Geometry.h"

class Component;
class Container;
class Graphic;

// How the background is drawn this frame: the frame (sx, sy, width, height)
// of the picture at (x, y) on the target.
struct PlateBackground {
  Graphic* picture = nullptr;
  int32_t sx = 0;
  int32_t sy = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
};

class HudPlate {
 public:
  HudPlate() = default;
  ~HudPlate();
  HudPlate(const HudPlate&) = delete;
  HudPlate& operator=(const HudPlate&) = delete;

  // Whether the layer can be drawn through the plate onto the target in
  // this frame, over the background, with `covered` (the board) and the
  // parts in `taken` drawn between. When it can, `part` is the part of the
  // target the background must leave out, and the layer's next Draw onto
  // that target goes through the plate.
  bool Promise(Component* layer, Graphic* target, const PlateBackground& background,
               const Rect& covered, const std::vector<Rect>& taken, Rect& part);
  // Draws the layer onto the target: through the plate when so promised.
  void Draw(Component* layer, Graphic* target, const FrameInfo& frameInfo);
  // Forgets an unkept promise.
  void Cancel() { promised_ = nullptr; }
  // Lets go of the pictures (the display's format may have changed).
  void Drop();

 private:
  // The screen rectangle of what the layer draws, from the components it
  // draws; false when it draws none or one of them cannot be moved.
  bool DrawnRect(Component* layer, Rect& drawn);
  bool MakePictures(Graphic* target, int32_t width, int32_t height);
  // The pixels of the margin between the part and what the layer's
  // components cover, read from a picture of the part.
  void ReadMargin(Graphic* picture, std::vector<uint8_t>& out);

  Component* promised_ = nullptr;  // the layer promised for this frame
  Graphic* promisedTarget_ = nullptr;
  PlateBackground background_;
  Rect part_;
  Rect drawn_;
  Graphic* work_ = nullptr;   // drawn anew each frame
  Graphic* plate_ = nullptr;  // what the screen is given; rewritten when work differs
  bool plateValid_ = false;
  // The background the plate was drawn over (its place in the plate).
  PlateBackground plateBackground_;
  // Set for good once the layer was seen to draw beyond its components.
  bool refused_ = false;
  std::vector<Container*> drawnComponents_;
  std::vector<Point> drawnAt_;
  // What the layer's drawing takes from its components and the background
  // in this frame (Container::AddLook), and whether every component could
  // tell; and the same of the frame the plate was last drawn from.
  std::vector<uint64_t> look_;
  bool lookKnown_ = false;
  std::vector<uint64_t> plateLook_;
  bool plateLookKnown_ = false;
  std::vector<uint8_t> marginBackground_;
  std::vector<uint8_t> marginDrawn_;
};
