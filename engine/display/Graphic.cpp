// Graphic: the drawable image with its display surface, source and mask.
#include "engine/display/Graphic.h"

#include "engine/display/Fills.h"

using namespace platform;

namespace {
ImageDecoder g_decoder = nullptr;
EncodedImageDecoder g_decodeAgain = nullptr;

// Replaces a counted field: the new object gains a reference first, then the
// old one loses one (so setting the held object changes nothing).
template <class T>
void Hold(T*& field, T* value) {
  if (value != nullptr) value->AddRef();
  T* old = field;
  field = value;
  if (old != nullptr) old->Release();
}
}  // namespace

void SetImageDecoder(ImageDecoder decoder, EncodedImageDecoder again) {
  g_decoder = decoder;
  g_decodeAgain = again;
}

Graphic::Graphic() : options_(new BlitOptions()) {}

Graphic::~Graphic() {
  delete options_;
  Hold<Bitmap>(surface_, nullptr);
  Hold<Bitmap>(source_, nullptr);
  Hold<Mask>(mask_, nullptr);
  if (encoded_ != nullptr) encoded_->Release();
}

HRESULT Graphic::LoadThroughDecoder(platform::IDirectDraw7* directDraw, Archive* archive,
                                    const std::string& fileName,
                                    const SurfaceDescription& description, bool fromArchive) {
  SurfaceDescription sourceDescription(0, 0, PixelFormat::Argb8888(), kPlacementUnset);
  RefCounted* encoded = nullptr;
  Bitmap* decoded = g_decoder ? g_decoder(archive, directDraw, fileName, sourceDescription,
                                          fromArchive, &encoded)
                              : nullptr;
  if (decoded == nullptr) {
    if (encoded != nullptr) encoded->Release();
    return E_FAIL;
  }
  SetSource(decoded);
  if (encoded_ != nullptr) encoded_->Release();
  encoded_ = nullptr;
  HRESULT hr = CreateSurfaceFromSource(directDraw, description);
  if (hr >= 0 && encoded != nullptr && g_decodeAgain != nullptr) {
    // The display surface holds the picture; its archive entry rebuilds it.
    encoded_ = encoded;
    SetSource(nullptr);
  } else if (encoded != nullptr) {
    encoded->Release();
  }
  return hr;
}

HRESULT Graphic::LoadFromArchive(IDirectDraw7* directDraw, Archive* archive,
                                 const std::string& fileName,
                                 const SurfaceDescription& description) {
  return LoadThroughDecoder(directDraw, archive, fileName, description, true);
}

HRESULT Graphic::LoadFromFile(IDirectDraw7* directDraw, const std::string& fileName,
                              const SurfaceDescription& description) {
  return LoadThroughDecoder(directDraw, nullptr, fileName, description, false);
}

HRESULT Graphic::SetSurface(Bitmap* surface) {
  Hold(surface_, surface);
  return 0;
}

HRESULT Graphic::CreateSurface(IDirectDraw7* directDraw, const SurfaceDescription& description) {
  SetSurface(nullptr);
  SetSurface(new Bitmap(directDraw, description));
  return 0;
}

HRESULT Graphic::CreateSurfaceFromSource(IDirectDraw7* directDraw,
                                         const SurfaceDescription& description) {
  if (source_ == nullptr) return E_FAIL;
  SurfaceDescription sized(description);
  sized.width = source_->GetWidth();
  sized.height = source_->GetHeight();
  HRESULT hr = CreateSurface(directDraw, sized);
  if (hr < 0) return hr;
  return CopySourceToSurface();
}

HRESULT Graphic::SetSource(Bitmap* source) {
  Hold(source_, source);
  if (source != nullptr && encoded_ != nullptr) {
    // A source set from outside replaces the kept archive entry.
    encoded_->Release();
    encoded_ = nullptr;
  }
  return 0;
}

HRESULT Graphic::CreateSource(IDirectDraw7* directDraw, const SurfaceDescription& description) {
  SetSource(nullptr);
  SetSource(new Bitmap(directDraw, description));
  return 0;
}

HRESULT Graphic::SetMask(Mask* mask) {
  Hold(mask_, mask);
  return 0;
}

HRESULT Graphic::CreateCheckerMask() {
  SetMask(nullptr);
  uint32_t width = surface_ ? surface_->GetWidth() : 0;
  uint32_t height = surface_ ? surface_->GetHeight() : 0;
  Mask* mask = new Mask(width, height);
  SetMask(mask);
  uint8_t* bytes = mask->GetBytes();
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      bytes[y * width + x] = ((x >> 3) & 1) == ((y >> 3) & 1) ? 128 : 64;
  return 0;
}

HRESULT Graphic::Recreate() {
  if (surface_ != nullptr) {
    HRESULT hr = surface_->Recreate();
    if (hr < 0) return hr;
  }
  if (source_ != nullptr || encoded_ != nullptr) {
    HRESULT hr = CopySourceToSurface();
    if (hr < 0) return hr;
  }
  return 0;
}

HRESULT Graphic::RestoreSurfaces() {
  if (surface_ != nullptr) {
    HRESULT hr = surface_->RestoreSurface();
    if (hr < 0) return hr;
  }
  if (source_ != nullptr) {
    HRESULT hr = source_->RestoreSurface();
    if (hr < 0) return hr;
  }
  return 0;
}

HRESULT Graphic::CopySourceToSurface() {
  if (surface_ == nullptr) return E_FAIL;
  if (source_ != nullptr) return ConvertCopyWholeSurface(*source_, *surface_, 0, 0);
  if (encoded_ == nullptr || g_decodeAgain == nullptr) return E_FAIL;
  // The source for this one copy, decoded again from the archive entry.
  SurfaceDescription sourceDescription(0, 0, PixelFormat::Argb8888(), kPlacementUnset);
  Bitmap* decoded = g_decodeAgain(GetActiveDirectDraw(), *encoded_, sourceDescription);
  if (decoded == nullptr) return E_FAIL;
  decoded->AddRef();
  HRESULT hr = ConvertCopyWholeSurface(*decoded, *surface_, 0, 0);
  decoded->Release();
  return hr;
}

void Graphic::Restore() {
  if (surface_ != nullptr) surface_->CheckRestore();
  CopySourceToSurface();
}
