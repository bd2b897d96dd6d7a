// Archive: the minizip-backed resource archive and the file loader.
#include "engine/resources/Archive.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/app/GameException.h"
#include "platform/DiskPath.h"
#include "platform/RegularFile.h"

namespace {
// The longest entry name minizip reads, and the bound of a name it finds.
const size_t kMaxEntryName = 256;

// The name as minizip compares it without regard to letter case: only the
// ASCII letters fold.
std::string FoldCase(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}
}  // namespace

ArchiveBuffer::~ArchiveBuffer() { Free(); }

bool ArchiveBuffer::Allocate(uint32_t n) {
  Free();
  if (!charge_.Hold(n)) return false;
  bytes_.assign(n, '\0');
  return true;
}

bool ArchiveBuffer::Adopt(std::string&& bytes) {
  Free();
  if (!charge_.Hold(bytes.size())) return false;
  bytes_ = std::move(bytes);
  return true;
}

void ArchiveBuffer::Free() {
  std::string().swap(bytes_);
  charge_.Release();
}

std::string NormalizeArchivePath(const std::string& name) {
  std::string normalized = name;
  for (char& c : normalized) {
    if (c == '\\') c = '/';
  }
  return normalized;
}

Archive::Archive(const std::string& path) { SetPath(path); }

Archive::~Archive() {
  try {
    Close();
  } catch (const GameTextException&) {
    // A destructor must not throw; the handle is cleared either way.
  }
}

void Archive::SetPath(const std::string& path) {
  Close();
  path_ = path;
}

void Archive::Open() {
  if (open_) return;
  zip_ = unzOpen(path_.c_str());
  if (zip_ == nullptr) throw GameTextException(0, "Error opening archive: %s.\n", path_.c_str());
  open_ = true;
  IndexEntries();
}

void Archive::IndexEntries() {
  places_.clear();
  unzFile zip = static_cast<unzFile>(zip_);
  for (int result = unzGoToFirstFile(zip); result == UNZ_OK; result = unzGoToNextFile(zip)) {
    char name[kMaxEntryName + 1];
    std::memset(name, 0, sizeof name);
    unz_file_info raw;
    if (unzGetCurrentFileInfo(zip, &raw, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
      break;
    unz_file_pos pos;
    if (unzGetFilePos(zip, &pos) != UNZ_OK) break;
    EntryPlace place;
    place.directoryOffset = pos.pos_in_zip_directory;
    place.number = pos.num_of_file;
    places_.emplace(FoldCase(name), place);  // the first of a name stays
  }
  unzGoToFirstFile(zip);
}

void Archive::Close() {
  if (!open_) {
    zip_ = nullptr;
    return;
  }
  int result = unzClose(static_cast<unzFile>(zip_));
  open_ = false;
  currentFileOpen_ = false;
  zip_ = nullptr;
  places_.clear();
  if (result != UNZ_OK) throw GameTextException(0, "Error closing archive: %s.\n", path_.c_str());
}

void Archive::Fail(const char* format) {
  try {
    Close();
  } catch (const GameTextException&) {
    // The error being reported is the one that matters.
  }
  throw GameTextException(0, format, path_.c_str());
}

bool Archive::GoToFirstFile() {
  if (!open_) return false;
  currentFileOpen_ = false;  // minizip closes an open entry when it moves
  if (unzGoToFirstFile(static_cast<unzFile>(zip_)) != UNZ_OK) return false;
  ReadCurrentFileInfo();
  return true;
}

bool Archive::GoToNextFile() {
  if (!open_) return false;
  currentFileOpen_ = false;
  if (unzGoToNextFile(static_cast<unzFile>(zip_)) != UNZ_OK) return false;
  ReadCurrentFileInfo();
  return true;
}

bool Archive::LocateFile(const std::string& name) {
  std::string normalized = NormalizeArchivePath(name);
  Open();
  if (currentFileOpen_) {
    // Moving to another entry closes the open one; keep the flag in step.
    currentFileOpen_ = false;
    unzCloseCurrentFile(static_cast<unzFile>(zip_));
  }
  // A name minizip could not hold is in no entry.
  if (normalized.size() >= kMaxEntryName) return false;
  auto place = places_.find(FoldCase(normalized));
  if (place == places_.end()) return false;
  unz_file_pos pos;
  pos.pos_in_zip_directory = place->second.directoryOffset;
  pos.num_of_file = place->second.number;
  if (unzGoToFilePos(static_cast<unzFile>(zip_), &pos) != UNZ_OK) return false;
  ReadCurrentFileInfo();
  return true;
}

void Archive::OpenFile(const std::string& name) {
  std::string normalized = NormalizeArchivePath(name);
  if (!LocateFile(normalized))
    throw GameTextException(0, "Archive %s does not contain file %s.\n", path_.c_str(),
                            normalized.c_str());
  OpenCurrentFile();
}

void Archive::OpenCurrentFile() {
  CloseCurrentFile();
  if (!open_) Fail("Could not open current file inside archive %s.\n");
  if (unzOpenCurrentFile(static_cast<unzFile>(zip_)) != UNZ_OK)
    Fail("Could not open current file inside archive %s.\n");
  currentFileOpen_ = true;
}

void Archive::ReadCurrentFileInfo() {
  info_ = ArchiveEntryInfo();
  if (!open_) return;
  unz_file_info raw;
  char name[256];
  std::memset(name, 0, sizeof name);
  if (unzGetCurrentFileInfo(static_cast<unzFile>(zip_), &raw, name, sizeof name - 1, nullptr, 0,
                            nullptr, 0) != UNZ_OK)
    return;
  name[sizeof name - 1] = '\0';
  info_.versionMadeBy = static_cast<uint32_t>(raw.version);
  info_.versionNeeded = static_cast<uint32_t>(raw.version_needed);
  info_.flags = static_cast<uint32_t>(raw.flag);
  info_.compressionMethod = static_cast<uint32_t>(raw.compression_method);
  info_.dosDate = static_cast<uint32_t>(raw.dosDate);
  info_.crc = static_cast<uint32_t>(raw.crc);
  info_.compressedSize = static_cast<uint32_t>(raw.compressed_size);
  info_.uncompressedSize = static_cast<uint32_t>(raw.uncompressed_size);
  info_.internalAttributes = static_cast<uint32_t>(raw.internal_fa);
  info_.externalAttributes = static_cast<uint32_t>(raw.external_fa);
  info_.name = name;
}

void Archive::CloseCurrentFile() {
  if (!currentFileOpen_) return;
  currentFileOpen_ = false;
  if (unzCloseCurrentFile(static_cast<unzFile>(zip_)) != UNZ_OK)
    Fail("Could not close current file inside archive %s.\n");
}

uint8_t Archive::ReadByte() {
  uint8_t byte = 0;
  Read(&byte, 1);
  return byte;
}

int32_t Archive::Read(void* buffer, uint32_t size) {
  if (!currentFileOpen_) Fail("Error uncompressing data from %s.\n");
  int result = unzReadCurrentFile(static_cast<unzFile>(zip_), buffer, size);
  if (result < 0) Fail("Error uncompressing data from %s.\n");
  return result;
}

void Archive::ReadAll(ArchiveBuffer& buffer) {
  if (!currentFileOpen_)
    throw GameTextException(0, "Error uncompressing data from %s.\n", path_.c_str());
  uint32_t size = info_.uncompressedSize;
  if (size > kMaxEntrySize) Fail("Error uncompressing data from %s.\n");
  bool allocated = false;
  try {
    allocated = buffer.Allocate(size);
  } catch (const std::bad_alloc&) {
    Fail("Error uncompressing data from %s.\n");
  }
  if (!allocated) {
    throw GameTextException(
        0, platform::ContentBudget::RefusalText("The entry " + info_.name + " of " + path_, size));
  }
  uint32_t total = 0;
  while (total < size) {
    int32_t got = Read(buffer.GetData() + total, size - total);
    if (got == 0) break;
    total += static_cast<uint32_t>(got);
  }
  // The whole entry must arrive and match its CRC-32; the entry stays open
  // (the next OpenCurrentFile closes it), so the check is made here.
  uLong crc = crc32(0L, Z_NULL, 0);
  if (size != 0) crc = crc32(crc, buffer.GetData(), size);
  if (total != size || static_cast<uint32_t>(crc) != info_.crc) {
    buffer.Free();
    Fail("Error uncompressing data from %s.\n");
  }
}

bool Archive::IsEndOfFile() {
  if (!currentFileOpen_) return true;
  return unzeof(static_cast<unzFile>(zip_)) == 1;
}

bool LoadFileData(const std::string& name, Archive* archive, ArchiveBuffer& buffer) {
  std::string normalized = NormalizeArchivePath(name);
  if (archive != nullptr && archive->LocateFile(normalized)) {
    archive->OpenCurrentFile();
    archive->ReadAll(buffer);
    return true;
  }
  std::string path;
  if (!platform::ResolveDiskPath(name, path)) return false;
  // A FIFO or a device in the run folder is refused before any read.
  std::string bytes, why;
  if (platform::ReadRegularFile(path, Archive::kMaxEntrySize, &bytes, &why) !=
          platform::FileRead::Read ||
      bytes.empty()) {
    return false;
  }
  const uint64_t size = bytes.size();
  if (buffer.Adopt(std::move(bytes))) return true;
  throw GameTextException(0, platform::ContentBudget::RefusalText("The file " + name, size));
}
