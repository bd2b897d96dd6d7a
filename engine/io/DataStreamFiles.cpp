// Input file opening and the shared error texts of the data streams.
#include "engine/io/DataStreamFiles.h"

#include <unistd.h>

#include <cstdint>

#include "engine/app/GameException.h"
#include "engine/io/DataReader.h"
#include "platform/RegularFile.h"

namespace data_stream {

const char kFileNotClosed[] = "ERROR: File not closed.\n";
const char kCannotRead[] = "ERROR: Could not open file for reading.\n";
const char kCannotWrite[] = "ERROR: Could not open file for writing.\n";
const char kCannotClose[] = "ERROR: Could not close file.\n";
const char kNotIdentifier[] = "ERROR: Not a identifier value.\n";
const char kUnexpectedEnd[] = "ERROR: Unexpected end of file.\n";

std::FILE* OpenInput(const std::string& name, long long* size, uint64_t maxBytes) {
  // Only a regular file is opened; a FIFO or a device is refused before any
  // read, as if there were no file.
  platform::FileRead read;
  std::string why;
  uint64_t bytes = 0;
  const int fd = platform::OpenRegularFile(DataFilePath(name), maxBytes, &read, &why, &bytes);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    return nullptr;
  }
  if (size != nullptr) *size = static_cast<long long>(bytes);
  return file;
}

void Fail(const char* text) { throw GameTextException(0, text); }

}  // namespace data_stream
