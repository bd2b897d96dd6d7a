// PlayerFiles: what the settings file and the save games share about the
// files of the player folder: the save files' names and whose each one is,
// their removal, the check of what lies at a save file's name, a digest of
// a save's bytes, and the one way a damaged or refused player file is set
// aside.
//
// A save file is "savegames/<safe name>_classic.sav" for mode 0 and
// "..._arcade.sav" for mode 1, the player's name (Latin-1) written as UTF-8.
// Two names can give one safe name ("a b" and "a_b", names alike in their
// first kMaxPlayerName characters), and one player's name can be another's
// tagged form below: a file at a name is a player's only when the name
// stored in it is theirs. The names a player's file may have, in order: the
// plain one, "<safe name>~<tag>_classic.sav" (the tag eight hex digits drawn
// from the whole name), then that one with a counter ("~<tag>-2", up to
// "-9"). The player's file is the one of these that names the player; else
// one that names nobody (it is damaged) and that no other profile's names
// can give; else a file under the name's Latin-1 bytes (written by earlier
// versions) that names the player; else the first free one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kSaveGameMagic = 0x6da1b43c;

// The longest player name a profile or a save file takes.
constexpr size_t kMaxPlayerName = 24;

// The largest save file that is read: a real one holds a few kilobytes (a
// board of at most kMaxDealtTiles tiles in three lists, the level table).
constexpr uint64_t kMaxSaveGameBytes = uint64_t{1} << 20;

// The name with every space, control byte and '"', '*', '/', ':', '<', '>',
// '?', '\', '|' replaced by '_', cut to kMaxPlayerName characters.
std::string MakeSafeFileName(const std::string& name);
// The Latin-1 text as UTF-8.
std::string Latin1ToUtf8(const std::string& text);

// The player's save file of the mode by the rule above, given the names of
// the other profiles; "" for a mode other than 0 and 1, and when every name
// the player may have is another's.
std::string ChooseSaveGameFileName(const std::string& player, int32_t mode,
                                   const std::vector<std::string>& otherProfiles);

// Whose game a save file holds, from its first bytes (the magic, then the
// player's name): nobody's when nothing is there, Unknown when the file is
// damaged or no regular file.
enum class SaveOwner { None, Named, Unknown };
SaveOwner ReadSaveOwner(const std::string& path, std::string* player);

// Deletes the player's file when it exists; a file that holds another
// player's game is left alone (logged). Raises GameTextException "ERROR:
// Could not delete savegame: \"%s\"!\n" when it is still there after 10
// retries.
void DeleteSaveGame(const std::string& fileName, const std::string& player);

// Whether something is at the save file's name that can be read: true for a
// regular file of at most kMaxSaveGameBytes. Anything else at the name (a
// FIFO, a device, a folder, a larger file, one that cannot be opened) is
// refused without a read and set aside as a damaged save game is, with its
// log line; false then, and false when there is nothing.
bool SaveGameReadable(const std::string& fileName);

// A digest of the save file's bytes (FNV-1a, 64 bits); 0 when no readable
// save file is there.
uint64_t SaveFileDigest(const std::string& fileName);

// Moves whatever has the player file's name aside (a damaged or refused
// file) to "<file>.bad" (".bad.1", ... when that is taken) and logs "ERROR:
// <what> <file> set aside as <aside>: <reason>" (or that it could not be
// moved). Returns the new name, "" when nothing was moved.
std::string SetAsidePlayerFile(const std::string& what, const std::string& file,
                               const std::string& reason);
