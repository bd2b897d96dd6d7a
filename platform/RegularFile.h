// RegularFile: the one way the program reads a file that someone else may
// have put in its place (content in the run folder, the registry store, an
// imported registry file). The file is opened without blocking and checked to
// be a regular file of a bounded size before anything is read from it, so a
// FIFO, a device or a link to one is refused at once instead of stalling the
// program or being read without end.
//
// Refusals that nobody else reports are noted with NoteRefusal: on standard
// error and, once the program has set one, in its log.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class FileRead {
  Read,        // the whole file is in out
  Missing,     // no file by that name (or a folder on the way is missing)
  NotRegular,  // a FIFO, a device, a socket or a folder
  TooLarge,    // larger than the bound (also when it grew while being read)
  Failed       // open, fstat or read failed otherwise; why says how
};

// Opens path for reading when it is a regular file of at most maxBytes bytes:
// the descriptor (blocking again, close-on-exec) with Read, or -1 and the
// reason. size receives the file's size when it is not null.
int OpenRegularFile(const std::string& path, uint64_t maxBytes, FileRead* result,
                    std::string* why, uint64_t* size = nullptr);

// Reads the whole of such a file into out; the reason on failure.
FileRead ReadRegularFile(const std::string& path, uint64_t maxBytes, std::string* out,
                         std::string* why);

// Whether path is such a file, without reading it: Read when it is (the
// file is opened and closed again), else the reason, as OpenRegularFile gives.
FileRead CheckRegularFile(const std::string& path, uint64_t maxBytes, std::string* why);

// A short text for a failed read ("not a regular file", "too large", or the
// system's reason).
std::string FileReadText(FileRead result, const std::string& why);

// Where NoteRefusal writes besides standard error (the program's log); null
// for standard error only.
using RefusalLog = void (*)(const std::string& text);
void SetRefusalLog(RefusalLog log);
// Writes one line (text ends with a line feed) to standard error and the log.
void NoteRefusal(const std::string& text);

}  // namespace platform
