// Unpacking an advertisement archive (zip) into a folder, treating the
// archive as hostile: entry names are checked, sizes and counts capped, the
// CRC verified, and nothing is written outside the target folder or through
// a symbolic link.
#pragma once

#include <cstdint>
#include <string>

struct AdArchiveLimits {
  uint32_t maxEntries = 1000;
  uint64_t maxEntrySize = 16ull << 20;
  uint64_t maxTotalSize = 64ull << 20;
};

// The entry name as a relative path below the target ('\' read as '/'), or
// empty when the name is refused: empty, absolute, with a drive letter, a
// ".." component, a control byte, or longer than 255 bytes.
std::string SafeEntryPath(const std::string& name);

// Unpacks every entry of `archive` into `folder` (an existing folder).
// False when the archive cannot be read, an entry's name is refused, its
// listing ends before the entry count it declares or counts fewer entries
// than its central directory holds, an entry cannot be read, a limit is
// passed, a CRC does not match or a write fails; the caller then discards
// the folder, so nothing of such an archive is installed.
bool UnpackAdArchive(const std::string& archive, const std::string& folder,
                     const AdArchiveLimits& limits = AdArchiveLimits());
