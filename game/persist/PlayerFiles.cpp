// The save files' names and owners, their removal, and setting a player
// file aside.
#include "game/persist/PlayerFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "engine/app/FileExists.h"
#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/base/DynamicArray.h"
#include "engine/io/DataFileReader.h"
#include "platform/AtomicWrite.h"
#include "platform/RegularFile.h"
#include "platform/Timer.h"

namespace {

// No profile's name comes near this; a longer one is a damaged file.
constexpr size_t kMaxSaveGamePlayerName = 4096;
// The counted forms after the tagged name: "~<tag>-2" up to this.
constexpr int kLastCounter = 9;

const char* SuffixOf(int32_t mode) { return mode == 0 ? "_classic.sav" : mode == 1 ? "_arcade.sav" : nullptr; }

// Eight hex digits drawn from the whole name (FNV-1a): what sets a player's
// file apart from another's of the same safe name.
std::string NameTag(const std::string& name) {
  uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  char text[9];
  std::snprintf(text, sizeof(text), "%08x", hash);
  return text;
}

// The names the player's file may have, in the order they are taken.
std::vector<std::string> Candidates(const std::string& player, const char* suffix) {
  const std::string stem = "savegames/" + Latin1ToUtf8(MakeSafeFileName(player));
  const std::string tagged = stem + "~" + NameTag(player);
  std::vector<std::string> names = {stem + suffix, tagged + suffix};
  for (int counter = 2; counter <= kLastCounter; ++counter)
    names.push_back(tagged + "-" + std::to_string(counter) + suffix);
  return names;
}

// The name earlier versions wrote: the safe name's Latin-1 bytes.
std::string EarlierName(const std::string& player, const char* suffix) {
  return "savegames/" + MakeSafeFileName(player) + suffix;
}

}  // namespace

std::string MakeSafeFileName(const std::string& name) {
  std::string safe = name.substr(0, kMaxPlayerName);
  for (char& c : safe) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      c = '_';
      continue;
    }
    switch (c) {
      case ' ': case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\':
      case '|':
        c = '_';
        break;
      default:
        break;
    }
  }
  return safe;
}

std::string Latin1ToUtf8(const std::string& text) {
  std::string utf8;
  utf8.reserve(text.size() * 2);
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (u >> 6));
      utf8 += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return utf8;
}

SaveOwner ReadSaveOwner(const std::string& path, std::string* player) {
  std::string why;
  const platform::FileRead file = platform::CheckRegularFile(path, kMaxSaveGameBytes, &why);
  if (file == platform::FileRead::Missing) return SaveOwner::None;
  if (file != platform::FileRead::Read) return SaveOwner::Unknown;
  try {
    DataFileReader reader(1, kMaxSaveGameBytes);
    reader.Open(path);
    if (reader.ReadUInt() != kSaveGameMagic) return SaveOwner::Unknown;
    *player = reader.ReadString();
    if (player->size() <= kMaxSaveGamePlayerName) return SaveOwner::Named;
  } catch (const GameTextException&) {
  } catch (const DynamicArrayException&) {
  } catch (const std::exception&) {
  }
  return SaveOwner::Unknown;
}

std::string ChooseSaveGameFileName(const std::string& player, int32_t mode,
                                   const std::vector<std::string>& otherProfiles) {
  const char* suffix = SuffixOf(mode);
  if (suffix == nullptr) return std::string();
  const std::vector<std::string> names = Candidates(player, suffix);
  std::vector<SaveOwner> owners;
  for (const std::string& name : names) {
    std::string named;
    owners.push_back(ReadSaveOwner(name, &named));
    if (owners.back() == SaveOwner::Named && named == player) return name;
  }
  // A file that names nobody is the player's while no other profile could
  // claim it.
  std::set<std::string> claimed;
  for (const std::string& other : otherProfiles) {
    if (other == player) continue;
    for (const std::string& name : Candidates(other, suffix)) claimed.insert(name);
    claimed.insert(EarlierName(other, suffix));
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (owners[i] == SaveOwner::Unknown && claimed.count(names[i]) == 0) return names[i];
  }
  // An earlier version's file, until the player has one of these names.
  const std::string earlier = EarlierName(player, suffix);
  std::string earlierOwner;
  if (earlier != names[0] && ReadSaveOwner(earlier, &earlierOwner) == SaveOwner::Named && earlierOwner == player)
    return earlier;
  for (size_t i = 0; i < names.size(); ++i) {
    if (owners[i] == SaveOwner::None) return names[i];
  }
  return std::string();
}

void DeleteSaveGame(const std::string& fileName, const std::string& player) {
  if (!FileExists(fileName)) return;
  std::string named;
  if (ReadSaveOwner(fileName, &named) == SaveOwner::Named && named != player) {
    GetLogger()->Log("Save game " + fileName + " holds another player's game; it stays.\n");
    return;
  }
  std::remove(fileName.c_str());
  int32_t retries = 0;
  while (FileExists(fileName)) {
    if (retries == 10) {
      throw GameTextException(0, "ERROR: Could not delete savegame: \"%s\"!\n", fileName.c_str());
    }
    ++retries;
    platform::Sleep(10);
    std::remove(fileName.c_str());
  }
}

bool SaveGameReadable(const std::string& fileName) {
  std::string why;
  const platform::FileRead check = platform::CheckRegularFile(fileName, kMaxSaveGameBytes, &why);
  if (check == platform::FileRead::Read) return true;
  if (check != platform::FileRead::Missing)
    SetAsidePlayerFile("Save game", fileName, platform::FileReadText(check, why));
  return false;
}

uint64_t SaveFileDigest(const std::string& fileName) {
  std::string bytes, why;
  if (platform::ReadRegularFile(fileName, kMaxSaveGameBytes, &bytes, &why) != platform::FileRead::Read) return 0;
  uint64_t hash = 1469598103934665603ull;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string SetAsidePlayerFile(const std::string& what, const std::string& file, const std::string& reason) {
  const std::string aside = platform::MoveAside(file);
  const int error = errno;
  const std::string where = !aside.empty() ? " set aside as " + aside
                                           : " could not be set aside (" + std::string(std::strerror(error)) + ")";
  std::string line = "ERROR: " + what + " " + file + where;
  if (!reason.empty()) line += ": " + reason;
  if (line.back() != '\n') line += "\n";
  GetLogger()->Log(line);
  return aside;
}
