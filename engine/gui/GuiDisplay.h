// GuiDisplay: the drawing operations that the widgets (labels, caret,
// tooltip, transitions) perform on Graphics, gathered in one place over the display's
// blitters, fills and the bitmap font. Colours are packed 0x00RRGGBB values
// that are converted to the pixel format of the surface they are meant for.
// Every function tolerates null Graphics and surfaces (it draws nothing).
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"

class Bitmap;
class BitmapFont;
class Graphic;

namespace gui_display {

// References and restoring of the display objects the widgets hold. All
// accept null.
void Hold(Graphic* graphic);
void Drop(Graphic* graphic);
void CheckRestore(Graphic* graphic);
void Hold(BitmapFont* font);
void Drop(BitmapFont* font);
void CheckRestore(BitmapFont* font);
// The width and height of the Graphic's display image; 0 without one.
int32_t Width(const Graphic* graphic);
int32_t Height(const Graphic* graphic);

// Font metrics; every one is 0 without a font.
int32_t TextWidth(BitmapFont* font, const std::string& text);
int32_t SubstringWidth(BitmapFont* font, const std::string& text, int32_t from, int32_t to);
int32_t TextHeight(BitmapFont* font, const std::string& text);
int32_t CharHeight(BitmapFont* font);

// A frame of source, (sx, sy, width, height), onto the target at (x, y) by
// the source's own blit flags; with a clip rectangle (screen coordinates)
// when clip is not null.
void DrawFrame(Graphic* source, int32_t sx, int32_t sy, int32_t width, int32_t height,
               Graphic* target, int32_t x, int32_t y, const Rect* clip);
// A one-pixel outline on the target's display image.
void DrawOutline(Graphic* target, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t color);

// A label buffer of width x height: with a text mask (per-pixel alpha from a
// cleared Mask) unless the label grabs its destination. Named after the
// font's image. Returns a new Graphic without references, or null when the
// display cannot make the surface.
Graphic* CreateBuffer(int32_t width, int32_t height, int32_t memoryPlacement, bool withMask,
                      BitmapFont* font);
// Copies the target's pixels at (x, y), of the buffer's size, into the buffer.
void GrabInto(Graphic* buffer, Graphic* target, int32_t x, int32_t y);
// Clears the buffer's image and its Mask to 0.
void ClearBuffer(Graphic* buffer);
// Fills the buffer's whole image with the colour.
void FillBuffer(Graphic* buffer, uint32_t color);
// Font drawing onto the Graphic's display image.
void DrawText(BitmapFont* font, Graphic* dst, int32_t x, int32_t y, const std::string& text,
              uint8_t alpha);
// formatOf names the Graphic in whose pixel format the colour is given.
void DrawTextColor(BitmapFont* font, Graphic* dst, Graphic* formatOf, int32_t x, int32_t y,
                   const std::string& text, uint32_t color, uint8_t alpha);
void DrawTextOpaque(BitmapFont* font, Graphic* dst, int32_t x, int32_t y, const std::string& text);
// The glyph coverage into the Graphic's Mask, combined by maximum.
void DrawTextToMask(BitmapFont* font, Graphic* dst, int32_t x, int32_t y, const std::string& text);
// The buffer onto the target by its own blit flags.
void BlitBuffer(Graphic* buffer, Graphic* target, int32_t x, int32_t y);
// The buffer through its Mask with a constant alpha.
void BlendBuffer(Graphic* buffer, Graphic* target, int32_t x, int32_t y, uint8_t alpha);
// Inverts the pixels of a rectangle of the target's display image.
void InvertRect(Graphic* target, int32_t x, int32_t y, int32_t width, int32_t height);
// A box picture in the display format: filled with the colour, with a
// one-pixel outline in the border colour when outlined. Null when the display
// cannot make the surface. The caller owns it (DeleteBox).
Bitmap* CreateBox(int32_t width, int32_t height, uint32_t color, uint32_t borderColor,
                  bool outlined);
void DeleteBox(Bitmap* box);
int32_t BoxWidth(const Bitmap* box);
int32_t BoxHeight(const Bitmap* box);
// The whole box onto the target's display image with a constant alpha.
void BlendBox(Bitmap* box, Graphic* target, int32_t x, int32_t y, uint8_t alpha);
// A Graphic with a display surface of the size in the display's format, for
// the transitions' screen copies; null when it cannot be made.
Graphic* CreateScreenImage(int32_t width, int32_t height);
// The whole source's display image onto the target's at (0, 0).
void CopyWhole(Graphic* source, Graphic* target);
// The whole source's display image blended onto the target's at (0, 0).
void BlendWhole(Graphic* source, Graphic* target, int32_t alpha);
// Whether a display error was recorded in this frame.
bool DisplayErrorRecorded();

}  // namespace gui_display
