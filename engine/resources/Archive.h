// Archive: the resource archive, a zip file beside the program read through
// minizip, and LoadFileData, the file loader through which every resource is
// read: from the archive when it holds the name (so the archive hides disk
// files of the same name), from the disk otherwise.
//
// Names given to the archive have their backslashes turned into forward
// slashes and are compared without regard to letter case. Every read checks
// its byte count and each entry's CRC-32 is verified right after it was read,
// so a corrupt entry fails its own load. Every minizip failure while an entry
// is opened, read or closed closes the whole archive before it throws; the
// next LocateFile opens it again.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/RefCounted.h"
#include "platform/ContentBudget.h"

// One file's bytes: a heap block of size bytes, owned, and charged to the
// content budget while it is held.
class ArchiveBuffer : public RefCounted {
 public:
  ArchiveBuffer() = default;
  ArchiveBuffer(const ArchiveBuffer&) = delete;
  ArchiveBuffer& operator=(const ArchiveBuffer&) = delete;
  ~ArchiveBuffer() override;

  // Frees the old block, then holds n fresh bytes (zeroed); false, holding
  // nothing, when they do not fit in the content budget.
  bool Allocate(uint32_t n);
  // Frees the old block and holds these bytes (moved, not copied); false as
  // Allocate is.
  bool Adopt(std::string&& bytes);
  void Free();
  uint32_t GetSize() const { return static_cast<uint32_t>(bytes_.size()); }
  uint8_t* GetData() { return reinterpret_cast<uint8_t*>(&bytes_[0]); }
  const uint8_t* GetData() const { return reinterpret_cast<const uint8_t*>(bytes_.data()); }

 private:
  std::string bytes_;
  platform::ContentCharge charge_;
};

// The information of the entry the archive stands on.
class ArchiveEntryInfo {
 public:
  virtual ~ArchiveEntryInfo() = default;

  uint32_t versionMadeBy = 0;
  uint32_t versionNeeded = 0;
  uint32_t flags = 0;
  uint32_t compressionMethod = 0;
  uint32_t dosDate = 0;
  uint32_t crc = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  uint32_t internalAttributes = 0;
  uint32_t externalAttributes = 0;
  std::string name;     // at most 255 bytes
  std::string extra;    // always empty
  std::string comment;  // always empty
};

// Backslashes become forward slashes.
std::string NormalizeArchivePath(const std::string& name);

class Archive : public RefCounted {
 public:
  // The largest entry whose uncompressed size the reader trusts; a bigger
  // one fails to read instead of allocating what its header claims.
  static const uint32_t kMaxEntrySize = 64u * 1024u * 1024u;

  // Stores the path; the zip file is opened by Open or the first LocateFile.
  explicit Archive(const std::string& path);
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  ~Archive() override;

  virtual void SetPath(const std::string& path);
  virtual std::string GetPath() const { return path_; }
  // Throws "Error opening archive: %s.\n".
  virtual void Open();
  // Throws "Error closing archive: %s.\n".
  virtual void Close();
  virtual bool GoToFirstFile();
  virtual bool GoToNextFile();
  virtual bool LocateFile(const std::string& name);
  // Throws "Archive %s does not contain file %s.\n" with the normalized name.
  virtual void OpenFile(const std::string& name);
  // Throws "Could not open current file inside archive %s.\n".
  virtual void OpenCurrentFile();
  virtual void ReadCurrentFileInfo();
  // Throws "Could not close current file inside archive %s.\n", which
  // includes a CRC mismatch after a complete read.
  virtual void CloseCurrentFile();
  virtual const ArchiveEntryInfo& GetCurrentFileInfo() const { return info_; }
  virtual uint8_t ReadByte();
  // Throws "Error uncompressing data from %s.\n".
  virtual int32_t Read(void* buffer, uint32_t size);
  // Reads the whole current entry and verifies it (count and CRC-32). Throws
  // "Error uncompressing data from %s.\n" without an open entry, for a short
  // read, or for an entry above kMaxEntrySize, and the content budget's
  // refusal for an entry that does not fit in it.
  virtual void ReadAll(ArchiveBuffer& buffer);
  virtual bool IsEndOfFile();
  virtual bool IsOpen() const { return open_; }
  virtual bool IsCurrentFileOpen() const { return currentFileOpen_; }

 private:
  [[noreturn]] void Fail(const char* format);
  // Where each entry stands in the zip's directory, by its name with the
  // letters A to Z folded to lower case (the first entry of a name when
  // several fold alike, as a scan finds it). Built when the archive opens,
  // so that finding an entry reads no directory record but its own.
  struct EntryPlace {
    unsigned long directoryOffset = 0;
    unsigned long number = 0;
  };
  void IndexEntries();
  std::map<std::string, EntryPlace> places_;
  void* zip_ = nullptr;
  std::string path_;
  bool open_ = false;
  bool currentFileOpen_ = false;
  ArchiveEntryInfo info_;
};

// Reads a whole file: from the archive when it is given and holds the name
// (normalized), else from the disk. True with the bytes in buffer; false for a
// missing file or an empty disk file (an empty archive entry is true), and
// for a disk file that is not a regular file or is larger than kMaxEntrySize,
// which are refused before any read. The bytes are charged to the content
// budget: a file past it throws the budget's refusal, as ReadAll does. Disk
// names use '\\' or '/' and are found exactly first, then without regard to
// letter case; absolute names and ".." components are refused (false).
bool LoadFileData(const std::string& name, Archive* archive, ArchiveBuffer& buffer);
