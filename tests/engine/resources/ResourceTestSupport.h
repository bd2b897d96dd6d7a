// Helpers of the resource tests: a temporary working folder, files and zip
// archives written into it.
#pragma once

#include <string>
#include <vector>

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

}  // namespace resource_test
