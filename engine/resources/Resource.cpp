// Resource descriptors: construction, and the loads that need no display
// (sounds and scripts). Images, masks and fonts load in ImageResources.cpp.
#include "engine/resources/Resource.h"

#include "engine/app/Logger.h"
#include "engine/audio/SoundSystem.h"
#include "engine/resources/Archive.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ScriptText.h"
#include "platform/MessageText.h"

ScriptText::~ScriptText() = default;

Resource::Resource(const std::string& id, int32_t tag, const std::string& fileName)
    : id_(id), fileName_(fileName), tag_(tag) {}

Resource::~Resource() = default;

bool Resource::Load(Archive*) {
  loaded_ = true;
  return true;
}

void Resource::ListPictureFiles(std::vector<std::string>&) const {}

void SurfaceResource::ListPictureFiles(std::vector<std::string>& files) const {
  files.push_back(imageFile_);
  if (!maskFile_.empty()) files.push_back(maskFile_);
}

void MaskResource::ListPictureFiles(std::vector<std::string>& files) const {
  files.push_back(fileName_);
}

SurfaceResource::SurfaceResource(const std::string& id, int32_t tag, const std::string& imageId,
                                 const std::string& imageFile, const std::string& memoryType,
                                 const std::string& maskId, const std::string& maskFile)
    : Resource(id, tag),
      imageId_(imageId),
      imageFile_(imageFile),
      memoryType_(memoryType),
      maskId_(maskId),
      maskFile_(maskFile) {}

SurfaceResource::~SurfaceResource() = default;

MaskResource::MaskResource(const std::string& id, int32_t tag, const std::string& fileName)
    : Resource(id, tag, fileName) {}

MaskResource::~MaskResource() = default;

FontResource::FontResource(const std::string& id, const FontSettings& settings)
    : Resource(id, settings.tag), settings_(settings) {}

FontResource::~FontResource() = default;

SoundResource::SoundResource(const std::string& id, int32_t tag, const std::string& fileName)
    : Resource(id, tag, fileName) {}

SoundResource::~SoundResource() = default;

bool SoundResource::Load(Archive* archive) {
  ResourceManager* manager = GetResourceManager();
  if (manager == nullptr) return false;
  int32_t slot = static_cast<int32_t>(manager->Sounds().size());
  // A failed load is logged by the sound system; the slot stays taken and
  // playing it plays nothing.
  if (SoundSystem* sound = GetSoundSystem()) sound->LoadSample(archive, fileName_, slot, 0x130);
  manager->Sounds()[id_] = slot;
  loaded_ = true;
  return true;
}

ScriptResource::ScriptResource(const std::string& id, int32_t tag, const std::string& fileName)
    : Resource(id, tag, fileName) {}

ScriptResource::~ScriptResource() = default;

bool ScriptResource::Load(Archive* archive) {
  ScriptText* text = new ScriptText();
  text->AddRef();
  // Let go of however the load ends: the file loader throws for a damaged
  // archive and for a file that does not fit in the content budget.
  struct Hold {
    ScriptText* text;
    ~Hold() { text->Release(); }
  } hold{text};
  if (LoadFileData(fileName_, archive, *text)) {
    if (ResourceManager* manager = GetResourceManager()) manager->Scripts().Insert(id_, text);
  } else {
    // Counted as loaded, so that the run goes on with the next descriptor
    // instead of trying this one until the count runs out.
    GetLogger()->Log("ERROR - Could not load script: " + platform::QuoteInput(fileName_) + ".\n");
  }
  loaded_ = true;
  return true;
}
