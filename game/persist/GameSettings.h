// GameSettings: what the game remembers between runs, in one binary file
// ("tilvaran.cfg" in the run folder): the player profiles with their
// preferences, the current profile, the high scores of both modes (at most 6
// per layout, best first), two id counters and, after them when there are
// any, the saves of finished games still to be removed (NoteFinishedSave).
// One process-wide instance.
//
// The file is written to a temporary name and renamed into place, so a
// failed write leaves the old file; the failure is logged and reported
// through the error reporter and the game goes on. A corrupt or truncated
// file, or anything in its place that is not a regular file of at most
// kMaxSettingsFileBytes (a FIFO, a device, a folder), is moved aside to
// "<file>.bad" (".bad.1", ... when that is taken) and what could be read is
// kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/DynamicArray.h"
#include "game/persist/GameSetup.h"

constexpr uint32_t kSettingsMagic = 0x82087641;
constexpr int32_t kHighScoresPerLayout = 6;
// The largest settings file that is read: a real one holds a few kilobytes
// (about 100 bytes a profile, 60 a high score).
constexpr uint64_t kMaxSettingsFileBytes = uint64_t{16} << 20;

struct UserProfile {
  UserProfile(const std::string& name, int32_t westernSign, int32_t chineseSign,
              int32_t chineseSignExtra);

  std::string name;
  int32_t westernSign;
  int32_t chineseSign;
  int32_t chineseSignExtra;
  int32_t hints = 1;
  int32_t spareFlag = 1;
  int32_t effects = 1;
  std::string classicLayout = "TRADITIONAL";
  std::string classicTileSet = "TILESET_FANCY";
  int32_t classicDifficulty = 1;
  std::string arcadeLayout = "RANDOM";
  std::string arcadeTileSet = "TILESET_FANCY";
  int32_t arcadeDifficulty = 1;
  int32_t lastMode = 0;
};

struct ClassicHighScore {
  uint32_t id = 0;
  std::string layout;
  std::string player;
  uint32_t time = 0;  // seconds; smaller is better
  int32_t difficulty = 1;
  std::string date;
  std::string tileSet;  // display name
};

struct ArcadeHighScore {
  uint32_t id = 0;
  std::string player;
  std::string layout;  // or "RANDOM"
  int32_t difficulty = 1;
  uint32_t score = 0;  // larger is better
  int32_t level = 1;
  std::string date;
  std::string tileSet;
};

class GameSettings {
 public:
  // Deletes an existing global instance and becomes the global instance.
  explicit GameSettings(const std::string& fileName);
  GameSettings(const GameSettings&) = delete;
  GameSettings& operator=(const GameSettings&) = delete;
  virtual ~GameSettings();

  // Every profile (no current profile), then ClearHighScores.
  virtual void ClearAll();
  // Reads the file; never throws. Returns false when the file was corrupt
  // (then copied aside); a missing file is no fault.
  virtual bool ReadSettings();
  // Before the first ReadSettings: the temporary files that interrupted
  // writes of the file left beside it. The newest one that reads whole and
  // is newer than the file takes its place (it is the last write, complete
  // but not yet renamed); every other one is removed. Leaves the settings
  // empty.
  void RecoverInterruptedWrites();
  // Writes the file; never throws. On failure the old file stays, the
  // failure is logged and reported, and false is returned; what was not
  // written is written by the next write (WriteUnsaved: on leaving a game
  // and at exit). A write that succeeds removes the save files of finished
  // games that waited for it (SettleFinishedSaves).
  virtual bool WriteSettings();
  // True while a change failed to reach the file.
  bool HasUnsavedChanges() const { return unsaved_; }
  // Writes the file when a change failed to reach it; true when nothing
  // waits any more.
  bool WriteUnsaved();
  // A game has ended and its player's save file holds it: noted as
  // finished with a digest of its bytes, before the write that records the
  // result, so that the file records it too (after the high scores; files
  // without such a list are read as they always were). A later start that
  // finds a noted save with the same bytes removes it instead of offering
  // it (SettleFinishedSaves), so a kill between the write and the removal
  // never lets the same game end twice. Nothing is noted for a missing file
  // or another player's.
  void NoteFinishedSave(const std::string& saveFile, const std::string& player);
  // The save file of a game that has just ended (noted now when it was not):
  // removed at once when the file holds every change (the game's high
  // score), otherwise kept on disk until a write succeeds, so that a crash
  // or a full disk leaves either the result in the file or the game in its
  // save.
  void RemoveSaveOnceWritten(const std::string& saveFile, const std::string& player);
  // Removes the noted saves that still hold the bytes they held when their
  // games ended, and forgets those that do not (a new game saved over them)
  // or are gone. One that cannot be removed stays noted. Called after every
  // successful write, and at start once the file is read.
  void SettleFinishedSaves();
  // True for a noted save file still waiting: it is no game to continue,
  // and a new game does not remove it.
  bool IsFinishedSave(const std::string& saveFile) const;
  // The file holds a new game now (it was written over): no longer removed.
  void ForgetFinishedSave(const std::string& saveFile);
  // The player's save file of the mode among these profiles
  // (ChooseSaveGameFileName).
  std::string SaveGameFileName(const std::string& player, int32_t mode) const;
  // Empties both high-score tables and resets both ids of the entries added
  // last.
  virtual void ClearHighScores();
  // The default entries for the layouts (index 0 is "RANDOM"), the first
  // tile set's display name and the six names (ARRAY_HIGHSCORE_NAMES).
  virtual void ResetHighScores(const std::vector<std::string>& layoutNames,
                               const std::string& tileSetName,
                               const std::vector<std::string>& playerNames);
  virtual uint32_t GetClassicIdCounter() const { return classicIdCounter_; }
  virtual uint32_t GetArcadeIdCounter() const { return arcadeIdCounter_; }
  virtual int32_t GetFlag() const { return flag_; }
  virtual void SetFlag(int32_t flag) { flag_ = flag; }

  // True when the entry is among the best 6 of its layout (the file is then
  // written).
  bool AddClassicHighScore(const std::string& layout, const std::string& player, uint32_t seconds,
                           int32_t difficulty, const std::string& tileSet);
  bool AddArcadeHighScore(const std::string& layout, int32_t level, const std::string& player,
                          uint32_t score, int32_t difficulty, const std::string& tileSet);

  // The first profile with exactly that name, or none.
  void SelectProfile(const std::string& name);
  UserProfile* GetCurrentProfile() const { return current_; }
  UserProfile* FindProfile(const std::string& name) const;
  // Appends a profile (owned from now on) and returns it.
  UserProfile* AddProfile(UserProfile* profile);
  // Removes and destroys the first profile with exactly that name; when it
  // was the current profile there is no current profile any more. False when
  // no profile has the name.
  bool RemoveProfile(const std::string& name);
  // Why a new profile of that name may not be made: "" when it may; "blank"
  // for an empty or blank name; "exists" when its trimmed form, or its save
  // file name (also the Latin-1 one of earlier versions), equals an existing
  // profile's.
  std::string CheckNewProfileName(const std::string& name) const;

  // Preferences of the current profile for the mode and whether its save
  // file is there to be read (SaveGameReadable, which sets aside anything
  // else in its place); false (setup untouched) without a current profile.
  bool SavedGameSummary(int32_t mode, GameSetup& setup) const;

  const OwningDynamicArray<UserProfile*>& GetProfiles() const { return profiles_; }
  const OwningDynamicArray<ClassicHighScore*>& GetClassicHighScores() const { return classic_; }
  const OwningDynamicArray<ArcadeHighScore*>& GetArcadeHighScores() const { return arcade_; }
  const std::string& GetFileName() const { return fileName_; }

 private:
  // Reads the named file as ReadSettings does; a damaged one is moved aside
  // only when keepDamaged is set.
  bool ReadSettingsFile(const std::string& file, bool keepDamaged);

  OwningDynamicArray<UserProfile*> profiles_;
  OwningDynamicArray<ArcadeHighScore*> arcade_;
  OwningDynamicArray<ClassicHighScore*> classic_;
  std::string fileName_;
  UserProfile* current_ = nullptr;
  uint32_t classicIdCounter_ = 0;
  uint32_t arcadeIdCounter_ = 0;
  int32_t flag_ = 1;
  bool unsaved_ = false;
  // The saves of finished games waiting for their removal.
  struct FinishedSave {
    std::string file;
    std::string player;
    uint64_t digest = 0;
  };
  std::vector<FinishedSave> finished_;
};

GameSettings* CreateGameSettings(const std::string& fileName);
void DeleteGameSettings();
// The global instance, or null.
GameSettings* GetGameSettings();

// How a failed settings or save-game write reaches the player (a dialog once
// the dialogs exist); the default only logs. Returns the previous reporter.
using WriteFailureReporter = void (*)(const std::string& message);
WriteFailureReporter SetWriteFailureReporter(WriteFailureReporter reporter);
void ReportWriteFailure(const std::string& message);

// Today's local date in the short form of the time locale the environment
// names ("%x" of LC_ALL, LC_TIME or LANG), at most 19 characters.
std::string CurrentDateString();
