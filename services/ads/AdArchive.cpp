// Zip unpacking of advertisement archives with minizip.
#include "services/ads/AdArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <unzip.h>

#include "platform/AtomicWrite.h"

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

uint64_t Little(const unsigned char* p, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// The size in bytes of the archive's central directory as its end record
// (or the zip64 end record it points to) gives it; false when there is no
// readable end record. The last end-record signature in the file counts, as
// for the reader.
bool CentralDirectorySize(const std::string& archive, uint64_t* size) {
  const int fd = open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool found = false;
  if (fstat(fd, &st) == 0 && st.st_size >= 22) {
    const size_t tail = static_cast<size_t>(st.st_size < 65557 ? st.st_size : 65557);
    std::vector<unsigned char> bytes(tail);
    const off_t start = st.st_size - static_cast<off_t>(tail);
    if (pread(fd, bytes.data(), tail, start) == static_cast<ssize_t>(tail)) {
      for (size_t at = tail - 22 + 1; at-- > 0;) {
        if (std::memcmp(&bytes[at], "PK\5\6", 4) != 0) continue;
        *size = Little(&bytes[at + 12], 4);
        found = true;
        if (*size == 0xFFFFFFFFu || Little(&bytes[at + 10], 2) == 0xFFFFu) {
          // Zip64: the locator before the record names the zip64 end record.
          unsigned char record[56];
          found = at >= 20 && std::memcmp(&bytes[at - 20], "PK\6\7", 4) == 0 &&
                  pread(fd, record, sizeof record,
                        static_cast<off_t>(Little(&bytes[at - 20 + 8], 8))) == sizeof record &&
                  std::memcmp(record, "PK\6\6", 4) == 0;
          if (found) *size = Little(&record[40], 8);
        }
        break;
      }
    }
  }
  close(fd);
  return found;
}

// Creates each missing folder of `relative` below `base`, refusing to pass
// through anything that is not a real folder.
bool MakeFolders(const std::string& base, const std::string& relative) {
  std::string path = base;
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    path += "/" + relative.substr(start, end - start);
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
    } else if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string SafeEntryPath(const std::string& name) {
  if (name.empty() || name.size() > 255) return std::string();
  std::string path = name;
  for (char& c : path) {
    if (c == '\\') c = '/';
    if (IsControl(static_cast<unsigned char>(c))) return std::string();
  }
  if (path[0] == '/') return std::string();
  if (path.size() >= 2 && path[1] == ':') return std::string();  // a drive letter
  // Components: no "..", and "." or empty ones dropped.
  std::string clean;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") return std::string();
    if (!part.empty() && part != ".") {
      if (!clean.empty()) clean += "/";
      clean += part;
    }
    start = end + 1;
  }
  if (clean.empty()) return std::string();
  if (path.back() == '/') clean += "/";  // a folder entry keeps its mark
  return clean;
}

bool UnpackAdArchive(const std::string& archive, const std::string& folder,
                     const AdArchiveLimits& limits) {
  unzFile zip = unzOpen(archive.c_str());
  if (!zip) return false;
  bool ok = true;
  unz_global_info global;
  if (unzGetGlobalInfo(zip, &global) != UNZ_OK || global.number_entry > limits.maxEntries) {
    unzClose(zip);
    return false;
  }
  uint64_t directorySize = 0;
  if (!CentralDirectorySize(archive, &directorySize)) {
    unzClose(zip);
    return false;
  }
  uint64_t total = 0;
  uint64_t listed = 0;  // entries of the central directory walked so far
  uint64_t walked = 0;  // their bytes in the central directory
  std::vector<char> buffer(65536);
  int rc = global.number_entry == 0 ? UNZ_END_OF_LIST_OF_FILE : unzGoToFirstFile(zip);
  for (; rc == UNZ_OK && ok; rc = unzGoToNextFile(zip)) {
    ++listed;
    unz_file_info info;
    char rawName[256];
    if (unzGetCurrentFileInfo(zip, &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) != UNZ_OK) {
      ok = false;
      break;
    }
    walked += 46u + info.size_filename + info.size_file_extra + info.size_file_comment;
    // A refused name (over 255 bytes, or unsafe) fails the whole archive.
    if (info.size_filename >= sizeof rawName) {
      ok = false;
      break;
    }
    const std::string name(rawName, info.size_filename);
    const std::string relative = SafeEntryPath(name);
    if (relative.empty()) {
      ok = false;
      break;
    }
    if (relative.back() == '/') {
      if (!MakeFolders(folder, relative.substr(0, relative.size() - 1))) ok = false;
      continue;
    }
    if (info.uncompressed_size > limits.maxEntrySize ||
        total + info.uncompressed_size > limits.maxTotalSize) {
      ok = false;
      break;
    }
    const size_t slash = relative.rfind('/');
    if (slash != std::string::npos && !MakeFolders(folder, relative.substr(0, slash))) {
      ok = false;
      break;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
      ok = false;
      break;
    }
    const std::string target = folder + "/" + relative;
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      unzCloseCurrentFile(zip);
      ok = false;
      break;
    }
    uint64_t written = 0;
    for (;;) {
      const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      written += static_cast<uint64_t>(n);
      // The header may lie about the size: count what really comes out.
      if (written > info.uncompressed_size || written > limits.maxEntrySize ||
          total + written > limits.maxTotalSize) {
        ok = false;
        break;
      }
      if (!platform::WriteAll(fd, buffer.data(), static_cast<size_t>(n))) {
        ok = false;
        break;
      }
    }
    if (close(fd) != 0) ok = false;
    // Reports a CRC mismatch once the entry was read to its end.
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    if (ok && written != info.uncompressed_size) ok = false;
    total += written;
  }
  // The listing must have ended where the archive says it does: a damaged
  // central directory stops the walk early, and that is a failure too.
  if (ok && (rc != UNZ_END_OF_LIST_OF_FILE || listed != global.number_entry)) ok = false;
  // An end record that counts fewer entries than its directory holds hides
  // the rest from the walk: the entries walked must fill the directory.
  if (ok && walked != directorySize) ok = false;
  unzClose(zip);
  return ok;
}
