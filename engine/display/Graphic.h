// Graphic: the engine's drawable image. Its display surface (a Bitmap in the
// display's format) is what blits read; an optional source keeps the picture
// in 32-bit ARGB so that the display surface can be rebuilt after the display
// was lost or changed depth; an optional Mask gives per-pixel alpha; the blit
// options say how the image wants to be drawn (engine/display/BlitDispatch.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefCounted.h"
#include "engine/display/Restorable.h"
#include "engine/display/Surface.h"

class Archive;

// How a Graphic is blitted: flag 0x4 per-pixel alpha from the Mask, 0x8 the
// constant alpha below, both the mask scaled by the constant, none a plain
// (or colour-keyed) copy. Users write the fields directly.
class BlitOptions {
 public:
  virtual ~BlitOptions() = default;
  uint32_t flags = 0;
  uint8_t alpha = 255;  // read only while flag 0x8 is set
};

class Graphic : public RefCounted, public Restorable {
 public:
  Graphic();
  ~Graphic() override;
  Graphic(const Graphic&) = delete;
  Graphic& operator=(const Graphic&) = delete;

  // Decodes an image (an archive entry first, else the file on disk) into the
  // source and builds the display surface from it. The decoding is supplied
  // by the image loader (SetImageDecoder); E_FAIL when it fails. A picture
  // decoded from the archive keeps where it came from in place of the 32-bit
  // source: copying the source into the display surface decodes the same
  // entry again (checked to be unchanged), which gives the same pixels.
  virtual HRESULT LoadFromArchive(platform::IDirectDraw7* directDraw, Archive* archive,
                                  const std::string& fileName,
                                  const SurfaceDescription& description);
  virtual HRESULT LoadFromFile(platform::IDirectDraw7* directDraw, const std::string& fileName,
                               const SurfaceDescription& description);
  // Replace a held object: the new one gains a reference, the old one loses
  // one. Each returns 0.
  virtual HRESULT SetSurface(Bitmap* surface);
  virtual HRESULT CreateSurface(platform::IDirectDraw7* directDraw,
                                const SurfaceDescription& description);
  // A display surface of the source's size with the source copied into it.
  virtual HRESULT CreateSurfaceFromSource(platform::IDirectDraw7* directDraw,
                                          const SurfaceDescription& description);
  virtual HRESULT SetSource(Bitmap* source);
  virtual HRESULT CreateSource(platform::IDirectDraw7* directDraw,
                               const SurfaceDescription& description);
  virtual HRESULT SetMask(Mask* mask);
  // 8 x 8 cells alternating 128 and 64, 128 in the top-left cell.
  virtual HRESULT CreateCheckerMask();
  // The display surface made anew and refilled from the source.
  virtual HRESULT Recreate();
  virtual HRESULT RestoreSurfaces();
  // Converting copy of the whole source into the display surface.
  virtual HRESULT CopySourceToSurface();

  // The display surface checks itself, then the source is copied again.
  void Restore() override;

  Bitmap* GetSurface() const { return surface_; }
  Bitmap* GetSource() const { return source_; }
  Mask* GetMask() const { return mask_; }
  BlitOptions* GetBlitOptions() const { return options_; }
  int32_t GetWidth() const { return surface_ ? static_cast<int32_t>(surface_->GetWidth()) : 0; }
  int32_t GetHeight() const { return surface_ ? static_cast<int32_t>(surface_->GetHeight()) : 0; }

 private:
  HRESULT LoadThroughDecoder(platform::IDirectDraw7* directDraw, Archive* archive,
                             const std::string& fileName, const SurfaceDescription& description,
                             bool fromArchive);

  BlitOptions* options_;
  Bitmap* surface_ = nullptr;
  Bitmap* source_ = nullptr;
  Mask* mask_ = nullptr;
  RefCounted* encoded_ = nullptr;  // where the picture came from; counted, may be null
};

// The image loader that Graphic::LoadFromArchive/LoadFromFile use: it decodes
// the named image (from the archive when given and the entry exists, else
// from disk) into a new Bitmap with the given description (its width and
// height become the picture's), or returns null after logging why. When the
// bytes came from the archive, *encoded receives an object naming them (one
// reference for the caller) that the second function decodes again the same
// way, or returns null for (after logging why). The resource layer installs
// both (engine/resources); without them, loading fails.
using ImageDecoder = Bitmap* (*)(Archive* archive, platform::IDirectDraw7* directDraw,
                                 const std::string& fileName, SurfaceDescription& description,
                                 bool fromArchive, RefCounted** encoded);
using EncodedImageDecoder = Bitmap* (*)(platform::IDirectDraw7* directDraw, RefCounted& encoded,
                                        SurfaceDescription& description);
void SetImageDecoder(ImageDecoder decoder, EncodedImageDecoder again);
