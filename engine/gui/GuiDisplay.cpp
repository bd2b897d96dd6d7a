// GuiDisplay: the widgets' drawing seam. Until the display's Graphic and the
// bitmap font are available, the widgets run headless: nothing is drawn and
// fonts measure 0.
#include "engine/gui/GuiDisplay.h"

namespace gui_display {

void Hold(Graphic*) {}
void Drop(Graphic*) {}
void CheckRestore(Graphic*) {}
void Hold(BitmapFont*) {}
void Drop(BitmapFont*) {}
void CheckRestore(BitmapFont*) {}
int32_t Width(const Graphic*) { return 0; }
int32_t Height(const Graphic*) { return 0; }
int32_t TextWidth(BitmapFont*, const std::string&) { return 0; }
int32_t SubstringWidth(BitmapFont*, const std::string&, int32_t, int32_t) { return 0; }
int32_t TextHeight(BitmapFont*, const std::string&) { return 0; }
int32_t CharHeight(BitmapFont*) { return 0; }
void DrawFrame(Graphic*, int32_t, int32_t, int32_t, int32_t, Graphic*, int32_t, int32_t,
               const Rect*) {}
void DrawOutline(Graphic*, int32_t, int32_t, int32_t, int32_t, uint32_t) {}
Graphic* CreateBuffer(int32_t, int32_t, int32_t, bool, BitmapFont*) { return nullptr; }
void GrabInto(Graphic*, Graphic*, int32_t, int32_t) {}
void ClearBuffer(Graphic*) {}
void FillBuffer(Graphic*, uint32_t) {}
void DrawText(BitmapFont*, Graphic*, int32_t, int32_t, const std::string&, uint8_t) {}
void DrawTextColor(BitmapFont*, Graphic*, Graphic*, int32_t, int32_t, const std::string&,
                   uint32_t, uint8_t) {}
void DrawTextOpaque(BitmapFont*, Graphic*, int32_t, int32_t, const std::string&) {}
void DrawTextToMask(BitmapFont*, Graphic*, int32_t, int32_t, const std::string&) {}
void BlitBuffer(Graphic*, Graphic*, int32_t, int32_t) {}
void BlendBuffer(Graphic*, Graphic*, int32_t, int32_t, uint8_t) {}
void InvertRect(Graphic*, int32_t, int32_t, int32_t, int32_t) {}
Bitmap* CreateBox(int32_t, int32_t, uint32_t, uint32_t, bool) { return nullptr; }
void DeleteBox(Bitmap*) {}
int32_t BoxWidth(const Bitmap*) { return 0; }
int32_t BoxHeight(const Bitmap*) { return 0; }
void BlendBox(Bitmap*, Graphic*, int32_t, int32_t, uint8_t) {}
Graphic* CreateScreenImage(int32_t, int32_t) { return nullptr; }
void CopyWhole(Graphic*, Graphic*) {}
void BlendWhole(Graphic*, Graphic*, int32_t) {}
bool DisplayErrorRecorded() { return false; }

}  // namespace gui_display
