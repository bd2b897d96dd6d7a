// OggSound: the page scan of Ogg streams, and Ogg Vorbis headers and
// samples read with libvorbisfile.
#include "platform/OggSound.h"

// Only ov_open_callbacks is used; the library's own file callbacks are not.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Sound.h"

namespace platform {
namespace {

uint32_t Little32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<uint32_t>(p[3]) << 24);
}

// An Ogg page: a header of 27 bytes, up to 255 lacing values and the body
// they measure.
const size_t kPageHead = 27;
const size_t kMaxPage = kPageHead + 255 + 255 * 255;
// The scan reads this much at a time, beside the page it may have begun.
const size_t kScanRead = size_t(1) << 20;

// What the decoder holds, estimated from the headers: its state and one
// link's decoding tables, once for each link (measured with oggenc's files:
// 130 KB for 8 kHz mono to 670 KB for six channels at 48 kHz once decoding,
// most of it the tables built from the setup header and the buffers for its
// blocks): a share for the link, for each byte of its setup header and for
// each sample of its longer block in each channel and once more, and its
// codebooks and comments as libvorbis keeps them (below).
const uint64_t kLinkBytes = uint64_t(64) << 10;
const uint64_t kSetupFactor = 8;
const uint64_t kBlockFactor = 24;

// A block of the C library's allocator for bytes: a header of 8 bytes,
// rounded up to 16, at least 32.
uint64_t Allocation(uint64_t bytes) { return std::max<uint64_t>(32, (bytes + 8 + 15) & ~uint64_t(15)); }

// The comment header of one Vorbis stream, read as its bytes come: libvorbis
// keeps the packet (assembled in a buffer that grows page by page, held
// twice while it moves), a copy of the vendor text and of every comment in
// a block of its own, and a pointer and a length for each comment counted.
class CommentCost {
 public:
  void Take(const uint8_t* bytes, size_t size) {
    packet_ += size;
    while (size > 0 && state_ != kDone) {
      if (skip_ > 0) {
        const size_t skipped = static_cast<size_t>(std::min<uint64_t>(skip_, size));
        skip_ -= skipped;
        bytes += skipped;
        size -= skipped;
        if (skip_ == 0) Copied();
        continue;
      }
      field_ = (field_ >> 8) | (static_cast<uint32_t>(*bytes++) << 24);
      --size;
      if (++fieldBytes_ == 4) {
        fieldBytes_ = 0;
        Field(field_);
      }
    }
  }
  uint64_t Claimed() const { return claimed_; }
  uint64_t Comments() const { return comments_; }
  uint64_t PacketBytes() const { return packet_; }
  // What the decoder holds for the header.
  uint64_t Held() const {
    if (packet_ == 0) return 0;
    const uint64_t counted = std::min<uint64_t>(claimed_, packet_ / 4) + 1;
    return 2 * packet_ + held_ + Allocation(8 * counted) + Allocation(4 * counted);
  }

 private:
  // A length or count, little-endian.
  void Field(uint32_t value) {
    if (state_ == kCount) {
      claimed_ = value;
      state_ = claimed_ == 0 ? kDone : kComment;
      return;
    }
    // The vendor's text or a comment: copied once all its bytes are there
    // (libvorbis refuses a length past the packet's end).
    length_ = value;
    skip_ = value;
    if (state_ == kVendor) {
      state_ = kCount;
    } else if (++comments_ == claimed_) {
      state_ = kLast;
    }
    if (skip_ == 0) Copied();
  }
  void Copied() {
    if (state_ == kVendor) return;  // the packet's type, not a text
    held_ += Allocation(length_ + 1);
    if (state_ == kLast) state_ = kDone;
  }
  enum { kVendor, kCount, kComment, kLast, kDone } state_ = kVendor;
  uint64_t skip_ = 7;     // the packet's type and "vorbis" first
  uint64_t length_ = 0;   // of the text being skipped
  uint32_t field_ = 0;
  int fieldBytes_ = 0;
  uint64_t packet_ = 0;
  uint64_t held_ = 0;
  uint64_t claimed_ = 0;
  uint64_t comments_ = 0;
};

// The bits of a packet, least significant first, as Vorbis packs them.
class PacketBits {
 public:
  PacketBits(const uint8_t* bytes, size_t size) : bytes_(bytes), bits_(uint64_t(size) * 8) {}
  // The next count bits (at most 32); false once the packet has run out.
  bool Read(int count, uint32_t* value) {
    *value = 0;
    if (count > 0 && (at_ >= bits_ || bits_ - at_ < static_cast<uint64_t>(count))) return false;
    for (int i = 0; i < count; ++i, ++at_) *value |= ((bytes_[at_ >> 3] >> (at_ & 7)) & 1u) << i;
    return true;
  }
  bool Skip(uint64_t count) {
    if (at_ >= bits_ || bits_ - at_ < count) return false;
    at_ += count;
    return true;
  }

 private:
  const uint8_t* bytes_;
  uint64_t bits_;
  uint64_t at_ = 0;
};

int BitsOf(uint64_t value) {
  int bits = 0;
  for (; value != 0; value >>= 1) ++bits;
  return bits;
}

// The largest q with q^dimensions <= entries (the values a codebook of map
// type 1 lists).
uint64_t Quantvals(uint64_t entries, uint64_t dimensions) {
  uint64_t low = 0, high = entries + 1;
  while (high - low > 1) {
    const uint64_t mid = low + (high - low) / 2;
    uint64_t power = 1;
    for (uint64_t d = 0; d < dimensions && power <= entries; ++d) power *= mid;
    (power <= entries ? low : high) = mid;
  }
  return low;
}

// What libvorbis builds from the codebooks at the start of a setup header,
// read as it reads them: each book's code lengths and values as unpacked,
// and its decoding tables (the codes, their order, the values of every used
// entry in floats, and their index and lengths). A book of a few bytes may
// count millions of entries (lengths coded in runs), whose tables take
// hundreds of megabytes (and whose sorting takes a pointer for each entry
// from the decoding thread's stack). Books the library would refuse end the
// count. False when a book has more entries than kMaxOggCodebookEntries.
bool CodebookBytes(const std::string& setup, uint64_t* bytes) {
  PacketBits bits(reinterpret_cast<const uint8_t*>(setup.data()), setup.size());
  uint32_t value = 0, books = 0;
  uint64_t& total = *bytes = 0;
  if (!bits.Skip(7 * 8) || !bits.Read(8, &books)) return true;
  for (uint32_t book = 0; book <= books; ++book) {
    uint32_t sync = 0, dimensions = 0, entries = 0, ordered = 0;
    if (!bits.Read(24, &sync) || sync != 0x564342 || !bits.Read(16, &dimensions) ||
        !bits.Read(24, &entries) || !bits.Read(1, &ordered)) {
      break;
    }
    if (BitsOf(dimensions) + BitsOf(entries) > 24) break;
    if (entries > kMaxOggCodebookEntries) return false;
    uint64_t used = 0;
    bool whole = true;
    if (ordered) {
      whole = bits.Read(5, &value);
      for (uint64_t i = 0; whole && i < entries;) {
        whole = bits.Read(BitsOf(entries - i), &value) && value <= entries - i;
        i += value;
        used += value;
      }
    } else {
      uint32_t sparse = 0;
      whole = bits.Read(1, &sparse);
      for (uint64_t i = 0; whole && i < entries; ++i) {
        uint32_t present = 1;
        if (sparse) whole = bits.Read(1, &present);
        if (whole && present) {
          whole = bits.Read(5, &value);
          ++used;
        }
      }
    }
    uint32_t mapType = 0;
    if (!whole || !bits.Read(4, &mapType)) break;
    uint64_t quantvals = 0;
    if (mapType == 1 || mapType == 2) {
      uint32_t valueBits = 0, sequence = 0;
      quantvals = mapType == 1 ? Quantvals(entries, dimensions) : uint64_t(entries) * dimensions;
      if (!bits.Skip(64) || !bits.Read(4, &valueBits) || !bits.Read(1, &sequence) ||
          !bits.Skip(quantvals * (valueBits + 1))) {
        break;
      }
    } else if (mapType != 0) {
      break;
    }
    const uint64_t values = mapType == 0 ? 0 : 4 * uint64_t(dimensions);
    total += entries + 4 * quantvals + used * (4 + 8 + 4 + 4 + 1 + values) + 1024;
  }
  return true;
}

// The links of the pages found, in the order found. A run of
// beginning-of-stream pages begins a link, whose first stream must be
// Vorbis: the decoder plays it, and its first three packets (the
// identification, comment and setup headers) are what it keeps.
class LinkCount {
 public:
  explicit LinkCount(OggLinks* out) : out_(out) {}

  // False when the stream is refused.
  bool Page(const uint8_t* page, size_t size) {
    const size_t segments = page[26];
    const uint8_t* lacing = page + kPageHead;
    const uint8_t* body = lacing + segments;
    const size_t bodySize = size - kPageHead - segments;
    const uint32_t serial = Little32(page + 14);
    if (page[5] & 2) {
      if (++out_->streams > kMaxOggStreams) return Refuse("more than 512 Ogg streams");
      if (!beginning_) {
        if (++out_->links > kMaxOggLinks) return Refuse("more than 256 chained Ogg links");
        if (bodySize < 7 || std::memcmp(body, "\x01vorbis", 7) != 0) {
          return Refuse("an Ogg link whose first stream is not Vorbis (only Ogg Vorbis plays)");
        }
        Settle();
        // The decoder's buffers and transforms for the link's larger blocks,
        // for each channel and once more (as far as the decoder and the
        // format check let a link through).
        const uint64_t channels = bodySize >= 30 ? std::min<uint64_t>(body[11], kMaxChannels) : 0;
        const uint64_t block = bodySize >= 30 ? uint64_t(1) << std::min(body[28] >> 4, 13) : 0;
        out_->decoderBytes += kLinkBytes + kBlockFactor * (channels + 1) * block;
        serial_ = serial;
        packets_ = 0;
        comments_ = CommentCost();
        setup_.clear();
      }
      beginning_ = true;
    } else {
      beginning_ = false;
    }
    if (out_->links == 0 || serial != serial_) return true;
    size_t at = 0;
    for (size_t i = 0; i < segments && packets_ < 3; ++i) {
      if (packets_ == 1) comments_.Take(body + at, lacing[i]);
      if (packets_ == 2 && !Setup(body + at, lacing[i])) return false;
      at += lacing[i];
      if (lacing[i] < 255) ++packets_;
    }
    if (out_->comments + comments_.Claimed() > kMaxOggComments ||
        out_->comments + comments_.Comments() > kMaxOggComments) {
      return Refuse("more than 10000 Vorbis comments");
    }
    if (commentBytes_ + comments_.PacketBytes() > kMaxOggCommentBytes) {
      return Refuse("Vorbis comments of more than 16 MiB");
    }
    return true;
  }

  // The next segment of the link's setup header.
  bool Setup(const uint8_t* bytes, uint8_t size) {
    out_->decoderBytes += kSetupFactor * size;
    if (setup_.size() + size > kMaxOggSetupBytes) return Refuse("a Vorbis setup header of more than 1 MiB");
    setup_.append(reinterpret_cast<const char*>(bytes), size);
    if (size == 255) return true;
    uint64_t tables = 0;
    const bool books = CodebookBytes(setup_, &tables);
    setup_.clear();
    if (!books) return Refuse("a Vorbis codebook of more than 65536 entries");
    if (tables > kMaxOggCodebookBytes) return Refuse("Vorbis codebooks of more than 16 MiB once unpacked");
    out_->decoderBytes += tables;
    return true;
  }

  bool Finish() {
    Settle();
    return out_->links > 0 || Refuse("no Ogg page");
  }

 private:
  // The last link's comments, once all its pages are seen.
  void Settle() {
    out_->decoderBytes += comments_.Held();
    out_->comments += comments_.Comments();
    commentBytes_ += comments_.PacketBytes();
    comments_ = CommentCost();
  }
  bool Refuse(const char* why) {
    out_->refusal = why;
    return false;
  }
  OggLinks* out_;
  bool beginning_ = false;  // the last page began a stream
  uint32_t serial_ = 0;     // of the current link's Vorbis stream
  int packets_ = 0;         // of its packets seen
  CommentCost comments_;    // its comment header
  std::string setup_;       // its setup header as far as it has come
  uint64_t commentBytes_ = 0;  // of the links before it
};

// vorbisfile reads an Ogg stream through an SDL stream, from a start
// position to the end the page scan found: it never sees what lies after
// the last page.
struct OggSource {
  SDL_RWops* rw;
  Sint64 start;
  Sint64 end;
};

size_t OggRead(void* buffer, size_t size, size_t count, void* source) {
  auto* s = static_cast<OggSource*>(source);
  const Sint64 at = SDL_RWtell(s->rw);
  if (size == 0 || at < s->start || at >= s->end) return 0;
  count = std::min<size_t>(count, static_cast<size_t>(s->end - at) / size);
  return count == 0 ? 0 : SDL_RWread(s->rw, buffer, size, count);
}

int OggSeek(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<OggSource*>(source);
  Sint64 to = -1;
  if (whence == SEEK_SET) {
    to = s->start + offset;
  } else if (whence == SEEK_CUR) {
    to = SDL_RWtell(s->rw) + offset;
  } else if (whence == SEEK_END) {
    to = s->end + offset;
  }
  if (to < s->start || to > s->end) return -1;
  return SDL_RWseek(s->rw, to, RW_SEEK_SET) == to ? 0 : -1;
}

long OggTell(void* source) {
  auto* s = static_cast<OggSource*>(source);
  return static_cast<long>(SDL_RWtell(s->rw) - s->start);
}

const ov_callbacks kOggCallbacks = {OggRead, OggSeek, nullptr, OggTell};

// The samples of a sound decoded by us, converted for the output as they
// come, in a buffer that refuses to grow past the sample cap or the content
// budget (the charge holds its capacity).
class SampleBuffer {
 public:
  SampleBuffer(ContentCharge& charge) : charge_(charge) {}
  ~SampleBuffer() { SDL_free(bytes_); }
  SampleBuffer(const SampleBuffer&) = delete;
  SampleBuffer& operator=(const SampleBuffer&) = delete;

  // Room for more bytes at the end; false with the error when there is none.
  bool Reserve(size_t more, int32_t* error) {
    if (more > kMaxSampleBytes - length_) return Refuse(FMOD_ERR_FILE_FORMAT, error);
    const size_t needed = length_ + more;
    if (needed <= capacity_) return true;
    const size_t grown = std::min<size_t>(kMaxSampleBytes, std::max<size_t>(needed, capacity_ * 2));
    if (!charge_.HoldSpare(grown)) return Refuse(FMOD_ERR_MEMORY, error);
    void* bigger = SDL_realloc(bytes_, grown);
    if (bigger == nullptr) return Refuse(FMOD_ERR_MEMORY, error);
    bytes_ = static_cast<Uint8*>(bigger);
    capacity_ = grown;
    return true;
  }
  Uint8* End() { return bytes_ + length_; }
  void Grow(size_t bytes) { length_ += bytes; }
  size_t Length() const { return length_; }

  // The samples as a chunk that owns them; LoadChunk cuts its buffer and
  // the charge to their length, as for every chunk.
  Mix_Chunk* Release(int32_t* error) {
    if (length_ == 0) return Refuse(FMOD_ERR_FILE_FORMAT, error), nullptr;
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(bytes_, static_cast<Uint32>(length_));
    if (chunk == nullptr) return Refuse(FMOD_ERR_MEMORY, error), nullptr;
    chunk->allocated = 1;  // freed with the chunk
    bytes_ = nullptr;
    length_ = capacity_ = 0;
    return chunk;
  }

 private:
  static bool Refuse(int32_t code, int32_t* error) {
    *error = code;
    return false;
  }
  ContentCharge& charge_;
  Uint8* bytes_ = nullptr;
  size_t length_ = 0;
  size_t capacity_ = 0;
};

// Moves what the converter has ready into the buffer.
bool Drain(SDL_AudioStream* stream, SampleBuffer& out, int32_t* error) {
  for (int ready = SDL_AudioStreamAvailable(stream); ready > 0;
       ready = SDL_AudioStreamAvailable(stream)) {
    if (!out.Reserve(static_cast<size_t>(ready), error)) return false;
    const int got = SDL_AudioStreamGet(stream, out.End(), ready);
    if (got <= 0) {
      *error = FMOD_ERR_FILE_FORMAT;
      return false;
    }
    out.Grow(static_cast<size_t>(got));
  }
  return true;
}

}  // namespace

uint32_t PageCrc(const uint8_t* page, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = i >= 22 && i < 26 ? 0 : page[i];
    crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
  }
  return crc;
}

bool ScanOggPages(SDL_RWops* rw, Sint64 start, Sint64 end, OggLinks* links) {
  *links = OggLinks();
  links->end = start;
  if (start < 0 || end < start || SDL_RWseek(rw, start, RW_SEEK_SET) != start) {
    links->refusal = "an unreadable stream";
    return false;
  }
  uint64_t left = static_cast<uint64_t>(end - start);
  // Every byte of a stream whose pages follow each other is checked once.
  uint64_t checkable = 2 * left + kMaxPage;
  std::vector<uint8_t> window(std::min<uint64_t>(left, kScanRead) + kMaxPage);
  size_t have = 0, at = 0;
  Sint64 base = start;  // the stream position of the window's first byte
  bool ended = false;
  LinkCount count(links);
  // A search that has gone past the gap allowed after the last page.
  auto pastGap = [&](size_t p) { return base + static_cast<Sint64>(p) - links->end > Sint64(kMaxOggGap); };
  for (;;) {
    if (!ended && have - at < kMaxPage) {
      // Room for a whole page from the search position on.
      std::memmove(window.data(), window.data() + at, have - at);
      have -= at;
      base += static_cast<Sint64>(at);
      at = 0;
      const size_t room = std::min<uint64_t>(window.size() - have, left);
      const size_t got = room == 0 ? 0 : SDL_RWread(rw, window.data() + have, 1, room);
      if (got == 0) ended = true;
      have += got;
      left -= got;
      continue;
    }
    const void* found = memmem(window.data() + at, have - at, "OggS", 4);
    if (found == nullptr) {
      at = std::max(at, have - std::min<size_t>(have, 3));
      if (ended || pastGap(at)) break;
      continue;
    }
    const size_t p = static_cast<size_t>(static_cast<const uint8_t*>(found) - window.data());
    if (pastGap(p)) break;
    if (!ended && have - p < kMaxPage) {
      at = p;
      continue;
    }
    at = p + 1;
    const uint8_t* page = window.data() + p;
    const size_t available = have - p;
    if (available < kPageHead || available < kPageHead + page[26]) continue;
    size_t size = kPageHead + page[26];
    for (size_t i = 0; i < page[26]; ++i) size += page[kPageHead + i];
    if (available < size) continue;
    if (size > checkable) {
      links->refusal = "Ogg pages that take too long to check";
      return false;
    }
    checkable -= size;
    if (PageCrc(page, size) != Little32(page + 22)) continue;
    if (!count.Page(page, size)) return false;
    links->end = std::max<Sint64>(links->end, base + static_cast<Sint64>(p + size));
  }
  return count.Finish();
}

bool ReadOgg(SDL_RWops* rw, Sint64 start, Sint64 end, SoundHeader* h) {
  OggLinks scanned;
  if (!ScanOggPages(rw, start, end, &scanned)) {
    h->refusal = scanned.refusal;
    return false;
  }
  h->ogg = true;
  h->end = scanned.end;
  h->decoderBytes = scanned.decoderBytes;
  ContentCharge opened;
  if (!opened.HoldSpare(scanned.decoderBytes)) {
    h->unaffordable = true;
    h->refusal = "its Ogg headers do not fit in the content budget";
    return false;
  }
  OggSource source{rw, start, scanned.end};
  SDL_RWseek(rw, start, RW_SEEK_SET);
  OggVorbis_File file;
  if (ov_open_callbacks(&source, &file, nullptr, 0, kOggCallbacks) != 0) {
    h->refusal = "Ogg Vorbis headers the decoder refuses";
    return false;
  }
  bool plausible = true;
  h->lengthKnown = ov_seekable(&file) != 0;
  const long links = ov_streams(&file);
  for (long i = 0; i < links && plausible; ++i) {
    const vorbis_info* info = ov_info(&file, static_cast<int>(i));
    if (info == nullptr || info->channels < 0 || info->rate < 0 ||
        !PlausibleFormat(static_cast<uint32_t>(info->channels), static_cast<uint32_t>(info->rate))) {
      h->refusal = kImplausibleFormat;
      plausible = false;
      break;
    }
    SoundPart part;
    part.channels = static_cast<uint32_t>(info->channels);
    part.rate = static_cast<uint32_t>(info->rate);
    const ogg_int64_t frames = ov_pcm_total(&file, static_cast<int>(i));
    if (frames < 0) h->lengthKnown = false;
    part.frames = frames < 0 ? 0 : static_cast<uint64_t>(frames);
    h->parts.push_back(part);
  }
  if (links < 1) {
    h->refusal = "no Ogg Vorbis link";
    plausible = false;
  }
  ov_clear(&file);
  return plausible;
}


Mix_Chunk* DecodeOgg(SDL_RWops* rw, const SoundHeader& header, ContentCharge& charge,
                     int32_t* error) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
    *error = FMOD_ERR_UNINITIALIZED;
    return nullptr;
  }
  ContentCharge decoder;
  if (!decoder.HoldSpare(header.decoderBytes)) {
    *error = FMOD_ERR_MEMORY;
    return nullptr;
  }
  OggSource source{rw, SDL_RWtell(rw), header.end};
  OggVorbis_File file;
  if (ov_open_callbacks(&source, &file, nullptr, 0, kOggCallbacks) != 0) {
    *error = FMOD_ERR_FILE_FORMAT;
    return nullptr;
  }
  // Opening a chained stream reads every link's headers and may leave the
  // decoder past the first link: decoding starts from the beginning.
  if (ov_raw_seek(&file, 0) != 0) {
    ov_clear(&file);
    *error = FMOD_ERR_FILE_FORMAT;
    return nullptr;
  }
  SampleBuffer out(charge);
  SDL_AudioStream* stream = nullptr;
  int link = -1;
  uint64_t decoded = 0;
  bool ok = true;
  std::vector<char> pcm(16384);
  const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
  while (ok) {
    int current = -1;
    const long got = ov_read(&file, pcm.data(), static_cast<int>(pcm.size()), bigEndian, 2, 1, &current);
    if (got == OV_HOLE) continue;  // a gap in the data; decoding goes on after it
    if (got < 0) {
      *error = FMOD_ERR_FILE_FORMAT;
      ok = false;
      break;
    }
    if (got == 0) break;
    decoded += static_cast<uint64_t>(got);
    if (decoded > kMaxSampleBytes) {
      *error = FMOD_ERR_FILE_FORMAT;
      ok = false;
      break;
    }
    if (current != link || stream == nullptr) {
      // A new link: what the last one left goes out first.
      if (stream != nullptr) {
        ok = SDL_AudioStreamFlush(stream) == 0 && Drain(stream, out, error);
        SDL_FreeAudioStream(stream);
        stream = nullptr;
        if (!ok) break;
      }
      const vorbis_info* info = ov_info(&file, -1);
      if (info == nullptr || !PlausibleFormat(static_cast<uint32_t>(std::max(info->channels, 0)),
                                              static_cast<uint32_t>(std::max<long>(info->rate, 0)))) {
        *error = FMOD_ERR_FILE_FORMAT;
        ok = false;
        break;
      }
      stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(info->channels),
                                  static_cast<int>(info->rate), format,
                                  static_cast<Uint8>(channels), frequency);
      if (stream == nullptr) {
        *error = FMOD_ERR_FILE_FORMAT;
        ok = false;
        break;
      }
      link = current;
    }
    ok = SDL_AudioStreamPut(stream, pcm.data(), static_cast<int>(got)) == 0 &&
         Drain(stream, out, error);
    if (!ok && *error == FMOD_ERR_NONE) *error = FMOD_ERR_FILE_FORMAT;
  }
  if (ok && stream != nullptr) ok = SDL_AudioStreamFlush(stream) == 0 && Drain(stream, out, error);
  if (stream != nullptr) SDL_FreeAudioStream(stream);
  ov_clear(&file);
  if (!ok) {
    if (*error == FMOD_ERR_NONE) *error = FMOD_ERR_FILE_FORMAT;
    return nullptr;
  }
  return out.Release(error);
}


}  // namespace platform
