// Internals shared by the files of the SDL2 backend (SdlBackend.cpp,
// SdlEvents.cpp, SdlPresent.cpp, SdlBoxes.cpp, SdlXErrors.cpp): the window
// record and the backend class. Private to platform/: include it from no
// other folder.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Backend.h"

namespace platform {
namespace sdl_detail {

// One window of the backend: the SDL window and what presents into it.
struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  Uint32 textureFormat = 0;
  // Without a renderer: the picture's pixels seen as a surface (re-pointed
  // every present), and whether the window's surface must be cleared (new,
  // resized, exposed, or the picture of another size or format).
  SDL_Surface* picture = nullptr;
  SDL_Surface* converted = nullptr;  // a 16-bit picture as XRGB8888, when it is scaled
  bool clear = true;
  // The window's surface holds the last picture, put there unscaled: parts
  // of rows equal to it are not written again. A 16-bit picture converted
  // into a 32-bit surface is compared with `last`, a copy of it as it came,
  // so that only the parts that differ are converted.
  bool holdsLast = false;
  std::vector<uint8_t> last;
  void* screenPixels = nullptr;  // the window surface's memory at the last present
  SDL_Rect dest{0, 0, 0, 0};  // where the picture was drawn, window coordinates
  int clientWidth = 0;
  int clientHeight = 0;
  // The window was made, reshaped, moved or resized since the pointer was
  // last looked for: the next poll tells the game where it lies now.
  bool checkPointer = true;
};

class SdlBackend : public Backend {
 public:
  ~SdlBackend() override;

  const char* Name() const override { return "sdl"; }

  uint32_t NowMs() override;
  void SleepMs(uint32_t ms) override;
  bool OpenDisplay(std::string* error) override;
  int HeldModifiers() override;

  int DesktopWidth() override { return Desktop().w; }
  int DesktopHeight() override { return Desktop().h; }
  int DesktopDepth() override;

  int CreateNativeWindow(const NativeWindowSpec& spec) override;
  void DestroyNativeWindow(int id) override;
  void ShowNativeWindow(int id, bool visible) override;
  void MinimizeNativeWindow(int id) override;
  void RestoreNativeWindow(int id) override;
  void RaiseNativeWindow(int id) override;
  void SetNativeTitle(int id, const std::string& title) override;
  void ReshapeNativeWindow(int id, const NativeWindowSpec& spec) override;

  void PollEvents(std::vector<NativeEvent>& out) override;

  bool PresentPicture(int id, const PictureView& picture) override;
  bool ReadShownPicture(int id, int* width, int* height, std::vector<uint32_t>* pixels) override;

  int ShowMessageBox(const std::string& caption, const std::string& text, UINT type,
                     int defaultAnswer) override;

  void ForgetDisplay() override { forgotten_ = true; }

  void SetCursor(CursorKind kind) override;

 private:
  static SDL_SystemCursor SystemCursor(CursorKind kind);
  static SDL_Rect Fit(int width, int height, int outW, int outH);

  // Whether a renderer made after all draws in software: SDL's own, or
  // OpenGL on a software rasteriser (RendererProbe.h).
  static bool DrawsInSoftware(SDL_Renderer* renderer);

  // Copies the picture into the window's surface at its rectangle (scaled
  // when the rectangle is larger) and updates that rectangle, unscaled only
  // where it differs from the last picture; the whole surface is cleared
  // to black and updated when it is new, resized or exposed, or the picture
  // changes its size or format.
  bool PresentToSurface(SdlWindow& w, const PictureView& picture, Uint32 format);

  static int PositionOf(int v) { return v == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : v; }

  // The most a window manager's frame adds above or beside the client area.
  static constexpr int kMaxFrameOffset = 128;

  // Puts the window's client area at (x, y). A window manager that frames
  // the window without publishing the frame's size (twm, for one) takes the
  // position asked for as its frame's, and the client area lands lower by
  // the title bar: the window is then moved once more by that difference,
  // so that the position the game keeps for the window, the client area's,
  // is where the window shows again after a trip to full screen.
  void PlaceClient(SdlWindow& w, int x, int y);

  // Tells the game where the pointer lies after the window changed under it
  // (a mode switch, a new window, a resize, a move): over the client area, a
  // motion to that point; elsewhere, that the pointer has left. X sends
  // neither when the window goes away from under a pointer that stays still.
  // Only where the pointer's place on the screen can be asked for (X11).
  void FindPointer(int id, SdlWindow& w, std::vector<NativeEvent>& out);

  static Uint32 FlagsOf(const NativeWindowSpec& spec);

  // Video starts once. Without SDL_VIDEODRIVER only drivers that show a
  // window on a screen are tried (X11, then Wayland), and only when the
  // environment names a display: SDL would otherwise settle for a driver
  // without a screen and the game would run unseen.
  bool VideoUp();

  SDL_DisplayMode Desktop();

  static void Release(SdlWindow& w);

  SdlWindow* Get(int id) {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
  }

  // Window coordinates to client coordinates through the picture's rectangle.
  void MapMouse(int id, int x, int y, NativeEvent& out);

  void Convert(const SDL_Event& e, std::vector<NativeEvent>& out);

  bool videoUp_ = false;
  bool triedVideo_ = false;
  bool checkedSurface_ = false;  // a window surface was made once
  bool x11_ = false;  // the video driver is X11's
  bool forgotten_ = false;  // the display is gone: no call into SDL any more
  int useRenderer_ = -1;  // whether windows take a renderer; -1 until the first window
  std::string videoError_;
  std::map<int, SdlWindow> windows_;
  std::map<CursorKind, SDL_Cursor*> cursors_;
};

// The X error handlers, put in place when video starts on X11 (SdlXErrors.cpp).
void CatchLostXConnection();

// Ends the process that shows a message box, if one does (SdlBoxes.cpp).
namespace box_signals {
void EndTheBox();
}  // namespace box_signals

}  // namespace sdl_detail
}  // namespace platform
