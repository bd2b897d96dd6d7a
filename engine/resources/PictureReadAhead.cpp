// PictureReadAhead: the worker that decodes the next resource's pictures.
#include "engine/resources/PictureReadAhead.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>

#include "engine/resources/Archive.h"
#include "platform/DiskPath.h"
#include "platform/RegularFile.h"

PictureReadAhead::PictureReadAhead() = default;

PictureReadAhead::~PictureReadAhead() { Stop(); }

void PictureReadAhead::Request(const std::string& archivePath,
                               const std::vector<std::string>& files) {
  std::lock_guard<std::mutex> lock(mutex_);
  decoded_.clear();
  queue_.clear();
  ++generation_;
  if (files.empty()) return;
  archivePath_ = archivePath;
  for (const std::string& file : files) queue_.push_back(file);
  stopping_ = false;
  if (!worker_.joinable()) worker_ = std::thread(&PictureReadAhead::Run, this);
  wake_.notify_one();
}

namespace {

// The CRC-32 and the Adler-32 of the bytes, side by side.
uint64_t Sums(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  uLong adler = adler32(0L, Z_NULL, 0);
  for (size_t done = 0; done < size;) {
    const uInt part = static_cast<uInt>(std::min<size_t>(size - done, 1u << 30));
    crc = crc32(crc, data + done, part);
    adler = adler32(adler, data + done, part);
    done += part;
  }
  return (static_cast<uint64_t>(crc & 0xFFFFFFFFu) << 32) | (adler & 0xFFFFFFFFu);
}

// The file's bytes as the loader finds them (the archive's entry, else the
// disk's file), when they are at most kMaxFileBytes; false for a larger file
// (left to the loading step) and one that does not read.
bool ReadSmallFile(const std::string& file, Archive* archive, ArchiveBuffer& bytes) {
  if (archive != nullptr && archive->LocateFile(file)) {
    if (archive->GetCurrentFileInfo().uncompressedSize > PictureReadAhead::kMaxFileBytes)
      return false;
    archive->OpenCurrentFile();
    archive->ReadAll(bytes);
    return true;
  }
  std::string path, data, why;
  if (!platform::ResolveDiskPath(file, path)) return false;
  if (platform::ReadRegularFile(path, PictureReadAhead::kMaxFileBytes, &data, &why) !=
          platform::FileRead::Read ||
      data.empty())
    return false;
  return bytes.Adopt(std::move(data));
}

}  // namespace

bool PictureReadAhead::Take(const uint8_t* data, size_t size, platform::DecodedImage& out) {
  if (data == nullptr) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  bool summed = false;
  uint64_t sums = 0;
  for (auto it = decoded_.begin(); it != decoded_.end(); ++it) {
    if (it->size != size) continue;
    if (!summed) sums = Sums(data, size);
    summed = true;
    if (it->sums != sums) continue;
    out = std::move(it->image);
    decoded_.erase(it);
    ++taken_;
    return true;
  }
  return false;
}

void PictureReadAhead::WaitUntilIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return (queue_.empty() && !busy_) || !worker_.joinable(); });
}

void PictureReadAhead::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queue_.clear();
    ++generation_;
    wake_.notify_one();
  }
  if (worker_.joinable()) worker_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  decoded_.clear();
  idle_.notify_all();
}

int PictureReadAhead::GetTakenCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return taken_;
}

void PictureReadAhead::Run() {
  // The frames come first: the worker takes the time the main thread
  // leaves (raising a thread's nice value needs no privilege).
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
  Archive* archive = nullptr;
  std::string archivePath;
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) break;
    const std::string file = queue_.front();
    queue_.pop_front();
    const uint64_t generation = generation_;
    busy_ = true;
    if (archive == nullptr || archivePath != archivePath_) {
      if (archive != nullptr) archive->Release();
      archive = nullptr;
      archivePath = archivePath_;
      if (!archivePath.empty()) {
        archive = new Archive(archivePath);
        archive->AddRef();
      }
    }
    lock.unlock();
    Decoded decoded;
    bool ok = false;
    try {
      ArchiveBuffer bytes;
      if (ReadSmallFile(file, archive, bytes)) {
        std::string error;
        ok = platform::ImageDecoder::DecodeDirect(bytes.GetData(), bytes.GetSize(), decoded.image,
                                                  error);
        decoded.size = bytes.GetSize();
        decoded.sums = Sums(bytes.GetData(), bytes.GetSize());
      }
    } catch (...) {
      ok = false;  // the loading step reads and reports it itself
    }
    lock.lock();
    busy_ = false;
    // A request made meanwhile dropped this file: its picture goes too.
    if (ok && !stopping_ && generation == generation_) decoded_.push_back(std::move(decoded));
    if (queue_.empty()) idle_.notify_all();
  }
  busy_ = false;
  lock.unlock();
  if (archive != nullptr) archive->Release();
}
