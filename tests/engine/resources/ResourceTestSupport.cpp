// Helpers of the resource tests.
#include "ResourceTestSupport.h"

#include <minizip/zip.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/RegistryStore.h"

namespace resource_test {

TempDir::TempDir() {
  char pattern[] = "/tmp/tilvaran_res_XXXXXX";
  char* made = mkdtemp(pattern);
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
  platform::RegistryStore::Instance().Open(path_ + "/registry");
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& name, const std::string& bytes) {
  std::filesystem::path path(name);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteZip(const std::string& name, const std::vector<ZipEntry>& entries) {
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

size_t FindInFile(const std::string& name, const std::string& needle) {
  return ReadFile(name).find(needle);
}

}  // namespace resource_test
