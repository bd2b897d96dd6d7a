// DisplayWindow: window, display object, primary surface and back buffer.
#include "engine/display/DisplayWindow.h"

#include <algorithm>

#include "engine/app/AppInfo.h"
#include "engine/app/Application.h"
#include "engine/app/GameException.h"
#include "engine/display/BlitDispatch.h"
#include "platform/DirectDrawDC.h"
#include "platform/DirectDrawDevice.h"
#include "platform/Window.h"

using namespace platform;

namespace {

// The primary surface shows its picture in its window; display modes of the
// full screen go to the window system, which follows them.
void ConnectDeviceToWindows() {
  static bool connected = false;
  if (connected) return;
  connected = true;
  ddraw::SetPresentSink(
      [](HWND window, const PictureView& picture) { return PresentPicture(window, picture); });
  ddraw::SetModeSink([](int width, int height, int depth, bool set) {
    if (set) ChangeScreenMode(width, height, depth);
    else RestoreScreenMode();
  });
}

constexpr DWORD kOffscreenSystem = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;  // 0x840
constexpr DWORD kOffscreenVideo = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;    // 0x4040
constexpr DWORD kPrimaryVideo = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;      // 0x4200
constexpr DWORD kPrimarySystem = DDSCAPS_PRIMARYSURFACE | DDSCAPS_SYSTEMMEMORY;    // 0xA00
constexpr DWORD kPrimaryFlip =
    DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;  // 0x4218

bool IsEmpty(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

}  // namespace

std::string DirectDrawErrorText(HRESULT hr) {
  return "Error code: " + std::to_string(hr) + "\nError message: " + DirectDrawErrorName(hr) + "\n";
}

DisplayWindow::DisplayWindow(int32_t separateBackBuffer)
    : primary_(new Graphic()), backBuffer_(new Graphic()), separateBackBuffer_(separateBackBuffer) {
  primary_->AddRef();
  backBuffer_->AddRef();
  ConnectDeviceToWindows();
}

DisplayWindow::~DisplayWindow() {
  ReleaseDirectDraw();
  primary_->Release();
  backBuffer_->Release();
}

HRESULT DisplayWindow::Init(HINSTANCE instance, WNDPROC procedure, const std::string& title,
                            int32_t width, int32_t height, int32_t windowed) {
  instance_ = instance;
  procedure_ = procedure;
  title_ = title;
  width_ = width;
  height_ = height;
  windowed_ = windowed;
  savedWindowRect_ = RECT();
  return Create();
}

void DisplayWindow::ThrowDirectDrawError(HRESULT hr) {
  if (hr == E_OUTOFMEMORY) throw GameTextException(0, kOutOfMemoryText);
  throw GameTextException(0, "ERROR - Could not initialize DirectDraw: %s\n",
                          DirectDrawErrorText(hr).c_str());
}

HRESULT DisplayWindow::Create() {
  if (GetSystemMetrics(SM_CXSCREEN) <= width_ || GetSystemMetrics(SM_CYSCREEN) <= height_) {
    mayToggle_ = 0;
    windowed_ = 0;
  }
  IDirectDraw7* probe = nullptr;
  HRESULT hr = CreateDirectDraw7(&probe);
  if (hr < 0) return hr;
  int32_t depth = GetDisplayDepth(probe);
  probe->Release();
  if (depth != 16 && depth != 32) {
    mayToggle_ = 0;
    windowed_ = 0;
  }
  window_ = windowed_ ? CreateWindowedWindow() : CreateFullscreenWindow();
  if (window_ == nullptr) return E_FAIL;
  ShowWindow(window_, SW_SHOW);
  hr = InitDirectDraw();
  if (hr < 0) return hr;
  if (Application* app = GetApplication()) {
    AppInfo& info = app->GetAppInfo();
    info.fullscreen = windowed_ ? 0 : 1;
    Bitmap* back = backBuffer_->GetSurface();
    info.displayPixelFormatText =
        PixelFormatName(back ? back->GetDescription().pixelFormat : PixelFormat());
  }
  return hr;
}

void DisplayWindow::RegisterWindowClass() {
  WNDCLASSA windowClass;
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = procedure_;
  windowClass.hInstance = instance_;
  uint32_t icon = GetApplication() ? GetApplication()->GetIconId() : 32512;
  windowClass.hIcon = LoadIconA(instance_, MakeIntResource(icon));
  windowClass.hCursor = LoadCursorA(nullptr, MakeIntResource(IDC_ARROW));
  windowClass.lpszMenuName = "";
  windowClass.lpszClassName = title_.c_str();
  RegisterClassA(&windowClass);  // a second registration fails harmlessly
}

HWND DisplayWindow::CreateWindowedWindow() {
  RegisterWindowClass();
  DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  if (GetApplication() && GetApplication()->IsFullscreenSwitchAllowed()) style |= WS_MAXIMIZEBOX;
  HWND window = CreateWindowExA(0, title_.c_str(), title_.c_str(), style, CW_USEDEFAULT, 5, 0, 0,
                                nullptr, nullptr, instance_, nullptr);
  if (window == nullptr) return nullptr;
  RECT outer{0, 0, width_, height_};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), 0,
                     static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
  int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  MoveWindow(window, (screenWidth - outer.left - outer.right) / 2,
             (screenHeight - outer.top - outer.bottom) / 3, outer.right - outer.left,
             outer.bottom - outer.top, 0);
  return window;
}

HWND DisplayWindow::CreateFullscreenWindow() {
  RegisterWindowClass();
  return CreateWindowExA(WS_EX_TOPMOST, title_.c_str(), title_.c_str(), WS_POPUP, 0, 0,
                         GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                         nullptr, instance_, nullptr);
}

HRESULT DisplayWindow::InitDirectDraw() {
  HRESULT hr = CreateDirectDraw7(&directDraw_);
  if (hr < 0) return hr;
  return windowed_ ? InitWindowedDisplay() : InitFullscreenDisplay();
}

HRESULT DisplayWindow::InitFullscreenDisplay() {
  HRESULT hr = directDraw_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  if (hr < 0 && hr != DDERR_HWNDALREADYSET) return hr;
  hr = directDraw_->SetDisplayMode(static_cast<DWORD>(width_), static_cast<DWORD>(height_), 16, 0, 0);
  if (hr < 0) return hr;
  sourceRect_ = RECT{0, 0, width_, height_};
  clientRect_ = sourceRect_;
  return CreateFullscreenSurfaces(2);
}

HRESULT DisplayWindow::CreatePrimary(DDSURFACEDESC2& request, IDirectDrawSurface7** surface) {
  *surface = nullptr;
  return directDraw_->CreateSurface(&request, surface, nullptr);
}

void DisplayWindow::Wrap(Graphic* graphic, IDirectDrawSurface7* surface, const char* name,
                         bool fill) {
  auto* bitmap = new Bitmap(surface);
  graphic->SetSurface(bitmap);
  bitmap->SetName(name);
  if (fill) bitmap->Fill(0);
  surface->Release();
}

HRESULT DisplayWindow::CreateFullscreenSurfaces(uint32_t backBufferCount) {
  DDSURFACEDESC2 request;
  request.dwSize = kDdSurfaceDescSize;
  request.dwWidth = static_cast<DWORD>(width_);
  request.dwHeight = static_cast<DWORD>(height_);
  if (separateBackBuffer_) {
    request.dwFlags = DDSD_CAPS;
    request.ddsCaps.dwCaps = kPrimaryVideo;
  } else {
    request.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    request.ddsCaps.dwCaps = kPrimaryFlip;
    request.dwBackBufferCount = backBufferCount;
  }
  IDirectDrawSurface7* primary = nullptr;
  HRESULT hr = CreatePrimary(request, &primary);
  if (hr == DDERR_NODIRECTDRAWHW || hr == DDERR_OUTOFVIDEOMEMORY || hr == DDERR_NOFLIPHW) {
    request.ddsCaps.dwCaps = hr == DDERR_NOFLIPHW ? kPrimaryVideo : kPrimarySystem;
    request.dwFlags = DDSD_CAPS;
    request.dwBackBufferCount = 0;
    separateBackBuffer_ = 1;
    hr = CreatePrimary(request, &primary);
  }
  if (hr == DDERR_NODIRECTDRAWHW) {
    request.ddsCaps.dwCaps = kPrimarySystem | DDSCAPS_ALPHA;
    hr = CreatePrimary(request, &primary);
  }
  if (hr < 0) ThrowDirectDrawError(hr);
  // Not filled: a new surface is black already, and a fill would present it
  // now, while the surfaces of the mode left behind are still there (the
  // window's own picture memory comes with the first present).
  Wrap(primary_, primary, "PrimaryBuffer", false);

  IDirectDrawSurface7* back = nullptr;
  DDSURFACEDESC2 offscreen;
  offscreen.dwSize = kDdSurfaceDescSize;
  offscreen.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  offscreen.ddsCaps.dwCaps = kOffscreenSystem;
  offscreen.dwWidth = static_cast<DWORD>(width_);
  offscreen.dwHeight = static_cast<DWORD>(height_);
  if (separateBackBuffer_) {
    hr = directDraw_->CreateSurface(&offscreen, &back, nullptr);
  } else {
    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    hr = primary_->GetSurface()->GetDirectDrawSurface()->GetAttachedSurface(&caps, &back);
    if (hr == DDERR_OUTOFVIDEOMEMORY) {
      separateBackBuffer_ = 1;
      hr = directDraw_->CreateSurface(&offscreen, &back, nullptr);
    }
  }
  if (hr < 0) {
    throw GameTextException(0, "ERROR - Could not initialize DirectDraw: %s\n",
                            DirectDrawErrorText(hr).c_str());
  }
  Wrap(backBuffer_, back, "BackBuffer", true);
  return hr;
}

HRESULT DisplayWindow::InitWindowedDisplay() {
  if (directDraw_->SetCooperativeLevel(window_, DDSCL_NORMAL) < 0) return E_FAIL;
  UpdateClientRects();
  HRESULT hr = CreateWindowedSurfaces();
  if (hr < 0) return hr;
  IDirectDrawClipper* clipper = nullptr;
  hr = directDraw_->CreateClipper(0, &clipper, nullptr);
  if (hr < 0) return hr;
  hr = clipper->SetHWnd(0, window_);
  if (hr < 0) {
    clipper->Release();
    return hr;
  }
  hr = primary_->GetSurface()->GetDirectDrawSurface()->SetClipper(clipper);
  clipper->Release();
  return hr;
}

HRESULT DisplayWindow::CreateWindowedSurfaces() {
  DDSURFACEDESC2 request;
  request.dwSize = kDdSurfaceDescSize;
  request.dwFlags = DDSD_CAPS;
  request.ddsCaps.dwCaps = kPrimaryVideo;
  request.dwWidth = static_cast<DWORD>(width_);
  request.dwHeight = static_cast<DWORD>(height_);
  IDirectDrawSurface7* primary = nullptr;
  HRESULT hr = CreatePrimary(request, &primary);
  if (hr == DDERR_NODIRECTDRAWHW || hr == DDERR_OUTOFVIDEOMEMORY) {
    request.ddsCaps.dwCaps = kPrimarySystem;
    separateBackBuffer_ = 1;
    hr = CreatePrimary(request, &primary);
  }
  if (hr == DDERR_NODIRECTDRAWHW) {
    request.ddsCaps.dwCaps = kPrimarySystem | DDSCAPS_ALPHA;
    hr = CreatePrimary(request, &primary);
  }
  if (hr < 0) ThrowDirectDrawError(hr);
  Wrap(primary_, primary, "PrimaryBuffer", false);

  DDSURFACEDESC2 offscreen;
  offscreen.dwSize = kDdSurfaceDescSize;
  offscreen.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  offscreen.ddsCaps.dwCaps = separateBackBuffer_ ? kOffscreenSystem : kOffscreenVideo;
  offscreen.dwWidth = static_cast<DWORD>(width_);
  offscreen.dwHeight = static_cast<DWORD>(height_);
  IDirectDrawSurface7* back = nullptr;
  hr = directDraw_->CreateSurface(&offscreen, &back, nullptr);
  if (hr == DDERR_OUTOFVIDEOMEMORY) {
    offscreen.ddsCaps.dwCaps = kOffscreenSystem;
    separateBackBuffer_ = 1;
    hr = directDraw_->CreateSurface(&offscreen, &back, nullptr);
  }
  if (hr < 0) {
    throw GameTextException(0, "ERROR - Could not initialize DirectDraw: %s\n",
                            DirectDrawErrorText(hr).c_str());
  }
  Wrap(backBuffer_, back, "BackBuffer", true);
  return hr;
}

HRESULT DisplayWindow::Present(const std::vector<Rect>* changed) {
  Bitmap* front = primary_->GetSurface();
  Bitmap* back = backBuffer_->GetSurface();
  if (directDraw_ == nullptr || front == nullptr || back == nullptr || !front->HasSurface() ||
      !back->HasSurface())
    return DDERR_SURFACELOST;
  if (windowed_ || separateBackBuffer_) {
    // The primary surface is the window's own picture: the present target is
    // the client area in its coordinates.
    const SurfaceDescription& fd = front->GetDescription();
    const SurfaceDescription& bd = back->GetDescription();
    RECT target{0, 0, std::min<LONG>(clientRect_.right - clientRect_.left, static_cast<LONG>(fd.width)),
                std::min<LONG>(clientRect_.bottom - clientRect_.top, static_cast<LONG>(fd.height))};
    RECT source{0, 0, std::min<LONG>(sourceRect_.right - sourceRect_.left, static_cast<LONG>(bd.width)),
                std::min<LONG>(sourceRect_.bottom - sourceRect_.top, static_cast<LONG>(bd.height))};
    const bool whole = target.right == static_cast<LONG>(fd.width) && target.bottom == static_cast<LONG>(fd.height) &&
                       fd.width == bd.width && fd.height == bd.height && source.right == target.right &&
                       source.bottom == target.bottom;
    if (changed != nullptr && whole) {
      parts_.clear();
      for (const Rect& r : *changed) {
        const Rect part = RectIntersection(r, Rect(0, 0, static_cast<int32_t>(bd.width), static_cast<int32_t>(bd.height)));
        if (!IsEmptyRect(part)) parts_.push_back(RECT{part.x, part.y, part.x + part.width, part.y + part.height});
      }
      return front->GetDirectDrawSurface()->BltParts(back->GetDirectDrawSurface(), parts_.data(),
                                                     static_cast<int>(parts_.size()));
    }
    return front->GetDirectDrawSurface()->Blt(&target, back->GetDirectDrawSurface(), &source,
                                              DDBLT_WAIT, nullptr);
  }
  return front->GetDirectDrawSurface()->Flip(nullptr, DDFLIP_WAIT);
}

void DisplayWindow::UpdateClientRects() {
  if (window_ == nullptr) return;
  RECT client;
  platform::GetClientRect(window_, &client);
  sourceRect_ = client;
  POINT topLeft{client.left, client.top};
  POINT bottomRight{client.right, client.bottom};
  ClientToScreen(window_, &topLeft);
  ClientToScreen(window_, &bottomRight);
  clientRect_ = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

HRESULT DisplayWindow::RestoreDisplay() {
  if (directDraw_ != nullptr) {
    HRESULT hr = directDraw_->TestCooperativeLevel();
    if (hr == DDERR_EXCLUSIVEMODEALREADYSET) return hr;
  }
  Destroy();
  return Create();
}

HRESULT DisplayWindow::RecreateIfFullscreen() {
  if (windowed_) return 0;
  HRESULT hr = Destroy();
  if (hr < 0) return hr;
  return Create();
}

HRESULT DisplayWindow::ToggleFullscreen() {
  if (!mayToggle_) return 0;
  if (windowed_ && window_ != nullptr) GetWindowRect(window_, &savedWindowRect_);
  windowed_ = windowed_ ? 0 : 1;
  HRESULT hr = Destroy();
  if (hr < 0) return hr;
  hr = Create();
  if (hr >= 0 && windowed_ && !IsEmpty(savedWindowRect_)) {
    SetWindowPos(window_, HWND_NOTOPMOST, savedWindowRect_.left, savedWindowRect_.top,
                 savedWindowRect_.right - savedWindowRect_.left,
                 savedWindowRect_.bottom - savedWindowRect_.top, SWP_SHOWWINDOW);
    UpdateClientRects();
  }
  return hr;
}

HRESULT DisplayWindow::Destroy() {
  HRESULT hr = ReleaseDirectDraw();
  if (hr < 0) return hr;
  destroying_ = 1;
  if (window_ != nullptr) DestroyWindow(window_);
  window_ = nullptr;
  destroying_ = 0;
  return 0;
}

HRESULT DisplayWindow::ReleaseDirectDraw() {
  if (directDraw_ == nullptr) return 0;
  directDraw_->SetCooperativeLevel(window_, DDSCL_NORMAL);
  backBuffer_->SetSurface(nullptr);
  primary_->SetSurface(nullptr);
  directDraw_->Release();
  directDraw_ = nullptr;
  return 0;
}

HRESULT DisplayWindow::RestoreSurfaces() {
  HRESULT hr = primary_->RestoreSurfaces();
  if (hr < 0 && hr != DDERR_IMPLICITLYCREATED) return hr;
  hr = backBuffer_->RestoreSurfaces();
  if (hr < 0 && hr != DDERR_IMPLICITLYCREATED) return hr;
  return 0;
}

void DisplayWindow::SetMaximizeBox(int32_t flag) {
  if (!windowed_ || window_ == nullptr) return;
  auto style = static_cast<DWORD>(GetWindowLongA(window_, GWL_STYLE));
  style = flag ? (style | WS_MAXIMIZEBOX) : (style & ~WS_MAXIMIZEBOX);
  SetWindowLongA(window_, GWL_STYLE, static_cast<LONG>(style));
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

void DisplayWindow::DrawGdiText(int32_t x, int32_t y, const std::string& text, uint32_t textColor,
                                uint32_t backColor, int32_t transparent) {
  Bitmap* back = backBuffer_->GetSurface();
  if (back == nullptr || !back->HasSurface()) return;
  HDC dc = nullptr;
  if (back->GetDirectDrawSurface()->GetDC(&dc) != DD_OK) return;
  auto toGdi = [](uint32_t c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  };
  SetTextColor(dc, toGdi(textColor));
  SetBkColor(dc, toGdi(backColor));
  SetBkMode(dc, transparent ? TRANSPARENT : OPAQUE);
  ExtTextOutA(dc, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  back->GetDirectDrawSurface()->ReleaseDC(dc);
}

bool DisplayWindow::IsFormatMismatch() const {
  if (directDraw_ == nullptr) return false;
  Bitmap* back = backBuffer_->GetSurface();
  if (back == nullptr) return false;
  return GetDisplayDepth(directDraw_) != back->GetDescription().pixelFormat.bitsPerPixel;
}
