// Internal to the data streams: opening input files and the error texts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/io/DataReader.h"  // DataFilePath

namespace data_stream {

extern const char kFileNotClosed[];
extern const char kCannotRead[];
extern const char kCannotWrite[];
extern const char kCannotClose[];
extern const char kNotIdentifier[];
extern const char kUnexpectedEnd[];

// Opens a regular file of at most maxBytes bytes for binary reading; null on
// failure. A folder, FIFO or device is refused without blocking and without a
// read, and so is a larger file. size receives the file's length.
std::FILE* OpenInput(const std::string& name, long long* size, uint64_t maxBytes);

[[noreturn]] void Fail(const char* text);

}  // namespace data_stream
