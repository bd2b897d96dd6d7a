// File locations of the program on Linux.
//
// The run folder holds the content (properties/, tilvaran.dat, the layout
// list, scripts, music) and is only read: $TILVARAN_DATA when set, else the
// folder of the executable. The player's files ("tilvaran.cfg", "savegames/",
// "game.log", the ads folder "ads/") live in the player folder,
// $XDG_DATA_HOME/tilvaran (else ~/.local/share/tilvaran), which is the
// working directory of the running program, so that the relative names the
// game uses for them resolve there. Content names resolve below the content
// folder (platform/DiskPath.h). The registry store alone lives in the user's
// configuration folder.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The folder of the running executable (from /proc/self/exe), no trailing '/'.
std::string ExecutableDir();
// The content folder once the program has set it (SetContentDir), else
// $TILVARAN_DATA when set and not empty, else ExecutableDir().
std::string RunDir();
// The folder content names resolve in ("" until set: the working directory).
void SetContentDir(const std::string& folder);
const std::string& ContentDir();
// $XDG_DATA_HOME/tilvaran (an absolute $XDG_DATA_HOME only), else
// ~/.local/share/tilvaran.
std::string PlayerDir();
// Moves the player's files ("tilvaran.cfg", "tilvaran.cfg.bad", "savegames",
// "game.log", "ads") that an older run left in runFolder into
// playerFolder: each one whose name is still free there is moved (or, when
// the run folder cannot give it up, copied); one that exists in both places
// stays where it is and is reported in `notes`, one line each.
void MovePlayerFiles(const std::string& runFolder, const std::string& playerFolder,
                     std::vector<std::string>* notes = nullptr);
// The program's start: makes the run folder absolute and the content folder,
// creates the player folder (mode 0700), moves old player files over from the
// run folder and makes the player folder the working directory. False (with
// error filled) when the player folder cannot be made or entered.
bool EnterPlayerDir(std::string* error = nullptr, std::vector<std::string>* notes = nullptr);
// $XDG_CONFIG_HOME/tilvaran (falling back to ~/.config/tilvaran).
std::string ConfigDir();
// ConfigDir() + "/registry": the per-user registry store.
std::string RegistryPath();

}  // namespace platform
