// The start-up import of a registry-editor export file ("setup.reg") from
// the program's folder into the registry store, so that an installer or a
// distributor can preset the game-service values by dropping one file
// beside the program.
#pragma once

#include <cstdint>
#include <string>

namespace platform {
class RegistryStore;
}

// Imports `fileName` (a bare name) from the program's run folder
// (platform::RunDir()) into the process-wide registry store. With
// `overwrite` non-zero every value of the file is written; with 0 a value
// that already exists keeps its data. The file's values reach the store
// together, in one write of its file at the end; values equal to the stored
// ones change nothing. A missing file does nothing; anything else that is
// not read (not a regular file, over 1 MiB, unreadable, neither ANSI nor
// UTF-16 text) is named in a line on standard error. There is no result.
void ImportRegFile(const char* fileName, uint8_t overwrite);

// The same with the folder and the store given (tests, tools).
void ImportRegFileFrom(const std::string& folder, const char* fileName, uint8_t overwrite,
                       platform::RegistryStore& store);

// The import of bytes already read: the decoding and line rules, and the
// one write to the store. The bytes are ANSI text, or UTF-16 with or without
// a byte-order mark in either byte order (told by where the zero bytes
// fall); false, with nothing imported, for zero bytes in any other pattern.
bool ImportRegData(const std::string& bytes, uint8_t overwrite, platform::RegistryStore& store);
