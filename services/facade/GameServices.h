// The single entry point of the game-service layer. The engine hands it the
// game's identity and a few resources at start-up and calls it when the
// main window is destroyed (exit page) and from the terminate handler
// (debug report). It also offers the update query and the publisher pages.
//
// Every operation runs on the calling thread and blocks it; no network
// failure leaves an operation as an exception. The facade keeps its own
// copies of every text it is given.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/WinTypes.h"
#include "services/facade/AdSettings.h"
#include "services/facade/GameServiceSettings.h"

namespace corelib {
class Random;
class Vector;
}  // namespace corelib

// The listener of the update query.
class UpdateListener {
 public:
  virtual ~UpdateListener() = default;
  // status 3: no answer (reported first, and as the outcome of a failed
  // query); 0: the query starts / no update; 1: an update is offered.
  virtual void OnUpdateStatus(int32_t status, std::string info, std::string message) = 0;
};

class GameServices {
 public:
  // The entries of the engine's text table that the layer reads.
  static constexpr int kTextTableSize = 35;
  static constexpr int kReportTitleEntry = 31;
  static constexpr int kReportQuestionEntry = 32;

  // The one instance, constructed on first use, destroyed at process exit.
  static GameServices& GetInstance();

  GameServices();
  virtual ~GameServices();
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  virtual AdSettings* GetAdSettings() { return adSettings_.get(); }
  // Null before the first SetGameId.
  virtual GameServiceSettings* GetSettings() { return settings_.get(); }
  virtual platform::HINSTANCE GetInstanceHandle() { return instance_; }
  virtual void SetInstanceHandle(platform::HINSTANCE instance) { instance_ = instance; }
  virtual platform::HICON GetIcon() { return icon_; }
  virtual void SetIcon(platform::HICON icon) { icon_ = icon; }
  virtual platform::HBITMAP GetLogo() { return logo_; }
  virtual void SetLogo(platform::HBITMAP logo) { logo_ = logo; }
  // Entry 1 followed by entry 0 of the first text table, or null.
  virtual const char* GetStringPair();
  // The entry of the text table (a copy the facade owns), or null for a
  // missing entry or an index outside the table.
  virtual const char* GetStringTableEntry(int index);
  // Copies `count` entries (null entries stay null). The first call that
  // has a table also builds the string pair; later calls keep it.
  virtual void SetStringTable(const char* const* table, int count = kTextTableSize);
  // Replaces the table by 33 entries, all null but 31 (title) and 32
  // (question); returns 33.
  virtual int SetReportTexts(const char* title, const char* question);
  virtual int32_t GetGameId() { return gameId_; }
  // Stores the id and reads the service settings of that game afresh.
  virtual void SetGameId(int32_t gameId);

  // After a failure: builds the report, asks the player (when `ask`; the
  // answer defaults to No and nothing is sent when no dialog can be shown)
  // and posts it to the debug URL.
  virtual void SendDebugReport(uint8_t systemException, const char* customText, uint8_t ask);
  // At exit: with chance 1 in the ad interval and after the minimum play
  // time, opens a random downloaded ad page. True when a page was opened.
  virtual bool ShowExitPage(uint8_t first, uint8_t second);
  virtual void CheckForUpdate(UpdateListener* listener, uint8_t syncAds);
  virtual bool OpenDownloadPage();
  virtual bool OpenMoreGamesPage();
  // Opens the address in a browser window of the given client size (0, 0:
  // the browser's own), without bars when `hideBars`.
  virtual void OpenUrl(const std::string& url, int32_t width, int32_t height, uint8_t hideBars,
                       uint8_t wait);
  // A form POST of the single field "data"; true on the status code 200.
  virtual bool HttpPost(std::string data, std::string url);
  // Withdraws local ads the server no longer lists and downloads new ones.
  virtual void SyncAds(corelib::Vector* serverAds);
  virtual void QueryUpdateServer(uint8_t syncAds, std::string url, int32_t gameSetId,
                                 std::string version, UpdateListener* listener);

  // The facade's one random generator (exit page and ad choice).
  corelib::Random& GetRandom() { return *random_; }
  time_t GetStartTime() const { return startTime_; }

  // --- seams for tests and for the Linux port ---
  // The clock (seconds since 1970); defaults to time().
  void SetClock(std::function<time_t()> clock);
  time_t Now() const;
  void SetStartTime(time_t start) { startTime_ = start; }
  // The program folder under which "ads/" lives; empty: the player's folder
  // (platform::PlayerDir()).
  void SetProgramFolder(const std::string& folder) { programFolder_ = folder; }
  std::string ProgramFolder() const { return programFolder_; }
  // Starts a browser: receives the argument vector; returns false when it
  // could not start. The default spawns it detached (platform/Browser.h).
  using BrowserLauncher = std::function<bool(const std::vector<std::string>& argv)>;
  void SetBrowserLauncher(BrowserLauncher launcher);
  // Asks the report question; returns the message box answer (IDYES, IDNO).
  using QuestionAsker = std::function<int(const std::string& caption, const std::string& text)>;
  void SetQuestionAsker(QuestionAsker asker);
  // The report text, as SendDebugReport would send it.
  std::string BuildDebugReport(uint8_t systemException, const char* customText);

 private:
  int32_t gameId_ = 0;
  std::unique_ptr<AdSettings> adSettings_;
  platform::HINSTANCE instance_ = nullptr;
  std::unique_ptr<GameServiceSettings> settings_;
  bool haveStringPair_ = false;
  std::string stringPair_;
  platform::HBITMAP logo_ = nullptr;
  platform::HICON icon_ = nullptr;
  time_t startTime_ = 0;
  // The text table: own copies; `present` says which entries were not null.
  std::vector<std::string> texts_;
  std::vector<bool> textPresent_;
  corelib::Random* random_;
  std::function<time_t()> clock_;
  std::string programFolder_;
  BrowserLauncher browserLauncher_;
  QuestionAsker questionAsker_;
};
