// Surfaces, the engine's pixel stores: SurfaceDescription, the Surface base,
// Bitmap (a display-layer surface in video or system memory) and Mask (an
// 8-bit alpha map of width x height bytes), with the small display queries
// that surfaces and the display window share.
//
// All pixel access goes Lock, GetBits, work, Unlock; the description's pitch
// and pixel format are current after a Lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/RefCounted.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Restorable.h"
#include "platform/ContentBudget.h"
#include "platform/DirectDraw.h"

using platform::HRESULT;

// Memory placement: creation tests only the video bit.
constexpr int32_t kPlacementUnset = 0;
constexpr int32_t kPlacementSystem = 1;
constexpr int32_t kPlacementVideo = 2;
// Surface kinds.
constexpr int32_t kSurfaceKindUnset = 0;
constexpr int32_t kSurfaceKindMask = 1;
constexpr int32_t kSurfaceKindBitmap = 2;

struct MaskRuns;

// The text of the exception thrown when a surface cannot get its memory.
extern const char* const kOutOfMemoryText;

class SurfaceDescription {
 public:
  SurfaceDescription() = default;
  SurfaceDescription(uint32_t w, uint32_t h, const PixelFormat& format = PixelFormat(),
                     int32_t memory = kPlacementUnset)
      : width(w), height(h), pixelFormat(format), placement(memory) {}
  SurfaceDescription(const SurfaceDescription& other);
  SurfaceDescription& operator=(const SurfaceDescription& other);
  virtual ~SurfaceDescription() = default;

  // Null drops the key (key pixel 0); otherwise the key is stored and its
  // pixel computed in this description's format.
  virtual void SetColorKey(const uint32_t* key);
  virtual void SetColorKey(uint32_t key);
  // Everything back to zero, no key, the empty pixel format.
  virtual void Reset();

  // Pitch = width x bytes per pixel for 16 and 32 bits; E_FAIL (pitch left
  // alone) for an empty size or another depth.
  HRESULT ComputePitch();
  // Size, format and pitch from a display-layer description.
  HRESULT UpdateFromSurfaceDesc(const platform::DDSURFACEDESC2& desc);

  bool HasColorKey() const { return colorKey.has_value(); }
  uint32_t GetColorKey() const { return colorKey.value_or(0); }

  uint32_t width = 0;
  uint32_t height = 0;
  PixelFormat pixelFormat;
  int32_t pitch = 0;
  int32_t placement = kPlacementUnset;
  std::optional<uint32_t> colorKey;
  uint32_t colorKeyPixel = 0;
  int32_t kind = kSurfaceKindUnset;
};

class Surface : public RefCounted, public Restorable {
 public:
  Surface() = default;
  // A copy of the description with its pitch computed (a failure is ignored).
  explicit Surface(const SurfaceDescription& description);
  ~Surface() override;

  // The pixels; for a Bitmap valid only between Lock and Unlock.
  virtual void* GetBits() = 0;
  virtual HRESULT Lock() { return 0; }
  virtual HRESULT Unlock() { return 0; }
  virtual HRESULT RestoreSurface() { return 0; }
  virtual HRESULT Recreate() { return 0; }
  virtual bool IsWrapped() const { return wrapped_; }
  virtual HRESULT Fill(uint32_t) { return 0; }
  virtual void SetColorKey(const uint32_t* key) { description_.SetColorKey(key); }
  virtual void SetColorKey(uint32_t key) { SetColorKey(&key); }
  virtual const std::string& GetName() const { return name_; }
  virtual void SetName(const std::string& name) { name_ = name; }

  void Restore() override {}

  const SurfaceDescription& GetDescription() const { return description_; }
  SurfaceDescription& GetDescription() { return description_; }
  uint32_t GetWidth() const { return description_.width; }
  uint32_t GetHeight() const { return description_.height; }

  // While a clip is set, every drawing onto this surface (blits, fills,
  // text) keeps inside it: the screen's changed parts are redrawn so
  // (engine/gui/ScreenChanges.h). Null clears it.
  void SetClip(const Rect* clip);
  const Rect* GetClip() const { return clipped_ ? &clip_ : nullptr; }
  // Where drawing may write: the whole surface, within the clip when set.
  Rect DrawBounds() const;

 protected:
  std::string name_;
  SurfaceDescription description_;
  bool wrapped_ = false;

 private:
  Rect clip_;
  bool clipped_ = false;
};

class Bitmap : public Surface {
 public:
  // Creates the surface (video memory when the placement asks and it fits,
  // else system memory). Throws GameTextException(kOutOfMemoryText) when
  // memory runs out or the surface is past the content budget (a log line
  // then says so); any other failure leaves the Bitmap without a surface.
  Bitmap(platform::IDirectDraw7* directDraw, const SurfaceDescription& description);
  // Wraps a surface that the display window made (one reference is added).
  explicit Bitmap(platform::IDirectDrawSurface7* surface);
  ~Bitmap() override;

  void* GetBits() override;
  HRESULT Lock() override;
  // A lock through which the pixels are only read: what the surface holds
  // stays known to the display (see Lock).
  HRESULT LockForReading();
  HRESULT Unlock() override;
  HRESULT RestoreSurface() override;
  HRESULT Recreate() override;
  HRESULT Fill(uint32_t value) override;
  using Surface::SetColorKey;
  void SetColorKey(const uint32_t* key) override;
  // Recreates the surface when it is lost or the display's depth changed.
  void Restore() override;

  platform::IDirectDrawSurface7* GetDirectDrawSurface() const { return surface_; }
  // Changes whenever the pixels may have changed (0 without a surface).
  uint64_t ContentNumber() const { return surface_ != nullptr ? surface_->ContentNumber() : 0; }
  // How many content numbers the surface has taken.
  uint64_t ContentWrites() const { return surface_ != nullptr ? surface_->ContentWrites() : 0; }
  bool HasSurface() const { return surface_ != nullptr; }
  // The result of the last creation (0 when the surface exists).
  HRESULT GetCreateResult() const { return createResult_; }

 private:
  HRESULT CreateDirectDrawSurface(platform::IDirectDraw7* directDraw);

  platform::IDirectDrawSurface7* surface_ = nullptr;
  std::unique_ptr<platform::DDSURFACEDESC2> lockDesc_;
  HRESULT createResult_ = 0;
};

class Mask : public Surface {
 public:
  // Kind 1, 8 bits, masks 0xFF, pitch = width, a buffer of width x height
  // bytes (not cleared). Throws GameTextException(kOutOfMemoryText) when the
  // buffer cannot be had or is past the content budget (platform/
  // ContentBudget.h; a log line says so).
  explicit Mask(const SurfaceDescription& description);
  Mask(uint32_t width, uint32_t height);
  ~Mask() override;

  // The bytes to write: the mask's content number changes at every such
  // access, so write through the pointer only before the next blit.
  void* GetBits() override { return WritableBytes(); }
  uint8_t* GetBytes() { return WritableBytes(); }
  const uint8_t* GetBytes() const { return bytes_; }
  // Changes whenever the bytes may have changed (every access to write them).
  uint64_t ContentNumber() const { return content_; }
  // The runs of the bytes that the vector mask blits keep for a mask they
  // draw again and again (engine/display/MaskRuns.h), made for one content
  // number.
  MaskRuns& Runs() const;
  // FillRect over the whole mask: the packed value's bytes ORed together.
  HRESULT Fill(uint32_t value) override;
  // FillColorThroughMask of the whole mask onto dest at (x, y); color is a
  // pixel value of dest's format.
  HRESULT FillColorThroughMaskWhole(Bitmap& dest, int32_t x, int32_t y, uint32_t color,
                                    uint8_t alpha) const;

 private:
  void Allocate();
  uint8_t* WritableBytes();
  uint8_t* bytes_ = nullptr;
  uint64_t content_ = 1;  // never 0, which marks a form made for none
  mutable std::unique_ptr<MaskRuns> runs_;
  platform::ContentCharge charge_;  // the bytes' share of the content budget
};

// A new Bitmap (count 0) in the display's format, system memory, no key.
Bitmap* CreateBitmap(platform::IDirectDraw7* directDraw, uint32_t width, uint32_t height);
// The display object: created, then asked for its seventh interface.
HRESULT CreateDirectDraw7(platform::IDirectDraw7** directDraw);
// Bits per pixel of the current display mode; 0 when it cannot be read.
int32_t GetDisplayDepth(platform::IDirectDraw7* directDraw);
HRESULT GetDisplayPixelFormat(platform::IDirectDraw7* directDraw, PixelFormat& format);
// "R5G6B5", "R8G8B8", "B8G8R8", "???"-style names, highest channel first.
std::string PixelFormatName(const PixelFormat& format);

// The current display's DirectDraw object for the Bitmaps' depth check: the
// application's display window, unless a source is set (tests).
platform::IDirectDraw7* GetActiveDirectDraw();
void SetActiveDirectDrawSource(platform::IDirectDraw7* (*source)());
