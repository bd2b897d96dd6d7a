// ImageLoader: the engine's side of picture loading (where the bytes come
// from, the copy into a surface's format, masks from mask pictures).
#include "engine/resources/ImageLoader.h"

#include <cstring>

#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "engine/resources/Archive.h"

namespace {

// Where a picture comes from: the archive entry when the archive holds the
// name, else the disk. False (after one log line) when it does not decode.
bool DecodeSource(Archive* archive, const std::string& fileName, platform::DecodedImage& image,
                  std::string& error) {
  bool ok;
  if (archive != nullptr && archive->LocateFile(fileName)) {
    ArchiveBuffer buffer;
    archive->OpenCurrentFile();
    archive->ReadAll(buffer);
    ok = platform::ImageDecoder::Decode(buffer.GetData(), buffer.GetSize(), image, error);
  } else {
    ok = platform::ImageDecoder::DecodeFile(fileName, image, error);
  }
  return ok;
}

// The Bitmap for a decoded picture, converted into the description's format.
Bitmap* BitmapFromPicture(platform::IDirectDraw7* directDraw, const platform::DecodedImage& image,
                          SurfaceDescription& description) {
  description.width = static_cast<uint32_t>(image.width);
  description.height = static_cast<uint32_t>(image.height);
  Bitmap* bitmap = new Bitmap(directDraw, description);
  if (bitmap->HasSurface() && bitmap->Lock() >= 0) {
    const SurfaceDescription& locked = bitmap->GetDescription();
    uint8_t* bits = static_cast<uint8_t*>(bitmap->GetBits());
    int32_t bytes = locked.pixelFormat.bitsPerPixel / 8;
    if (bits != nullptr && (bytes == 2 || bytes == 4)) {
      bool argb = locked.pixelFormat.bitsPerPixel == 32 && locked.pixelFormat.redMask == 0x00FF0000u &&
                  locked.pixelFormat.greenMask == 0x0000FF00u &&
                  locked.pixelFormat.blueMask == 0x000000FFu;
      for (int32_t y = 0; y < image.height; ++y) {
        const uint32_t* src = image.pixels.data() + static_cast<size_t>(y) * image.width;
        uint8_t* row = bits + static_cast<intptr_t>(y) * locked.pitch;
        if (argb) {
          std::memcpy(row, src, static_cast<size_t>(image.width) * 4);
        } else if (bytes == 4) {
          uint32_t* dst = reinterpret_cast<uint32_t*>(row);
          for (int32_t x = 0; x < image.width; ++x) dst[x] = ColorToPixel(src[x], locked.pixelFormat);
        } else {
          uint16_t* dst = reinterpret_cast<uint16_t*>(row);
          for (int32_t x = 0; x < image.width; ++x)
            dst[x] = static_cast<uint16_t>(ColorToPixel(src[x], locked.pixelFormat));
        }
      }
    }
    bitmap->Unlock();
  }
  if (description.HasColorKey()) bitmap->SetColorKey(description.GetColorKey());
  return bitmap;
}

Mask* MaskFromPicture(const platform::DecodedImage& image) {
  Mask* mask = new Mask(static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height));
  uint8_t* bytes = mask->GetBytes();
  for (size_t i = 0; i < image.pixels.size(); ++i) bytes[i] = static_cast<uint8_t>(image.pixels[i]);
  return mask;
}

// Where a decoded archive entry came from: the archive (counted) and the
// entry's name, size and CRC-32 as they were when it was decoded.
class ArchiveEntryRef : public RefCounted {
 public:
  ArchiveEntryRef(Archive* archive, const std::string& name, const ArchiveEntryInfo& info)
      : archive_(archive), name_(name), size_(info.uncompressedSize), crc_(info.crc) {
    archive_->AddRef();
  }
  ~ArchiveEntryRef() override { archive_->Release(); }
  ArchiveEntryRef(const ArchiveEntryRef&) = delete;
  ArchiveEntryRef& operator=(const ArchiveEntryRef&) = delete;

  // The entry's bytes again; false (with a log line) when the entry is gone,
  // has changed since, or does not read.
  bool Read(ArchiveBuffer& bytes) const {
    try {
      if (archive_->LocateFile(name_)) {
        const ArchiveEntryInfo& info = archive_->GetCurrentFileInfo();
        if (info.uncompressedSize == size_ && info.crc == crc_) {
          archive_->OpenCurrentFile();
          archive_->ReadAll(bytes);
          return true;
        }
      }
      GetLogger()->Log("The image " + name_ + " has changed in its archive; it is not rebuilt.\n");
    } catch (const GameTextException& e) {
      GetLogger()->Log(e.GetMessage());
    }
    return false;
  }

 private:
  Archive* archive_;
  std::string name_;
  uint32_t size_;
  uint32_t crc_;
};

Bitmap* DecoderForGraphic(Archive* archive, platform::IDirectDraw7* directDraw,
                          const std::string& fileName, SurfaceDescription& description,
                          bool fromArchive, RefCounted** encoded) {
  if (fromArchive && archive != nullptr && archive->LocateFile(fileName)) {
    // The Graphic keeps where the entry came from and decodes it again
    // from there.
    ArchiveBuffer bytes;
    auto* entry = new ArchiveEntryRef(archive, fileName, archive->GetCurrentFileInfo());
    entry->AddRef();
    Bitmap* bitmap = nullptr;
    try {
      archive->OpenCurrentFile();
      archive->ReadAll(bytes);
      bitmap = LoadBitmapFromMemory(directDraw, bytes, description);
    } catch (...) {
      entry->Release();
      throw;
    }
    *encoded = entry;
    return bitmap;
  }
  return fromArchive ? LoadBitmap(archive, directDraw, fileName, description)
                     : LoadBitmapFile(directDraw, fileName, description);
}

Bitmap* DecodeAgainForGraphic(platform::IDirectDraw7* directDraw, RefCounted& encoded,
                              SurfaceDescription& description) {
  auto* entry = dynamic_cast<ArchiveEntryRef*>(&encoded);
  ArchiveBuffer bytes;
  if (entry == nullptr || !entry->Read(bytes)) return nullptr;
  return LoadBitmapFromMemory(directDraw, bytes, description);
}

}  // namespace

Bitmap* LoadBitmap(Archive* archive, platform::IDirectDraw7* directDraw,
                   const std::string& fileName, SurfaceDescription& description) {
  platform::DecodedImage image;
  std::string error;
  if (!DecodeSource(archive, fileName, image, error)) {
    GetLogger()->Log(error);
    return nullptr;
  }
  return BitmapFromPicture(directDraw, image, description);
}

Bitmap* LoadBitmapFile(platform::IDirectDraw7* directDraw, const std::string& fileName,
                       SurfaceDescription& description) {
  return LoadBitmap(nullptr, directDraw, fileName, description);
}

Bitmap* LoadBitmapFromMemory(platform::IDirectDraw7* directDraw, const ArchiveBuffer& buffer,
                             SurfaceDescription& description) {
  platform::DecodedImage image;
  std::string error;
  if (!platform::ImageDecoder::Decode(buffer.GetData(), buffer.GetSize(), image, error)) {
    GetLogger()->Log(error);
    return nullptr;
  }
  return BitmapFromPicture(directDraw, image, description);
}

Mask* LoadMask(Archive* archive, platform::IDirectDraw7*, const std::string& fileName) {
  platform::DecodedImage image;
  std::string error;
  if (!DecodeSource(archive, fileName, image, error)) {
    GetLogger()->Log(error);
    return nullptr;
  }
  return MaskFromPicture(image);
}

Mask* LoadMaskFile(platform::IDirectDraw7* directDraw, const std::string& fileName) {
  return LoadMask(nullptr, directDraw, fileName);
}

Mask* LoadMaskFromMemory(platform::IDirectDraw7*, const ArchiveBuffer& buffer) {
  platform::DecodedImage image;
  std::string error;
  if (!platform::ImageDecoder::Decode(buffer.GetData(), buffer.GetSize(), image, error)) {
    GetLogger()->Log(error);
    return nullptr;
  }
  return MaskFromPicture(image);
}

void LoadLogo(Archive* archive, const std::string& fileName, platform::DecodedImage& logo) {
  std::string error;
  if (!DecodeSource(archive, fileName, logo, error)) throw GameTextException(0, error);
}

void InstallImageLoader() { SetImageDecoder(DecoderForGraphic, DecodeAgainForGraphic); }
