// DiskPath: maps the file names that content uses (written with '\\' or '/',
// in any letter case, as a Windows file system would accept them) onto the
// Linux file system, below the content folder (platform/Paths.h; the working
// directory until the program sets it).
#pragma once

#include <string>

namespace platform {

// Turns name into a path below the content folder: both separators are
// accepted, an exact match is tried first and then a match of each component
// without regard to ASCII letter case. False for an empty name, an absolute
// name (leading separator or a drive letter) or a ".." component; otherwise
// true with the path to use in out (the exact form when nothing matches, so
// that opening it fails as for any missing file).
bool ResolveDiskPath(const std::string& name, std::string& out);
// The path ResolveDiskPath gives for a content name, or the name itself when
// it refuses it.
std::string ContentFilePath(const std::string& name);

}  // namespace platform
