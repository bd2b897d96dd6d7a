// Pictures of the dialog tests.
#include "DialogCapture.h"

#include <cstdlib>

#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "platform/ImageDecoder.h"

namespace dialog_capture {

bool KeepCapture(Graphic* target, const std::string& name) {
  const char* folder = std::getenv("TILVARAN_KEEP_CAPTURES");
  if (folder == nullptr || target == nullptr || target->GetSurface() == nullptr) return false;
  Bitmap* bitmap = target->GetSurface();
  if (bitmap->Lock() != 0) return false;
  const SurfaceDescription& d = bitmap->GetDescription();
  platform::DecodedImage picture;
  picture.width = static_cast<int32_t>(d.width);
  picture.height = static_cast<int32_t>(d.height);
  for (uint32_t y = 0; y < d.height; ++y) {
    const auto* row = static_cast<const uint8_t*>(bitmap->GetBits()) + y * d.pitch;
    for (uint32_t x = 0; x < d.width; ++x) {
      const uint32_t value = d.pixelFormat.bitsPerPixel == 32
                                 ? reinterpret_cast<const uint32_t*>(row)[x]
                                 : reinterpret_cast<const uint16_t*>(row)[x];
      picture.pixels.push_back(0xFF000000u | (PixelToColor(d.pixelFormat, value) & 0xFFFFFFu));
    }
  }
  bitmap->Unlock();
  std::string error;
  return platform::WritePng(std::string(folder) + "/" + name + ".png", picture, error);
}

}  // namespace dialog_capture
