// The surfaces of the software display layer and their clippers: locking,
// blits, flips, colour keys, loss and restore, and device contexts.
#include <algorithm>
#include <cstdlib>

#include "platform/DirectDrawInternal.h"

namespace platform {

using ddraw::Call;
using namespace ddraw_detail;

// ---------------------------------------------------------------------------
// Clipper.

ULONG IDirectDrawClipper::AddRef() { return ++refs_; }

ULONG IDirectDrawClipper::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT IDirectDrawClipper::SetHWnd(DWORD, HWND window) {
  if (HRESULT hr = Enter(Call::SetHWnd); hr != DD_OK) return hr;
  window_ = window;
  return DD_OK;
}

HRESULT IDirectDrawClipper::GetHWnd(HWND* window) {
  if (window == nullptr) return DDERR_INVALIDPARAMS;
  *window = window_;
  return DD_OK;
}

// ---------------------------------------------------------------------------
// Surface.

IDirectDrawSurface7::~IDirectDrawSurface7() {
  Impl* s = impl_;
  Settle(*s);
  auto& d = State();
  d.surfaces.erase(std::remove(d.surfaces.begin(), d.surfaces.end(), s), d.surfaces.end());
  if (s->dc != nullptr) delete s->dc;
  if (s->clipper != nullptr) s->clipper->Release();
  if (s->attached != nullptr) {
    s->attached->impl_->frontOf = nullptr;
    s->attached->Release();
  }
  if (s->ownerImpl != nullptr && s->ownerImpl->primary == s) s->ownerImpl->primary = nullptr;
  for (auto& presenter : d.lastPresenters)
    if (presenter.second == s) presenter.second = nullptr;
  d.videoUsed -= s->videoBytes;
  std::free(s->pixels);
  IDirectDraw7* owner = s->owner;
  delete s;
  if (owner != nullptr) owner->Release();
}

ULONG IDirectDrawSurface7::AddRef() { return ++impl_->refs; }

ULONG IDirectDrawSurface7::Release() {
  ULONG left = --impl_->refs;
  if (left == 0) delete this;
  return left;
}

HRESULT IDirectDrawSurface7::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE) {
  if (HRESULT hr = Enter(Call::Lock); hr != DD_OK) return hr;
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  Settle(*impl_);
  if (impl_->lost) return DDERR_SURFACELOST;
  RECT r = rect != nullptr ? *rect : WholeRect(*impl_);
  if (!RectInside(r, impl_->width, impl_->height)) return DDERR_INVALIDRECT;
  FillDesc(*impl_, desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  desc->lpSurface = PixelAt(*impl_, r.left, r.top);
  ++impl_->locks;
  // Whatever is written through a lock is not known here: the locked part's
  // pixels change at the lock and once more at the unlock.
  if (!(flags & DDLOCK_READONLY)) {
    Renumber(*impl_);
    impl_->writeLocked = true;
  }
  return DD_OK;
}

HRESULT IDirectDrawSurface7::Unlock(RECT*) {
  if (HRESULT hr = Enter(Call::Unlock); hr != DD_OK) return hr;
  if (impl_->locks == 0) return DDERR_NOTLOCKED;
  --impl_->locks;
  if (impl_->writeLocked) Renumber(*impl_);
  if (impl_->locks == 0) impl_->writeLocked = false;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect,
                                 DWORD flags, DDBLTFX* fx) {
  if (HRESULT hr = Enter(Call::Blt); hr != DD_OK) return hr;
  Impl& dst = *impl_;
  if (dst.lost) return DDERR_SURFACELOST;
  // A locked surface is neither read nor written by a blit: its lock holder
  // may be writing it.
  if (dst.locks != 0) return DDERR_SURFACEBUSY;
  RECT dr = destRect != nullptr ? *destRect : WholeRect(dst);
  if (!RectInside(dr, dst.width, dst.height)) return DDERR_INVALIDRECT;
  if (flags & DDBLT_COLORFILL) {
    if (fx == nullptr) return DDERR_INVALIDPARAMS;
    SettleBeforeWrite(dst, dr, true);
    FillRectPixels(dst, dr, fx->dwFillColor);
  } else {
    if (source == nullptr) return DDERR_INVALIDPARAMS;
    Impl& src = *source->impl_;
    if (src.lost) return DDERR_SURFACELOST;
    if (src.locks != 0) return DDERR_SURFACEBUSY;
    RECT sr = sourceRect != nullptr ? *sourceRect : WholeRect(src);
    if (!RectInside(sr, src.width, src.height)) return DDERR_INVALIDRECT;
    if (src.format.dwRGBBitCount != dst.format.dwRGBBitCount) return DDERR_INVALIDPIXELFORMAT;
    bool keyed = (flags & DDBLT_KEYSRC) && src.hasKey;
    if (MayShowInPlace(dst, dr, src, sr, keyed)) {
      // The primary's old pixels are all replaced: it drops what it showed.
      if (dst.shows != nullptr) dst.shows->shownBy = nullptr;
      Settle(src);
      dst.shows = &src;
      src.shownBy = &dst;
      Renumber(dst);
      return PresentPrimary(dst);
    }
    const bool sameSize =
        dr.right - dr.left == sr.right - sr.left && dr.bottom - dr.top == sr.bottom - sr.top;
    SettleBeforeWrite(dst, dr, !keyed && &src != &dst && sameSize);
    Settle(src);
    CopyRect(dst, dr, src, sr, keyed, src.key.dwColorSpaceLowValue, src.key.dwColorSpaceHighValue);
  }
  if (dst.primary) return PresentPrimary(dst);
  return DD_OK;
}

HRESULT IDirectDrawSurface7::BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source,
                                     RECT* sourceRect, DWORD flags) {
  if (HRESULT hr = Enter(Call::BltFast); hr != DD_OK) return hr;
  if (source == nullptr) return DDERR_INVALIDPARAMS;
  Impl& dst = *impl_;
  Impl& src = *source->impl_;
  if (dst.lost || src.lost) return DDERR_SURFACELOST;
  if (dst.locks != 0 || src.locks != 0) return DDERR_SURFACEBUSY;
  RECT sr = sourceRect != nullptr ? *sourceRect : WholeRect(src);
  if (!RectInside(sr, src.width, src.height)) return DDERR_INVALIDRECT;
  RECT dr;
  dr.left = static_cast<LONG>(x);
  dr.top = static_cast<LONG>(y);
  dr.right = dr.left + (sr.right - sr.left);
  dr.bottom = dr.top + (sr.bottom - sr.top);
  if (x > dst.width || y > dst.height || !RectInside(dr, dst.width, dst.height))
    return DDERR_INVALIDRECT;
  if (src.format.dwRGBBitCount != dst.format.dwRGBBitCount) return DDERR_INVALIDPIXELFORMAT;
  bool keyed = (flags & DDBLTFAST_SRCCOLORKEY) && src.hasKey;
  SettleBeforeWrite(dst, dr, !keyed && &src != &dst);
  Settle(src);
  CopyRect(dst, dr, src, sr, keyed, src.key.dwColorSpaceLowValue, src.key.dwColorSpaceHighValue);
  if (dst.primary) return PresentPrimary(dst);
  return DD_OK;
}

uint64_t IDirectDrawSurface7::ContentNumber() const { return impl_->content; }
uint64_t IDirectDrawSurface7::ContentWrites() const { return impl_->writes; }

HRESULT IDirectDrawSurface7::BltParts(IDirectDrawSurface7* source, const RECT* parts, int count) {
  if (HRESULT hr = Enter(Call::Blt); hr != DD_OK) return hr;
  if (source == nullptr || count < 0 || (count > 0 && parts == nullptr)) return DDERR_INVALIDPARAMS;
  Impl& dst = *impl_;
  Impl& src = *source->impl_;
  if (dst.lost || src.lost) return DDERR_SURFACELOST;
  if (dst.locks != 0 || src.locks != 0) return DDERR_SURFACEBUSY;
  if (!dst.primary || &src == &dst || src.width != dst.width || src.height != dst.height ||
      src.format.dwRGBBitCount != dst.format.dwRGBBitCount)
    return DDERR_INVALIDPARAMS;
  for (int i = 0; i < count; ++i)
    if (!RectInside(parts[i], dst.width, dst.height)) return DDERR_INVALIDRECT;
  // A window that shows another picture is handed the whole source.
  if (!WindowShowsLastPresentOf(dst)) return Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr);
  // A primary that shows the source in place shows its parts already.
  if (dst.shows != &src) {
    Settle(dst);
    Settle(src);
    for (int i = 0; i < count; ++i) CopyRect(dst, parts[i], src, parts[i], false, 0, 0);
  }
  dst.presentParts.assign(parts, parts + count);
  dst.hasPresentParts = true;
  return PresentPrimary(dst);
}

HRESULT IDirectDrawSurface7::Discard() {
  if (impl_->lost) return DDERR_SURFACELOST;
  if (impl_->locks != 0 || impl_->dc != nullptr) return DD_OK;
  SettleBeforeWrite(*impl_, WholeRect(*impl_), true);
  return DD_OK;
}

HRESULT IDirectDrawSurface7::Flip(IDirectDrawSurface7*, DWORD) {
  if (HRESULT hr = Enter(Call::Flip); hr != DD_OK) return hr;
  Impl& front = *impl_;
  if (!front.primary || front.attached == nullptr) return DDERR_NOTFLIPPABLE;
  if (front.lost) return DDERR_SURFACELOST;
  // Rotate the chain's pixels: front <- first back <- second back ... <- front.
  std::vector<Impl*> chain;
  for (Impl* s = &front; s != nullptr; s = s->attached ? s->attached->impl_ : nullptr) {
    Settle(*s);
    chain.push_back(s);
    if (chain.size() > 8) break;
  }
  uint8_t* first = chain[0]->pixels;
  for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->pixels = chain[i + 1]->pixels;
  chain.back()->pixels = first;
  for (Impl* s : chain) Renumber(*s);
  return PresentPrimary(front);
}

HRESULT IDirectDrawSurface7::GetSurfaceDesc(DDSURFACEDESC2* desc) {
  if (HRESULT hr = Enter(Call::GetSurfaceDesc); hr != DD_OK) return hr;
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  FillDesc(*impl_, desc);
  return DD_OK;
}

HRESULT IDirectDrawSurface7::SetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (HRESULT hr = Enter(Call::SetColorKey); hr != DD_OK) return hr;
  if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
  if (key == nullptr) {
    impl_->hasKey = false;
    impl_->key = DDCOLORKEY();
  } else {
    impl_->hasKey = true;
    impl_->key = *key;
  }
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (!(flags & DDCKEY_SRCBLT) || key == nullptr) return DDERR_INVALIDPARAMS;
  if (!impl_->hasKey) return DDERR_NOCOLORKEY;
  *key = impl_->key;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::IsLost() {
  if (HRESULT hr = Enter(Call::IsLost); hr != DD_OK) return hr;
  return impl_->lost ? DDERR_SURFACELOST : DD_OK;
}

HRESULT IDirectDrawSurface7::Restore() {
  if (HRESULT hr = Enter(Call::Restore); hr != DD_OK) return hr;
  Impl& s = *impl_;
  if (s.frontOf != nullptr) return DDERR_IMPLICITLYCREATED;
  // A display surface made for another display mode cannot come back.
  if ((s.primary || (s.caps & DDSCAPS_VIDEOMEMORY)) &&
      CurrentModeFormat().dwRGBBitCount != s.format.dwRGBBitCount)
    return DDERR_WRONGMODE;
  s.lost = false;
  Renumber(s);
  if (s.attached != nullptr) {
    s.attached->impl_->lost = false;
    Renumber(*s.attached->impl_);
  }
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetDDInterface(void** directDraw) {
  if (directDraw == nullptr) return DDERR_INVALIDPARAMS;
  impl_->owner->AddRef();
  *directDraw = impl_->owner;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface) {
  if (HRESULT hr = Enter(Call::GetAttachedSurface); hr != DD_OK) return hr;
  if (caps == nullptr || surface == nullptr) return DDERR_INVALIDPARAMS;
  if (!(caps->dwCaps & DDSCAPS_BACKBUFFER) || impl_->attached == nullptr) return DDERR_NOTFOUND;
  impl_->attached->AddRef();
  *surface = impl_->attached;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::SetClipper(IDirectDrawClipper* clipper) {
  if (HRESULT hr = Enter(Call::SetClipper); hr != DD_OK) return hr;
  if (clipper != nullptr) clipper->AddRef();
  if (impl_->clipper != nullptr) impl_->clipper->Release();
  impl_->clipper = clipper;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetDC(HDC* dc) {
  if (HRESULT hr = Enter(Call::GetDC); hr != DD_OK) return hr;
  if (dc == nullptr) return DDERR_INVALIDPARAMS;
  if (impl_->dc != nullptr) return DDERR_DCALREADYCREATED;
  if (impl_->lost) return DDERR_SURFACELOST;
  Settle(*impl_);
  int bits = static_cast<int>(impl_->format.dwRGBBitCount);
  if (bits != 16 && bits != 32) return DDERR_CANTCREATEDC;
  auto* context = new DeviceContext();
  context->pixels = impl_->pixels;
  context->width = static_cast<int>(impl_->width);
  context->height = static_cast<int>(impl_->height);
  context->pitch = impl_->pitch;
  context->format = impl_->format;
  impl_->dc = context;
  ++impl_->locks;
  Renumber(*impl_);
  *dc = context;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::ReleaseDC(HDC dc) {
  if (dc == nullptr || dc != impl_->dc) return DDERR_NODC;
  delete impl_->dc;
  impl_->dc = nullptr;
  --impl_->locks;
  Renumber(*impl_);
  if (impl_->primary) return PresentPrimary(*impl_);
  return DD_OK;
}

}  // namespace platform
