// DisplayWindow: the program's one window and its display: the primary
// surface (what the window shows) and the back buffer (where every frame is
// drawn), each held by a Graphic whose display surface is a wrapped Bitmap.
// It decides between a window and full screen, creates the window and the
// surfaces with their fallbacks, presents the back buffer (a blit onto the
// primary, which shows the picture in the window), switches between window
// and full screen, and rebuilds everything after the display was lost.
//
// Every re-creation puts new surfaces into the same two Graphics, so their
// holders keep valid objects. After a failed re-creation the display has no
// display object: presenting reports a lost surface, the format test reports
// no mismatch and a restore goes straight to creating the display again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/display/Graphic.h"
#include "platform/DirectDraw.h"
#include "platform/WinTypes.h"

class DisplayWindow {
 public:
  // separateBackBuffer 1: the back buffer is a system-memory surface and
  // presenting is a blit (the program always passes 1); 0: a flip chain in
  // full screen.
  explicit DisplayWindow(int32_t separateBackBuffer);
  DisplayWindow(const DisplayWindow&) = delete;
  DisplayWindow& operator=(const DisplayWindow&) = delete;
  virtual ~DisplayWindow();

  virtual platform::HRESULT Init(platform::HINSTANCE instance, platform::WNDPROC procedure,
                                 const std::string& title, int32_t width, int32_t height,
                                 int32_t windowed);
  virtual platform::HRESULT ToggleFullscreen();
  virtual platform::HRESULT RecreateIfFullscreen();
  virtual platform::IDirectDraw7* GetDirectDraw() const { return directDraw_; }
  virtual Graphic* GetPrimary() const { return primary_; }
  virtual Graphic* GetBackBuffer() const { return backBuffer_; }
  virtual platform::HWND GetHwnd() const { return window_; }
  virtual platform::HINSTANCE GetInstance() const { return instance_; }
  // Hands the back buffer's picture to the window. With `changed`, only
  // those parts of it changed since the last present (ScreenChanges), and
  // only those are copied and handed over where the primary has the back
  // buffer's size; null: the whole picture.
  virtual platform::HRESULT Present(const std::vector<Rect>* changed = nullptr);
  virtual platform::HRESULT RestoreDisplay();
  virtual int32_t IsDestroying() const { return destroying_; }
  virtual void UpdateClientRects();
  // Text in the system's fixed font (the frame-rate overlay); colours are
  // 0x00RRGGBB.
  virtual void DrawGdiText(int32_t x, int32_t y, const std::string& text, uint32_t textColor,
                           uint32_t backColor, int32_t transparent);
  virtual int32_t IsWindowed() const { return windowed_; }
  virtual int32_t CanToggle() const { return mayToggle_; }
  virtual void SetMaximizeBox(int32_t flag);
  virtual int32_t GetWidth() const { return width_; }
  virtual int32_t GetHeight() const { return height_; }
  virtual platform::HRESULT Destroy();
  virtual platform::HRESULT Create();
  virtual platform::HWND CreateFullscreenWindow();
  virtual platform::HWND CreateWindowedWindow();
  virtual platform::HRESULT InitDirectDraw();
  virtual platform::HRESULT InitFullscreenDisplay();
  virtual platform::HRESULT InitWindowedDisplay();
  virtual platform::HRESULT CreateFullscreenSurfaces(uint32_t backBufferCount);
  virtual platform::HRESULT CreateWindowedSurfaces();
  virtual platform::HRESULT RestoreSurfaces();
  virtual platform::HRESULT ReleaseDirectDraw();

  // Whether the display mode's depth differs from the back buffer's.
  bool IsFormatMismatch() const;
  int32_t HasSeparateBackBuffer() const { return separateBackBuffer_; }
  const platform::RECT& GetSourceRect() const { return sourceRect_; }
  const platform::RECT& GetClientRect() const { return clientRect_; }

 private:
  void RegisterWindowClass();
  // The text exception for a display error: "Error code: ...".
  [[noreturn]] void ThrowDirectDrawError(platform::HRESULT hr);
  platform::HRESULT CreatePrimary(platform::DDSURFACEDESC2& request,
                                  platform::IDirectDrawSurface7** surface);
  void Wrap(Graphic* graphic, platform::IDirectDrawSurface7* surface, const char* name, bool fill);

  platform::IDirectDraw7* directDraw_ = nullptr;
  Graphic* primary_;
  Graphic* backBuffer_;
  platform::RECT savedWindowRect_;
  platform::RECT sourceRect_;
  platform::RECT clientRect_;
  platform::HINSTANCE instance_ = nullptr;
  platform::HWND window_ = nullptr;
  platform::WNDPROC procedure_ = nullptr;
  int32_t windowed_ = 1;
  int32_t mayToggle_ = 1;
  int32_t destroying_ = 0;
  int32_t width_ = 640;
  int32_t height_ = 480;
  std::string title_;
  int32_t separateBackBuffer_;
  std::vector<platform::RECT> parts_;
};

// "Error code: <signed decimal>\nError message: <name>\n".
std::string DirectDrawErrorText(platform::HRESULT hr);
