// The descriptors that build display objects: Surface (a Graphic with an
// optional Mask), Mask and Font.
#include "engine/app/GameException.h"
#include "engine/display/BitmapFont.h"
#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "engine/resources/ImageLoader.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceManager.h"

namespace {
[[noreturn]] void CouldNotLoad(const std::string& file) {
  throw GameTextException(0, "ERROR - Could not load image: %s.\n", file.c_str());
}
}  // namespace

bool SurfaceResource::Load(Archive* archive) {
  int32_t placement;
  if (memoryType_ == "video")
    placement = kPlacementVideo;
  else if (memoryType_ == "system" || memoryType_.empty())
    placement = kPlacementSystem;
  else
    throw GameTextException(0, "ERROR: Invalid memory type\n");

  platform::IDirectDraw7* directDraw = GetActiveDirectDraw();
  // No pixel format: the display surface takes the display's own format.
  SurfaceDescription description(0, 0, PixelFormat(), placement);
  Graphic* graphic = new Graphic();
  graphic->AddRef();
  // Our reference goes back on every way out, thrown or not; the tables
  // keep their own.
  struct Held {
    Graphic* graphic;
    ~Held() { graphic->Release(); }
  } held{graphic};
  if (graphic->LoadFromArchive(directDraw, archive, imageFile_, description) < 0)
    CouldNotLoad(imageFile_);
  if (!maskFile_.empty()) {
    // Whatever goes wrong in this step, thrown or not, is reported as the
    // mask that could not be loaded.
    bool attached = false;
    try {
      Mask* mask = LoadMask(archive, directDraw, maskFile_);
      if (mask != nullptr) {
        mask->AddRef();
        // A mask must cover its image exactly; the blitters read it in step.
        if (static_cast<int32_t>(mask->GetWidth()) == graphic->GetWidth() &&
            static_cast<int32_t>(mask->GetHeight()) == graphic->GetHeight()) {
          graphic->SetMask(mask);
          graphic->GetBlitOptions()->flags = 0x4;
          attached = true;
        }
        mask->Release();
      }
    } catch (...) {
      attached = false;  // reported below, like a missing mask
    }
    if (!attached) CouldNotLoad(maskFile_);
  }

  if (graphic->GetSurface() != nullptr)
    graphic->GetSurface()->SetName(imageId_.empty() ? id_ + "_IMAGE" : imageId_);
  ResourceManager* manager = GetResourceManager();
  if (graphic->GetMask() != nullptr) {
    graphic->GetMask()->SetName(maskId_.empty() ? id_ + "_MASK" : maskId_);
    if (manager != nullptr) manager->Masks().Insert(maskId_, graphic->GetMask());
  }
  if (manager != nullptr) manager->Images().Insert(id_, graphic);
  loaded_ = true;
  return true;
}

bool MaskResource::Load(Archive* archive) {
  Mask* mask = LoadMask(archive, GetActiveDirectDraw(), fileName_);
  if (ResourceManager* manager = GetResourceManager()) {
    manager->Masks().Insert(id_, mask);
  } else if (mask != nullptr) {
    mask->AddRef();
    mask->Release();
  }
  loaded_ = true;
  return true;
}

bool FontResource::Load(Archive*) {
  // A font whose surface id names another font must not load fonts in a
  // circle: inside a font's load, no further load by name is made.
  static int depth = 0;
  ResourceManager* manager = GetResourceManager();
  if (manager == nullptr) throw GameTextException(0, "NO SURFACE AVAILABLE\n");
  Graphic* image = manager->LookupImage(settings_.surfaceId);
  if (image == nullptr && depth == 0) {
    ++depth;
    try {
      manager->LoadByName(settings_.surfaceId);
    } catch (...) {
      --depth;
      throw;
    }
    --depth;
    image = manager->LookupImage(settings_.surfaceId);
  }
  if (image == nullptr) throw GameTextException(0, "NO SURFACE AVAILABLE\n");

  BitmapFont* font = new BitmapFont(image, settings_.characters);
  font->AddRef();
  font->SetCharSpace(settings_.charSpace);
  if (settings_.lineSpace != 0) font->SetLineSpace(settings_.lineSpace);
  if (settings_.spaceWidth != 0) font->SetSpaceWidth(settings_.spaceWidth);
  if (settings_.baselineGiven) font->ComputeTrims(settings_.baseline, settings_.charHeight);
  manager->Fonts().Insert(id_, font);
  font->Release();
  loaded_ = true;
  return true;
}
