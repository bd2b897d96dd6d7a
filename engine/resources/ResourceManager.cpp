// ResourceManager: pending descriptors, the stepwise loading run, the tables
// and their restore after a display loss.
#include "engine/resources/ResourceManager.h"

#include <malloc.h>

#include <algorithm>

#include "engine/app/GameException.h"
#include "engine/base/SignalError.h"
#include "engine/resources/Archive.h"
#include "engine/resources/ImageLoader.h"
#include "engine/resources/PictureReadAhead.h"
#include "engine/resources/ResourceHooks.h"
#include "platform/ImageDecoder.h"

namespace {
ResourceManager* globalResourceManager = nullptr;

// The picture files a descriptor will load, counted for decoding each once.
void ExpectPictures(Resource* resource, int32_t uses) {
  if (auto* surface = dynamic_cast<SurfaceResource*>(resource)) {
    ExpectPicture(surface->GetImageFile(), uses);
    ExpectPicture(surface->GetMaskFile(), uses);
  } else if (auto* mask = dynamic_cast<MaskResource*>(resource)) {
    ExpectPicture(mask->GetFileName(), uses);
  }
}

// The decoder's lookaside: the global registry's pictures decoded ahead.
bool TakeDecodedAhead(const uint8_t* data, size_t size, platform::DecodedImage& out) {
  return globalResourceManager != nullptr &&
         globalResourceManager->GetPictureReadAhead().Take(data, size, out);
}
}  // namespace

ResourceManager* GetResourceManager() { return globalResourceManager; }

ResourceManager::ResourceManager(int32_t total)
    : total_(total), readAhead_(new PictureReadAhead()) {
  InstallImageLoader();
  delete globalResourceManager;
  globalResourceManager = this;
  platform::ImageDecoder::SetLookaside(TakeDecodedAhead);
}

ResourceManager::~ResourceManager() {
  readAhead_->Stop();
  ForgetExpectedPictures();
  SetArchive(nullptr);
  if (globalResourceManager == this) {
    platform::ImageDecoder::SetLookaside(nullptr);
    globalResourceManager = nullptr;
  }
  pendingFonts_.RemoveAllElements();
  pending_.RemoveAllElements();
  sounds_.clear();
  scripts_.Clear();
  fonts_.Clear();
  masks_.Clear();
  images_.Clear();
}

void ResourceManager::RestoreAll() {
  auto restoreEach = [](const auto& table, auto restore) {
    for (const auto& entry : table.Entries()) {
      if (entry.second == nullptr) continue;
      // Whatever one object throws, the others are still restored.
      try {
        restore(entry.second);
      } catch (...) {
        SignalError();
      }
    }
  };
  restoreEach(images_, resource_hooks::RestoreImage);
  restoreEach(masks_, resource_hooks::RestoreMask);
  restoreEach(fonts_, resource_hooks::RestoreFont);
}

template <class Descriptor>
int32_t ResourceManager::IndexOfId(const CountedDynamicArray<Descriptor*>& list,
                                   const std::string& id) {
  for (uint32_t i = 0; i < list.Size(); ++i) {
    Descriptor* element = list.ElementAt(i);
    if (element != nullptr && element->GetId() == id) return static_cast<int32_t>(i);
  }
  return -1;
}

void ResourceManager::AddResource(Resource* resource) {
  if (resource == nullptr) return;
  int32_t index = IndexOfId(pending_, resource->GetId());
  if (!resource->IsLoaded()) ExpectPictures(resource, 1);
  if (index >= 0) {
    Resource* replaced = pending_.ElementAt(static_cast<uint32_t>(index));
    if (replaced != nullptr && !replaced->IsLoaded()) ExpectPictures(replaced, -1);
    pending_.SetElementAt(static_cast<uint32_t>(index), resource);
  } else {
    pending_.AddElement(resource);
  }
  total_ = static_cast<int32_t>(pending_.Size());
}

void ResourceManager::AddFontResource(FontResource* resource) {
  if (resource == nullptr) return;
  int32_t index = IndexOfId(pendingFonts_, resource->GetId());
  if (index >= 0)
    pendingFonts_.SetElementAt(static_cast<uint32_t>(index), resource);
  else
    pendingFonts_.AddElement(resource);
}

void ResourceManager::LoadDescriptor(Resource* resource) {
  // The list's reference keeps the descriptor alive through its own Load,
  // even when loading replaces pending entries.
  resource->AddRef();
  const bool wasLoaded = resource->IsLoaded();
  try {
    if (resource->Load(archive_)) resource->OnLoaded();
    if (!wasLoaded && resource->IsLoaded()) ExpectPictures(resource, -1);
  } catch (...) {
    resource->Release();
    throw;
  }
  resource->Release();
}

void ResourceManager::LoadByName(const std::string& name) {
  int32_t index = IndexOfId(pending_, name);
  if (index >= 0) {
    LoadDescriptor(pending_.ElementAt(static_cast<uint32_t>(index)));
    return;
  }
  index = IndexOfId(pendingFonts_, name);
  if (index >= 0) LoadDescriptor(pendingFonts_.ElementAt(static_cast<uint32_t>(index)));
}

void ResourceManager::LoadNextPending(int32_t) {
  for (uint32_t i = 0; i < pending_.Size(); ++i) {
    Resource* resource = pending_.ElementAt(i);
    if (resource == nullptr || resource->IsLoaded()) continue;
    LoadDescriptor(resource);
    return;
  }
}

void ResourceManager::DropLoaded() {
  for (uint32_t i = pending_.Size(); i > 0; --i) {
    Resource* resource = pending_.ElementAt(i - 1);
    if (resource != nullptr && resource->IsLoaded()) pending_.RemoveElementAt(i - 1);
  }
  loaded_ = 0;
  total_ = static_cast<int32_t>(pending_.Size());
}

void ResourceManager::LoadStep() {
  ShowWaitCursor();
  if (total_ <= 0) {
    // Nothing pending: the run is complete at once (no event: a total of 0
    // would leave a progress bar nothing to divide by).
    progress_ = 100.0f;
    done_ = true;
    FinishLoading();
    return;
  }
  if (loaded_ == 0) PostProgress(0, GetTotal());
  LoadNextPending(loaded_);
  ++loaded_;
  PostProgress(loaded_, GetTotal());
  progress_ = static_cast<float>(100.0 / static_cast<double>(total_) * loaded_);
  if (loaded_ == GetTotal()) progress_ = 100.0f;
  done_ = GetTotal() == loaded_;
  if (done_) {
    readAhead_->Stop();
    FinishLoading();
    // What the run decoded and converted on the way is free now: its pages
    // go back to the system instead of staying resident in the heaps.
    malloc_trim(0);
  } else {
    ReadAheadNext();
  }
}

void ResourceManager::ReadAheadNext() {
  std::vector<std::string> files;
  for (uint32_t i = 0; i < pending_.Size(); ++i) {
    Resource* resource = pending_.ElementAt(i);
    if (resource == nullptr || resource->IsLoaded()) continue;
    resource->ListPictureFiles(files);
    break;
  }
  // A picture kept from an earlier step is not decoded again.
  files.erase(std::remove_if(files.begin(), files.end(),
                             [this](const std::string& file) { return IsPictureKept(archive_, file); }),
              files.end());
  readAhead_->Request(archive_ != nullptr ? archive_->GetPath() : std::string(), files);
}

void ResourceManager::FinishLoading() {
  pending_.RemoveAllElements();
  ForgetExpectedPictures();
  loaded_ = 0;
  // Fonts are loaded from a copy of the list: a font that loads its image by
  // name must not see the list change under it.
  CountedDynamicArray<FontResource*> fonts(pendingFonts_);
  pendingFonts_.RemoveAllElements();
  for (uint32_t i = 0; i < fonts.Size(); ++i) {
    FontResource* font = fonts.ElementAt(i);
    if (font != nullptr && !font->IsLoaded()) LoadDescriptor(font);
  }
}

void ResourceManager::SetArchive(Archive* archive) {
  if (archive != nullptr) archive->AddRef();
  Archive* old = archive_;
  archive_ = archive;
  if (old != nullptr) old->Release();
}

Graphic* ResourceManager::LookupImage(const std::string& name) const { return images_.Lookup(name); }
Mask* ResourceManager::LookupMask(const std::string& name) const { return masks_.Lookup(name); }
BitmapFont* ResourceManager::LookupFont(const std::string& name) const {
  return fonts_.Lookup(name);
}
ScriptText* ResourceManager::LookupScript(const std::string& name) const {
  return scripts_.Lookup(name);
}
int32_t ResourceManager::LookupSound(const std::string& name) const {
  auto it = sounds_.find(name);
  return it == sounds_.end() ? -1 : it->second;
}

void ResourceManager::PostProgress(int32_t loaded, int32_t total) {
  resource_hooks::PostLoadingProgress(loaded, total);
}

void ResourceManager::ShowWaitCursor() { resource_hooks::ShowWaitCursor(); }

Graphic* GetImage(const std::string& name) {
  return globalResourceManager ? globalResourceManager->LookupImage(name) : nullptr;
}
Mask* GetMask(const std::string& name) {
  return globalResourceManager ? globalResourceManager->LookupMask(name) : nullptr;
}
BitmapFont* GetFont(const std::string& name) {
  return globalResourceManager ? globalResourceManager->LookupFont(name) : nullptr;
}
ScriptText* GetScript(const std::string& name) {
  return globalResourceManager ? globalResourceManager->LookupScript(name) : nullptr;
}
int32_t GetSoundIndex(const std::string& name) {
  return globalResourceManager ? globalResourceManager->LookupSound(name) : -1;
}
