// Input file opening and the shared error texts of the data streams.
#include "engine/io/DataStreamFiles.h"

#include <sys/stat.h>

#include "engine/app/GameException.h"
#include "engine/io/DataReader.h"

namespace data_stream {

const char kFileNotClosed[] = "ERROR: File not closed.\n";
const char kCannotRead[] = "ERROR: Could not open file for reading.\n";
const char kCannotWrite[] = "ERROR: Could not open file for writing.\n";
const char kCannotClose[] = "ERROR: Could not close file.\n";
const char kNotIdentifier[] = "ERROR: Not a identifier value.\n";
const char kUnexpectedEnd[] = "ERROR: Unexpected end of file.\n";

std::FILE* OpenInput(const std::string& name, long long* size) {
  std::FILE* file = std::fopen(DataFilePath(name).c_str(), "rb");
  if (file == nullptr) return nullptr;
  struct stat info;
  if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  if (size != nullptr) *size = static_cast<long long>(info.st_size);
  return file;
}

void Fail(const char* text) { throw GameTextException(0, text); }

}  // namespace data_stream
