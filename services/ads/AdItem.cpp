// AdItem: registry entry, download, unpacking and removal of one ad.
#include "services/ads/AdItem.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/AtomicWrite.h"
#include "platform/RegistryStore.h"
#include "services/ads/AdArchive.h"
#include "services/facade/GameServiceSettings.h"
#include "services/facade/GameServices.h"
#include "services/net/Http.h"

using platform::RegistryRoot;
using platform::RegistryStore;

namespace {

bool IsRealFolder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool OpensForReading(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return regular;
}

}  // namespace

void DeleteDirectoryTree(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlink(path.c_str());  // a file or a symbolic link: the link itself goes
    return;
  }
  if (rmdir(path.c_str()) == 0) return;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      DeleteDirectoryTree(path + "/" + name);
    }
    closedir(dir);
  }
  rmdir(path.c_str());
}

AdItem::AdItem(int32_t id, GameServiceSettings* owner) : id_(id), owner_(owner) {}

std::string AdItem::Folder() {
  return (owner_ ? owner_->GetAdsFolder().ToString() : std::string("ads/")) + std::to_string(id_);
}

std::string AdItem::PagePath() { return Folder() + "/index.html"; }

bool AdItem::IsInstalled() { return IsRealFolder(Folder()) && OpensForReading(PagePath()); }

void AdItem::EnsureDirectory(corelib::String path) { platform::MakeDirectories(path.ToString(), 0755); }

bool AdItem::HttpGetToFile(std::string url, std::string path) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) EnsureDirectory(corelib::String(path.substr(0, slash)));
  return net::HttpGetToFile(url, path);
}

bool AdItem::DownloadAd() {
  if (IsInstalled()) return true;
  if (id_ <= 0 || !owner_) return false;
  std::string ads = owner_->GetAdsFolder().ToString();
  while (ads.size() > 1 && ads.back() == '/') ads.pop_back();
  if (!platform::MakeDirectories(ads, 0755)) return false;
  // The archive sits beside the ad folders, under a name that starts with a
  // dot: no entry of any archive can land on it.
  const std::string archive = ads + "/." + std::to_string(id_) + ".download.zip";
  if (HttpGetToFile(filenameUrl_, archive)) {
    std::string unpack = ads + "/." + std::to_string(id_) + ".unpack-XXXXXX";
    if (mkdtemp(unpack.data())) {
      const bool unpacked = UnpackAdArchive(archive, unpack);
      struct stat st;
      const bool hasPage = unpacked && OpensForReading(unpack + "/index.html") &&
                           lstat((unpack + "/index.html").c_str(), &st) == 0;
      if (hasPage) {
        DeleteDirectoryTree(Folder());  // a stale partial folder, or a planted link
        if (rename(unpack.c_str(), Folder().c_str()) != 0) DeleteDirectoryTree(unpack);
      } else {
        DeleteDirectoryTree(unpack);
      }
    }
  }
  unlink(archive.c_str());
  return IsInstalled();
}

void AdItem::DeleteAdFiles() { DeleteDirectoryTree(Folder()); }

std::string AdItem::RegistryKey() {
  const int32_t gameId = owner_ && owner_->GetOwner() ? owner_->GetOwner()->GetGameId() : 0;
  return GameServiceSettings::KeyPath(gameId) + "\\ads\\" + std::to_string(id_);
}

void AdItem::SaveAdToRegistry() {
  RegistryStore& store = RegistryStore::Instance();
  const std::string key = RegistryKey();
  if (!store.CreateKey(RegistryRoot::CurrentUser, key)) return;
  store.SetString(RegistryRoot::CurrentUser, key, "filenameurl", filenameUrl_);
  store.SetString(RegistryRoot::CurrentUser, key, "gameids", gameIds_);
}

void AdItem::RemoveAdFromRegistry() {
  RegistryStore::Instance().DeleteKey(RegistryRoot::CurrentUser, RegistryKey());
}

bool AdItem::LoadAdFromRegistry(const std::string& adsKey) {
  RegistryStore& store = RegistryStore::Instance();
  const std::string key = adsKey + "\\" + std::to_string(id_);
  if (!store.KeyExists(RegistryRoot::CurrentUser, key)) return false;
  std::string url;
  std::string ids;
  const bool haveUrl = store.GetString(RegistryRoot::CurrentUser, key, "filenameurl", &url);
  const bool haveIds = store.GetString(RegistryRoot::CurrentUser, key, "gameids", &ids);
  if (haveUrl) filenameUrl_ = url;
  if (haveIds) gameIds_ = ids;
  return haveUrl && haveIds;
}
