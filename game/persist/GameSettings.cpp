// The settings file: profiles, high scores and their file.
#include "game/persist/GameSettings.h"

#include <locale.h>
#include <time.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "engine/app/FileExists.h"
#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/base/StringUtils.h"
#include "engine/io/DataFileReader.h"
#include "engine/io/DataFileWriter.h"
#include "game/persist/PlayerFiles.h"
#include "platform/AtomicWrite.h"
#include "platform/RegularFile.h"

namespace {

GameSettings* g_settings = nullptr;

void LogOnly(const std::string&) {}
WriteFailureReporter g_reporter = LogOnly;

// A read fault of a settings file that is there but damaged.
struct Corrupt {};

int32_t ReadDifficulty(DataReader& reader) {
  int32_t difficulty = reader.ReadInt();
  if (difficulty < 0 || difficulty > 2) throw Corrupt();
  return difficulty;
}

int32_t ReadCount(DataReader& reader) {
  int32_t count = reader.ReadInt();
  if (count < 0) throw Corrupt();
  return count;  // a count beyond the file ends at its end
}


// Moves the damaged file aside (moved, not copied: the next start does not
// find it again, and the next write makes a new file in its place) and logs
// it with the reason.
void SetAside(const std::string& file, const std::string& reason) {
  GetLogger()->Log("ERROR: Gamesettings file \"" + file + "!\" corrupt!\n");
  SetAsidePlayerFile("Gamesettings file", file, reason);
}

// Keeps the best kHighScoresPerLayout entries of the entry's layout at the end
// of the list; the order within ties is the older first. better(a, b) is true
// when b must move ahead of a.
template <class Entry, class Worse>
bool Rank(OwningDynamicArray<Entry*>& list, Entry* entry, Worse worse) {
  DynamicArray<Entry*> scratch;
  uint32_t i = 0;
  while (i < list.Size()) {
    Entry* e = list.ElementAt(i);
    if (e->layout == entry->layout) {
      scratch.AddElement(list.RemoveElementAt(i));
    } else {
      ++i;
    }
  }
  scratch.AddElement(entry);
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (uint32_t k = 0; k + 1 < scratch.Size(); ++k) {
      if (worse(scratch.ElementAt(k), scratch.ElementAt(k + 1))) {
        scratch.Swap(k, k + 1);
        swapped = true;
      }
    }
  }
  bool kept = false;
  for (uint32_t k = 0; k < scratch.Size(); ++k) {
    Entry* e = scratch.ElementAt(k);
    if (k < static_cast<uint32_t>(kHighScoresPerLayout)) {
      list.AddElement(e);
      if (e == entry) kept = true;
    } else {
      delete e;
    }
  }
  return kept;
}

std::string Trimmed(std::string name) {
  TrimLeft(name);
  TrimRight(name);
  return name;
}

}  // namespace

UserProfile::UserProfile(const std::string& name, int32_t westernSign, int32_t chineseSign,
                         int32_t chineseSignExtra)
    : name(name), westernSign(westernSign), chineseSign(chineseSign), chineseSignExtra(chineseSignExtra) {}

GameSettings::GameSettings(const std::string& fileName) : fileName_(fileName) {
  if (g_settings != nullptr) delete g_settings;
  g_settings = this;
}

GameSettings::~GameSettings() {
  GameSettings::ClearAll();
  if (g_settings == this) g_settings = nullptr;
}

void GameSettings::ClearAll() {
  current_ = nullptr;
  profiles_.DeleteAllElements();
  ClearHighScores();
}

void GameSettings::ClearHighScores() {
  classicIdCounter_ = 0;
  arcadeIdCounter_ = 0;
  classic_.DeleteAllElements();
  arcade_.DeleteAllElements();
}

bool GameSettings::ReadSettings() { return ReadSettingsFile(fileName_, true); }

void GameSettings::RecoverInterruptedWrites() {
  const std::vector<std::string> replaced = platform::SettleLeftoverTemporaries(
      ".",
      // The file's own writes, and those of its set-aside copies.
      [this](const std::string& target) { return target.compare(0, fileName_.size(), fileName_) == 0; },
      [this](const std::string& path, const std::string& target) {
        return target == fileName_ && ReadSettingsFile(path, false);
      });
  if (!replaced.empty())
    GetLogger()->Log("Settings file " + fileName_ + " taken from an interrupted write.\n");
  ClearAll();
}

bool GameSettings::ReadSettingsFile(const std::string& file, bool keepDamaged) {
  ClearAll();
  finished_.clear();
  // Only a regular file of a sane size is read. A FIFO, a device, a folder or
  // a file of gigabytes in its place is refused before a byte is read and
  // set aside as a damaged file is.
  std::string why;
  const platform::FileRead check = platform::CheckRegularFile(file, kMaxSettingsFileBytes, &why);
  if (check == platform::FileRead::Missing) return true;
  if (check != platform::FileRead::Read) {
    if (keepDamaged) SetAside(file, platform::FileReadText(check, why));
    return false;
  }
  std::string currentName;
  bool corrupt = false;
  try {
    DataFileReader reader(1, kMaxSettingsFileBytes);
    reader.Open(file);
    uint32_t magic = reader.ReadUInt();
    uint8_t version = reader.ReadByte();
    uint8_t reserved = reader.ReadByte();
    if (magic != kSettingsMagic || version != 1 || reserved != 0) throw Corrupt();
    currentName = reader.ReadString();
    int32_t count = ReadCount(reader);
    for (int32_t i = 0; i < count; ++i) {
      // Only a profile read whole is kept.
      std::unique_ptr<UserProfile> held(new UserProfile("", 0, 0, 0));
      UserProfile* p = held.get();
      p->classicTileSet = p->arcadeTileSet = p->classicLayout = p->arcadeLayout = "";
      p->name = reader.ReadString();
      p->westernSign = reader.ReadInt();
      p->chineseSign = reader.ReadInt();
      p->chineseSignExtra = reader.ReadInt();
      p->spareFlag = reader.ReadInt();
      p->hints = reader.ReadInt();
      p->effects = reader.ReadInt();
      p->classicLayout = reader.ReadString();
      p->classicTileSet = reader.ReadString();
      p->classicDifficulty = ReadDifficulty(reader);
      p->arcadeLayout = reader.ReadString();
      p->arcadeTileSet = reader.ReadString();
      p->arcadeDifficulty = ReadDifficulty(reader);
      p->lastMode = reader.ReadInt();
      profiles_.AddElement(held.release());
    }
    classicIdCounter_ = reader.ReadUInt();
    arcadeIdCounter_ = reader.ReadUInt();
    flag_ = reader.ReadInt();
    count = ReadCount(reader);
    for (int32_t i = 0; i < count; ++i) {
      std::unique_ptr<ClassicHighScore> held(new ClassicHighScore());
      ClassicHighScore* e = held.get();
      e->id = reader.ReadUInt();
      e->player = reader.ReadString();
      e->layout = reader.ReadString();
      e->difficulty = ReadDifficulty(reader);
      e->time = reader.ReadUInt();
      e->date = reader.ReadString();
      e->tileSet = reader.ReadString();
      classic_.AddElement(held.release());
    }
    count = ReadCount(reader);
    for (int32_t i = 0; i < count; ++i) {
      std::unique_ptr<ArcadeHighScore> held(new ArcadeHighScore());
      ArcadeHighScore* e = held.get();
      e->id = reader.ReadUInt();
      e->player = reader.ReadString();
      e->layout = reader.ReadString();
      e->difficulty = ReadDifficulty(reader);
      e->level = reader.ReadInt();
      e->score = reader.ReadUInt();
      e->date = reader.ReadString();
      e->tileSet = reader.ReadString();
      arcade_.AddElement(held.release());
    }
    // The saves of finished games whose results this file holds (files of
    // earlier versions end before).
    if (!reader.IsEOF()) {
      count = ReadCount(reader);
      for (int32_t i = 0; i < count; ++i) {
        FinishedSave save;
        save.file = reader.ReadString();
        save.player = reader.ReadString();
        const uint64_t high = reader.ReadUInt();
        save.digest = high << 32 | reader.ReadUInt();
        finished_.push_back(save);
      }
    }
    reader.Close();
  } catch (const Corrupt&) {
    corrupt = true;
  } catch (const GameTextException&) {
    corrupt = true;
  } catch (const std::exception&) {
    corrupt = true;
  }
  if (corrupt && keepDamaged) SetAside(file, "");
  SelectProfile(currentName);
  if (current_ == nullptr && profiles_.Size() != 0) current_ = profiles_.ElementAt(0);
  return !corrupt;
}

bool GameSettings::WriteSettings() {
  try {
    DataFileWriter writer(1);
    writer.Open(fileName_);
    writer.WriteUInt(kSettingsMagic);
    writer.WriteByte(1);
    writer.WriteByte(0);
    writer.WriteString(current_ != nullptr ? current_->name : std::string());
    writer.NewLine(0);
    writer.WriteInt(static_cast<int32_t>(profiles_.Size()));
    for (const UserProfile* p : profiles_) {
      writer.WriteString(p->name);
      writer.WriteInt(p->westernSign);
      writer.WriteInt(p->chineseSign);
      writer.WriteInt(p->chineseSignExtra);
      writer.WriteInt(p->spareFlag);
      writer.WriteInt(p->hints);
      writer.WriteInt(p->effects);
      writer.WriteString(p->classicLayout);
      writer.WriteString(p->classicTileSet);
      writer.WriteInt(p->classicDifficulty);
      writer.WriteString(p->arcadeLayout);
      writer.WriteString(p->arcadeTileSet);
      writer.WriteInt(p->arcadeDifficulty);
      writer.WriteInt(p->lastMode);
      writer.NewLine(0);
    }
    writer.WriteUInt(classicIdCounter_);
    writer.WriteUInt(arcadeIdCounter_);
    writer.WriteInt(flag_);
    writer.WriteInt(static_cast<int32_t>(classic_.Size()));
    for (const ClassicHighScore* e : classic_) {
      writer.WriteUInt(e->id);
      writer.WriteString(e->player);
      writer.WriteString(e->layout);
      writer.WriteInt(e->difficulty);
      writer.WriteUInt(e->time);
      writer.WriteString(e->date);
      writer.WriteString(e->tileSet);
      writer.NewLine(0);
    }
    writer.WriteInt(static_cast<int32_t>(arcade_.Size()));
    for (const ArcadeHighScore* e : arcade_) {
      writer.WriteUInt(e->id);
      writer.WriteString(e->player);
      writer.WriteString(e->layout);
      writer.WriteInt(e->difficulty);
      writer.WriteInt(e->level);
      writer.WriteUInt(e->score);
      writer.WriteString(e->date);
      writer.WriteString(e->tileSet);
      writer.NewLine(0);
    }
    // Only when there are any, so that a file without them is as earlier
    // versions wrote it.
    if (!finished_.empty()) {
      writer.WriteInt(static_cast<int32_t>(finished_.size()));
      for (const FinishedSave& save : finished_) {
        writer.WriteString(save.file);
        writer.WriteString(save.player);
        writer.WriteUInt(static_cast<uint32_t>(save.digest >> 32));
        writer.WriteUInt(static_cast<uint32_t>(save.digest));
        writer.NewLine(0);
      }
    }
    writer.Close();
    unsaved_ = false;
    // The results are on disk: the saves of the games they came from go.
    SettleFinishedSaves();
    return true;
  } catch (const GameTextException& e) {
    GetLogger()->Log(std::string("ERROR: Could not write game settings! ") + e.GetMessage());
  } catch (const std::exception& e) {
    GetLogger()->Log(std::string("ERROR: Could not write game settings! ") + e.what() + "\n");
  }
  unsaved_ = true;
  ReportWriteFailure("ERROR: Could not write game settings!");
  return false;
}

bool GameSettings::WriteUnsaved() { return !unsaved_ || WriteSettings(); }

void GameSettings::NoteFinishedSave(const std::string& saveFile, const std::string& player) {
  ForgetFinishedSave(saveFile);
  if (saveFile.empty()) return;
  std::string named;
  const SaveOwner owner = ReadSaveOwner(saveFile, &named);
  if (owner == SaveOwner::None || (owner == SaveOwner::Named && named != player)) return;
  finished_.push_back(FinishedSave{saveFile, player, SaveFileDigest(saveFile)});
}

void GameSettings::RemoveSaveOnceWritten(const std::string& saveFile, const std::string& player) {
  if (saveFile.empty()) return;
  if (!IsFinishedSave(saveFile)) NoteFinishedSave(saveFile, player);
  if (!IsFinishedSave(saveFile)) return;
  if (unsaved_) {
    GetLogger()->Log("Save game " + saveFile + " kept until the game settings are written.\n");
    return;
  }
  SettleFinishedSaves();
}

void GameSettings::SettleFinishedSaves() {
  std::vector<FinishedSave> waiting;
  for (const FinishedSave& save : finished_) {
    // A file that holds other bytes now is a new game, not the finished one.
    if (!FileExists(save.file) || SaveFileDigest(save.file) != save.digest) continue;
    try {
      DeleteSaveGame(save.file, save.player);
    } catch (const GameTextException& e) {
      GetLogger()->Log(e.GetMessage());
      waiting.push_back(save);  // tried again after the next write
    }
  }
  finished_.swap(waiting);
}

bool GameSettings::IsFinishedSave(const std::string& saveFile) const {
  for (const FinishedSave& save : finished_) {
    if (save.file == saveFile) return true;
  }
  return false;
}

void GameSettings::ForgetFinishedSave(const std::string& saveFile) {
  for (size_t i = 0; i < finished_.size(); ++i) {
    if (finished_[i].file == saveFile) {
      finished_.erase(finished_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

std::string GameSettings::SaveGameFileName(const std::string& player, int32_t mode) const {
  std::vector<std::string> others;
  for (const UserProfile* profile : profiles_) others.push_back(profile->name);
  return ChooseSaveGameFileName(player, mode, others);
}

void GameSettings::ResetHighScores(const std::vector<std::string>& layoutNames,
                                   const std::string& tileSetName,
                                   const std::vector<std::string>& playerNames) {
  ClearHighScores();
  std::string date = CurrentDateString();
  auto nameAt = [&](size_t i) { return i < playerNames.size() ? playerNames[i] : std::string(); };
  for (size_t l = 1; l < layoutNames.size(); ++l) {
    for (int32_t i = 0; i < kHighScoresPerLayout; ++i) {
      std::unique_ptr<ClassicHighScore> held(new ClassicHighScore());
      ClassicHighScore* e = held.get();
      e->id = classicIdCounter_++;
      e->time = static_cast<uint32_t>(180 + 60 * i);
      e->difficulty = 1;
      e->date = date;
      e->layout = layoutNames[l];
      e->tileSet = tileSetName;
      e->player = nameAt(static_cast<size_t>(i));
      classic_.AddElement(held.release());
    }
  }
  for (size_t l = 0; l < layoutNames.size(); ++l) {
    for (int32_t i = 0; i < kHighScoresPerLayout; ++i) {
      ArcadeHighScore* e = new ArcadeHighScore();
      e->id = arcadeIdCounter_++;
      e->score = static_cast<uint32_t>(500000 - 75000 * i);
      e->level = 6 - i;
      e->difficulty = 1;
      e->date = date;
      e->layout = layoutNames[l];
      e->tileSet = tileSetName;
      e->player = nameAt(static_cast<size_t>(i));
      arcade_.AddElement(e);
    }
  }
}

bool GameSettings::AddClassicHighScore(const std::string& layout, const std::string& player,
                                       uint32_t seconds, int32_t difficulty,
                                       const std::string& tileSet) {
  ClassicHighScore* entry = new ClassicHighScore();
  entry->layout = layout;
  entry->player = player;
  entry->time = seconds;
  entry->difficulty = difficulty;
  entry->date = CurrentDateString();
  entry->tileSet = tileSet;
  entry->id = classicIdCounter_ + 1;
  bool kept = Rank(classic_, entry, [](const ClassicHighScore* a, const ClassicHighScore* b) {
    return a->time > b->time;
  });
  if (kept) {
    ++classicIdCounter_;
    WriteSettings();
  }
  return kept;
}

bool GameSettings::AddArcadeHighScore(const std::string& layout, int32_t level,
                                      const std::string& player, uint32_t score,
                                      int32_t difficulty, const std::string& tileSet) {
  ArcadeHighScore* entry = new ArcadeHighScore();
  entry->layout = layout;
  entry->level = level;
  entry->player = player;
  entry->score = score;
  entry->difficulty = difficulty;
  entry->date = CurrentDateString();
  entry->tileSet = tileSet;
  entry->id = arcadeIdCounter_ + 1;
  bool kept = Rank(arcade_, entry, [](const ArcadeHighScore* a, const ArcadeHighScore* b) {
    return a->score < b->score;
  });
  if (kept) {
    ++arcadeIdCounter_;
    WriteSettings();
  }
  return kept;
}

void GameSettings::SelectProfile(const std::string& name) { current_ = FindProfile(name); }

UserProfile* GameSettings::FindProfile(const std::string& name) const {
  for (UserProfile* p : profiles_) {
    if (p->name == name) return p;
  }
  return nullptr;
}

UserProfile* GameSettings::AddProfile(UserProfile* profile) {
  profiles_.AddElement(profile);
  return profile;
}

bool GameSettings::RemoveProfile(const std::string& name) {
  for (uint32_t i = 0; i < profiles_.Size(); ++i) {
    UserProfile* p = profiles_.ElementAt(i);
    if (p->name != name) continue;
    if (current_ == p) current_ = nullptr;
    profiles_.RemoveElementAt(i);
    delete p;
    return true;
  }
  return false;
}

std::string GameSettings::CheckNewProfileName(const std::string& name) const {
  std::string trimmed = Trimmed(name);
  if (trimmed.empty()) return "blank";
  // The file names on disk are UTF-8; earlier versions wrote the Latin-1
  // bytes, so a name whose bytes spell another's UTF-8 file name (or the
  // other way round) would share its files too.
  const std::string file = MakeSafeFileName(trimmed);
  const std::string utf8 = Latin1ToUtf8(file);
  for (const UserProfile* p : profiles_) {
    std::string other = Trimmed(p->name);
    const std::string otherFile = MakeSafeFileName(other);
    if (other == trimmed || otherFile == file || Latin1ToUtf8(otherFile) == file || otherFile == utf8) {
      return "exists";
    }
  }
  return std::string();
}

bool GameSettings::SavedGameSummary(int32_t mode, GameSetup& setup) const {
  if (current_ == nullptr) return false;
  setup.mode = mode;
  if (mode == 0) {
    setup.difficulty = current_->classicDifficulty;
    setup.layoutName = current_->classicLayout;
    setup.tileSetKey = current_->classicTileSet;
  } else if (mode == 1) {
    setup.difficulty = current_->arcadeDifficulty;
    setup.layoutName = current_->arcadeLayout;
    setup.tileSetKey = current_->arcadeTileSet;
  }
  const std::string saveFile = SaveGameFileName(current_->name, mode);
  setup.continueSaved = SaveGameReadable(saveFile) && !IsFinishedSave(saveFile) ? 1 : 0;
  return true;
}

GameSettings* CreateGameSettings(const std::string& fileName) { return new GameSettings(fileName); }

void DeleteGameSettings() { delete g_settings; }

GameSettings* GetGameSettings() { return g_settings; }

WriteFailureReporter SetWriteFailureReporter(WriteFailureReporter reporter) {
  WriteFailureReporter previous = g_reporter;
  g_reporter = reporter != nullptr ? reporter : LogOnly;
  return previous;
}

void ReportWriteFailure(const std::string& message) { g_reporter(message); }

std::string CurrentDateString() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[20] = {0};
  // The time locale of the environment (LC_ALL, LC_TIME, LANG), whatever the
  // program's own locale is; the program's locale (C) when that one cannot
  // be had or its date does not fit the buffer.
  locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  size_t length = 0;
  if (user != static_cast<locale_t>(0)) {
    length = strftime_l(buffer, sizeof(buffer), "%x", &local, user);
    freelocale(user);
  }
  if (length == 0 && std::strftime(buffer, sizeof(buffer), "%x", &local) == 0) return std::string();
  return buffer;
}
