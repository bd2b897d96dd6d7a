// PropertyManager's file cascade: the default file, then the language file
// and the look-and-feel file chosen by the registry or the arguments, each
// from the archive before the disk, plain or in the scrambled ".!" form.
#include <string>

#include "engine/app/FileExists.h"
#include "engine/app/GameException.h"
#include "engine/io/RegistrySettings.h"
#include "engine/resources/Archive.h"
#include "engine/resources/PropertyManager.h"
#include "platform/DiskPath.h"
#include "services/facade/DataDescrambler.h"

bool PropertyManager::PropertyFileExists(Archive* archive, const std::string& name) {
  if (archive != nullptr && archive->LocateFile(name)) return true;
  std::string path;
  return platform::ResolveDiskPath(name, path) && FileExists(path) != 0;
}

bool PropertyManager::LoadPropertyFile(Archive* archive, const std::string& name, bool scrambled) {
  ArchiveBuffer buffer;
  if (!LoadFileData(name, archive, buffer)) return false;
  if (scrambled) {
    DataDescrambler descrambler;
    descrambler.Descramble(static_cast<int32_t>(buffer.GetSize()), buffer.GetData(), 0);
  }
  return ParseProperties(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

namespace {

// Finds the plain or the ".!" form of name; throws when neither exists.
std::string FindPropertyFile(PropertyManager& store, Archive* archive, const std::string& name,
                             bool& scrambled) {
  scrambled = false;
  if (store.PropertyFileExists(archive, name)) return name;
  std::string scrambledName = name + ".!";
  if (store.PropertyFileExists(archive, scrambledName)) {
    scrambled = true;
    return scrambledName;
  }
  throw GameTextException(0, "ERROR: Could not find property files\n");
}

void LoadOrThrow(PropertyManager& store, Archive* archive, const std::string& name,
                 bool scrambled) {
  if (!store.LoadPropertyFile(archive, name, scrambled))
    throw GameTextException(0, "Coulnd't find property data: %s\n", name.c_str());
}

}  // namespace

bool PropertyManager::LoadProperties(Archive* archive, const std::string& folder,
                                     const std::string& language, const std::string& country,
                                     const std::string& lookAndFeel) {
  bool scrambled = false;
  std::string defaultName = FindPropertyFile(*this, archive, folder + "default.uprop", scrambled);
  LoadOrThrow(*this, archive, defaultName, scrambled);

  // The holders write their values back on every way out from here on.
  std::string root = GetString("RES_REGISTRY_ROOT");  // a copy: later files may replace it
  RegistryString registryLanguage(root + "language", "", 0);
  RegistryString registryCountry(root + "country", "", 0);
  RegistryString registryLookAndFeel(root + "lookandfeel", "", 0);

  // A value that exists but is empty counts as not set.
  std::string stored = registryLanguage.Get();
  std::string effectiveLanguage = stored.empty() ? language : stored;
  stored = registryCountry.Get();
  std::string effectiveCountry = stored.empty() ? country : stored;
  stored = registryLookAndFeel.Get();
  std::string effectiveLookAndFeel = stored.empty() ? lookAndFeel : stored;

  if (effectiveLanguage == language_ && effectiveCountry == country_) return true;

  std::string base = folder + "prop_" + effectiveLanguage + "-" + effectiveCountry + "_";
  std::string languageName = FindPropertyFile(*this, archive, base + "NORMAL.uprop", scrambled);
  LoadOrThrow(*this, archive, languageName, scrambled);

  if (effectiveLookAndFeel == lookAndFeel_) return true;

  // Always the plain name, read with the language file's scrambling.
  LoadOrThrow(*this, archive, base + effectiveLookAndFeel + ".uprop", scrambled);
  return true;
}
