// Helpers of the resource and audio tests (header only, so that each test
// program can use them): a temporary working folder, files and zip archives
// written into it.
#pragma once

#include <minizip/zip.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/RegistryStore.h"

namespace resource_test {

// Makes a fresh temporary folder the working directory (and the registry
// store's folder) for the life of the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

void WriteFile(const std::string& name, const std::string& bytes);
std::string ReadFile(const std::string& name);

struct ZipEntry {
  std::string name;
  std::string data;
  bool compressed = true;
};
void WriteZip(const std::string& name, const std::vector<ZipEntry>& entries);

// The offset of the first occurrence of needle in the file (npos if none).
size_t FindInFile(const std::string& name, const std::string& needle);



inline TempDir::TempDir() {
  char pattern[] = "/tmp/tilvaran_res_XXXXXX";
  char* made = mkdtemp(pattern);
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
  platform::RegistryStore::Instance().Open(path_ + "/registry");
}

inline TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

inline void WriteFile(const std::string& name, const std::string& bytes) {
  std::filesystem::path path(name);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteZip(const std::string& name, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen(name.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) throw std::runtime_error("zipOpen failed");
  for (const ZipEntry& entry : entries) {
    zip_fileinfo info{};
    zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                        entry.compressed ? Z_DEFLATED : 0,
                        entry.compressed ? Z_DEFAULT_COMPRESSION : 0);
    zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
}

inline size_t FindInFile(const std::string& name, const std::string& needle) {
  return ReadFile(name).find(needle);
}

}  // namespace resource_test
