// File locations of the program on Linux.
//
// The run folder holds the content (properties/, tilvaran.dat, the layout
// list, scripts, music) and receives the player's files ("tilvaran.cfg",
// "savegames/", "game.log"), all under the relative names the engine uses. It
// is $TILVARAN_DATA when set, else the folder of the executable. The registry
// store alone lives in the user's configuration folder.
#pragma once

#include <string>

namespace platform {

// The folder of the running executable (from /proc/self/exe), no trailing '/'.
std::string ExecutableDir();
// $TILVARAN_DATA when set and not empty, else ExecutableDir().
std::string RunDir();
// Changes the working directory to RunDir(). Returns false (and fills error)
// when that fails.
bool EnterRunDir(std::string* error = nullptr);
// $XDG_CONFIG_HOME/tilvaran (falling back to ~/.config/tilvaran).
std::string ConfigDir();
// ConfigDir() + "/registry": the per-user registry store.
std::string RegistryPath();

}  // namespace platform
