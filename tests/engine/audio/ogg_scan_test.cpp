// The page scan of Ogg streams against what libvorbisfile does with them:
// where a stream ends for the decoder when junk follows it, how much of a
// file is read before a sound is taken or refused, and the decoder's memory
// for a file's headers measured against the scan's estimate.
#include <gtest/gtest.h>
#include <malloc.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "HostileSounds.h"
#include "platform/OggSound.h"
#include "platform/SoundFormat.h"

namespace {

std::string DataFile(const std::string& name) {
  std::ifstream in(std::string(TILVARAN_TEST_SOURCE_DIR) + "/tests/engine/audio/data/" + name,
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A stream over bytes in memory that counts what is read from it.
struct Counted {
  explicit Counted(const std::string& bytes)
      : rw(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()))) {
    inner = *rw;
    rw->hidden.unknown.data1 = this;
    rw->read = [](SDL_RWops* self, void* buffer, size_t size, size_t count) -> size_t {
      Counted* c = static_cast<Counted*>(self->hidden.unknown.data1);
      const size_t got = c->inner.read(&c->inner, buffer, size, count);
      c->read += got * size;
      return got;
    };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
      Counted* c = static_cast<Counted*>(self->hidden.unknown.data1);
      return c->inner.seek(&c->inner, offset, whence);
    };
    rw->size = [](SDL_RWops* self) -> Sint64 {
      Counted* c = static_cast<Counted*>(self->hidden.unknown.data1);
      return c->inner.size(&c->inner);
    };
  }
  ~Counted() { SDL_FreeRW(rw); }
  SDL_RWops* rw;
  SDL_RWops inner;
  uint64_t read = 0;
};

}  // namespace

// A valid file followed by megabytes that hold no page (pages whose
// checksums fail, zeros), or by such a gap and then another link: the scan
// reads little more than the file and the gap it allows, ends the stream at
// the file's last page, and the decoder, given only that much, opens it
// reading little more (libvorbisfile's search back from the end would go
// over the junk again and again).
TEST(OggScan, AStreamEndsAtItsLastPageWhateverFollows) {
  using hostile_sounds::OggWithTail;
  const std::string tone = DataFile("tone.ogg");
  const std::string chained = hostile_sounds::OggChain(tone, 2);
  const std::string gap = OggWithTail(tone, platform::kMaxOggGap + 300000, true);
  const struct {
    const char* what;
    std::string bytes;
    size_t end;  // where the stream ends for the decoder
    int links;
  } cases[] = {
      {"16 MB of pages whose checksums fail", OggWithTail(tone, 16 << 20, true), tone.size(), 1},
      {"16 MB of zeros", OggWithTail(tone, 16 << 20, false), tone.size(), 1},
      {"a gap of junk, then a link", gap + tone, tone.size(), 1},
      {"half a page", tone + tone.substr(58, 1000), tone.size(), 1},
      {"a short gap between links", OggWithTail(tone, 70000, true) + chained.substr(tone.size()),
       tone.size() + 70000 + tone.size(), 2},
  };
  for (const auto& c : cases) {
    Counted scanned(c.bytes);
    platform::OggLinks links;
    ASSERT_TRUE(platform::ScanOggPages(scanned.rw, 0, static_cast<Sint64>(c.bytes.size()), &links))
        << c.what;
    EXPECT_EQ(links.end, static_cast<Sint64>(c.end)) << c.what;
    EXPECT_EQ(links.links, c.links) << c.what;
    EXPECT_LT(scanned.read, c.end + platform::kMaxOggGap + (2 << 20)) << c.what;

    Counted opened(c.bytes);
    platform::SoundHeader header;
    ASSERT_TRUE(platform::ReadOgg(opened.rw, 0, static_cast<Sint64>(c.bytes.size()), &header))
        << c.what;
    EXPECT_EQ(header.end, static_cast<int64_t>(c.end)) << c.what;
    EXPECT_LT(opened.read, 2 * (c.end + platform::kMaxOggGap) + (4 << 20)) << c.what;
  }
}

// What libvorbisfile holds for an open stream once it decodes, measured
// with the allocator's own count, against the scan's estimate: the estimate
// covers it (the setup header's decoding tables, the comments with an
// allocation each) and is not far above it.
TEST(OggScan, TheDecoderEstimateCoversWhatLibvorbisfileHolds) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator does not count into mallinfo2";
#else
  const std::string tone = DataFile("tone.ogg");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"tone.ogg", tone},
      {"chained.ogg", DataFile("chained.ogg")},
      {"six_channels.ogg", DataFile("six_channels.ogg")},
      {"long_blocks.ogg", DataFile("long_blocks.ogg")},
      {"fast_rate.ogg", DataFile("fast_rate.ogg")},
      {"9,000 empty comments", hostile_sounds::OggEmptyComments(tone, 9000)},
      {"200 links", hostile_sounds::OggChain(tone, 200)},
  };
  auto allocated = [] {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
  };
  for (const auto& c : cases) {
    SDL_RWops* rw = SDL_RWFromConstMem(c.bytes.data(), static_cast<int>(c.bytes.size()));
    platform::OggLinks links;
    ASSERT_TRUE(platform::ScanOggPages(rw, 0, static_cast<Sint64>(c.bytes.size()), &links)) << c.what;
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    const ov_callbacks callbacks = {
        [](void* buffer, size_t size, size_t count, void* source) {
          return SDL_RWread(static_cast<SDL_RWops*>(source), buffer, size, count);
        },
        [](void* source, ogg_int64_t offset, int whence) {
          return SDL_RWseek(static_cast<SDL_RWops*>(source), offset, whence) < 0 ? -1 : 0;
        },
        nullptr,
        [](void* source) { return static_cast<long>(SDL_RWtell(static_cast<SDL_RWops*>(source))); }};
    const size_t before = allocated();
    OggVorbis_File file;
    ASSERT_EQ(ov_open_callbacks(rw, &file, nullptr, 0, callbacks), 0) << c.what;
    char pcm[4096];
    int link = 0;
    EXPECT_GT(ov_read(&file, pcm, sizeof pcm, 0, 2, 1, &link), 0) << c.what;  // ready to decode
    const size_t held = allocated() - before;
    ov_clear(&file);
    SDL_RWclose(rw);
    std::cout << c.what << ": libvorbisfile holds " << held << " bytes, estimated "
              << links.decoderBytes << std::endl;
    EXPECT_GE(links.decoderBytes, held) << c.what;
    // Each link is charged as if its tables were built, which the decoder
    // does for the link it plays only.
    if (links.links == 1) {
      EXPECT_LT(links.decoderBytes, 4 * held + (256 << 10)) << c.what;
    }
  }
#endif
}
