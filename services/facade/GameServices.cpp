// The facade's life cycle, its texts and its settings.
#include "services/facade/GameServices.h"

#include <ace/Init_ACE.h>

#include "services/corelib/Random.h"
#include "services/net/Http.h"

GameServices& GameServices::GetInstance() {
  static GameServices instance;
  return instance;
}

GameServices::GameServices()
    : adSettings_(new AdSettings()), random_(nullptr), clock_([] { return time(nullptr); }) {
  ACE::init();
  startTime_ = time(nullptr);
  random_ = new corelib::Random();
}

GameServices::~GameServices() {
  settings_.reset();
  adSettings_.reset();
  corelib::ReleaseObject(random_);
  ACE::fini();
}

const char* GameServices::GetStringPair() { return haveStringPair_ ? stringPair_.c_str() : nullptr; }

const char* GameServices::GetStringTableEntry(int index) {
  if (index < 0 || static_cast<size_t>(index) >= texts_.size() || !textPresent_[index]) return nullptr;
  return texts_[static_cast<size_t>(index)].c_str();
}

void GameServices::SetStringTable(const char* const* table, int count) {
  texts_.clear();
  textPresent_.clear();
  if (!table || count <= 0) return;
  texts_.resize(static_cast<size_t>(count));
  textPresent_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    textPresent_[static_cast<size_t>(i)] = table[i] != nullptr;
    if (table[i]) texts_[static_cast<size_t>(i)] = table[i];
  }
  if (!haveStringPair_ && count >= 2) {
    stringPair_ = (table[1] ? std::string(table[1]) : std::string()) +
                  (table[0] ? std::string(table[0]) : std::string());
    haveStringPair_ = true;
  }
}

int GameServices::SetReportTexts(const char* title, const char* question) {
  constexpr int kEntries = 33;
  texts_.assign(kEntries, std::string());
  textPresent_.assign(kEntries, false);
  if (title) {
    texts_[kReportTitleEntry] = title;
    textPresent_[kReportTitleEntry] = true;
  }
  if (question) {
    texts_[kReportQuestionEntry] = question;
    textPresent_[kReportQuestionEntry] = true;
  }
  return kEntries;
}

void GameServices::SetGameId(int32_t gameId) {
  gameId_ = gameId;
  settings_.reset();
  settings_.reset(new GameServiceSettings(this));
}

void GameServices::SetClock(std::function<time_t()> clock) {
  clock_ = clock ? std::move(clock) : std::function<time_t()>([] { return time(nullptr); });
}

time_t GameServices::Now() const { return clock_(); }

void GameServices::SetBrowserLauncher(BrowserLauncher launcher) { browserLauncher_ = std::move(launcher); }

void GameServices::SetQuestionAsker(QuestionAsker asker) { questionAsker_ = std::move(asker); }

bool GameServices::HttpPost(std::string data, std::string url) { return net::HttpPost(data, url); }
