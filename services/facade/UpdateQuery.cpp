// The update query, with the server's list of advertisements, and the two
// publisher pages.
#include <new>

#include "services/ads/AdItem.h"
#include "services/corelib/Exception.h"
#include "services/corelib/Socket.h"
#include "services/corelib/Vector.h"
#include "services/facade/GameServices.h"
#include "services/net/Http.h"

namespace {

// Bounds on what one answer may announce.
constexpr int32_t kMaxMessageLines = 1000;
constexpr int32_t kMaxAds = 1000;

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

int32_t AtoiValue(const std::string& text) { return corelib::ParseInt(corelib::String(text)); }

}  // namespace

void GameServices::CheckForUpdate(UpdateListener* listener, uint8_t syncAds) {
  if (listener) listener->OnUpdateStatus(3, std::string(), std::string());
  GameServiceSettings* settings = GetSettings();
  if (!settings) return;
  QueryUpdateServer(syncAds, settings->GetUpdateUrl(), settings->GetGameSetId(),
                    settings->GetVersion(), listener);
}

void GameServices::QueryUpdateServer(uint8_t syncAds, std::string url, int32_t gameSetId,
                                     std::string version, UpdateListener* listener) {
  auto* ads = new corelib::Vector();
  if (listener) listener->OnUpdateStatus(0, std::string(), std::string());
  bool failed = true;
  bool update = false;
  std::string info;
  std::string message = " ";
  try {
    net::Url parts;
    net::SplitUrlAnyScheme(url, &parts);
    GameServiceSettings* settings = GetSettings();
    const std::string query = parts.path + "?s=" +
                              std::to_string(settings ? settings->GetSkinnedGameId() : 0) +
                              "&g=" + std::to_string(gameSetId) +
                              "&v=" + corelib::UrlEncode(version) + "&pid=1";
    if (!net::IsSafeRequestText(parts.host) || !net::IsSafeRequestText(query)) {
      throw corelib::IOException("Unsafe request");
    }
    const std::string request =
        "GET " + query + " HTTP/1.1\r\nconnection: close\r\nhost: " + parts.host + "\r\n\r\n";
    corelib::Socket socket{corelib::String(parts.host), parts.port};
    socket.SetDeadline(net::Limits().requestTimeoutMs);
    corelib::SocketInputStream* in = socket.GetInputStream();
    corelib::SocketOutputStream* out = socket.GetOutputStream();
    try {
      out->Write(request.data(), static_cast<int32_t>(request.size()));
      const uint32_t headerLine = net::Limits().maxHeaderLine;
      const uint32_t bodyLine = net::Limits().maxBodyLine;
      auto line = [&](uint32_t max) { return in->ReadLine(max).ToString(); };
      line(headerLine);  // the status line is not examined
      for (int32_t count = 0; !line(headerLine).empty(); ++count) {
        if (count >= net::Limits().maxHeaderLines) throw corelib::IOException("Too many header lines");
      }
      if (line(bodyLine) == "CheckDownloadableUpdate") {
        update = Lower(line(bodyLine)) == "true";
        info = line(bodyLine);
        if (update) {
          const int32_t n = AtoiValue(line(bodyLine));
          if (n > kMaxMessageLines) throw corelib::IOException("Too many message lines");
          if (n > 0) {
            message.clear();
            for (int32_t i = 0; i < n; ++i) {
              const std::string text = line(bodyLine);
              if (i > 0) message += "\n";
              message += text;
            }
          }
        }
        const int32_t m = AtoiValue(line(bodyLine));
        if (m > kMaxAds) throw corelib::IOException("Too many advertisements");
        for (int32_t i = 0; i < m; ++i) {
          const int32_t id = AtoiValue(line(bodyLine));
          const std::string gameIds = line(bodyLine);
          const std::string archiveUrl = line(bodyLine);
          if (id <= 0) continue;
          auto* ad = new AdItem(id, GetSettings());
          ad->SetGameIds(gameIds);
          ad->SetFilenameUrl(archiveUrl);
          ads->AddElement(ad);
          corelib::ReleaseObject(ad);
        }
        failed = false;
      }
    } catch (...) {
      socket.Close();
      corelib::ReleaseObject(in);
      corelib::ReleaseObject(out);
      throw;
    }
    socket.Close();
    corelib::ReleaseObject(in);
    corelib::ReleaseObject(out);
  } catch (const corelib::Exception&) {
    failed = true;
  } catch (const std::exception&) {
    failed = true;
  }
  if (!failed && syncAds) {
    try {
      SyncAds(ads);
    } catch (...) {
      // Downloads report their own failures; nothing escapes.
    }
  }
  corelib::ReleaseObject(ads);
  if (listener) listener->OnUpdateStatus(failed ? 3 : (update ? 1 : 0), info, message);
}

bool GameServices::OpenDownloadPage() {
  GameServiceSettings* settings = GetSettings();
  if (!settings) return false;
  OpenUrl(settings->GetDownloadUrl() + "?s=" + std::to_string(settings->GetSkinnedGameId()) +
              "&g=" + std::to_string(settings->GetGameSetId()),
          0, 0, 0, 0);
  return true;
}

bool GameServices::OpenMoreGamesPage() {
  GameServiceSettings* settings = GetSettings();
  if (!settings) return false;
  OpenUrl(settings->GetMoreGamesUrl() + "?g=" + std::to_string(settings->GetGameSetId()), 0, 0, 0, 0);
  return true;
}
