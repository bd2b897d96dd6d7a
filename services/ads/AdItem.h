// One downloadable advertisement: its registry entry (the subkey
// "...\kolvanegs\ads\<id>" with "filenameurl" and "gameids") and its folder
// "<ads folder><id>/" holding the unpacked archive with index.html.
#pragma once

#include <cstdint>
#include <string>

#include "services/corelib/Object.h"
#include "services/corelib/String.h"

class GameServiceSettings;

class AdItem : public corelib::Object {
 public:
  AdItem(int32_t id, GameServiceSettings* owner);

  virtual int32_t GetId() { return id_; }
  virtual std::string GetFilenameUrl() { return filenameUrl_; }
  virtual void SetFilenameUrl(std::string url) { filenameUrl_ = std::move(url); }
  virtual std::string GetGameIds() { return gameIds_; }
  virtual void SetGameIds(std::string ids) { gameIds_ = std::move(ids); }
  // Creates the folder and its missing parents.
  virtual void EnsureDirectory(corelib::String path);
  virtual bool HttpGetToFile(std::string url, std::string path);
  // True when the ad's index.html exists afterwards. The archive is
  // unpacked into a temporary folder that replaces the ad's folder only
  // when it holds index.html, so a half-unpacked ad never counts.
  virtual bool DownloadAd();
  virtual void DeleteAdFiles();
  virtual void SaveAdToRegistry();
  virtual void RemoveAdFromRegistry();
  // Reads the two values from the subkey named by the id below `adsKey`
  // (a registry key path); true when both are strings.
  virtual bool LoadAdFromRegistry(const std::string& adsKey);

  // <ads folder><id>
  std::string Folder();
  // <ads folder><id>/index.html
  std::string PagePath();
  // True when the ad's folder is a real folder with a readable index.html.
  bool IsInstalled();

 private:
  std::string RegistryKey();

  int32_t id_;
  std::string filenameUrl_;
  std::string gameIds_;
  GameServiceSettings* owner_;
};

// Deletes a folder with everything in it; symbolic links are removed, never
// followed. Failures are ignored.
void DeleteDirectoryTree(std::string path);
