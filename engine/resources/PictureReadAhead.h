// PictureReadAhead: decodes the picture files of the resource that loads
// next on a worker thread, while the frames between two loading steps show
// the progress, so that the step itself finds its pictures decoded.
//
// The worker reads each file through an archive object of its own (the same
// zip file, its own handle) or from the disk, as the loader finds it, and
// keeps the file's size and two checksums (CRC-32 and Adler-32) beside the
// picture. Decoding a file's bytes takes the picture decoded ahead from the
// bytes of that size and those sums when one has finished (ImageDecoder's
// lookaside), and decodes them as before otherwise: a picture not ready yet
// is never waited for, so a step costs at most what it cost without the
// worker. Only files of at most kMaxFileBytes are read ahead (an entry's
// declared size, a disk file's size): the step reads the same file, so a
// larger file's bytes are never held twice at once, and a smaller one's cost
// at most kMaxFileBytes more. Nothing but decoding moves off the main
// thread; the display surfaces, the tables and the log are written by the
// loading step alone, one resource a step. A file that fails to read or
// decode on the worker is simply decoded again by the step, which reports
// its error.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ImageDecoder.h"

class PictureReadAhead {
 public:
  // The largest file the worker reads; the shipped pictures are far smaller.
  static constexpr uint32_t kMaxFileBytes = 1u << 20;

  PictureReadAhead();
  PictureReadAhead(const PictureReadAhead&) = delete;
  PictureReadAhead& operator=(const PictureReadAhead&) = delete;
  // Stops the worker (see Stop).
  ~PictureReadAhead();

  // Drops the pictures decoded before and not taken, and queues the files
  // (names as the loader takes them) for decoding, read from the archive at
  // archivePath when it holds them (empty: none), else from the disk. The
  // worker starts with the first request.
  void Request(const std::string& archivePath, const std::vector<std::string>& files);
  // The picture decoded ahead from these bytes (their size and sums): moved
  // into out and forgotten. False when none has finished.
  bool Take(const uint8_t* data, size_t size, platform::DecodedImage& out);
  // Waits until the queued files are decoded (tests).
  void WaitUntilIdle();
  // Ends the worker after the file it is decoding and frees everything kept.
  void Stop();

  // Pictures taken so far (tests).
  int GetTakenCount() const;

 private:
  // A picture decoded ahead, known by its file's size and checksums (the
  // bytes themselves are not kept: a file may be large).
  struct Decoded {
    size_t size = 0;
    uint64_t sums = 0;
    platform::DecodedImage image;
  };
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::thread worker_;
  std::deque<std::string> queue_;
  std::string archivePath_;
  std::list<Decoded> decoded_;
  uint64_t generation_ = 0;  // one more with every request
  bool busy_ = false;
  bool stopping_ = false;
  int taken_ = 0;
};
