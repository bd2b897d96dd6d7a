// The game-service configuration of one game, read once from the registry
// store: the report, update and page URLs, the publisher ids, the version,
// the ads folder and the table of known advertisements.
//
// Registry layout (HKEY_CURRENT_USER): "Software\Kolvane\games\<id>\kolvanegs"
// with the values adinterval, adminseconds (DWORD), updateurl, downloadurl,
// debugurl, moregamesurl (string), gamesetid, skinnedgameid (DWORD) and
// version (string); subkey "ads\<ad id>" per known advertisement.
#pragma once

#include <cstdint>
#include <string>

#include "services/corelib/Hashtable.h"
#include "services/corelib/String.h"

class AdItem;
class GameServices;

class GameServiceSettings {
 public:
  // Reads the registry at once (LoadSettings).
  explicit GameServiceSettings(GameServices* owner);
  virtual ~GameServiceSettings();
  GameServiceSettings(const GameServiceSettings&) = delete;
  GameServiceSettings& operator=(const GameServiceSettings&) = delete;

  virtual GameServices* GetOwner() { return owner_; }
  // The table itself (ad id text -> AdItem), no reference added.
  virtual corelib::Hashtable* GetAdTable() { return adTable_; }
  virtual int32_t GetGameSetId() { return gameSetId_; }
  virtual int32_t GetSkinnedGameId() { return skinnedGameId_; }
  virtual std::string GetVersion() { return version_; }
  // Always ends with '/'.
  virtual corelib::String GetAdsFolder() { return adsFolder_; }
  virtual std::string GetUpdateUrl() { return updateUrl_; }
  virtual std::string GetDownloadUrl() { return downloadUrl_; }
  virtual std::string GetDebugUrl() { return debugUrl_; }
  virtual std::string GetMoreGamesUrl() { return moreGamesUrl_; }
  // A random known ad with a reference added (the caller releases it), or
  // null when none is known. Draws from the facade's one generator.
  virtual AdItem* PickRandomAd();
  // True when every value was found with its type; defaults stay otherwise.
  virtual bool LoadSettings();

  // "Software\Kolvane\games\" + id + "\kolvanegs".
  static std::string KeyPath(int32_t gameId);

 private:
  corelib::Hashtable* adTable_;
  GameServices* owner_;
  int32_t gameSetId_ = 0;
  int32_t skinnedGameId_ = 0;
  std::string version_ = "0.0.0";
  std::string updateUrl_;
  std::string downloadUrl_;
  std::string debugUrl_;
  std::string moreGamesUrl_;
  corelib::String adsFolder_;
};
