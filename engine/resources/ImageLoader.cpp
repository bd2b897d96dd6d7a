// ImageLoader: the engine's side of picture loading (where the bytes come
// from, the copy into a surface's format, masks from mask pictures).
#include "engine/resources/ImageLoader.h"

#include <sys/stat.h>

#include <cstring>
#include <map>

#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "engine/resources/Archive.h"
#include "platform/DiskPath.h"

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

// A mask from a 32-bit picture already decoded: the lowest (blue) byte of
// every pixel, row by row. Null when the picture cannot be read.
Mask* MaskFromBitmap(Bitmap& picture) {
  const auto locked = picture.Lock();
  if (locked < 0) {
    RecordDirectDrawError(locked);
    return nullptr;
  }
  const uint8_t* bits = static_cast<const uint8_t*>(picture.GetBits());
  const int32_t pitch = picture.GetDescription().pitch;
  Mask* mask = nullptr;
  if (bits != nullptr && picture.GetDescription().pixelFormat.bitsPerPixel == 32) {
    try {
      mask = new Mask(picture.GetWidth(), picture.GetHeight());
    } catch (...) {
      picture.Unlock();
      throw;
    }
    uint8_t* bytes = mask->GetBytes();
    for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(bits + static_cast<intptr_t>(y) * pitch);
      for (uint32_t x = 0; x < picture.GetWidth(); ++x)
        bytes[static_cast<size_t>(y) * picture.GetWidth() + x] = static_cast<uint8_t>(row[x]);
    }
  }
  picture.Unlock();
  return mask;
}

// Pictures that several pending descriptors name are decoded once. The
// resource manager counts, for every picture file, the pending descriptors
// that will load it; while more than one still will, the decoded 32-bit
// Bitmap (a Graphic's source, never drawn into) is kept here, under the file
// name (letter case and separators aside) and where its bytes came from, and
// the next one takes it from here. Every Graphic still builds its own display
// surface from it and every mask its own bytes, so nothing that is drawn
// into later is shared. The last descriptor that names the picture lets it
// go (a Graphic read from disk keeps it as its source).
struct SharedPicture {
  std::string origin;
  Bitmap* picture = nullptr;  // one reference
};

// Both live as long as the process: a run that ends through exit while
// pictures are kept leaves them where the resource manager's tables are.
std::map<std::string, int32_t>& Expected() {
  static auto* expected = new std::map<std::string, int32_t>();
  return *expected;
}

std::map<std::string, SharedPicture>& Shared() {
  static auto* shared = new std::map<std::string, SharedPicture>();
  return *shared;
}

std::string ShareKey(const std::string& fileName) {
  std::string key = fileName;
  for (char& c : key) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

void DropShared(const std::string& key) {
  auto it = Shared().find(key);
  if (it == Shared().end()) return;
  Bitmap* picture = it->second.picture;
  Shared().erase(it);
  picture->Release();
}

// Where the named picture's bytes come from now: the archive entry (its
// name, size and CRC-32) or the disk file (its device, node, size and time
// of change); empty when neither can be said, or when no pending descriptor
// expects the picture (then nothing is shared and nothing is asked).
std::string OriginOf(Archive* archive, const std::string& fileName, bool fromArchive) {
  if (Expected().count(ShareKey(fileName)) == 0) return std::string();
  if (fromArchive && archive != nullptr && archive->LocateFile(fileName)) {
    const ArchiveEntryInfo& info = archive->GetCurrentFileInfo();
    return "archive " + std::to_string(reinterpret_cast<uintptr_t>(archive)) + " " + info.name +
           " " + std::to_string(info.uncompressedSize) + " " + std::to_string(info.crc);
  }
  std::string path;
  struct stat st;
  if (!platform::ResolveDiskPath(fileName, path) || stat(path.c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode)) {
    return std::string();
  }
  return "disk " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
         std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

// The kept picture for the name when it still comes from the same place.
Bitmap* FindShared(const std::string& fileName, const std::string& origin) {
  if (origin.empty()) return nullptr;
  auto it = Shared().find(ShareKey(fileName));
  if (it == Shared().end()) return nullptr;
  if (it->second.origin == origin) return it->second.picture;
  DropShared(it->first);
  return nullptr;
}

// Keeps a picture just decoded while other pending descriptors name it.
void KeepShared(const std::string& fileName, const std::string& origin, Bitmap* picture) {
  if (origin.empty() || picture == nullptr) return;
  const std::string key = ShareKey(fileName);
  auto expected = Expected().find(key);
  if (expected == Expected().end() || expected->second <= 1) return;
  DropShared(key);
  picture->AddRef();
  Shared()[key] = SharedPicture{origin, picture};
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

Bitmap* DecodeForGraphic(Archive* archive, platform::IDirectDraw7* directDraw,
                         const std::string& fileName, SurfaceDescription& description,
                         bool fromArchive, RefCounted** encoded);

// A Graphic's picture: the kept one when another descriptor decoded it
// already, else decoded now.
Bitmap* DecoderForGraphic(Archive* archive, platform::IDirectDraw7* directDraw,
                          const std::string& fileName, SurfaceDescription& description,
                          bool fromArchive, RefCounted** encoded) {
  const std::string origin = OriginOf(archive, fileName, fromArchive);
  if (Bitmap* shared = FindShared(fileName, origin)) {
    description.width = shared->GetWidth();
    description.height = shared->GetHeight();
    if (fromArchive && archive != nullptr && archive->LocateFile(fileName)) {
      auto* entry = new ArchiveEntryRef(archive, fileName, archive->GetCurrentFileInfo());
      entry->AddRef();
      *encoded = entry;
    }
    return shared;
  }
  Bitmap* bitmap = DecodeForGraphic(archive, directDraw, fileName, description, fromArchive, encoded);
  KeepShared(fileName, origin, bitmap);
  return bitmap;
}

Bitmap* DecodeForGraphic(Archive* archive, platform::IDirectDraw7* directDraw,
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

Mask* LoadMask(Archive* archive, platform::IDirectDraw7* directDraw, const std::string& fileName) {
  const std::string origin = OriginOf(archive, fileName, true);
  if (Bitmap* shared = FindShared(fileName, origin)) return MaskFromBitmap(*shared);
  platform::DecodedImage image;
  std::string error;
  if (!DecodeSource(archive, fileName, image, error)) {
    GetLogger()->Log(error);
    return nullptr;
  }
  auto expected = Expected().find(ShareKey(fileName));
  if (!origin.empty() && expected != Expected().end() && expected->second > 1) {
    // Others name this picture too: they take it as decoded.
    SurfaceDescription argb(0, 0, PixelFormat::Argb8888(), kPlacementSystem);
    Bitmap* picture = BitmapFromPicture(directDraw, image, argb);
    picture->AddRef();
    KeepShared(fileName, origin, picture);
    picture->Release();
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

void ExpectPicture(const std::string& fileName, int32_t uses) {
  if (fileName.empty()) return;
  const std::string key = ShareKey(fileName);
  int32_t& expected = Expected()[key];
  expected += uses;
  if (expected > 0) return;
  Expected().erase(key);
  DropShared(key);
}

bool IsPictureKept(Archive* archive, const std::string& fileName) {
  if (fileName.empty()) return false;
  auto it = Shared().find(ShareKey(fileName));
  if (it == Shared().end()) return false;
  const std::string origin = OriginOf(archive, fileName, true);
  return !origin.empty() && it->second.origin == origin;
}

void ForgetExpectedPictures() {
  Expected().clear();
  while (!Shared().empty()) DropShared(Shared().begin()->first);
}
