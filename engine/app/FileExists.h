// FileExists: whether a regular file of that name can be opened for reading.
#pragma once

#include <string>

// 1 when name is a regular file that opens read-only, else 0 (a folder is 0).
// Backslashes in name are folder separators.
int FileExists(const char* name);
int FileExists(const std::string& name);
