// Fuzzes the picture decoders (BMP, PNG, JPEG): a decode either yields a
// complete picture of checked size or fails with a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::DecodedImage image;
  std::string error;
  bool ok = platform::ImageDecoder::Decode(data, size, image, error);
  if (ok) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
      std::abort();
  } else if (!image.pixels.empty() || error.empty()) {
    std::abort();
  }
  return 0;
}
