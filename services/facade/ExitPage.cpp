// The exit page, the browser window and the synchronisation of the ads on
// disk with the server's list.
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "platform/Browser.h"
#include "services/ads/AdItem.h"
#include "services/corelib/Random.h"
#include "services/corelib/Vector.h"
#include "services/facade/GameServices.h"

namespace {

// A file:// address for a local path: every byte but unreserved ones and
// '/' percent-encoded.
std::string FileUrl(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~' || c == '/') {
      url.push_back(static_cast<char>(c));
    } else {
      url.push_back('%');
      url.push_back(hex[c >> 4]);
      url.push_back(hex[c & 15]);
    }
  }
  return url;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The decoded local path of a file:// address (without its query), or empty.
std::string FilePathOf(const std::string& url) {
  std::string encoded = url.substr(7);
  const size_t query = encoded.find('?');
  if (query != std::string::npos) encoded.resize(query);
  std::string path;
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%') {
      if (i + 2 >= encoded.size()) return std::string();
      const int hi = HexValue(encoded[i + 1]);
      const int lo = HexValue(encoded[i + 2]);
      if (hi < 0 || lo < 0) return std::string();
      path.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      path.push_back(encoded[i]);
    }
  }
  return path;
}

bool HasDotDot(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool GameServices::ShowExitPage(uint8_t /*first*/, uint8_t second) {
  GameServiceSettings* settings = GetSettings();
  if (!settings) return false;
  const int32_t interval = GetAdSettings()->GetAdInterval();
  if (interval == 0) return false;
  if (GetRandom().NextInt(interval) != 0) return false;
  AdItem* ad = settings->PickRandomAd();
  if (!ad) return false;
  const std::string pageFile = ad->PagePath();
  const bool installed = ad->IsInstalled();
  corelib::ReleaseObject(ad);
  const std::string address =
      FileUrl(pageFile) + "?gamesetid=" + std::to_string(settings->GetGameSetId()) + "&r=4";
  if (!second) return false;
  const time_t played = Now() - startTime_;
  if (played < static_cast<time_t>(GetAdSettings()->GetAdMinSeconds())) return false;
  if (!installed) return false;
  OpenUrl(address, GetAdSettings()->GetWidth(), GetAdSettings()->GetHeight(), 1, 0);
  return true;
}

void GameServices::OpenUrl(const std::string& url, int32_t width, int32_t height,
                           uint8_t hideBars, uint8_t /*wait*/) {
  // Only pages of our own ads folder and web pages are opened; anything
  // else (another scheme, an option-like text) is refused.
  if (url.empty() || url[0] == '-') return;
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7F) return;  // addresses arrive encoded
  }
  if (StartsWithNoCase(url, "file://")) {
    GameServiceSettings* settings = GetSettings();
    if (!settings) return;
    const std::string path = FilePathOf(url);
    const std::string ads = settings->GetAdsFolder().ToString();
    if (path.empty() || HasDotDot(path) || path.compare(0, ads.size(), ads) != 0) return;
  } else if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) {
    return;
  }
  // A hidden-bars page becomes an app window of the ad's size; the publisher
  // pages (0 x 0) open as ordinary browser pages.
  const std::vector<std::string> argv = platform::BrowserCommand(url, width, height, hideBars != 0);
  if (argv.empty()) return;
  if (browserLauncher_) {
    browserLauncher_(argv);
  } else {
    platform::SpawnBrowser(argv);
  }
}

void GameServices::SyncAds(corelib::Vector* serverAds) {
  if (!serverAds || serverAds->Size() == 0) return;
  GameServiceSettings* settings = GetSettings();
  if (settings) {
    corelib::Hashtable* table = settings->GetAdTable();
    std::vector<AdItem*> withdrawn;
    corelib::Enumeration* local = table->Elements();
    while (local->HasMoreElements()) {
      auto* ad = static_cast<AdItem*>(local->NextElement());
      if (!ad) continue;
      bool listed = false;
      for (int32_t i = 0; i < serverAds->Size(); ++i) {
        auto* candidate = static_cast<AdItem*>(serverAds->ElementAt(i));
        const bool same = candidate && candidate->GetId() == ad->GetId();
        corelib::ReleaseObject(candidate);
        if (same) {
          serverAds->RemoveElementAt(i);  // known already: no download
          listed = true;
          break;
        }
      }
      if (!listed) {
        ad->AddRef();
        withdrawn.push_back(ad);
      }
    }
    delete local;
    // The table changes only after the walk.
    for (AdItem* ad : withdrawn) {
      ad->RemoveAdFromRegistry();
      ad->DeleteAdFiles();
      table->Remove(corelib::String(std::to_string(ad->GetId())));
      corelib::ReleaseObject(ad);
    }
  }
  const time_t deadline = Now() + GetAdSettings()->GetAdMinSeconds();
  for (int32_t i = 0; i < serverAds->Size(); ++i) {
    auto* ad = static_cast<AdItem*>(serverAds->ElementAt(i));
    if (!ad) continue;
    if (ad->DownloadAd()) {
      ad->SaveAdToRegistry();
      if (settings) settings->GetAdTable()->Put(corelib::String(std::to_string(ad->GetId())), ad);
    }
    corelib::ReleaseObject(ad);
    if (Now() > deadline) break;
  }
}
