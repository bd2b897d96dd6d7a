// Reading the service settings and the known ads from the registry store.
#include "services/facade/GameServiceSettings.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/Paths.h"
#include "platform/RegistryStore.h"
#include "services/ads/AdItem.h"
#include "services/corelib/Random.h"
#include "services/facade/GameServices.h"

using platform::RegistryRoot;
using platform::RegistryStore;

namespace {

// The ads folder: below the program folder when one is set, else below the
// player's folder (platform::PlayerDir()).
std::string AdsFolderFor(const std::string& programFolder) {
  std::string base = programFolder.empty() ? platform::PlayerDir() : programFolder;
  if (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/ads/";
}

}  // namespace

std::string GameServiceSettings::KeyPath(int32_t gameId) {
  return "Software\\Kolvane\\games\\" + std::to_string(gameId) + "\\kolvanegs";
}

GameServiceSettings::GameServiceSettings(GameServices* owner)
    : adTable_(new corelib::Hashtable()), owner_(owner) {
  adsFolder_ = corelib::String(AdsFolderFor(owner_ ? owner_->ProgramFolder() : std::string()));
  LoadSettings();
}

GameServiceSettings::~GameServiceSettings() {
  corelib::ReleaseObject(adTable_);
  owner_ = nullptr;
}

bool GameServiceSettings::LoadSettings() {
  RegistryStore& store = RegistryStore::Instance();
  const std::string key = KeyPath(owner_ ? owner_->GetGameId() : 0);
  if (!store.KeyExists(RegistryRoot::CurrentUser, key)) return false;
  bool all = true;
  auto dword = [&](const char* name, int32_t* out) {
    uint32_t v = 0;
    if (store.GetDword(RegistryRoot::CurrentUser, key, name, &v)) {
      *out = static_cast<int32_t>(v);
      return true;
    }
    all = false;
    return false;
  };
  auto text = [&](const char* name, std::string* out) {
    if (!store.GetString(RegistryRoot::CurrentUser, key, name, out)) all = false;
  };
  int32_t value = 0;
  if (dword("adinterval", &value) && owner_) owner_->GetAdSettings()->SetAdInterval(value);
  if (dword("adminseconds", &value) && owner_) owner_->GetAdSettings()->SetAdMinSeconds(value);
  text("updateurl", &updateUrl_);
  text("downloadurl", &downloadUrl_);
  text("debugurl", &debugUrl_);
  text("moregamesurl", &moreGamesUrl_);
  dword("gamesetid", &gameSetId_);
  dword("skinnedgameid", &skinnedGameId_);
  text("version", &version_);

  const std::string adsKey = key + "\\ads";
  for (const std::string& name : store.SubKeyNames(RegistryRoot::CurrentUser, adsKey)) {
    const int32_t id = corelib::ParseInt(corelib::String(name));
    if (id <= 0) continue;
    auto* item = new AdItem(id, this);
    if (item->LoadAdFromRegistry(adsKey)) adTable_->Put(corelib::String(name), item);
    corelib::ReleaseObject(item);
  }
  return all;
}

AdItem* GameServiceSettings::PickRandomAd() {
  const int32_t n = adTable_->Size();
  if (n <= 0) return nullptr;
  corelib::Random* fallback = nullptr;
  corelib::Random* random = owner_ ? &owner_->GetRandom() : (fallback = new corelib::Random());
  const int32_t k = random->NextInt(n);
  corelib::ReleaseObject(fallback);
  corelib::Enumeration* elements = adTable_->Elements();
  AdItem* chosen = nullptr;
  for (int32_t i = 0; elements->HasMoreElements(); ++i) {
    corelib::Object* element = elements->NextElement();
    if (i == k) {
      chosen = static_cast<AdItem*>(element);
      break;
    }
  }
  delete elements;
  if (chosen) chosen->AddRef();
  return chosen;
}
